#pragma once
// Books-and-uniforms receipts: the rules of the article rows (distribution of
// the payment, totals with tax) over Money, and the save, which writes the
// whole receipt in one transaction of the school connection or nothing.
#include "platform/db/connection.h"
#include "platform/db/save_token.h"
#include "platform/money.h"
#include <QString>
#include <vector>

inline const QString kCashPayment = QStringLiteral("Efectivo");

namespace billing {

// One article row of the sale.
struct SaleArticle {
    QString clave;      // ERP key as chosen; the article id once the note box took the focus
    qint64 article = 0; // the ERP article the row was chosen as (its stock is checked)
    QString concepto;   // article name
    qint64 cantidad = 0;
    platform::Money precio;  // unit price without tax
    platform::Money payment; // what the receipt pays on the row
    double iva = 0;          // tax rate in percent
    platform::Money saldo() const { return precio.times(cantidad); }
    // The row's tax, rounded to the cent.
    platform::Money tax() const;
};

// The payment column and the remaining label after a distribution.
struct Distribution {
    std::vector<platform::Money> payments;
    QString lresto;
};

// Spreads the deposit over the rows in order (bank mode with rows): a row that
// fits takes its amount and lowers the remaining ("$" + remaining); the first
// that does not takes the remaining ("Otro": its amount) and leaves "$0.00".
// Otherwise the label is the deposit without "$" and, in cash mode, every row
// is paid in full; in bank mode without rows nothing is paid.
Distribution distributePayment(const std::vector<platform::Money>& balances, platform::Money deposit, bool bank,
                               bool other);

struct SaleTotals {
    platform::Money subtotal;
    platform::Money tax;
    platform::Money total() const { return subtotal + tax; }
};

SaleTotals saleTotals(const std::vector<SaleArticle>& articles);
// "%14.2f" of the total.
QString totalText(platform::Money total);

// The pending deposits of a student reference: the rows ("NC") and their sum.
struct PendingDeposits {
    std::vector<qint64> ids;
    platform::Money total;
};

PendingDeposits pendingDeposits(db::Connection& school, const QString& studentReference);

struct BookReceiptData {
    qint64 matricula = 0;
    QString ciclo;            // the session's cycle
    QString paymentReference; // the bank reference, or "Efectivo"
    // Bank sale against deposits: the student reference and the deposits totalled
    // when the student was loaded. Empty reference: a cash sale.
    QString studentReference;
    PendingDeposits deposits;
    std::vector<SaleArticle> articles;
    // Drawn when the student is loaded; every try of the same sale passes it.
    QString token = db::newSaveToken();
};

struct SavedBookReceipt {
    enum class State {
        Saved,
        NoArticles,          // nothing written, no number taken
        DepositsChanged,     // the deposits are no longer the ones loaded
        TotalAboveDeposit,   // the total with tax exceeds the deposits
        AlreadySavedReceipt, // this sale's token was saved before (recibo = its number)
        NotSaved,            // the connection was lost and nothing was written
        Unknown,             // lost, and the look-up failed too; saving again is safe
    };
    State state = State::NoArticles;
    int recibo = 0;
};

// In one transaction, with the sale's token stored first (db::saveOnce, so it
// is never written twice): re-reads the deposits FOR UPDATE (they must still
// be the ones loaded, all "NC"), writes one applied charge row per article
// (its key from its own insert), closes the deposits ("C") and keeps what the
// sale leaves of them as a new "NC" row of the same references; then takes
// the receipt number and writes what carries it (one receipt line and one
// payment row per article) in one statement, EscribeRecibo, before the
// COMMIT, as the cashier's receipt does. On any failure nothing is written:
// ReceiptFolioError without the counter row, db::Error for the database.
SavedBookReceipt saveBookReceipt(db::Connection& school, const BookReceiptData& details);

} // namespace billing

inline const QString kDepositsChanged =
    QStringLiteral("Los depósitos del alumno cambiaron mientras se capturaba el recibo. Vuelva a cargar al alumno.");
