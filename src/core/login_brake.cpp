#include "core/login_brake.h"
#include <QRegularExpression>
#include <algorithm>

namespace core {

int loginDelayMs(int failures, int baseMs)
{
    if (failures <= 0 || baseMs <= 0) return 0;
    long long wait = baseMs;
    for (int i = 1; i < failures && wait < kLoginMaxDelayMs; ++i) wait *= 2;
    return int(std::min<long long>(wait, kLoginMaxDelayMs));
}

QString loginBrakeKey(db::Query& group, const QString& user)
{
    // The column's own collation, so the key follows the look-up's comparison
    // exactly; the name comes from the server and goes into the text only as
    // an identifier.
    group.sql(QStringLiteral("SELECT CHARACTER_SET_NAME AS charset, COLLATION_NAME AS collation "
                             "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = 'coordinacion' AND COLUMN_NAME = 'username'"));
    group.open();
    const QString charset = group.eof() ? QString() : group.field("charset").str();
    const QString collation = group.eof() ? QString() : group.field("collation").str();
    group.close();
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!identifier.match(charset).hasMatch() || !identifier.match(collation).hasMatch()) return user.toCaseFolded();
    group.sql(QStringLiteral("SELECT HEX(WEIGHT_STRING(CONVERT(:username USING %1) COLLATE %2)) AS k")
                  .arg(charset, collation));
    group.param(":username", user);
    group.open();
    const QString key = group.field("k").str();
    group.close();
    return key;
}

} // namespace core
