#pragma once
// Errors of the outside services (web panel, mail). Their text is the message
// the application's default error box shows; it never carries a password.
#include <QString>
#include <cstddef>
#include <stdexcept>

namespace net {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// libcurl's process-wide start-up (TLS included). Idempotent; every client calls it.
void globalInit();
// The write callback of a transfer that gathers the reply in the QByteArray given as its data.
size_t appendToBuffer(char* data, size_t size, size_t n, void* buffer);

} // namespace net
