/*
 * Fetches one address with libcurl and fills an HttpResponse with status, body and content type.
 * The address is checked before a handle exists, the body is collected while the transfer runs,
 * and the other two are read from the handle afterwards.
 */
#include "platform/net/http_get.h"
#include <QFile>
#include <curl/curl.h>
#include <memory>

namespace net {

HttpResponse httpGet(const QUrl& url, int timeoutSec, const QString& caFile)
{
    // Refused before any connection: nothing of the request crosses in the clear.
    if (!protectedAddress(url))
        throw Error(QStringLiteral("No se pudo obtener %1: la dirección no usa https.")
                        .arg(url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    globalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> c(curl_easy_init(), &curl_easy_cleanup);
    if (!c) throw Error(QStringLiteral("No se pudo iniciar la biblioteca de red."));
    HttpResponse r;
    const QByteArray u = url.toEncoded();
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());
    curl_easy_setopt(c.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect makes the transfer fail, so it ends in the throw below rather than as a
    // response.
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leads to plain http, whatever the first address was.
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    const QByteArray ca = QFile::encodeName(caFile);
    if (!ca.isEmpty()) curl_easy_setopt(c.get(), CURLOPT_CAINFO, ca.constData());
    // Connecting gets at most 10 seconds of the total: 30 gives 10, while 5 gives 5.
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, long(qMin(timeoutSec, 10)));
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, long(timeoutSec));
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, err);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, &appendToBuffer);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &r.body);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc != CURLE_OK) {
        // err starts zeroed, so an empty first character means libcurl left no detail and the
        // general text for the code is used.
        const QString why = QString::fromUtf8(err[0] ? err : curl_easy_strerror(rc));
        throw Error(QStringLiteral("No se pudo obtener %1.").arg(url.toDisplayString(QUrl::RemoveQuery)), why);
    }
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &r.status);
    char* type = nullptr;
    // The string belongs to the handle, so it is copied before c is released; it stays null when
    // the server sent no Content-Type.
    curl_easy_getinfo(c.get(), CURLINFO_CONTENT_TYPE, &type);
    if (type) r.contentType = QString::fromLatin1(type);
    return r;
}

} // namespace net
