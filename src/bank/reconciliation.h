#pragma once
// The reconciliation of pending statement lines: the service references, the
// classification of each deposit (a pure function over the pending lines, the
// service references and the students' references found by the school
// database), and the reads it needs. Database errors throw db::Error.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace bank {

// A service reference and a deposit's concept are the same reference when they
// are equal once the blanks at both ends are gone (one bank pads references
// with blanks); case and inner blanks count. An empty reference matches nothing.
bool sameReference(const QString& feeConcept, const QString& reference);
// The same test in SQL over `column`, for statements that sum or list the
// deposits of a reference: the condition text (it names `param` more than
// once) and the binding of the reference to `param`. It can use an index on
// `column`.
QString sqlSameReference(const QString& column, const QString& param);
void bindSameReference(db::Query& q, const QString& param, const QString& reference);

struct ServiceReferences {
    QString ahorro, votos, cafeteria;
};
// The first configuracion_sistema row's ahorro, votos, cafeteria (empty without one).
ServiceReferences readServiceReferences(db::Connection& school);

// A pending line of ban_movbancos_imp, and once classified its student.
struct PendingLine {
    qint64 id = 0;
    QString cuenta;
    QDate fecha;
    QString hora, sucursal, codigo, descripcion;
    platform::Money cargo, abono, saldo;
    QString referencia, concepto;
    bool conciliado = false;
};
// The account's pending lines (conciliado 0) of the company database `company`
// points at, in the order fecha, hora, concepto, id.
std::vector<PendingLine> pendingLines(db::Connection& company, const QString& account);
// One page of those lines, as a list pinned to the ids up to `ceiling` (lines
// imported later are not part of it): at most `n` lines after `after`
// (nullptr: from the first) and up to `upTo` (nullptr: no end) in the same
// order, read by key on ix_pendientes, appended to `out`. Returns false once
// nothing follows.
bool pendingPage(db::Connection& company, const QString& account, qint64 ceiling, const PendingLine* after,
                 const PendingLine* upTo, int n, std::vector<PendingLine>& out);
// The highest line id stored (0 when none): the pin of a list shown now.
qint64 lastImportedLine(db::Connection& company);

// The concept a line is classified by: "0" when empty.
QString classifiedConcept(const QString& feeConcept);

// A student whose reference the school database found equal to a concept:
// regla 4 books, 5 uniforms, 6 fees (referencia or referencia_antigua).
struct StudentMatch {
    QString concepto;
    int rule = 0;
    qint64 matricula = 0;
    QString alumno;   // apellidop apellidom nombres
    qint64 grado = 0; // id_grado
};
// Every student reference equal to one of `feeConcepts` (as the school database
// compares text), read in one statement.
std::vector<StudentMatch> studentMatches(db::Connection& school, const QStringList& feeConcepts);

enum class Destination { SavingsLines, Votes, Cafeteria, Books, Uniforms, Receipts, Pending };
struct Classification {
    Destination destination = Destination::Pending;
    qint64 matricula = 0;
    QString alumno;
    qint64 grado = 0;
};
// The first rule that matches each concept wins: savings, votes, cafeteria
// (sameReference), then a student's books, uniforms, fees reference. A
// concept that two students' references match in one rule stays pending.
std::vector<Classification> classify(const QStringList& feeConcepts, const ServiceReferences& service,
                                     const std::vector<StudentMatch>& matches);

// Of these students, those with an open charge in any cycle, in one statement.
std::set<qint64> studentsOwing(db::Connection& school, const std::vector<qint64>& enrolmentIds);

} // namespace bank
