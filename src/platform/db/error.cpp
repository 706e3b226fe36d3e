#include "platform/db/error.h"
#include <QRegularExpression>

namespace db {

namespace {

// The server's English text for a value longer than its column (1406, strict
// mode) becomes a message the user can act on, naming the column.
QString userMessage(int code, QString message)
{
    if (code != 1406) return message;
    static const QRegularExpression column(QStringLiteral("column '([^']*)'"));
    const QString name = column.match(message).captured(1);
    return name.isEmpty()
               ? QStringLiteral("El texto capturado es más largo de lo que admite la base de datos.")
               : QStringLiteral("El texto capturado para \"%1\" es más largo de lo que admite la base de datos.")
                     .arg(name);
}

} // namespace

Error::Error(int code, QString sqlState, QString message)
    : std::runtime_error(userMessage(code, message).toStdString()), code_(code), state_(std::move(sqlState)),
      message_(userMessage(code, std::move(message)))
{ }

bool isLostConnectionCode(int code)
{
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_SERVER_LOST_EXTENDED,
    // ER_CONNECTION_KILLED (server side, sent before it closes).
    return code == 2006 || code == 2013 || code == 2055 || code == 1927 || code == 4031;
}

bool Error::isLostConnection() const { return isLostConnectionCode(code_); }

bool Error::isConnectFailure() const
{
    // CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR, CR_UNKNOWN_HOST, CR_SSL_CONNECTION_ERROR,
    // ER_CON_COUNT_ERROR, ER_TOO_MANY_USER_CONNECTIONS.
    return code_ == 2002 || code_ == 2003 || code_ == 2005 || code_ == 2026 || code_ == 1040 || code_ == 1203;
}

} // namespace db
