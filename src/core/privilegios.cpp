/*
 * Turns a user's stored privilege captions into menu ticks, and reads or replaces the rows behind
 * them. The order of the rows carries meaning, because the menu walk consumes them one after
 * another: saving inserts them in the given order and reading sorts them by id.
 */
#include "core/privilegios.h"
#include "core/menu_principal_items.h"
#include "core/menu_walk.h"
#include "platform/db/query.h"

std::vector<bool> privilegios_marcados(const QStringList& filas)
{
    const auto& table = menu_principal_items();
    std::vector<QString> captions;
    captions.reserve(table.size());
    // The same caption list the main window walks (separators are empty items).
    for (const MenuEntry& e : table) captions.push_back(QString(e.caption).remove(QLatin1Char('&')));
    std::vector<bool> on = menu_walk(captions, filas);
    // An empty stored row would match a separator's empty caption, so separators are cleared after
    // the walk.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].caption.isEmpty()) on[i] = false;
    return on;
}

QStringList lee_privilegios(db::Connection& c, int idUsuario)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT privilegio FROM privilegios WHERE id_usuario = :id ORDER BY id"));
    q.param(":id", idUsuario);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) rows << q.field("privilegio").str();
    return rows;
}

void guarda_privilegios(db::Connection& c, int idUsuario, const QStringList& captions, const DerechosCatalogo& d)
{
    db::Transaction tx(c);
    db::Query q(c);
    q.sql(QStringLiteral("DELETE FROM privilegios WHERE id_usuario = :id"));
    q.param(":id", idUsuario);
    q.exec();
    q.sql(QStringLiteral("DELETE FROM permisos_catalogos WHERE id_usuario = :id"));
    q.param(":id", idUsuario);
    q.exec();
    // Without captions the INSERT would end after VALUES and fail, so it is left out.
    if (!captions.isEmpty()) {
        QStringList values;
        // Two captions give "(:i0, :p0), (:i1, :p1)", bound by the same numbers below.
        for (int i = 0; i < captions.size(); ++i) values << QStringLiteral("(:i%1, :p%1)").arg(i);
        q.sql(QStringLiteral("INSERT INTO privilegios (id_usuario, privilegio) VALUES ") + values.join(QStringLiteral(", ")));
        for (int i = 0; i < captions.size(); ++i) {
            q.param(QStringLiteral(":i%1").arg(i), idUsuario);
            q.param(QStringLiteral(":p%1").arg(i), captions[i]);
        }
        q.exec();
    }
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // The rights row is written even when all three flags are off, as "0".
    q.sql(QStringLiteral("INSERT INTO permisos_catalogos (id_usuario, nuevo, editar, eliminar) VALUES (:id, :n, :e, :b)"));
    q.param(":id", idUsuario);
    q.param(":n", flag(d.nuevo));
    q.param(":e", flag(d.editar));
    q.param(":b", flag(d.eliminar));
    q.exec();
    // Both deletes and both inserts become final together here.
    tx.commit();
}
