#pragma once
// Shared look-ups, pickers and the receipt counter that screens of every area call.
// The look-ups replace the statement of the data module's QClass (tiene_adeudo
// and busca_maestro that of q1): a caller must not keep reading its own rows of
// those queries across a call. Database errors are thrown (db::Error).
#include "platform/db/connection.h"
#include "platform/errors.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace core {

// The values of the given alumnos columns of one student, as texts in the order
// asked (NULL gives ""); an empty list when no student has that matricula.
// Throws std::invalid_argument for a name that is not a column of alumnos.
QStringList datos_alumno(const QString& enrolment, const QStringList& columns);
// True when the student's status is exactly "Baja"; false also for no student.
bool alumno_de_baja(const QString& enrolment);
// Grade, a blank, group, " de ", level; every part empty when the student or
// one of its grade, group and level rows is missing.
QString grado_grupo_alumno(const QString& enrolment);
// nombres, apellidop, apellidom joined by one blank; empty without a student.
QString nombre_alumno(const QString& enrolment);
// nombre, ap_paterno, ap_materno of empleados joined by one blank; empty without a row.
QString nombre_empleado(const QString& id);
// "01".."12" for a Spanish month name in any letter case; empty for anything else.
QString numero_mes(const QString& mes);
// The twelve month names in capitals, "ENERO" to "DICIEMBRE".
const QStringList& monthNames();
// "ENERO".."DICIEMBRE" for 1..12; empty for anything else.
QString monthName(int mes);
// True when the student has an open charge in the ledger, in any cycle.
bool tiene_adeudo(const QString& enrolment);

// Shows the student search and returns column 0 of its grid's current row. The
// dialog's public flag salir tells a cancel (true) from a choice.
QString busca_alumno();
// The teacher picker's statement: every empleados row of the given types ("1",
// "2", "3"), with honorarios 1 only for selector 1, 0 only for selector 2.
// Throws std::invalid_argument for an empty list or a type that is not a number.
QString teachersStatement(int feePaid, const QStringList& types);
// Shows the teacher picker over teachersStatement(); the chosen employee's id,
// or an empty text when the picker was left without a choice.
QString busca_maestro(int feePaid, const QStringList& types);
// Shows the group search (catalogue mode); the chosen group's id, or an empty
// text when the dialog was left without a choice.
QString busca_grupo();

// Receipt counter: the docfolios row "Recibo", whose folio is the next number.
class ReceiptFolioError : public errors::Refused<> {
public:
    ReceiptFolioError();
};

// The number the next receipt is expected to take (1 when empty or without a
// row); for display only.
int folio_recibo();
// Takes the next receipt number in one atomic statement on conn, which must be
// inside the transaction that writes the receipt (std::logic_error otherwise):
// returns the current folio (1 when empty) and leaves folio + 1. Without the
// "Recibo" row throws ReceiptFolioError and takes nothing.
int toma_folio_recibo(db::Connection& conn);
// The same, taken only while the counter's row still counts `runsBegun`
// surcharge runs begun (what a payment read as it wrote what the runs owed):
// the one statement takes the number and sees the count a run's beginning
// writes on that row. nullopt, nothing taken, when the count moved or there
// is no counter: the caller takes it with toma_folio_recibo and looks
// further (billing::runBeganMeanwhile).
std::optional<int> toma_folio_recibo_sin_corridas(db::Connection& conn, qint64 runsBegun);
// Adds one to the counter in one atomic statement (empty counts as 1). Without
// the "Recibo" row throws ReceiptFolioError.
void incrementa_folio_recibo(db::Connection& conn);

// Saves that must not run at once on one subject (a student, a group, an
// employee) both write that subject's row in their transaction: each adds one
// to its `turno`. On one server the second waits for the first; on a cluster,
// whose certification compares written rows only, the second is run again. A
// read lock (FOR UPDATE) or a named lock would keep them apart on one server
// only. takeTurns writes the rows of `ids` in ascending order (the one order
// of these locks) inside the caller's transaction and answers the ids that
// have no row: a subject without its row is not kept apart from anything, so
// its save must not go on. A school database without the column throws
// db::Error with a Spanish text.
enum class TurnOf { Student, Group, Employee };

} // namespace core

// What a save tells when its group, or a teacher it names, has no row any more.
inline const QString kGroupGone = QStringLiteral("El grupo ya no existe. Vuelva a abrir la pantalla.");
inline const QString kTeacherGone =
    QStringLiteral("El maestro ya no existe en el catálogo de empleados. Vuelva a abrir la pantalla.");

namespace core {

// The ids among `ids` (ascending, once each) whose row is missing; empty when
// every turn was taken.
[[nodiscard]] std::vector<qint64> takeTurns(db::Connection& conn, TurnOf of, std::vector<qint64> ids);
// One subject's turn; whether its row exists.
[[nodiscard]] bool takeTurn(db::Connection& conn, TurnOf of, qint64 id);

} // namespace core
