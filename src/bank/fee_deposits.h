#pragma once
// One student's fee deposits (a group of lines with one concept) turned into
// one numbered receipt, in one transaction on the school connection: the lines
// are claimed (all of them, or nothing is written), the student's open charges
// locked and paid in due order from the deposit total (AplicaSaldo called with
// what the charges took), and only then the number taken with
// toma_folio_recibo, the receipt lines and ledger payment rows written and
// what no charge took kept as the student's pending credit in cancela_recibo.
// Exact cents throughout.
// It runs under the group's token (db::saveOnce): never written twice, and a
// COMMIT whose answer was lost is looked up.
// Database errors throw db::Error and leave nothing written; without the
// counter row ReceiptFolioError (core/lookups.h).
#include "bank/deposit_lines.h"
#include "platform/db/save_token.h"
#include <QStringList>

namespace bank {

struct FeeGroup {
    QString concepto;     // the deposits' reference ("Ref. Banco")
    qint64 matricula = 0; // the student the classification found
    qint64 grado = 0;     // the student's id_grado, for the payment rows
    std::vector<LineToReconcile> lines;
    // Drawn when "Conciliar" classifies the group; every try of it passes it.
    QString token = db::newSaveToken();
};

// One payment of the receipt: a charge paid in full ("PAGO ") or in part ("ABONO ").
struct ChargePayment {
    qint64 idmov = 0;
    QString conceptId, concepto, ciclo;
    platform::Money monto;
};

// How R pays the open charges given in due order (their diferencia).
struct OpenCharge {
    qint64 idmov = 0;
    QString conceptId, concepto, ciclo;
    platform::Money diferencia;
};
std::vector<ChargePayment> splitPayment(platform::Money total, const std::vector<OpenCharge>& cargos);

struct FeeResult {
    enum class State {
        Applied,
        NoCharges,           // the student owes nothing: nothing written, the lines stay pending
        NoAmount,            // the deposits add up to 0.00 or less: nothing to apply, nothing written
        TakenLine,           // another workstation took one of the lines: nothing written
        AlreadySavedReceipt, // this group's token was saved before (recibo = its number): nothing written
        NotSaved,            // the connection was lost and nothing was written; the lines stay pending
        Unknown,             // lost, and the look-up failed too; saving again is safe
    };
    State state = State::NoCharges;
    int recibo = 0;
    platform::Money total;         // the deposits
    platform::Money aplicado;      // what the charges took
    platform::Money creditBalance; // the credit left in cancela_recibo
};

inline const QString kCreditBalance = QStringLiteral("Saldo a favor de depósito bancario");

FeeResult applyFeeDeposit(db::Connection& school, const QString& companyDatabase, const FeeGroup& group,
                          const QString& cycle, const QDateTime& now);

// One group's outcome in applyFeeDeposits: its result, or the error that
// rolled its save back (then nothing of it is written and `error` says why).
struct FeeOutput {
    FeeResult result;
    QString error;
};

inline constexpr size_t kGroupsPerBatch = 50;

// The groups, in their order, applied as applyFeeDeposit applies each one
// alone, with up to `byBatch` groups of distinct students in one transaction
// (one claim of their lines, one locked read of their charges, AplicaSaldo
// per group, then one block of receipt numbers, every token stored). A batch in which
// any group declines or fails is rolled back whole and its groups are applied
// one by one, so each outcome, number and error is the one it has alone.
// Element i answers groups[i].
std::vector<FeeOutput> applyFeeDeposits(db::Connection& school, const QString& companyDatabase,
                                        const std::vector<FeeGroup>& groups, const QString& cycle, const QDateTime& now,
                                        size_t byBatch = kGroupsPerBatch);

} // namespace bank
