#pragma once
// Cancellations and pending balances: a charge's cancelled status, a receipt's
// cancellation (its money kept as the student's balance in cancela_recibo) and
// the application of such a balance under a new receipt. Each write is one
// transaction on the school connection it is given: it commits whole or
// leaves nothing. Amounts are Money (cents); database failures throw db::Error,
// a missing receipt counter ReceiptFolioError (core/lookups.h).
#include "platform/db/connection.h"
#include "platform/db/save_token.h"
#include "platform/money.h"
#include <QString>
#include <map>
#include <vector>

namespace billing {

// Writes the charges' statuses: "C" for `cancelledIds`, empty for `activeIds`,
// rows chosen by idmov among the student's. Nothing else of the rows changes.
void saveChargeStates(db::Connection& school, qint64 enrolment, const std::vector<qint64>& cancelledIds,
                      const std::vector<qint64>& activeIds);

struct ReceiptCancellation {
    qint64 matricula = 0;
    int recibo = 0;
    bool applyAfter = true; // the balance is "P" (to apply later), else "C"
    QString observaciones;
    QString ciclo; // the cycle the balance is recorded under
    // Drawn when the receipt is shown for cancelling; every try passes it.
    QString token = db::newSaveToken();
};

struct CancelledReceipt {
    enum class State {
        Cancelled,
        AlreadyCancelled,    // no line of that number and student is left uncancelled; nothing written
        AlreadySavedReceipt, // this token's cancellation was saved before (id = its row); nothing written
        NotSaved,            // the connection was lost and nothing was written
        Unknown,             // lost, and the look-up failed too; trying again is safe
    };
    State state = State::AlreadyCancelled;
    platform::Money saldo; // the receipt's stored amount, now the balance
    qint64 id = 0;         // the cancela_recibo row
};

// Cancels the receipt from its stored lines, locked: each line's amount goes
// back onto the charge it paid (aplicado down, diferencia up), except that the
// charges the receipt's own sale created (articles, "No Cuota" concepts) get
// status "C" and are owed no more; the lines and the receipt's payment rows
// get status "C", and all the receipt took (its lines, and the tax of article
// lines) is recorded as the student's balance. Runs under the token (db::saveOnce): never twice,
// and a COMMIT whose answer was lost is looked up.
CancelledReceipt cancelReceipt(db::Connection& school, const ReceiptCancellation& c);

// What cancelling each of the student's receipts credits (its lines still in
// force and the tax of its article lines), by number, as cancelReceipt
// computes it; a number without such lines is left out.
std::map<int, platform::Money> cancellableBalances(db::Connection& school, qint64 enrolment,
                                                   const std::vector<int>& receipts);

struct AppliedBalance {
    enum class State {
        Applied,
        AlreadyApplied,      // the balance is no longer pending; nothing written
        NoCharges,           // no open charge takes it; nothing written, no number taken
        AlreadySavedReceipt, // this token's application was saved before (recibo = its number)
        NotSaved,            // the connection was lost and nothing was written
        Unknown,             // lost, and the look-up failed too; trying again is safe
    };
    State state = State::AlreadyApplied;
    int recibo = 0;
    platform::Money aplicado;  // the sum of the receipt's lines
    platform::Money remainder; // what stays pending (a new "P" row), 0.00 when all was taken
};

// Applies the pending balance `id` over the student's open charges of every
// cycle in due order (full payments "PAGO ", the last one in part "ABONO "),
// under one new receipt number; the balance becomes "A" with its moment of
// application, and what the charges do not take stays pending as a new row.
// `token` is drawn when the pending balances are listed, one per row.
AppliedBalance applyPendingBalance(db::Connection& school, qint64 id, const QString& token = db::newSaveToken());

} // namespace billing

inline const QString kAlreadyCancelled = QStringLiteral("El recibo ya fue cancelado");
inline const QString kAlreadyApplied = QStringLiteral("El saldo ya fue aplicado");
inline const QString kCancellationNotSaved =
    QStringLiteral("Se perdió la conexión con el servidor y la cancelación no se guardó. Vuelva a cancelar el recibo.");
inline const QString kCancellationUnknown =
    QStringLiteral("El servidor no confirmó si la cancelación se guardó. "
                   "Vuelva a cancelar el recibo: si ya estaba cancelado no se cancelará dos veces.");
inline const QString kNoBalanceCharges = QStringLiteral("El alumno no tiene cargos pendientes para aplicar el saldo");
