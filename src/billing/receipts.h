#pragma once
// The cashier's receipt: the rules of the lines being built, and its save.
// Amounts are Money (cents). saveReceipt() writes the whole receipt in one
// transaction of the school connection it is given, or nothing at all.
#include "platform/db/connection.h"
#include "platform/db/save_token.h"
#include "platform/money.h"
#include <QString>
#include <vector>

inline const QString kPaymentPrefix = QStringLiteral("PAGO ");
inline const QString kCreditPrefix = QStringLiteral("ABONO ");
inline const QString kCash = QStringLiteral("EFECTIVO");

namespace billing {

// "Fee": every line pays an open charge of the ledger. "No Fee": every
// line sells another concept of the student's level, paid in full.
enum class ChargeKind { Fee, NotFee };

// One line of the receipt grid.
struct ReceiptLine {
    QString conceptId;     // ec_idconcepto of the charge, or the other concept's id
    QString concepto;      // as shown: carries "ABONO " while paid in part
    platform::Money cargo; // what the line owes
    platform::Money abono; // what this receipt pays on it
    qint64 idmov = 0;      // the charge paid (fee lines)
    platform::Money saldo() const { return cargo - abono; }
};

// An amount cell of the grid: its two-decimal value, 0.00 when empty or not a number.
platform::Money amountCell(const QString& text);
// An amount as the grid cells show it: two decimals, no separators.
QString amountText(platform::Money m);

// What Enter in the amount box does with the typed amount on a line of that Cargo.
enum class CreditResult {
    Complete, // pays the line: the "ABONO " prefix goes, a new entry line follows
    Partial,  // part payment: "ABONO " before the concept, no new line
    Exceeds,  // more than due: refused, the line stays unpaid
};

CreditResult classifyCredit(platform::Money cargo, platform::Money payment);
// The concept with one leading "ABONO " put / taken away (never doubled).
QString withCredit(const QString& feeConcept);
QString withoutCredit(const QString& feeConcept);

// Strict due order of the open-charge list: row i (0-based) may be taken when
// it is not taken yet and it is the first row or the row above it is taken.
bool canTakeCharge(const std::vector<bool>& takenLines, int row);
// The first row (0-based) that may be taken, -1 when none may.
int nextChargeToTake(const std::vector<bool>& takenLines);

// The lines that are saved: from the first down to, not including, the first
// whose Abono is zero (normally the empty entry line).
std::vector<ReceiptLine> linesToSave(const std::vector<ReceiptLine>& lines);

struct ReceiptData {
    qint64 matricula = 0;
    QString ciclo;      // the session's cycle
    QString referencia; // payment reference; "EFECTIVO" under "No Fee"
    ChargeKind tipo = ChargeKind::Fee;
    std::vector<ReceiptLine> lines; // the lines to save (linesToSave)
    // Drawn when the receipt is started; every try of the same receipt passes it.
    QString token = db::newSaveToken();
};

struct SavedReceipt {
    enum class State {
        Saved,
        NoLines,             // nothing to save; nothing written, no number taken
        ChargesChanged,      // the fee lines are no longer the student's first open
                             // charges with those amounts (another workstation paid
                             // or changed them); nothing written, no number taken
        NoStudent,           // no student row with that matricula; nothing written
        AlreadySavedReceipt, // this receipt's token was saved before (recibo = its number)
        NotSaved,            // the connection was lost and nothing was written
        Unknown,             // unanswered, and the look-up failed too; saving again is safe
    };
    State state = State::NoLines;
    int recibo = 0;
    platform::Money total;
    bool afterLoss = false; // the outcome was learned after a lost connection
};

// Saves the receipt in one transaction on `school`: stores the receipt's
// token first (db::saveOnce, so a receipt is never written twice and a COMMIT
// whose answer was lost is looked up), checks that the fee lines are still
// the student's first open charges in due order owing the Cargo shown
// (locking those charges only), writes the charge row of each other-concept
// line and, for fee receipts, calls AplicaSaldo; only then takes the number
// (toma_folio_recibo) and sends the one statement that writes what carries it
// (EscribeRecibo: the receipt lines and the payment rows, dated by the
// server, and the token's number), then the COMMIT: the counter's row lock,
// which every cashier waits for, is held for that statement alone. On any
// failure nothing is written and no number is used: without the counter row
// throws ReceiptFolioError (core/lookups.h), other database failures throw
// db::Error.
SavedReceipt saveReceipt(db::Connection& school, const ReceiptData& receipt);

} // namespace billing

// The messages of the refusals and of the outcomes learned after a lost connection.
inline const QString kNoStudentMessage =
    QStringLiteral("No existe el alumno con la matrícula %1. No se guardó el recibo.");
inline const QString kNotSaved =
    QStringLiteral("Se perdió la conexión con el servidor y el recibo no se guardó. Vuelva a guardarlo.");
inline const QString kUnknownOutcome =
    QStringLiteral("El servidor no confirmó si el recibo se guardó. "
                   "Vuelva a guardarlo: si ya estaba guardado no se guardará dos veces.");
inline const QString kAlreadySaved = QStringLiteral("El recibo ya estaba guardado.");
// Told once the screen has listed the student's charges again by itself.
inline const QString kChargesChanged =
    QStringLiteral("Los cargos del alumno cambiaron mientras se capturaba el recibo. Ya se muestran sus cargos "
                   "actuales: vuelva a capturar el recibo.");
