#pragma once
// Errors of the report engine: a layout that names a column, item or aggregate
// that does not exist, or a file or printer that cannot be written. Thrown,
// never shown as they are: message() is the engine's own account, for the log;
// what the user reads comes from the kind (errors::userText).
#include <QString>
#include <stdexcept>

namespace report {

class Error : public std::runtime_error {
public:
    enum class Kind {
        Layout,  // the report's definition does not fit its rows: a fault of the program
        File,    // the output file could not be written; file() names it
        Printer, // the printer could not be started
        NoPages, // nothing to write
    };
    explicit Error(const QString& message) : Error(Kind::Layout, message) { }
    Error(Kind kind, const QString& message, const QString& file = QString())
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message), file_(file)
    { }
    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    const QString& file() const { return file_; }

private:
    Kind kind_;
    QString message_;
    QString file_;
};

} // namespace report
