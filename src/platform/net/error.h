#pragma once
// Errors of the outside services (web panel, mail). message() is the Spanish
// text the user reads; detail() the library's own words, for the log. Neither
// ever carries a password.
#include <QString>
#include <cstddef>
#include <stdexcept>

class QUrl;

namespace net {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, const QString& detail = QString())
        : std::runtime_error(message.toStdString()), message_(message), detail_(detail)
    { }
    const QString& message() const { return message_; }
    const QString& detail() const { return detail_; }

private:
    QString message_;
    QString detail_;
};

// libcurl's process-wide start-up (TLS included). Idempotent; every client calls it.
void globalInit();
// Whether an address may carry passwords and personal data: https, or plain
// http to this machine (a loopback address) only.
bool protectedAddress(const QUrl& url);
// The write callback of a transfer that gathers the reply in the QByteArray given as its data.
size_t appendToBuffer(char* data, size_t size, size_t n, void* buffer);

} // namespace net
