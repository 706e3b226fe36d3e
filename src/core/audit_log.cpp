/*
 * Binds one audit row to a single INSERT on the connection it is given, leaving commit, rollback
 * and errors to the caller.
 */
#include "core/audit_log.h"
#include "platform/db/query.h"
#include <QDateTime>

namespace core {

void writeAuditEntry(db::Connection& school, const QString& user, const QString& modulo, const QString& document,
                     const QString& movementType)
{
    db::Query q(school);
    q.sql(QStringLiteral("INSERT INTO log (usuario, fecha, modulo, documento, tipo_mov) "
                         "VALUES (:usuario, :fecha, :modulo, :documento, :tipo_mov)"));
    q.param(":usuario", user);
    // Local time of this workstation, to the second, not the database server's clock.
    q.param(":fecha", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.param(":modulo", modulo);
    q.param(":documento", document);
    q.param(":tipo_mov", movementType);
    q.exec();
}

} // namespace core
