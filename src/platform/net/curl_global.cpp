/*
 * Helpers shared by the libcurl clients: one-time start-up, the test of whether an address may
 * carry private data, and a callback that collects a reply.
 */
#include "platform/net/error.h"
#include <QByteArray>
#include <QUrl>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <mutex>
#include <netinet/in.h>

namespace net {

void globalInit()
{
    static std::once_flag once;
    // A call that throws does not count as done, so the next caller tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw Error(QStringLiteral("No se pudo iniciar la biblioteca de red."));
    });
}

bool protectedAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    const QByteArray h = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, h.constData(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, h.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

size_t appendToBuffer(char* data, size_t size, size_t n, void* buffer)
{
    static_cast<QByteArray*>(buffer)->append(data, qsizetype(size * n));
    return size * n;
}

} // namespace net
