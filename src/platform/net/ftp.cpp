/*
 * Runs each FTP operation as one blocking libcurl transfer on the object's single handle. An
 * operation resets the handle, applies the common options and then its own, and performs; keeping
 * the handle is what lets transfers reuse a connection. A Call on the stack links the C callbacks
 * to the caller's sink, progress and file, and brings back whether the caller stopped the
 * transfer. Rename and delete are raw commands sent without transferring a file.
 */
#include "platform/net/ftp.h"
#include "platform/net/error.h"
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace net {
namespace {

// One call on the object's handle, options reset; the connection stays cached.
struct Easy {
    CURL* h;
    char error[CURL_ERROR_SIZE] = {0};
    curl_slist* quote = nullptr;
    explicit Easy(void* handle) : h(static_cast<CURL*>(handle))
    {
        // Drops the last call's options, among them pointers to its Call and error buffer, which
        // no longer exist; live connections survive a reset.
        if (h) curl_easy_reset(h);
    }
    ~Easy()
    {
        // libcurl keeps only a pointer to the list, so it is detached from the handle before being
        // freed.
        if (h) curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
        if (quote) curl_slist_free_all(quote);
    }
};

bool safeName(const QString& path)
{
    // A line break would end the command and start another.
    for (QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return !path.isEmpty();
}

QByteArray url(const FtpConfig& c, const QString& path)
{
    QByteArray host = c.host.toUtf8();
    // An IPv6 address needs brackets, or its colons would run into the port.
    if (host.contains(':')) host = '[' + host + ']';
    QByteArray u = "ftp://" + host + ':' + QByteArray::number(c.port) + '/';
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i) u += '/';
        // Each segment is encoded by itself, which keeps the "/" between them and stops a "#" or
        // "?" in a name from ending the path: "a b/c#1" becomes "a%20b/c%231".
        u += QUrl::toPercentEncoding(parts[i]);
    }
    return u;
}

// Holds pointers to the caller's arguments, so it is valid only while the operation that made it
// runs.
struct Call {
    const Ftp::Sink* sink = nullptr;
    const Ftp::Progress* progress = nullptr;
    QFile* source = nullptr;
    bool stopped = false;
};

size_t onReceive(char* data, size_t size, size_t n, void* user)
{
    auto* l = static_cast<Call*>(user);
    const size_t len = size * n;
    if (!(*l->sink)(data, len)) {
        l->stopped = true;
        return 0; // anything but len stops the transfer
    }
    return len;
}

size_t onSend(char* data, size_t size, size_t n, void* user)
{
    auto* l = static_cast<Call*>(user);
    const qint64 r = l->source->read(data, qint64(size * n));
    // A count of 0 means end of file to libcurl, so a read error needs the abort code or it would
    // pass for the end.
    return r < 0 ? CURL_READFUNC_ABORT : size_t(r);
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* l = static_cast<Call*>(user);
    // The pointer is null for commands, and the function is empty when the caller gave no
    // progress.
    if (!l->progress || !*l->progress) return 0;
    const bool upload = ultotal > 0 || ulnow > 0;
    const qint64 done = upload ? ulnow : dlnow;
    const qint64 total = upload ? (ultotal > 0 ? ultotal : -1) : (dltotal > 0 ? dltotal : -1);
    if (!(*l->progress)(done, total)) {
        l->stopped = true;
        // Any value but 0 makes libcurl abort.
        return 1;
    }
    return 0;
}

void commonFtp(Easy& e, const FtpConfig& c, Call* l)
{
    // Keeps libcurl's time-outs from using signals, which do not mix with threads.
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, e.error);
    curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so these temporaries may die at the end of the line.
    curl_easy_setopt(e.h, CURLOPT_USERNAME, c.user.toUtf8().constData());
    curl_easy_setopt(e.h, CURLOPT_PASSWORD, c.password.toUtf8().constData());
    curl_easy_setopt(e.h, CURLOPT_USE_SSL, long(c.tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!c.ca.isEmpty()) curl_easy_setopt(e.h, CURLOPT_CAINFO, QFile::encodeName(c.ca).constData());
    // "-" offers the server the local address of the control connection; without this option
    // libcurl uses passive mode.
    if (c.active) curl_easy_setopt(e.h, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT_MS, long(c.connectMs));
    curl_easy_setopt(e.h, CURLOPT_ACCEPTTIMEOUT_MS, long(c.connectMs));
    curl_easy_setopt(e.h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(c.answerS));
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_TIME, long(c.stalledS));
    // Progress is off by default, and onProgress would then not be called.
    curl_easy_setopt(e.h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e.h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e.h, CURLOPT_XFERINFODATA, l);
}

FtpResult perform(Easy& e, const Call& l)
{
    FtpResult r;
    const CURLcode code = curl_easy_perform(e.h);
    r.ok = code == CURLE_OK;
    r.stopped = l.stopped;
    // The buffer stays empty when libcurl has nothing specific to say; the general text for the
    // code stands in.
    if (!r.ok) r.error = QString::fromUtf8(e.error[0] ? e.error : curl_easy_strerror(code));
    return r;
}

FtpResult failure(const QString& content)
{
    FtpResult r;
    r.error = content;
    return r;
}

} // namespace

Ftp::Ftp(FtpConfig c) : c_(std::move(c))
{
    // Has to come before the first handle is created. It may throw, whereas a failed
    // curl_easy_init leaves a null handle that each operation reports.
    globalInit();
    curl_ = curl_easy_init();
}

Ftp::~Ftp()
{
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

FtpResult Ftp::download(const QString& path, const Sink& sink, const Progress& progress)
{
    if (!safeName(path)) return failure(QStringLiteral("Nombre de archivo no válido"));
    Easy e(curl_);
    if (!e.h) return failure(QStringLiteral("Sin memoria"));
    Call l;
    l.sink = &sink;
    l.progress = &progress;
    commonFtp(e, c_, &l);
    const QByteArray u = url(c_, path);
    curl_easy_setopt(e.h, CURLOPT_URL, u.constData());
    // Larger pieces: fewer calls into the sink for big files.
    curl_easy_setopt(e.h, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, onReceive);
    curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &l);
    return perform(e, l);
}

FtpResult Ftp::upload(const QString& path, const QString& localFile, const Progress& progress)
{
    if (!safeName(path)) return failure(QStringLiteral("Nombre de archivo no válido"));
    QFile f(localFile);
    // Opened before the handle is touched, so an unreadable file fails without contacting the
    // server.
    if (!f.open(QIODevice::ReadOnly)) return failure(QStringLiteral("No se puede leer ") + localFile);
    Easy e(curl_);
    if (!e.h) return failure(QStringLiteral("Sin memoria"));
    Call l;
    l.progress = &progress;
    l.source = &f;
    commonFtp(e, c_, &l);
    const QByteArray u = url(c_, path);
    curl_easy_setopt(e.h, CURLOPT_URL, u.constData());
    curl_easy_setopt(e.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e.h, CURLOPT_READFUNCTION, onSend);
    curl_easy_setopt(e.h, CURLOPT_READDATA, &l);
    // The cast matters: curl_easy_setopt is variadic and reads exactly a curl_off_t here.
    curl_easy_setopt(e.h, CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
    return perform(e, l);
}

FtpResult Ftp::commands(const QStringList& lines)
{
    Easy e(curl_);
    if (!e.h) return failure(QStringLiteral("Sin memoria"));
    Call l;
    commonFtp(e, c_, &l);
    for (const QString& s : lines) {
        // Checks the whole command line; on this early return the destructor of e frees the lines
        // gathered so far.
        if (!safeName(s)) return failure(QStringLiteral("Nombre de archivo no válido"));
        e.quote = curl_slist_append(e.quote, s.toUtf8().constData());
    }
    // The login folder itself, on a connection of its own: commands run before
    // any CWD, so on a reused connection they would run in the last folder.
    const QByteArray u = url(c_, QString());
    curl_easy_setopt(e.h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e.h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e.h, CURLOPT_URL, u.constData());
    curl_easy_setopt(e.h, CURLOPT_QUOTE, e.quote);
    // Without this the folder URL would also fetch a listing.
    curl_easy_setopt(e.h, CURLOPT_NOBODY, 1L);
    return perform(e, l);
}

FtpResult Ftp::rename(const QString& de, const QString& a)
{
    // The server pairs RNTO with the RNFR just before it, so both go in one list; libcurl stops at
    // a refused command, and RNTO is then not sent.
    return commands({QStringLiteral("RNFR ") + de, QStringLiteral("RNTO ") + a});
}

FtpResult Ftp::remove(const QString& path) { return commands({QStringLiteral("DELE ") + path}); }

} // namespace net
