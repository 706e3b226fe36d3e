/*
 * Delivers one message over SMTP with libcurl, blocking until the server has taken it or the
 * attempt fails. send() checks the fields, builds the whole mail in memory, and lets libcurl pull
 * it through readUpload() during the transfer. A failed transfer is then reduced to either a
 * connection error or a sending error, partly by its code and partly by how far the exchange got.
 */
#include "platform/net/smtp.h"
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace net {

namespace {

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

// libcurl calls this repeatedly for the next piece; pos remembers how far the data has gone. With
// 10 bytes left and room for 4 it returns 4, 4, 2 and then 0, which libcurl takes as the end of
// the mail.
size_t readUpload(char* buf, size_t size, size_t n, void* p)
{
    auto* u = static_cast<Upload*>(p);
    const size_t left = static_cast<size_t>(u->data.size() - u->pos);
    const size_t k = std::min(left, size * n);
    std::memcpy(buf, u->data.constData() + u->pos, k);
    u->pos += static_cast<qsizetype>(k);
    return k;
}

// Codes that by themselves place the failure in the address, the connection or TLS. A time-out is
// not among them, since it can strike at any stage; send() decides that case by the transfer's
// progress.
bool connectFailure(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return true;
    default: return false;
    }
}

} // namespace

void Smtp::send(const SmtpServer& server, const MailMessage& m)
{
    if (!isSingleLine(m.fromAddress) || !isSingleLine(m.subject) || !isSingleLine(m.fromName) || m.to.isEmpty())
        throw Error(kSendError);
    for (const QString& t : m.to)
        if (!isSingleLine(t) || t.trimmed().isEmpty()) throw Error(kSendError);
    if (server.host.trimmed().isEmpty() || !isSingleLine(server.host)) throw Error(kConnectError);

    globalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw Error(kConnectError);
    CURL* c = curl.get();

    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(server.host.trimmed()).arg(server.port).toUtf8();
    const QByteArray from = '<' + m.fromAddress.toUtf8() + '>';
    const QByteArray user = server.user.toUtf8(), pass = server.password.toUtf8(), ca = server.caFile.toUtf8();
    curl_slist* rcpt = nullptr;
    // Each append copies the string, so the temporary may go; the list itself is not copied and
    // rcptGuard keeps it alive through the transfer.
    for (const QString& t : m.to) rcpt = curl_slist_append(rcpt, ('<' + t.trimmed().toUtf8() + '>').constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcptGuard(rcpt, curl_slist_free_all);
    Upload up{buildMime(m)};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    // The connect limit covers TCP, the greeting, STARTTLS and the login.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(server.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(server.totalTimeoutMs));
    if (server.startTls) {
        // With this level libcurl gives up if the server offers no STARTTLS, instead of going on
        // unencrypted; send() reports that as kConnectError.
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    } else {
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(up.data.size()));

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) return;
    // Tested before the progress check: login comes ahead of the mail transaction, so a refused
    // password could otherwise be reported as a failed connection.
    if (rc == CURLE_LOGIN_DENIED) throw Error(kSendError);
    if (connectFailure(rc)) throw Error(kConnectError);
    // Anything else before the mail transaction began (no greeting, a time-out
    // during the handshake) is a failed connection; after it, a failed send.
    curl_off_t pretransfer = 0;
    // The value stays 0 if the transfer phase was never reached.
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    throw Error(pretransfer == 0 ? kConnectError : kSendError);
}

} // namespace net
