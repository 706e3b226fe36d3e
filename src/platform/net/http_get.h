#pragma once
// A plain HTTP GET on libcurl, with a time-out, run on the calling thread.
// Transport failures (no connection, time-out) throw net::HttpError with the
// reason in Spanish; any HTTP status is returned to the caller.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <stdexcept>

namespace net {

class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

struct HttpResponse {
    long status = 0;
    QByteArray body;
    QString contentType;
};

HttpResponse httpGet(const QUrl& url, int timeoutSec = 30);

} // namespace net
