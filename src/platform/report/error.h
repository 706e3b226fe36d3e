#pragma once
// Errors of the report engine: a layout that names a column, item or aggregate
// that does not exist, or a file that cannot be written. Thrown, never shown.
#include <QString>
#include <stdexcept>

namespace report {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace report
