#include "core/privileges.h"
#include "core/main_menu_items.h"
#include "core/menu_walk.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"

namespace core {

std::vector<bool> markedRights(const QStringList& storedCaptions)
{
    const auto& table = mainMenuItems();
    std::vector<QString> captions;
    captions.reserve(table.size());
    // The same caption list the main window walks (separators are empty items).
    for (const MenuEntry& e : table) captions.push_back(QString(e.caption).remove(QLatin1Char('&')));
    std::vector<bool> on = menuWalk(captions, storedCaptions);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].caption.isEmpty()) on[i] = false;
    return on;
}

namespace {

// Index of each entry's parent in the menu table (-1 for the menu bar's items).
std::vector<int> parentIndexes(const std::vector<MenuEntry>& table)
{
    std::vector<int> p(table.size(), -1);
    std::vector<int> last(8, -1);
    for (size_t i = 0; i < table.size(); ++i) {
        const int levelNo = table[i].level;
        p[i] = levelNo > 0 ? last[size_t(levelNo) - 1] : -1;
        if (!table[i].caption.isEmpty()) last[size_t(levelNo)] = int(i);
    }
    return p;
}

QString sinAmpersand(const QString& c) { return QString(c).remove(QLatin1Char('&')); }

// The rows a save of these ticks stores: captions in menu order.
QStringList rowsOf(const std::vector<bool>& ticked)
{
    const auto& table = mainMenuItems();
    QStringList captions;
    for (size_t i = 0; i < table.size(); ++i)
        if (ticked[i] && !table[i].caption.isEmpty()) captions << sinAmpersand(table[i].caption);
    return captions;
}

// Grows the ticks until the walk over their rows enables exactly them: every
// ticked item's ancestors are ticked (a row is matched after its submenu's),
// and a twin that the walk would enable instead is ticked as well.
std::vector<bool> closedTicks(std::vector<bool> m)
{
    const auto& table = mainMenuItems();
    const std::vector<int> parents = parentIndexes(table);
    for (size_t pass = 0; pass <= table.size(); ++pass) {
        for (size_t i = table.size(); i-- > 0;)
            if (m[i] && parents[i] >= 0) m[size_t(parents[i])] = true;
        const std::vector<bool> on = markedRights(rowsOf(m));
        if (on == m) break;
        for (size_t i = 0; i < m.size(); ++i) m[i] = m[i] || on[i];
    }
    return m;
}

bool inside(const std::vector<int>& parents, size_t i, size_t root)
{
    for (int j = int(i); j >= 0; j = parents[size_t(j)])
        if (size_t(j) == root) return true;
    return false;
}

} // namespace

std::vector<bool> markRight(const std::vector<bool>& before, size_t index, bool check)
{
    const auto& table = mainMenuItems();
    std::vector<bool> m = before;
    m.resize(table.size(), false);
    if (index >= table.size() || table[index].caption.isEmpty()) return closedTicks(m);
    if (check) {
        m[index] = true;
        return closedTicks(m);
    }
    // Unticking takes the item's sub-items with it; while the walk still
    // enables something of that branch, the ticked items bearing the same
    // caption (the twins it cannot tell apart) go too.
    const std::vector<int> parents = parentIndexes(table);
    for (size_t i = 0; i < m.size(); ++i)
        if (inside(parents, i, index)) m[i] = false;
    for (;;) {
        const std::vector<bool> r = closedTicks(m);
        QStringList siblings;
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] && inside(parents, i, index)) siblings << table[i].caption;
        if (siblings.isEmpty()) return r;
        bool removed = false;
        for (size_t i = 0; i < m.size(); ++i) {
            if (!m[i] || !siblings.contains(table[i].caption)) continue;
            for (size_t j = 0; j < m.size(); ++j)
                if (m[j] && inside(parents, j, i)) {
                    m[j] = false;
                    removed = true;
                }
        }
        if (!removed) return r;
    }
}

QStringList readRights(db::Connection& c, int userId)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT privilegio FROM privilegios WHERE id_usuario = :id ORDER BY id"));
    q.param(":id", userId);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) rows << q.field("privilegio").str();
    return rows;
}

void saveRights(db::Connection& c, int userId, const QStringList& captions, const CatalogueRights& d)
{
    return db::inTransaction(c, [&](db::Transaction& tx) -> void {
        db::Query q(c);
        q.sql(QStringLiteral("DELETE FROM privilegios WHERE id_usuario = :id"));
        q.param(":id", userId);
        q.exec();
        q.sql(QStringLiteral("DELETE FROM permisos_catalogos WHERE id_usuario = :id"));
        q.param(":id", userId);
        q.exec();
        if (!captions.isEmpty()) {
            QStringList values;
            for (int i = 0; i < captions.size(); ++i) values << QStringLiteral("(:i%1, :p%1)").arg(i);
            q.sql(QStringLiteral("INSERT INTO privilegios (id_usuario, privilegio) VALUES ")
                  + values.join(QStringLiteral(", ")));
            for (int i = 0; i < captions.size(); ++i) {
                q.param(QStringLiteral(":i%1").arg(i), userId);
                q.param(QStringLiteral(":p%1").arg(i), captions[i]);
            }
            q.exec();
        }
        const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        q.sql(QStringLiteral(
            "INSERT INTO permisos_catalogos (id_usuario, nuevo, editar, eliminar) VALUES (:id, :n, :e, :b)"));
        q.param(":id", userId);
        q.param(":n", flag(d.nuevo));
        q.param(":e", flag(d.editar));
        q.param(":b", flag(d.eliminar));
        q.exec();
        tx.commit();
    });
}

} // namespace core
