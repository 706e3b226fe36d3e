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
    // No session could be opened: the server refused or never answered the
    // connect, or turned the session away (too many connections).
    bool isConnectFailure() const;
    bool isDuplicateKey() const { return code_ == 1062; }
    // A statement that got no answer within its connection's read limit and
    // was ended on the server: a lost connection (the session is closed) that
    // is told as such and never run again.
    bool isTimeOut() const { return isLostConnection() && state_ == QLatin1String("HYT00"); }

private:
    int code_;
    QString state_;
    QString message_;
};

bool isLostConnectionCode(int code);

} // namespace db
