/*
 * Runs the SQL for the datos_padres table on a query lent by the caller. Reading gives a map from
 * column name to text, and inserting and updating take the same kind of map, so a row that was
 * read can be edited and handed back. One list of column names drives both writes. The functions
 * that read close the query before they return, which leaves it free for the next statement.
 */
#include "students/padres.h"

namespace students::padres {

const QStringList& columnas_capturadas()
{
    // Built on the first call and shared by reference afterwards. inserta and actualiza derive
    // their SQL and their parameters from it, so a column added here enters both statements.
    static const QStringList c{
        "pa_nombre", "pa_dom",      "pa_tel",          "pa_cel",        "pa_escolaridad", "pa_trabajo",
        "pa_puesto", "pa_tel_trabajo", "ma_nombre",    "ma_dom",        "ma_tel",         "ma_cel",
        "ma_escolaridad", "ma_trabajo", "ma_puesto",   "ma_tel_trabajo", "pa_correo",     "ma_correo",
        "otro_nombre", "otro_parentesco", "otro_telefono"};
    return c;
}

const QStringList& escolaridades()
{
    static const QStringList e{"Ninguna",      "Preescolar",
                               "Primaria",     "Secundaria",
                               "Tecnico",      "Preparatoria",
                               "Licenciatura/Ingenieria", "Maestria",
                               "Doctorado",    "No definido"};
    return e;
}

std::optional<Fila> lee(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("SELECT * FROM datos_padres WHERE id = :id"));
    q.param(":id", id);
    q.open();
    std::optional<Fila> r;
    if (!q.eof()) {
        Fila f;
        // The names are lowered so that the keys match those of columnas_capturadas, however the
        // database spells them.
        for (int i = 0; i < q.columnCount(); ++i) f[q.columnName(i).toLower()] = q.field(i).str();
        r = std::move(f);
    }
    q.close();
    return r;
}

bool duplicado(db::Query& q, const QString& pa_nombre, const QString& ma_nombre)
{
    // Both names have to match: the same father with a different mother is not a duplicate.
    q.sql(QStringLiteral("SELECT 1 FROM datos_padres WHERE pa_nombre = :p AND ma_nombre = :m LIMIT 1"));
    q.param(":p", pa_nombre);
    q.param(":m", ma_nombre);
    q.open();
    const bool hay = !q.eof();
    q.close();
    return hay;
}

namespace {
QString valorPadres(const Fila& f, const QString& c)
{
    const auto it = f.find(c);
    return it == f.end() ? QString() : it->second;
}
} // namespace

QString inserta(db::Query& q, const Fila& f)
{
    const QStringList& cols = columnas_capturadas();
    QStringList marcas;
    // Each column name doubles as its marker, pa_nombre giving :pa_nombre, so the columns, markers
    // and bound values cannot drift apart.
    for (const QString& c : cols) marcas << QLatin1Char(':') + c;
    q.sql(QStringLiteral("INSERT INTO datos_padres (%1, hermanos, estatus) VALUES (%2, '0', 'Ninguno')")
              .arg(cols.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
    for (const QString& c : cols) q.param(QLatin1Char(':') + c, valorPadres(f, c));
    q.exec();
    return QString::number(q.lastInsertId());
}

void actualiza(db::Query& q, const QString& id, const Fila& f)
{
    const QStringList& cols = columnas_capturadas();
    QStringList sets;
    // All captured columns are set, so one that is absent from f is written as an empty value over
    // the stored one; pass the complete row.
    for (const QString& c : cols) sets << c + QStringLiteral(" = :") + c;
    q.sql(QStringLiteral("UPDATE datos_padres SET %1 WHERE id = :id").arg(sets.join(QStringLiteral(", "))));
    for (const QString& c : cols) q.param(QLatin1Char(':') + c, valorPadres(f, c));
    q.param(":id", id);
    q.exec();
}

Baja borra(db::Query& q, const QString& id)
{
    // The check for linked students is part of the DELETE itself, so no student can be linked
    // between a separate check and the deletion.
    q.sql(QStringLiteral("DELETE FROM datos_padres WHERE id = :id "
                         "AND NOT EXISTS (SELECT 1 FROM alumnos WHERE id_papa = :id)"));
    q.param(":id", id);
    if (q.exec() > 0) return Baja::Eliminada;
    // Nothing was deleted, either because the family is absent or because a student points to it;
    // whether the row exists tells the two apart.
    q.sql(QStringLiteral("SELECT 1 FROM datos_padres WHERE id = :id"));
    q.param(":id", id);
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe ? Baja::Enlazada : Baja::NoExiste;
}

PassFweb pass_fweb(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("SELECT pass_fweb FROM datos_padres WHERE id = :id"));
    q.param(":id", id);
    q.open();
    PassFweb r;
    if (!q.eof()) {
        r.existe = true;
        // Kept apart from the text, so a password that was not set can be told from an empty one.
        r.nulo = q.field("pass_fweb").isNull();
        r.texto = q.field("pass_fweb").str();
    }
    q.close();
    return r;
}

} // namespace students::padres
