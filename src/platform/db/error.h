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
    // A COMMIT answered with anything but a deadlock (1213, also a cluster's
    // certification abort) or lost on its way: the server may have stored the
    // transaction. It is never run again blindly and is told as of unknown
    // outcome; the code stays the server's (or the client's) own.
    bool isOutcomeUnknown() const { return outcomeUnknown_; }
    Error& markOutcomeUnknown()
    {
        outcomeUnknown_ = true;
        return *this;
    }

private:
    int code_;
    QString state_;
    QString message_;
    bool outcomeUnknown_ = false;
};

bool isLostConnectionCode(int code);

} // namespace db
