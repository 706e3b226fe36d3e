#include "platform/net/error.h"
#include <QByteArray>
#include <curl/curl.h>
#include <mutex>

namespace net {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw Error(QStringLiteral("No se pudo iniciar la biblioteca de red."));
    });
}

size_t appendToBuffer(char* data, size_t size, size_t n, void* buffer)
{
    static_cast<QByteArray*>(buffer)->append(data, qsizetype(size * n));
    return size * n;
}

} // namespace net
