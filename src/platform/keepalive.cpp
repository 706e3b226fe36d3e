/*
 * Sets Linux TCP options so that a connection whose peer has gone silent is given up in a bounded
 * time. Both functions derive their times from the same idle seconds and the same probe helpers.
 */
#include "platform/keepalive.h"
#include <algorithm>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace platform {

namespace {
// 15 s gives 5; the floor matters for 1 or 2 s, where the division gives 0, an interval the kernel
// refuses.
int probeInterval(int idleSec) { return std::max(1, idleSec / 3); }
constexpr int kProbes = 3;
} // namespace

void keepAlive(int fd, int idleSec)
{
    if (fd < 0 || idleSec <= 0) return;
    const int on = 1, idle = idleSec, interval = probeInterval(idleSec), probes = kProbes;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

void limitUnacknowledged(int fd, int idleSec, long long extraSec)
{
    if (fd < 0) return;
    // With 15 and an extra of 120: 15 + 5 * 3 + 120 = 150 s, set as 150000 ms.
    const long long sec =
        idleSec > 0 ? idleSec + probeInterval(idleSec) * kProbes + std::clamp<long long>(extraSec, 0, 86400) : 0;
    const unsigned int ms = unsigned(sec * 1000);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, sizeof ms);
}

} // namespace platform
