#pragma once
// A multipart/form-data POST of text fields to a web service (the group's web
// panel), one fresh client per request, bounded by a connect and a total
// time-out. Only https, or http to this machine (protectedAddress); a
// redirect is never followed. The reply body comes back as text; a refused
// address, a transport failure, a redirect or an HTTP error status is thrown
// as net::Error.
#include "platform/net/error.h"
#include <QString>
#include <utility>
#include <vector>

namespace net {

using FormFields = std::vector<std::pair<QString, QString>>; // sent in this order, UTF-8

class HttpForm {
public:
    // caFile: the CA that verifies the server, empty for the system's.
    HttpForm(QString baseUrl, int connectTimeoutMs, int totalTimeoutMs, QString caFile = {});
    // The web panel of the settings: [panel] url, tiempo_ms and ca.
    static HttpForm panel();

    // POST to base address + path; returns the reply body.
    QString post(const QString& path, const FormFields& fields) const;

    const QString& baseUrl() const { return base_; }

private:
    QString base_;
    int connectMs_;
    int totalMs_;
    QString ca_;
};

} // namespace net
