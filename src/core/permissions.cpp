/*
 * Answers what a user may do by reading the rights tables at each call, so a changed right counts
 * from the next check. Both table look-ups run on the shared dm->query_kvr1 and replace its
 * statement, so a caller must not go on reading rows from it across them.
 */
#include "core/permissions.h"
#include "core/conexiones.h"
#include "core/password_hash.h"
#include "core/sesion.h"
#include "platform/ui/messages.h"

namespace core {

bool permiso_catalogo(const QString& userId, const QString& action)
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT nuevo, editar, eliminar FROM permisos_catalogos WHERE id_usuario = :id"));
    q.param(":id", userId);
    q.open();
    bool allowed = false;
    if (!q.eof()) {
        // The action picks the column; an unknown action gives a null column, which the next line
        // turns into a refusal.
        const char* column = action == QLatin1String("ALTAS")     ? "nuevo"
                             : action == QLatin1String("CAMBIOS") ? "editar"
                             : action == QLatin1String("BAJAS")   ? "eliminar"
                                                                  : nullptr;
        allowed = column && q.field(QString::fromLatin1(column)).str().trimmed() == QLatin1String("1");
    }
    q.close();
    return allowed;
}

bool permiso_bancos()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT bancos FROM permisos WHERE id = :id"));
    q.param(":id", sesion.id_usuario);
    q.open();
    const bool allowed = !q.eof() && q.field("bancos").str() == QLatin1String("1");
    q.close();
    return allowed;
}

bool valida_password(const QString& typed)
{
    // Two empty texts would compare as equal in verifyPassword, so an empty one on either side is
    // refused first.
    if (typed.isEmpty() || sesion.password_usuario.isEmpty()) return false;
    return verifyPassword(sesion.password_usuario, typed);
}

bool checkPermission(const QString& action)
{
    if (permiso_catalogo(sesion.id_usuario, action)) return true;
    // An action other than ALTAS or CAMBIOS gets the "baja" text.
    const QString text = action == QLatin1String("ALTAS")     ? QStringLiteral("No tiene permiso para dar de alta")
                         : action == QLatin1String("CAMBIOS") ? QStringLiteral("No tiene permiso para hacer cambios")
                                                              : QStringLiteral("No tiene permiso para dar de baja");
    ui::error(text, QStringLiteral("Aviso"));
    return false;
}

} // namespace core
