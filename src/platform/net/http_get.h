#pragma once
// A plain HTTP GET on libcurl, with a time-out, run on the calling thread.
// Transport failures (no connection, time-out) throw net::Error with the
// reason in Spanish; any HTTP status is returned to the caller.
#include "platform/net/error.h"
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace net {

struct HttpResponse {
    long status = 0;
    QByteArray body;
    QString contentType;
};

HttpResponse httpGet(const QUrl& url, int timeoutSec = 30);

} // namespace net
