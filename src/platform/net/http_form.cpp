/*
 * Sends text fields to a web service as a multipart form through libcurl and returns the reply as
 * text. post() joins and checks the address, turns the fields into MIME parts, sets the options,
 * blocks until the transfer ends, then sorts the outcome into time-out, transport failure, HTTP
 * error or reply. An HttpForm holds only settings, so no connection is carried over between calls.
 */
#include "platform/net/http_form.h"
#include "platform/settings.h"
#include <QFile>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace net {

namespace {

// Two overloads let one deleter type serve both owners in post(), so the handle and the form are
// also released on a throw.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

} // namespace

HttpForm::HttpForm(QString baseUrl, int connectTimeoutMs, int totalTimeoutMs, QString caFile)
    : base_(std::move(baseUrl)), connectMs_(connectTimeoutMs), totalMs_(totalTimeoutMs), ca_(std::move(caFile))
{ }

HttpForm HttpForm::panel()
{
    const platform::Settings& s = platform::appSettings();
    // With the default of 20000 the connect limit is 6000; a setting of 4000 gives 4000 for both.
    const int total = s.value(QStringLiteral("panel/tiempo_ms"), 20000).toInt();
    // The connect part of the limit never exceeds the whole.
    return HttpForm(s.value(QStringLiteral("panel/url")).toString().trimmed(), std::min(total, 6000), total,
                    s.value(QStringLiteral("panel/ca")).toString().trimmed());
}

QString HttpForm::post(const QString& path, const FormFields& fields) const
{
    globalInit();
    // One slash joins the two parts: a base ending in "api//" and the path "x" give "api/x".
    QString url = base_;
    while (url.endsWith('/')) url.chop(1);
    url += path.startsWith('/') ? path : QLatin1Char('/') + path;
    // Refused before any connection: the mailbox password and the CURP
    // look-up's personal data never cross in the clear.
    if (!protectedAddress(QUrl(url)))
        throw Error(QStringLiteral("La dirección del panel web no usa https: no se envió nada."));

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw Error(QStringLiteral("Error al conectar con el panel web."));
    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(curl.get()));
    for (const auto& [name, value] : fields) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_name(part, name.toUtf8().constData());
        const QByteArray v = value.toUtf8();
        // libcurl copies the bytes, so v may go at the end of each turn; passing the size keeps a
        // value with a zero byte whole.
        curl_mime_data(part, v.constData(), static_cast<size_t>(v.size()));
        curl_mime_type(part, "text/plain; charset=UTF-8");
    }

    QByteArray body;
    const QByteArray u = url.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    const QByteArray ca = QFile::encodeName(ca_);
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs_));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(totalMs_));
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendToBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    // No "Expect: 100-continue" round trip for a small form.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(c);
    // libcurl does not copy this list, so it must live until the transfer ends; freed ahead of the
    // throws below, it does not leak on a failure.
    curl_slist_free_all(headers);
    if (rc == CURLE_OPERATION_TIMEDOUT) throw Error(QStringLiteral("El panel web no respondió a tiempo."));
    if (rc != CURLE_OK)
        throw Error(QStringLiteral("Error al conectar con el panel web."), QString::fromUtf8(curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A redirect is not followed: its body is no answer of the panel.
    if (status >= 300) throw Error(QStringLiteral("El panel web respondió con el error HTTP %1.").arg(status));
    return QString::fromUtf8(body);
}

} // namespace net
