/*
 * Builds the SQL for three related tables, niveles, grados and grupos, from one description of
 * each. A description gives the table, its key, the writable columns, the columns that identify a
 * duplicate and the queries that find references to a row. The public functions look it up by
 * Tabla and assemble their statement from it, so names in the SQL come from these constants while
 * values are bound. Adding a column to a description brings it into read, insert and update
 * together.
 */
#include "students/estructura.h"
#include <QStringList>

namespace students::estructura {
namespace {

struct Definicion {
    QString tabla;
    QString llave;
    // The key is not listed here, so inserta leaves its value to the database and actualiza cannot
    // change it.
    QStringList columnas;
    // Columns that identify a row in combination: a grado may repeat a descripcion under another
    // clave_nivel.
    QStringList unicas;
    // Tables and columns that refer to the key, checked in this order.
    std::vector<std::pair<Uso, QString>> referencias;
};

// Each description is built once and handed out by reference, so holding on to it is fine. Grupos
// leaves the switch and shares the final return, which gives every path a result.
const Definicion& definicion(Tabla t)
{
    static const Definicion niveles{
        QStringLiteral("niveles"), QStringLiteral("idniveles"),
        {QStringLiteral("descripcion"), QStringLiteral("status"), QStringLiteral("semestral"),
         QStringLiteral("cuatrimestral"), QStringLiteral("calf"), QStringLiteral("registro_sep")},
        {QStringLiteral("descripcion")},
        {{Uso::Alumnos, QStringLiteral("SELECT 1 FROM alumnos WHERE id_nivel = :id")},
         {Uso::Grados, QStringLiteral("SELECT 1 FROM grados WHERE clave_nivel = :id")},
         {Uso::Cuotas, QStringLiteral("SELECT 1 FROM relacion_nivel_cuotas_concepto WHERE id_nivel = :id")},
         {Uso::Documentos, QStringLiteral("SELECT 1 FROM documentos WHERE id_nivel = :id")}}};
    static const Definicion grados{
        QStringLiteral("grados"), QStringLiteral("idgrados"),
        {QStringLiteral("descripcion"), QStringLiteral("clave_nivel"), QStringLiteral("status"), QStringLiteral("correo")},
        {QStringLiteral("descripcion"), QStringLiteral("clave_nivel")},
        {{Uso::Alumnos, QStringLiteral("SELECT 1 FROM alumnos WHERE id_grado = :id")},
         {Uso::Grupos, QStringLiteral("SELECT 1 FROM grupos WHERE clave_grado = :id")}}};
    static const Definicion grupos{
        QStringLiteral("grupos"), QStringLiteral("idgrupos"),
        {QStringLiteral("grupo"), QStringLiteral("clave_grado")},
        {QStringLiteral("grupo"), QStringLiteral("clave_grado")},
        {{Uso::Alumnos, QStringLiteral("SELECT 1 FROM alumnos WHERE id_grupo = :id")}}};
    switch (t) {
    case Tabla::Niveles: return niveles;
    case Tabla::Grados: return grados;
    case Tabla::Grupos: break;
    }
    return grupos;
}

// A column absent from the Fila reads as an empty text, which the writes then store; they do not
// skip it.
QString valorEstructura(const Fila& f, const QString& columna)
{
    const auto it = f.find(columna);
    return it == f.end() ? QString() : it->second;
}

// Keys of the parent columns travel as numbers (NULL when empty); the rest as texts.
db::Value parametro(const QString& columna, const QString& texto)
{
    if (columna == QLatin1String("clave_nivel") || columna == QLatin1String("clave_grado")) {
        bool ok = false;
        // " 12 " becomes the number 12, while an empty or non-numeric text becomes NULL.
        const qint64 n = texto.trimmed().toLongLong(&ok);
        return ok ? db::Value(n) : db::Value();
    }
    return db::Value(texto);
}

} // namespace

bool duplicado(db::Query& q, Tabla t, const Fila& f, const QString& salvo)
{
    const Definicion& d = definicion(t);
    QStringList cond;
    // <=> also treats two NULLs as equal, so rows without a parent are compared too; with a plain
    // = they would not match. Both %1 markers are filled by the one arg call, giving "grupo <=>
    // :grupo".
    for (const QString& c : d.unicas) cond << QStringLiteral("%1 <=> :%1").arg(c);
    if (!salvo.isEmpty()) cond << QStringLiteral("%1 <> :salvo").arg(d.llave);
    q.sql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(d.tabla, cond.join(QStringLiteral(" AND "))));
    for (const QString& c : d.unicas) q.param(QLatin1Char(':') + c, parametro(c, valorEstructura(f, c)));
    if (!salvo.isEmpty()) q.param(":salvo", salvo);
    q.open();
    const bool hay = !q.eof();
    q.close();
    return hay;
}

std::optional<Fila> lee(db::Query& q, Tabla t, const QString& id)
{
    const Definicion& d = definicion(t);
    q.sql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(d.columnas.join(QStringLiteral(", ")), d.tabla, d.llave));
    q.param(":id", id);
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    Fila f;
    for (const QString& c : d.columnas) f[c] = q.field(c).str();
    q.close();
    return f;
}

void inserta(db::Query& q, Tabla t, const Fila& f)
{
    const Definicion& d = definicion(t);
    QStringList marcas;
    for (const QString& c : d.columnas) marcas << QLatin1Char(':') + c;
    q.sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(d.tabla, d.columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
    for (const QString& c : d.columnas) q.param(QLatin1Char(':') + c, parametro(c, valorEstructura(f, c)));
    q.exec();
}

// Sets every column of the description, so f must be complete: start from what lee returned, or
// the columns left out are overwritten with empty texts or NULL.
void actualiza(db::Query& q, Tabla t, const QString& id, const Fila& f)
{
    const Definicion& d = definicion(t);
    QStringList sets;
    for (const QString& c : d.columnas) sets << QStringLiteral("%1 = :%1").arg(c);
    q.sql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(d.tabla, sets.join(QStringLiteral(", ")), d.llave));
    for (const QString& c : d.columnas) q.param(QLatin1Char(':') + c, parametro(c, valorEstructura(f, c)));
    q.param(":id", id);
    q.exec();
}

// Stops at the first reference found, so the order in the description decides the answer: a nivel
// with both alumnos and grados reports Alumnos.
Uso en_uso(db::Query& q, Tabla t, const QString& id)
{
    for (const auto& [uso, consulta] : definicion(t).referencias) {
        q.sql(consulta + QStringLiteral(" LIMIT 1"));
        q.param(":id", id);
        q.open();
        const bool hay = !q.eof();
        q.close();
        if (hay) return uso;
    }
    return Uso::Ninguno;
}

Uso borra(db::Query& q, Tabla t, const QString& id)
{
    const Definicion& d = definicion(t);
    QString guarda;
    // The reference queries become conditions of the DELETE itself, so check and removal are one
    // statement rather than two steps with a gap between them. Their :id is the same parameter as
    // the key's, which is why it is bound once.
    for (const auto& ref : d.referencias) guarda += QStringLiteral(" AND NOT EXISTS (%1)").arg(ref.second);
    q.sql(QStringLiteral("DELETE FROM %1 WHERE %2 = :id%3").arg(d.tabla, d.llave, guarda));
    q.param(":id", id);
    if (q.exec() > 0) return Uso::Ninguno;
    // No row deleted means either a reference or an unknown id, and the count does not tell which.
    // The separate queries find the reason; if they report no use, the row is taken as not
    // existing.
    const Uso uso = en_uso(q, t, id);
    return uso == Uso::Ninguno ? Uso::NoExiste : uso;
}

} // namespace students::estructura
