#pragma once
// Database errors: thrown by every db:: call that fails. A screen that does not
// catch one lets it reach the application's default error box.
#include <QString>
#include <stdexcept>

namespace db {

class Error : public std::runtime_error {
public:
    Error(int code, QString sqlState, QString message);
    int code() const { return code_; }
    const QString& sqlState() const { return state_; }
    const QString& message() const { return message_; }
    // Client errors that mean the connection to the server is gone.
    bool isLostConnection() const;
    bool isDuplicateKey() const { return code_ == 1062; }

private:
    int code_;
    QString state_;
    QString message_;
};

bool isLostConnectionCode(int code);

} // namespace db
