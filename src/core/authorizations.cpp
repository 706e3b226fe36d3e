/*
 * Writes permisos with single statements: one stores a user's whole set of flags, the other clears
 * one flag by username.
 */
#include "core/authorizations.h"

namespace core {

void saveAuthorizations(db::Query& q, const Authorizations& a)
{
    // Relies on a unique key of permisos to detect the existing row. The update list leaves out
    // id, so a collision on another key keeps the stored id.
    q.sql(QStringLiteral("INSERT INTO permisos (id, username, bajas, bancos, especiales, recibos) "
                         "VALUES (:id, :u, :b, :n, :e, :r) ON DUPLICATE KEY UPDATE username = VALUES(username), "
                         "bajas = VALUES(bajas), bancos = VALUES(bancos), especiales = VALUES(especiales), "
                         "recibos = VALUES(recibos)"));
    q.param(":id", a.id);
    q.param(":u", a.username);
    q.param(":b", a.bajas);
    q.param(":n", a.bancos);
    q.param(":e", a.especiales);
    q.param(":r", a.recibos);
    q.exec();
}

void endReceiptsAuthorization(db::Query& q, const QString& username)
{
    q.sql(QStringLiteral("UPDATE permisos SET recibos = '0' WHERE username = :u"));
    q.param(":u", username).exec();
    q.close();
}

} // namespace core
