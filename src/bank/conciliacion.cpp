/*
 * Sorts imported bank lines by what their concept pays for. Pending lines are read from the
 * company database, whole or page by page; service references and student matches come from the
 * school database. clasifica then decides in memory from the texts and matches it is given. The
 * reference comparison exists twice, in C++ and as SQL, and the two have to agree.
 */
#include "bank/conciliacion.h"
#include "core/ledger_rules.h"
#include "platform/db/query.h"
#include <QJsonArray>
#include <algorithm>
#include <QJsonDocument>
#include <map>

namespace bank {

namespace {
// Strips only the space character, as MySQL's TRIM does by default; QString::trimmed would also
// drop tabs and line breaks and so disagree with the SQL form.
QString sinBlancosExtremos(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' ')) ++a;
    while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}
} // namespace

// A blank reference matches nothing, or a service without one would claim the lines with a blank
// concept. Case counts: " AHO1 " matches "AHO1", "aho1" does not.
bool mismaReferencia(const QString& concepto, const QString& referencia)
{
    const QString r = sinBlancosExtremos(referencia);
    return !r.isEmpty() && sinBlancosExtremos(concepto) == r;
}

// Both arguments go into the SQL as they are: column must be a column name from the code and param
// a placeholder filled through bindMismaReferencia, since only the column side is trimmed here.
QString sqlMismaReferencia(const QString& column, const QString& param)
{
    // "=" under the schema's collation ignores trailing blanks and case, and the
    // prefix range takes the concepts with leading blanks: both use the index;
    // the byte comparison of the trimmed concept then decides.
    return QStringLiteral("(%2 <> '' AND (%1 = %2 OR %1 LIKE ' %') AND CAST(TRIM(%1) AS BINARY) = CAST(%2 AS BINARY))")
        .arg(column, param);
}

void bindMismaReferencia(db::Query& q, const QString& param, const QString& referencia)
{
    q.param(param, sinBlancosExtremos(referencia));
}

ReferenciasServicio leeReferenciasServicio(db::Connection& escuela)
{
    db::Query q(escuela);
    q.sql(QStringLiteral("SELECT ahorro, votos, cafeteria FROM configuracion_sistema LIMIT 1")).open();
    ReferenciasServicio r;
    if (q.eof()) return r;
    r.ahorro = q.field("ahorro").str();
    r.votos = q.field("votos").str();
    r.cafeteria = q.field("cafeteria").str();
    return r;
}

namespace {

// lineaPendienteDe reads these columns by name, so the two change together.
const QString kColumnasPendiente = QStringLiteral(
    "SELECT id, cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, abono, saldo, referencia, concepto, conciliado "
    "FROM ban_movbancos_imp ");

LineaPendiente lineaPendienteDe(const db::Query& q)
{
    LineaPendiente l;
    l.id = q.field("id").integer();
    l.cuenta = q.field("cuenta").str();
    l.fecha = q.field("fecha").date();
    l.hora = q.field("hora").str();
    l.sucursal = q.field("sucursal").str();
    l.codigo = q.field("codigo").str();
    l.descripcion = q.field("descripcion").str();
    l.cargo = q.field("cargo").money();
    l.abono = q.field("abono").money();
    l.saldo = q.field("saldo").money();
    l.referencia = q.field("referencia").str();
    l.concepto = q.field("concepto").str();
    l.conciliado = q.field("conciliado").boolean();
    return l;
}

} // namespace

std::vector<LineaPendiente> lineasPendientes(db::Connection& empresa, const QString& cuenta)
{
    db::Query q(empresa);
    q.sql(kColumnasPendiente + QStringLiteral("WHERE cuenta = :cuenta AND conciliado = 0 ORDER BY fecha, hora, concepto, id"));
    q.param(":cuenta", cuenta).open();
    std::vector<LineaPendiente> out;
    out.reserve(size_t(q.rowCount()));
    for (; !q.eof(); q.next()) out.push_back(lineaPendienteDe(q));
    return out;
}

// Reads the next n lines strictly after despues, up to and including hasta, and appends them to
// out. Lines with an id above tope stay out, so a fixed tope keeps later, higher ids from entering
// between pages. True means the page was full, not that more follows: 200 lines read by 100 give
// true, true, then an empty page and false.
bool paginaPendientes(db::Connection& empresa, const QString& cuenta, qint64 tope, const LineaPendiente* despues,
                      const LineaPendiente* hasta, int n, std::vector<LineaPendiente>& out)
{
    // With n = 0 the page would hold 0 of 0 rows and count as full, so a caller looping until
    // false would never end.
    n = std::max(1, n);
    db::Query q(empresa);
    // The nested conditions spell out a comparison of the four sort columns and must follow the
    // ORDER BY column for column; a difference would skip or repeat lines at a page border. MySQL
    // rejects the statement if ix_pendientes does not exist.
    q.sql(kColumnasPendiente
          + QStringLiteral("FORCE INDEX (ix_pendientes) WHERE cuenta = :cuenta AND conciliado = 0 AND id <= :tope ")
          + (despues ? QStringLiteral("AND (fecha > :f OR (fecha = :f AND (hora > :h OR (hora = :h AND (concepto > :c "
                                      "OR (concepto = :c AND id > :id)))))) ")
                     : QString())
          + (hasta ? QStringLiteral("AND (fecha < :f2 OR (fecha = :f2 AND (hora < :h2 OR (hora = :h2 AND (concepto < :c2 "
                                    "OR (concepto = :c2 AND id <= :id2)))))) ")
                   : QString())
          + QStringLiteral("ORDER BY fecha, hora, concepto, id LIMIT :n"));
    q.param(":cuenta", cuenta).param(":tope", tope).param(":n", n);
    if (despues) q.param(":f", despues->fecha).param(":h", despues->hora).param(":c", despues->concepto).param(":id", despues->id);
    if (hasta) q.param(":f2", hasta->fecha).param(":h2", hasta->hora).param(":c2", hasta->concepto).param(":id2", hasta->id);
    q.open();
    out.reserve(out.size() + size_t(q.rowCount()));
    for (; !q.eof(); q.next()) out.push_back(lineaPendienteDe(q));
    return q.rowCount() == n;
}

qint64 ultimaLineaImportada(db::Connection& empresa)
{
    db::Query q(empresa);
    q.sql(QStringLiteral("SELECT MAX(id) AS id FROM ban_movbancos_imp")).open();
    // MAX returns one row even for an empty table, with a NULL id, so no eof test comes before the
    // read.
    return q.field("id").integer();
}

// clasifica looks matches up under this text, so coincidenciasAlumnos must be given converted
// concepts too: matches for an empty concept are found only under "0".
QString conceptoClasificado(const QString& concepto)
{
    return concepto.isEmpty() ? QStringLiteral("0") : concepto;
}

std::vector<CoincidenciaAlumno> coincidenciasAlumnos(db::Connection& escuela, const QStringList& conceptos)
{
    std::vector<CoincidenciaAlumno> out;
    if (conceptos.isEmpty()) return out;
    QJsonArray lista;
    for (const QString& c : conceptos) lista.append(c);
    // The concepts travel as one JSON parameter; each reference column is
    // joined through its own index and compared in the school's collation.
    const QString conceptosTabla = QStringLiteral(
        "JSON_TABLE(:conceptos, '$[*]' COLUMNS (t VARCHAR(200) PATH '$')) AS c ");
    const auto parte = [&](int regla, const char* columna) {
        return QStringLiteral("SELECT c.t AS concepto, %1 AS regla, a.matricula, a.apellidop, a.apellidom, a.nombres, a.id_grado FROM ")
                   .arg(regla)
               + conceptosTabla + QStringLiteral("JOIN alumnos a ON a.") + QLatin1String(columna)
               + QStringLiteral(" = c.t COLLATE utf8mb4_spanish_ci ");
    };
    // UNION ALL can return a student twice under rule 6, when referencia and referencia_antigua
    // both match; clasifica merges the pair by matricula.
    db::Query q(escuela);
    q.sql(parte(4, "referencia_libros") + QStringLiteral("UNION ALL ") + parte(5, "referencia_uniformes")
          + QStringLiteral("UNION ALL ") + parte(6, "referencia") + QStringLiteral("UNION ALL ")
          + parte(6, "referencia_antigua"));
    q.param(":conceptos", QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact)));
    q.open();
    for (; !q.eof(); q.next()) {
        CoincidenciaAlumno c;
        c.concepto = q.field("concepto").str();
        c.regla = int(q.field("regla").integer());
        c.matricula = q.field("matricula").integer();
        c.grado = q.field("id_grado").integer();
        c.alumno = q.field("apellidop").str() + QLatin1Char(' ') + q.field("apellidom").str() + QLatin1Char(' ')
                   + q.field("nombres").str();
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Clasificacion> clasifica(const QStringList& conceptos, const ReferenciasServicio& servicio,
                                     const std::vector<CoincidenciaAlumno>& coincidencias)
{
    // concept -> rule -> matricula -> the match
    std::map<QString, std::map<int, std::map<qint64, const CoincidenciaAlumno*>>> porConcepto;
    // The map holds pointers into coincidencias, which must not change while it is in use.
    for (const CoincidenciaAlumno& c : coincidencias) porConcepto[c.concepto][c.regla][c.matricula] = &c;
    std::vector<Clasificacion> out;
    out.reserve(size_t(conceptos.size()));
    for (const QString& concepto : conceptos) {
        const QString t = conceptoClasificado(concepto);
        Clasificacion r;
        if (mismaReferencia(t, servicio.ahorro)) r.destino = Destino::Ahorros;
        else if (mismaReferencia(t, servicio.votos)) r.destino = Destino::Votos;
        else if (mismaReferencia(t, servicio.cafeteria)) r.destino = Destino::Cafeteria;
        else if (const auto it = porConcepto.find(t); it != porConcepto.end()) {
            // The first rule with a match decides. If rule 4 finds matriculas 10 and 11 and rule 5
            // finds 12, the loop ends at rule 4 with no student set, and rule 5 is never
            // consulted.
            for (const auto& [regla, destino] : {std::pair{4, Destino::Libros}, std::pair{5, Destino::Uniformes},
                                                 std::pair{6, Destino::Recibos}}) {
                const auto found = it->second.find(regla);
                if (found == it->second.end() || found->second.empty()) continue;
                if (found->second.size() == 1) {
                    r.destino = destino;
                    r.matricula = found->second.begin()->first;
                    r.alumno = found->second.begin()->second->alumno;
                    r.grado = found->second.begin()->second->grado;
                }
                break;   // two students in one rule: the concept stays pending
            }
        }
        // One result per input, in input order and repeats included, so both lists pair by index.
        out.push_back(r);
    }
    return out;
}

// Returns those of the given matriculas with at least one charge that meets core::cargoAbierto's
// condition; the others are simply absent from the set.
std::set<qint64> alumnosConAdeudo(db::Connection& escuela, const std::vector<qint64>& matriculas)
{
    std::set<qint64> out;
    if (matriculas.empty()) return out;
    QJsonArray lista;
    for (qint64 m : matriculas) lista.append(m);
    db::Query q(escuela);
    q.sql(QStringLiteral("SELECT DISTINCT e.ec_matricula FROM JSON_TABLE(:m, '$[*]' COLUMNS (m INT PATH '$')) AS j "
                         "JOIN movimientos_edocuenta e ON e.ec_matricula = j.m WHERE ")
          + core::cargoAbierto(QStringLiteral("e")));
    q.param(":m", QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact))).open();
    for (; !q.eof(); q.next()) out.insert(q.field("ec_matricula").integer());
    return out;
}

} // namespace bank
