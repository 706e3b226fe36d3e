/*
 * Writes a month's attendance rows to asistencia_mes, as one multi-row insert for a new list or
 * one update per row for a saved one. Both statements take their mark columns from columns(), so
 * its order must match the order of Row::marks. Each function commits only after its statements
 * have run.
 */
#include "academics/monthly_attendance.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"

namespace academics::attendance {

namespace {

// A blank id is bound as a default db::Value instead of as empty text.
db::Value id(const QString& s) { return s.trimmed().isEmpty() ? db::Value() : db::Value(s); }

// The marks are 0/1 values of our own, written as literals; everything else is bound.
QString markLiterals(const Row& f)
{
    QString s;
    s.reserve(2 * kCells);
    // Each mark ends in a comma, the last one too, because the row's :n placeholder follows
    // directly. A mark other than 1 is written as 0.
    for (int m : f.marks) s += m == 1 ? QStringLiteral("1,") : QStringLiteral("0,");
    return s;
}

} // namespace

Saved saveList(db::Connection& conn, const List& list, const std::vector<Row>& rows)
{
    // Without rows the statement would end at VALUES, so an empty list returns as saved before any
    // transaction opens.
    if (rows.empty()) return Saved::SavedList;
    QString sql = QStringLiteral("INSERT INTO asistencia_mes (id_alumno, ") + columns().join(QStringLiteral(", "))
                  + QStringLiteral(", id_nivel, id_grado, id_grupo, mes, ciclo) VALUES ");
    sql.reserve(sql.size() + int(rows.size()) * 110);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString n = QString::number(i);
        if (i) sql += QLatin1Char(',');
        sql += QStringLiteral("(:a%1, ").arg(n) + markLiterals(rows[i])
               + QStringLiteral(":n%1, :g%1, :r%1, :mes, :ciclo)").arg(n);
    }
    return db::inTransaction(conn, [&](db::Transaction& tx) -> Saved {
        db::Query q(conn);
        q.sql(sql);
        // The suffix must match the one used in the text: row 0 binds :a0, :n0, :g0 and :r0.
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString n = QString::number(i);
            q.param(":a" + n, rows[i].matricula)
                .param(":n" + n, id(rows[i].id_nivel))
                .param(":g" + n, id(rows[i].id_grado))
                .param(":r" + n, id(rows[i].id_grupo));
        }
        // Month and cycle have the same name in every tuple, so they are bound once, outside the
        // row loop.
        q.param(":mes", list.mes).param(":ciclo", list.ciclo);
        // Two saves of one list meet on the unique key. When the server breaks
        // that meeting as a deadlock, this save runs again and then meets the key.
        if (!db::execUnlessDuplicate(q)) return Saved::AlreadySaved;
        // Reached only when the insert went in; the AlreadySaved return above leaves without
        // committing.
        tx.commit();
        return Saved::SavedList;
    });
}

void refreshList(db::Connection& conn, const std::vector<Row>& rows)
{
    QString sql = QStringLiteral("UPDATE asistencia_mes SET ");
    for (const QString& c : columns()) sql += c + QStringLiteral(" = :") + c + QStringLiteral(", ");
    sql += QStringLiteral("id_nivel = :nivel, id_grado = :grado, id_grupo = :grupo WHERE idasistencia_mes = :id");
    db::inTransaction(conn, [&](db::Transaction& tx) {
        db::Query q(conn);
        for (const Row& f : rows) {
            q.sql(sql);
            for (int k = 0; k < kCells; ++k) q.param(":" + columns()[k], f.marks[size_t(k)] == 1 ? 1 : 0);
            q.param(":nivel", id(f.id_nivel)).param(":grado", id(f.id_grado)).param(":grupo", id(f.id_grupo));
            q.param(":id", f.idasistencia_mes);
            q.exec();
        }
        tx.commit();
    });
}

} // namespace academics::attendance
