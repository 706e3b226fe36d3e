/*
 * Reads, writes and deletes rows of the levels, grades and groups tables with one set of
 * functions. Each function fetches the description of its table and assembles the SQL from it, so
 * table and column names come from constants here and only values come from the caller. A Row maps
 * column names to texts; names that the description does not list are ignored. Deleting depends on
 * the listed references, which also supply the reason for a refusal.
 */
#include "students/structure.h"
#include <QStringList>

namespace students::structure {
namespace {

struct Definition {
    QString table;
    QString key;
    QStringList columns;
    // The columns that together identify a row; isDuplicate compares all of them.
    QStringList uniqueColumns;
    // Tables and columns that refer to the key, checked in this order.
    std::vector<std::pair<Usage, QString>> references;
};

const Definition& definition(Table t)
{
    // The order of the references matters: a level that has both students and grades is reported
    // as used by students.
    static const Definition levels{
        QStringLiteral("niveles"),
        QStringLiteral("idniveles"),
        {QStringLiteral("descripcion"), QStringLiteral("status"), QStringLiteral("semestral"),
         QStringLiteral("cuatrimestral"), QStringLiteral("calf"), QStringLiteral("registro_sep")},
        {QStringLiteral("descripcion")},
        {{Usage::Students, QStringLiteral("SELECT 1 FROM alumnos WHERE id_nivel = :id")},
         {Usage::Grades, QStringLiteral("SELECT 1 FROM grados WHERE clave_nivel = :id")},
         {Usage::Fees, QStringLiteral("SELECT 1 FROM relacion_nivel_cuotas_concepto WHERE id_nivel = :id")},
         {Usage::Documents, QStringLiteral("SELECT 1 FROM documentos WHERE id_nivel = :id")}}};
    static const Definition grades{QStringLiteral("grados"),
                                   QStringLiteral("idgrados"),
                                   {QStringLiteral("descripcion"), QStringLiteral("clave_nivel"),
                                    QStringLiteral("status"), QStringLiteral("correo")},
                                   {QStringLiteral("descripcion"), QStringLiteral("clave_nivel")},
                                   {{Usage::Students, QStringLiteral("SELECT 1 FROM alumnos WHERE id_grado = :id")},
                                    {Usage::Groups, QStringLiteral("SELECT 1 FROM grupos WHERE clave_grado = :id")}}};
    static const Definition groups{QStringLiteral("grupos"),
                                   QStringLiteral("idgrupos"),
                                   {QStringLiteral("grupo"), QStringLiteral("clave_grado")},
                                   {QStringLiteral("grupo"), QStringLiteral("clave_grado")},
                                   {{Usage::Students, QStringLiteral("SELECT 1 FROM alumnos WHERE id_grupo = :id")}}};
    switch (t) {
    case Table::Levels: return levels;
    case Table::Grades: return grades;
    // Groups leaves the switch and is returned below, so the function has a result on every path.
    case Table::Groups: break;
    }
    return groups;
}

QString structureValue(const Row& f, const QString& column)
{
    // A column absent from the row counts as empty, which parameter turns into NULL for a parent
    // key.
    const auto it = f.find(column);
    return it == f.end() ? QString() : it->second;
}

// Keys of the parent columns travel as numbers (NULL when empty); the rest as texts.
db::Value parameter(const QString& column, const QString& content)
{
    // " 12 " becomes the number 12, while an empty or non-numeric text becomes NULL. A new parent
    // column has to be named here, or it is sent as text.
    if (column == QLatin1String("clave_nivel") || column == QLatin1String("clave_grado")) {
        bool ok = false;
        const qint64 n = content.trimmed().toLongLong(&ok);
        return ok ? db::Value(n) : db::Value();
    }
    return db::Value(content);
}

} // namespace

bool isDuplicate(db::Query& q, Table t, const Row& f, const QString& except)
{
    const Definition& d = definition(t);
    QStringList cond;
    // The <=> operator of MySQL also treats two NULLs as equal, where = would never match them. A
    // group "A" without a grade is thus found as a duplicate of another "A" without one.
    for (const QString& c : d.uniqueColumns) cond << QStringLiteral("%1 <=> :%1").arg(c);
    // When an existing row is changed, its own id is passed in except so that it does not count as
    // its own duplicate; for a new row it stays empty and the condition is left out.
    if (!except.isEmpty()) cond << QStringLiteral("%1 <> :salvo").arg(d.key);
    q.sql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(d.table, cond.join(QStringLiteral(" AND "))));
    for (const QString& c : d.uniqueColumns) q.param(QLatin1Char(':') + c, parameter(c, structureValue(f, c)));
    if (!except.isEmpty()) q.param(":salvo", except);
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}

std::optional<Row> read(db::Query& q, Table t, const QString& id)
{
    const Definition& d = definition(t);
    q.sql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(d.columns.join(QStringLiteral(", ")), d.table, d.key));
    q.param(":id", id);
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    Row f;
    // The keys are the column names that insert and update look up, so a row that was read can be
    // passed back to them.
    for (const QString& c : d.columns) f[c] = q.field(c).str();
    q.close();
    return f;
}

bool insert(db::Query& q, Table t, const Row& f)
{
    const Definition& d = definition(t);
    QStringList marks;
    for (const QString& c : d.columns) marks << QLatin1Char(':') + c;
    q.sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(d.table, d.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // Same column list as the markers above, so each marker gets its value.
    for (const QString& c : d.columns) q.param(QLatin1Char(':') + c, parameter(c, structureValue(f, c)));
    return db::execUnlessDuplicate(q);
}

bool update(db::Query& q, Table t, const QString& id, const Row& f)
{
    const Definition& d = definition(t);
    QStringList sets;
    // Every listed column is written; a column missing from f loses its stored value, so f has to
    // be complete.
    for (const QString& c : d.columns) sets << QStringLiteral("%1 = :%1").arg(c);
    q.sql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(d.table, sets.join(QStringLiteral(", ")), d.key));
    for (const QString& c : d.columns) q.param(QLatin1Char(':') + c, parameter(c, structureValue(f, c)));
    q.param(":id", id);
    return db::execUnlessDuplicate(q);
}

Usage inUse(db::Query& q, Table t, const QString& id)
{
    // Stops at the first table that refers to the id. NoUse only says that no reference was found,
    // not that the row exists.
    for (const auto& [uso, consulta] : definition(t).references) {
        q.sql(consulta + QStringLiteral(" LIMIT 1"));
        q.param(":id", id);
        q.open();
        const bool any = !q.eof();
        q.close();
        if (any) return uso;
    }
    return Usage::NoUse;
}

Usage remove(db::Query& q, Table t, const QString& id)
{
    const Definition& d = definition(t);
    QString save;
    // Each reference becomes a condition of the DELETE, so checking and deleting are one
    // statement. For groups it adds AND NOT EXISTS (SELECT 1 FROM alumnos WHERE id_grupo = :id),
    // with the same :id as the key.
    for (const auto& ref : d.references) save += QStringLiteral(" AND NOT EXISTS (%1)").arg(ref.second);
    q.sql(QStringLiteral("DELETE FROM %1 WHERE %2 = :id%3").arg(d.table, d.key, save));
    q.param(":id", id);
    if (q.exec() > 0) return Usage::NoUse;
    // No row was deleted, so the references are searched one by one for the reason; when none is
    // found, the id is reported as missing.
    const Usage uso = inUse(q, t, id);
    return uso == Usage::NoUse ? Usage::Missing : uso;
}

} // namespace students::structure
