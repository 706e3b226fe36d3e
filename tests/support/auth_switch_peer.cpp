/*
 * Plays a MySQL server that asks the client for its password in clear, either in the greeting or
 * by a later switch of method, and records what the client sends. The constructor opens a loopback
 * port and starts a thread, which takes one client at a time through greeting, login and a final
 * denial. No login ever succeeds; what matters is the recorded bytes, which the thread and
 * received() share under a mutex.
 */
#include "support/auth_switch_peer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr char kClearMethod[] = "mysql_clear_password";
constexpr char kNativeMethod[] = "mysql_native_password";

// Capabilities of a MySQL 4.1+ server with login methods, without TLS.
constexpr quint32 kServerCaps = 0x00000001u    // long password
                                | 0x00000004u  // long flag
                                | 0x00000008u  // connect with db
                                | 0x00000200u  // protocol 41
                                | 0x00002000u  // transactions
                                | 0x00008000u  // secure connection
                                | 0x00010000u  // multi statements
                                | 0x00020000u  // multi results
                                | 0x00080000u; // plugin auth

// Puts the protocol's header before the payload: three bytes of length, lowest first, and the
// sequence number. A payload of 300 bytes begins with 2c 01 00.
QByteArray packet(const QByteArray& payload, int seq)
{
    QByteArray p;
    const int n = int(payload.size());
    p.append(char(n & 0xff)).append(char((n >> 8) & 0xff)).append(char((n >> 16) & 0xff)).append(char(seq));
    return p + payload;
}

// Writes the lowest bytes of v, the least significant first: le(1045, 2) gives 15 04.
QByteArray le(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xff));
    return b;
}

QByteArray greeting(const char* method)
{
    // The 20 bytes travel in two pieces, 8 early in the greeting and 12 near its end, as the
    // literal is split here.
    const QByteArray scramble = "abcdefgh"
                                "ijklmnopqrst";
    QByteArray g;
    g.append(char(10)).append("5.5.5-10.11.0-MariaDB").append('\0');
    g.append(le(7, 4));
    g.append(scramble.left(8)).append('\0');
    // The capability flags are split as well: the lower 16 bits go here and the upper 16 after the
    // status.
    g.append(le(kServerCaps & 0xffff, 2));
    g.append(char(45)); // utf8mb4
    g.append(le(2, 2)); // autocommit
    g.append(le(kServerCaps >> 16, 2));
    // Length of the scramble with its closing zero, 20 + 1.
    g.append(char(21));
    g.append(QByteArray(10, '\0'));
    g.append(scramble.mid(8)).append('\0');
    g.append(method).append('\0');
    return g;
}

// One packet of the client (header and payload), within a few seconds; empty
// when the client sent nothing more or closed.
QByteArray readPacket(int fd, QByteArray& kept)
{
    QByteArray in;
    // Reads until the packet holds the wanted number of bytes and never asks for more, so the next
    // packet stays in the socket. The three seconds apply to each wait, not to the whole packet.
    auto fill = [&](int want) {
        while (in.size() < want) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) != 1) return false;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, size_t(want - in.size()), 0);
            if (n <= 0) return false;
            in.append(buf, int(n));
        }
        return true;
    };
    if (!fill(4)) {
        // Even a header cut short is recorded, though the caller gets an empty result.
        kept += in;
        return {};
    }
    const int n = uchar(in[0]) | (uchar(in[1]) << 8) | (uchar(in[2]) << 16);
    // A body that ends early is still recorded and returned, so a result that isn't empty has at
    // least the four header bytes.
    fill(4 + n);
    kept += in;
    return in;
}

} // namespace

// The port stays 0 in the address, so the system picks a free one and getsockname reads it back.
// Listening starts before the thread does, so a client can connect as soon as the constructor
// returns.
AuthSwitchPeer::AuthSwitchPeer(Ask ask) : ask_(ask)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("auth switch peer: cannot listen");
    socklen_t len = sizeof sa;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { serve(); });
}

AuthSwitchPeer::~AuthSwitchPeer()
{
    // The flag is set before the shutdown, so the loop finds it when it wakes. The socket is
    // closed only after the join, because the thread uses it until then.
    stop_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    thread_.join();
    ::close(listenFd_);
}

QByteArray AuthSwitchPeer::received() const
{
    std::lock_guard<std::mutex> l(mu_);
    return received_;
}

void AuthSwitchPeer::serve()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Wakes every 200 ms without a client too, so that stop_ is looked at.
        if (::poll(&p, 1, 200) != 1) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        talk(fd);
        ::close(fd);
    }
}

void AuthSwitchPeer::talk(int fd)
{
    const QByteArray hello = packet(greeting(ask_ == Ask::InGreeting ? kClearMethod : kNativeMethod), 0);
    ++greeted_;
    if (::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) != hello.size()) return;
    QByteArray kept;
    const QByteArray login = readPacket(fd, kept);
    if (!login.isEmpty()) {
        // An answer carries the number after the client's own, as the protocol counts packets
        // through the exchange.
        int seq = uchar(login[3]) + 1;
        if (ask_ == Ask::BySwitch) {
            QByteArray sw;
            // A switch request: its mark 0xfe, the method's name, and a new 20-byte scramble, both
            // closed by a zero.
            sw.append(char(0xfe)).append(kClearMethod).append('\0').append("abcdefghijklmnopqrst").append('\0');
            const QByteArray out = packet(sw, seq);
            ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
            const QByteArray answer = readPacket(fd, kept);
            // A client that refuses the switch and sends nothing leaves the number as it was.
            if (!answer.isEmpty()) seq = uchar(answer[3]) + 1;
        }
        QByteArray err;
        // Error 1045 with SQL state 28000, the server's usual answer to a refused login, whatever
        // the client sent.
        err.append(char(0xff)).append(le(1045, 2)).append("#28000").append("Access denied");
        const QByteArray out = packet(err, seq);
        ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
    }
    // The bytes of one client are added in a single step, so received() never shows half a
    // conversation.
    std::lock_guard<std::mutex> l(mu_);
    received_ += kept;
}

} // namespace testsupport
