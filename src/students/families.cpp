/*
 * Reads, inserts, updates and removes the family records of datos_padres through the query object
 * the caller passes in. The list from capturedColumns drives content, insert and update alike, so
 * the token text, the placeholders and the bound values cover the same columns. The keys of a Row
 * are lower case, as read stores them and as that list spells them.
 */
#include "students/families.h"

namespace students::families {

const QStringList& capturedColumns()
{
    // These names go into the SQL text and serve as parameter names too, so each must be a real
    // column of datos_padres.
    static const QStringList c{"pa_nombre",      "pa_dom",    "pa_tel",         "pa_cel",      "pa_escolaridad",
                               "pa_trabajo",     "pa_puesto", "pa_tel_trabajo", "ma_nombre",   "ma_dom",
                               "ma_tel",         "ma_cel",    "ma_escolaridad", "ma_trabajo",  "ma_puesto",
                               "ma_tel_trabajo", "pa_correo", "ma_correo",      "otro_nombre", "otro_parentesco",
                               "otro_telefono"};
    return c;
}

const QStringList& schoolings()
{
    static const QStringList e{
        "Ninguna",  "Preescolar", "Primaria",   "Secundaria", "Tecnico", "Preparatoria", "Licenciatura/Ingenieria",
        "Maestria", "Doctorado",  "No definido"};
    return e;
}

std::optional<Row> read(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("SELECT * FROM datos_padres WHERE id = :id"));
    q.param(":id", id);
    q.open();
    std::optional<Row> r;
    if (!q.eof()) {
        Row f;
        // Lower-casing lets valorPadres find a column however the server spells its name.
        for (int i = 0; i < q.columnCount(); ++i) f[q.columnName(i).toLower()] = q.field(i).str();
        r = std::move(f);
    }
    q.close();
    return r;
}

bool isDuplicate(db::Query& q, const QString& parentName, const QString& teacherName)
{
    q.sql(QStringLiteral("SELECT 1 FROM datos_padres WHERE pa_nombre = :p AND ma_nombre = :m LIMIT 1"));
    q.param(":p", parentName);
    q.param(":m", teacherName);
    q.open();
    const bool any = !q.eof();
    q.close();
    return any;
}

namespace {
// A column absent from the Row counts as empty, so an update with a partly filled Row overwrites
// that column instead of leaving it alone.
QString valorPadres(const Row& f, const QString& c)
{
    const auto it = f.find(c);
    return it == f.end() ? QString() : it->second;
}
} // namespace

QString content(const Row& f)
{
    QStringList v;
    for (const QString& c : capturedColumns()) v << valorPadres(f, c);
    return v.join(QChar(0x1f));
}

std::optional<QString> insert(db::Query& q, const Row& f, const QString& token)
{
    const qint64 id = db::insertOnce(q.connection(), token, QStringLiteral("familia"), [&](db::Connection&) -> qint64 {
        // The 0 carries the refusal out of the callback and becomes nullopt at the end.
        if (isDuplicate(q, valorPadres(f, QStringLiteral("pa_nombre")), valorPadres(f, QStringLiteral("ma_nombre"))))
            return 0;
        const QStringList& cols = capturedColumns();
        QStringList marks;
        for (const QString& c : cols) marks << QLatin1Char(':') + c;
        // Names and marks are joined in the same order, "pa_nombre, pa_dom, ..." against
        // ":pa_nombre, :pa_dom, ...", so each value lands in its own column.
        q.sql(QStringLiteral("INSERT INTO datos_padres (%1, hermanos, estatus) VALUES (%2, '0', 'Ninguno')")
                  .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const QString& c : cols) q.param(QLatin1Char(':') + c, valorPadres(f, c));
        q.exec();
        return qint64(q.lastInsertId());
    });
    if (id == 0) return std::nullopt;
    return QString::number(id);
}

void update(db::Query& q, const QString& id, const Row& f)
{
    const QStringList& cols = capturedColumns();
    QStringList sets;
    for (const QString& c : cols) sets << c + QStringLiteral(" = :") + c;
    q.sql(QStringLiteral("UPDATE datos_padres SET %1 WHERE id = :id").arg(sets.join(QStringLiteral(", "))));
    for (const QString& c : cols) q.param(QLatin1Char(':') + c, valorPadres(f, c));
    q.param(":id", id);
    q.exec();
}

Removal remove(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM datos_padres WHERE id = :id "
                         "AND NOT EXISTS (SELECT 1 FROM alumnos WHERE id_papa = :id)"));
    q.param(":id", id);
    if (q.exec() > 0) return Removal::Deleted;
    // No row was deleted, so the family either still has students or does not exist. This query
    // only tells the two apart for the answer; it no longer affects the delete.
    q.sql(QStringLiteral("SELECT 1 FROM datos_padres WHERE id = :id"));
    q.param(":id", id);
    q.open();
    const bool exists = !q.eof();
    q.close();
    return exists ? Removal::Linked : Removal::Missing;
}

PassFweb pass_fweb(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("SELECT pass_fweb FROM datos_padres WHERE id = :id"));
    q.param(":id", id);
    q.open();
    // Three outcomes stay distinct: no family leaves exists false, a null password sets both
    // exists and null, and a stored empty text sets exists alone.
    PassFweb r;
    if (!q.eof()) {
        r.exists = true;
        r.null = q.field("pass_fweb").isNull();
        r.content = q.field("pass_fweb").str();
    }
    q.close();
    return r;
}

} // namespace students::families
