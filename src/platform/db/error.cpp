#include "platform/db/error.h"

namespace db {

Error::Error(int code, QString sqlState, QString message)
    : std::runtime_error(message.toStdString()),
      code_(code), state_(std::move(sqlState)), message_(std::move(message))
{
}

bool isLostConnectionCode(int code)
{
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_SERVER_LOST_EXTENDED,
    // ER_CONNECTION_KILLED (server side, sent before it closes).
    return code == 2006 || code == 2013 || code == 2055 || code == 1927 || code == 4031;
}

bool Error::isLostConnection() const { return isLostConnectionCode(code_); }

} // namespace db
