#pragma once
// The month's surcharge run: every overdue fee charge of the cycle that its
// fee plan marks as surcharged gets a new charge "RECARGO " + its concept of
// the plan's percentage of what is still owed, first in the due order; the run
// is recorded in recargos, one row per cycle and month. Amounts are Money
// (cents), each surcharge rounded half away from zero to the cent.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace billing {

struct SurchargeRun {
    enum class State {
        Generated,
        AlreadyGenerated, // the cycle's month already has its run; nothing written
        NoSurcharges,     // nothing to surcharge; nothing written, the month stays open
    };
    State state = State::NoSurcharges;
    qint64 id = 0;             // the recargos row
    int written = 0;           // surcharges written by this press of the button
    int num_alum_recargos = 0; // distinct students surcharged by the whole run
    platform::Money cantidad;  // the whole run's sum
    // Runs of other months or cycles left unfinished that this press
    // finished first, or worked on until another press finished them
    // (recargos ids, in their order).
    std::vector<qint64> finishedEarlier;
};

// One row of the history: a run as its row says, finished or not.
struct SurchargeHistoryRow {
    qint64 id = 0;
    int mes = 0;
    int num_alum_recargos = 0;
    platform::Money cantidad;
    bool terminado = true;
};

} // namespace billing

// Students per step: each step is one short transaction.
inline constexpr int kStudentsPerStep = 40;

namespace billing {

struct SurchargeSteps {
    int studentsPerStep = kStudentsPerStep;
    // Called after each step with the run's students gone through and their total.
    std::function<void(int done, int total)> progressed;
};

// The run of the working date's month on `school`, in short steps, each its
// own transaction (run again whole after a deadlock or a cluster's
// certification conflict). The rule kept whole: a charge carries at most one
// surcharge per run, and a cycle's month at most one run. Every surcharge row
// names its run and the charge it surcharges, a UNIQUE key of the two
// (recargo_de, recargo_corrida), and its one writer writes only what that key
// does not show written, so a run's surcharge of a charge is written once
// whichever path writes it (a step, a payment, a screen) and however often,
// also when a COMMIT's outcome was unknown and the press or the save is done
// again. Presses of any months meet at one committed point before either
// keeps anything: a press's first transaction writes recargos_turno first and
// holds it while it inserts its month's row and keeps its start values; a
// press that comes second waits there (on a cluster one is certified against
// the other and runs again), finds that run unfinished, and finishes it before
// its own month, so runs keep and begin one at a time. The recargos row of
// the cycle and month is the run's own lock: the run's first transaction
// inserts it (its UNIQUE key on cycle and month makes two presses of one
// month meet there), every step writes it (how
// far the run got, its count and total) before it commits, so two presses
// never work on one step and a step is written whole or not at all. Before
// its first step the run keeps its charges and the surcharge each draws from
// what it owes (recargos_cargos), read without locks; catches up, without the
// receipt counter, while many students were paid since; then begins: a short
// transaction writes the receipt counter's row without moving its number
// (the row every payment writes before it commits) and keeps afresh the few
// students paid since. Every step surcharges the next students of those, from
// those amounts, whatever was paid, changed or cancelled since, and a payment
// made once the run began writes its student's kept surcharges first
// (writeOwedSurcharges). A step locks its charges (ids ascending), writes
// their surcharges and marks each charge with the run (the charge row is what
// a receipt paying it writes too, so of the two one waits or is certified
// against the other). No receipt number is ever taken. The step that
// finishes a run writes its log row ("Genera Recargos", the run's id, "ALTAS",
// by `user`) through `school`, inside that step's transaction. A run stopped
// part way (a kill, a lost connection, an error)
// leaves its finished steps and its row open: the next press of any
// workstation goes on from there, on any later day, month or cycle, each
// surcharge written once, with the run's own date and cycle (its row's fecha
// and ciclo_escolar), never the later press's. A press first finishes every
// run left unfinished, of any cycle, then runs the month of `date` in `cycle`.
// A press that began the month's run or wrote any step of it answers
// Generated (with the whole run's count and total), also when another press
// wrote its last step; a press that finds the month done before it did
// anything to it answers AlreadyGenerated. A run that
// surcharged nothing removes its row (NoSurcharges: the month stays open).
// db::Error is thrown.
SurchargeRun generateSurcharges(db::Connection& school, const QString& cycle, const QDate& date, const QString& user,
                                const SurchargeSteps& steps);
SurchargeRun generateSurcharges(db::Connection& school, const QString& cycle, const QDate& date, const QString& user);

// A run owes every surcharge it keeps from the moment it begins (the short
// transaction that writes the receipt counter's row), though its steps write
// them student by student. Every payment of `students` (a receipt, a fee
// deposit, a pending balance) calls this first, inside its own transaction
// and before it reads their charges: it writes the surcharges that begun,
// unfinished runs keep for them and have not written yet, exactly as the
// run's step would (the run's date, cycle and kept amounts), and marks those
// fees as surcharged by the run, so its later step passes them by. The due
// order then puts them first. db::Error is thrown.
class OwedSurcharges {
public:
    OwedSurcharges(qint64 begun, std::vector<qint64> paying) : runsBegun(begun), students(std::move(paying)) { }
    int written = 0;              // surcharges written
    qint64 runsBegun;             // the runs begun as the payment looked (-1: no receipt counter)
    std::vector<qint64> students; // whom the payment pays
};
OwedSurcharges writeOwedSurcharges(db::Connection& school, const std::vector<qint64>& students);
// Inside a payment's transaction, once it holds the receipt counter (taken
// as the last of its locks): whether a run that keeps charges of its
// students began after the payment wrote what runs owed (`read`). Such a
// payment must not commit: it is refused or run again whole, and then
// collects the run's surcharges first. It never waits: it reads the counter's
// row the payment holds, and only when a run began, the students' kept rows
// that are committed.
bool runBeganMeanwhile(db::Connection& school, const OwedSurcharges& read);
// The same, for a save that is run again: throws a conflict (db::Error 1213,
// as a deadlock is told) when such a run began.
void rerunIfRunBeganMeanwhile(db::Connection& school, const OwedSurcharges& read);
// The same as writeOwedSurcharges in a transaction of its own, for a screen about to show what a
// student owes; nothing is written when no run keeps any.
int writeOwedSurchargesNow(db::Connection& school, qint64 student);

// Every recargos row, in the order the runs started (the screen's history).
std::vector<SurchargeHistoryRow> surchargeHistory(db::Connection& school);

} // namespace billing

inline const QString kSurchargesAlreadyGenerated = QStringLiteral("Los recargos del mes ya fueron generados");
// A school database made before the run went in steps or kept its start values.
inline const QString kSurchargesWithoutColumns =
    QStringLiteral("La base de datos de la unidad no está actualizada para generar recargos (faltan columnas en "
                   "\"recargos\" o \"movimientos_edocuenta\", o la tabla \"recargos_cargos\"). Avise al "
                   "administrador del sistema.");
