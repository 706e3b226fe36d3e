/*
 * Decides where each pending bank deposit belongs and reads the data for that decision. Pending
 * lines come from the company database, whole or page by page; their concepts are compared with
 * the service references and with students' references from the school database, and classify
 * combines both results in memory without a query. The SQL and C++ forms of the reference test
 * must agree, as must the rule numbers that studentMatches writes and classify looks up.
 */
#include "bank/reconciliation.h"
#include "core/ledger_rules.h"
#include "platform/db/query.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <map>

namespace bank {

namespace {
// Strips only the space character, as SQL TRIM does by default; QString::trimmed would also remove
// tabs and line ends and so disagree with the SQL test. "  A 1 " gives a = 2, b = 5 and the result
// "A 1"; a string of blanks gives an empty one.
QString trimmedBlanks(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' ')) ++a;
    while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}
} // namespace

bool sameReference(const QString& feeConcept, const QString& reference)
{
    const QString r = trimmedBlanks(reference);
    // The empty check comes first because an unset reference would otherwise equal a blank
    // concept.
    return !r.isEmpty() && trimmedBlanks(feeConcept) == r;
}

QString sqlSameReference(const QString& column, const QString& param)
{
    // "=" under the schema's collation ignores trailing blanks and case, and the
    // prefix range takes the concepts with leading blanks: both use the index;
    // the byte comparison of the trimmed concept then decides.
    return QStringLiteral("(%2 <> '' AND (%1 = %2 OR %1 LIKE ' %') AND CAST(TRIM(%1) AS BINARY) = CAST(%2 AS BINARY))")
        .arg(column, param);
}

void bindSameReference(db::Query& q, const QString& param, const QString& reference)
{
    // The SQL text trims the column but not the parameter, so a reference bound without this
    // trimming would fail the byte comparison when it has outer blanks. One binding serves each
    // place the text names it.
    q.param(param, trimmedBlanks(reference));
}

ServiceReferences readServiceReferences(db::Connection& school)
{
    db::Query q(school);
    q.sql(QStringLiteral("SELECT ahorro, votos, cafeteria FROM configuracion_sistema LIMIT 1")).open();
    ServiceReferences r;
    // All three stay empty, and sameReference never matches an empty reference, so no concept is
    // sent to a service.
    if (q.eof()) return r;
    r.ahorro = q.field("ahorro").str();
    r.votos = q.field("votos").str();
    r.cafeteria = q.field("cafeteria").str();
    return r;
}

namespace {

// Shared by both readers of pending lines and must list each field pendingLineOf reads. It ends
// right after the table name, with a blank, because a WHERE or an index hint is appended.
const QString kPendingColumns = QStringLiteral(
    "SELECT id, cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, abono, saldo, referencia, concepto, conciliado "
    "FROM ban_movbancos_imp ");

// Reads the query's current row without moving it; the caller checks eof() first and calls next()
// after.
PendingLine pendingLineOf(const db::Query& q)
{
    PendingLine l;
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

std::vector<PendingLine> pendingLines(db::Connection& company, const QString& account)
{
    db::Query q(company);
    // The id settles ties between lines with equal date, hour and concept, so the order is the
    // same on each read.
    q.sql(kPendingColumns
          + QStringLiteral("WHERE cuenta = :cuenta AND conciliado = 0 ORDER BY fecha, hora, concepto, id"));
    q.param(":cuenta", account).open();
    std::vector<PendingLine> out;
    out.reserve(size_t(q.rowCount()));
    for (; !q.eof(); q.next()) out.push_back(pendingLineOf(q));
    return out;
}

bool pendingPage(db::Connection& company, const QString& account, qint64 ceiling, const PendingLine* after,
                 const PendingLine* upTo, int n, std::vector<PendingLine>& out)
{
    // With n = 0 the page would be empty and the final test 0 == 0 would report more to come, so a
    // caller looping on the result would never end.
    n = std::max(1, n);
    db::Query q(company);
    // The nested conditions compare (fecha, hora, concepto, id) as one key. After a line at 10:00
    // with concept A and id 7, the same day's 10:30 qualifies, and so does id 8 with the same hour
    // and concept, but not id 7 itself. The upper bound uses <= on the id, so `upTo` is included.
    // Both must follow the ORDER BY columns, or pages would skip or repeat lines.
    q.sql(kPendingColumns
          + QStringLiteral("FORCE INDEX (ix_pendientes) WHERE cuenta = :cuenta AND conciliado = 0 AND id <= :tope ")
          + (after ? QStringLiteral("AND (fecha > :f OR (fecha = :f AND (hora > :h OR (hora = :h AND (concepto > :c "
                                    "OR (concepto = :c AND id > :id)))))) ")
                   : QString())
          + (upTo
                 ? QStringLiteral("AND (fecha < :f2 OR (fecha = :f2 AND (hora < :h2 OR (hora = :h2 AND (concepto < :c2 "
                                  "OR (concepto = :c2 AND id <= :id2)))))) ")
                 : QString())
          + QStringLiteral("ORDER BY fecha, hora, concepto, id LIMIT :n"));
    q.param(":cuenta", account).param(":tope", ceiling).param(":n", n);
    if (after)
        q.param(":f", after->fecha).param(":h", after->hora).param(":c", after->concepto).param(":id", after->id);
    // Bound only when its clause is in the text, like the `after` values.
    if (upTo) q.param(":f2", upTo->fecha).param(":h2", upTo->hora).param(":c2", upTo->concepto).param(":id2", upTo->id);
    q.open();
    // Adds to what earlier pages left in `out`. Growth can move the elements, so a pointer into
    // `out` passed as `after` must be taken anew for the next page.
    out.reserve(out.size() + size_t(q.rowCount()));
    for (; !q.eof(); q.next()) out.push_back(pendingLineOf(q));
    // A full page means there may be more: with exactly n lines left this returns true, and the
    // next call adds none and returns false.
    return q.rowCount() == n;
}

qint64 lastImportedLine(db::Connection& company)
{
    db::Query q(company);
    q.sql(QStringLiteral("SELECT MAX(id) AS id FROM ban_movbancos_imp")).open();
    // MAX without GROUP BY yields one row even on an empty table, so no eof() test is needed.
    return q.field("id").integer();
}

// classify applies this to its concepts but studentMatches does not, so empty concepts must be
// mapped before that call for their matches to be found under "0".
QString classifiedConcept(const QString& feeConcept) { return feeConcept.isEmpty() ? QStringLiteral("0") : feeConcept; }

std::vector<StudentMatch> studentMatches(db::Connection& school, const QStringList& feeConcepts)
{
    std::vector<StudentMatch> out;
    if (feeConcepts.isEmpty()) return out;
    QJsonArray list;
    for (const QString& c : feeConcepts) list.append(c);
    // The concepts travel as one JSON parameter; each reference column is
    // joined through its own index and compared in the school's collation.
    const QString tableConcepts =
        QStringLiteral("JSON_TABLE(:conceptos, '$[*]' COLUMNS (t VARCHAR(200) PATH '$')) AS c ");
    // Builds one SELECT per reference column, tagged with the rule number that classify uses as a
    // key.
    const auto part = [&](int rule, const char* column) {
        return QStringLiteral(
                   "SELECT c.t AS concepto, %1 AS regla, a.matricula, a.apellidop, a.apellidom, a.nombres, a.id_grado FROM ")
                   .arg(rule)
               + tableConcepts + QStringLiteral("JOIN alumnos a ON a.") + QLatin1String(column)
               + QStringLiteral(" = c.t COLLATE utf8mb4_spanish_ci ");
    };
    db::Query q(school);
    // UNION ALL keeps repeats: a student whose current and old references both equal the concept
    // comes back twice under rule 6, which classify merges.
    q.sql(part(4, "referencia_libros") + QStringLiteral("UNION ALL ") + part(5, "referencia_uniformes")
          + QStringLiteral("UNION ALL ") + part(6, "referencia") + QStringLiteral("UNION ALL ")
          + part(6, "referencia_antigua"));
    q.param(":conceptos", QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    q.open();
    for (; !q.eof(); q.next()) {
        StudentMatch c;
        c.concepto = q.field("concepto").str();
        c.rule = int(q.field("regla").integer());
        c.matricula = q.field("matricula").integer();
        c.grado = q.field("id_grado").integer();
        c.alumno = q.field("apellidop").str() + QLatin1Char(' ') + q.field("apellidom").str() + QLatin1Char(' ')
                   + q.field("nombres").str();
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Classification> classify(const QStringList& feeConcepts, const ServiceReferences& service,
                                     const std::vector<StudentMatch>& matches)
{
    // concept -> rule -> matricula -> the match
    std::map<QString, std::map<int, std::map<qint64, const StudentMatch*>>> byConcept;
    // Keying by matricula folds a student's repeated rows into one, so they don't count as two
    // students. The pointers refer into `matches` and are used only during this call.
    for (const StudentMatch& c : matches) byConcept[c.concepto][c.rule][c.matricula] = &c;
    std::vector<Classification> out;
    out.reserve(size_t(feeConcepts.size()));
    for (const QString& feeConcept : feeConcepts) {
        const QString t = classifiedConcept(feeConcept);
        Classification r;
        if (sameReference(t, service.ahorro))
            r.destination = Destination::SavingsLines;
        else if (sameReference(t, service.votos))
            r.destination = Destination::Votes;
        else if (sameReference(t, service.cafeteria))
            r.destination = Destination::Cafeteria;
        else if (const auto it = byConcept.find(t); it != byConcept.end()) {
            // Tries the rules in order of priority and stops at the first with a match. If rule 4
            // finds students 10 and 11 and rule 6 finds only 12, the concept stays Pending: the
            // ambiguity isn't passed on to a later rule.
            for (const auto& [rule, destination] :
                 {std::pair{4, Destination::Books}, std::pair{5, Destination::Uniforms},
                  std::pair{6, Destination::Receipts}}) {
                const auto found = it->second.find(rule);
                if (found == it->second.end() || found->second.empty()) continue;
                if (found->second.size() == 1) {
                    r.destination = destination;
                    r.matricula = found->second.begin()->first;
                    r.alumno = found->second.begin()->second->alumno;
                    r.grado = found->second.begin()->second->grado;
                }
                break; // two students in one rule: the concept stays pending
            }
        }
        // One result per concept, in input order and with repeats kept, so callers can pair them
        // by index.
        out.push_back(r);
    }
    return out;
}

std::set<qint64> studentsOwing(db::Connection& school, const std::vector<qint64>& enrolmentIds)
{
    std::set<qint64> out;
    if (enrolmentIds.empty()) return out;
    // Each student once: a student's many deposits would read his ledger as many times.
    QJsonArray list;
    for (qint64 m : std::set<qint64>(enrolmentIds.begin(), enrolmentIds.end())) list.append(m);
    db::Query q(school);
    // DISTINCT returns a student with several open charges once. The alias given to openCharge
    // must be the one the join uses.
    q.sql(QStringLiteral("SELECT DISTINCT e.ec_matricula FROM JSON_TABLE(:m, '$[*]' COLUMNS (m INT PATH '$')) AS j "
                         "JOIN movimientos_edocuenta e ON e.ec_matricula = j.m WHERE ")
          + core::openCharge(QStringLiteral("e")));
    q.param(":m", QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))).open();
    for (; !q.eof(); q.next()) out.insert(q.field("ec_matricula").integer());
    return out;
}

} // namespace bank
