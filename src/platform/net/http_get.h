#pragma once
// A plain HTTP GET on libcurl, with a time-out, run on the calling thread.
// Only https, or http to this machine (protectedAddress); redirects are
// followed to https only. Transport failures (no connection, time-out) and a
// refused address throw net::Error with the reason in Spanish; any HTTP
// status is returned to the caller. caFile: the CA that verifies the server,
// empty for the system's.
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

HttpResponse httpGet(const QUrl& url, int timeoutSec = 30, const QString& caFile = {});

} // namespace net
