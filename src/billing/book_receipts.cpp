/*
 * Works out what a sale of articles costs and how deposits cover it, and writes its receipt.
 * pendingDeposits() reads a student's open deposits without a lock; writeBookReceipt() reads them
 * again under lock and refuses the sale if they differ from those in BookReceiptData. It then
 * writes one settled charge per article, closes the deposits and takes the receipt number last.
 * saveBookReceipt() runs this through saveWithToken().
 */
#include "billing/book_receipts.h"
#include "billing/receipts.h"
#include "billing/save_once.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace billing {

// iva is a percentage, passed on in hundredths of a percent: 16 becomes 1600. It is rounded
// because the product of a double may fall just short: 0.29 * 100 would truncate to 28.
platform::Money SaleArticle::tax() const { return saldo().percentHundredths(std::llround(iva * 100)); }

Distribution distributePayment(const std::vector<platform::Money>& balances, platform::Money deposit, bool bank,
                               bool other)
{
    Distribution d;
    d.payments.assign(balances.size(), platform::Money());
    if (bank && !balances.empty()) {
        platform::Money remainder = deposit;
        // A deposit of 300.00 over balances of 100.00 and 150.00 pays both in full and leaves
        // 50.00; lresto is rewritten at each step, so the last article sets what it shows.
        for (size_t i = 0; i < balances.size(); ++i) {
            if (balances[i] <= remainder) {
                d.payments[i] = balances[i];
                remainder -= balances[i];
                d.lresto = QStringLiteral("$") + remainder.format();
            } else {
                d.payments[i] = other ? balances[i] : remainder;
                d.lresto = QStringLiteral("$0.00");
            }
        }
        return d;
    }
    // Reached without a bank deposit, when each article is paid in full, or with one but no
    // articles, when payments stays empty.
    d.lresto = deposit.format();
    if (!bank) d.payments = balances;
    return d;
}

// Tax is worked out article by article and then added, so the total agrees with the amounts of the
// lines.
SaleTotals saleTotals(const std::vector<SaleArticle>& articles)
{
    SaleTotals t;
    for (const SaleArticle& f : articles) {
        t.subtotal += f.saldo();
        t.tax += f.tax();
    }
    return t;
}

// Pads on the left to 14 characters, so "1250.00" gets seven blanks; a longer text is not cut.
QString totalText(platform::Money total) { return QStringLiteral("%1").arg(total.plain(), 14); }

PendingDeposits pendingDeposits(db::Connection& school, const QString& studentReference)
{
    db::Query q(school);
    // The order by id matters: writeBookReceipt() compares its own list with this one element by
    // element.
    q.sql(QStringLiteral("SELECT id, total_deposito FROM conciliacion_libros_uniformes "
                         "WHERE referencia_alumno = :r AND estatus = 'NC' ORDER BY id"));
    q.param(":r", studentReference).open();
    PendingDeposits d;
    for (; !q.eof(); q.next()) {
        d.ids.push_back(q.field("id").integer());
        d.total += q.field("total_deposito").money();
    }
    return d;
}

namespace {

// Inside the token's transaction: the receipt number, 0 when refused.
qint64 writeBookReceipt(db::Connection& c, const BookReceiptData& r, SavedBookReceipt& out)
{
    const bool bank = !r.studentReference.isEmpty();
    const SaleTotals totals = saleTotals(r.articles);
    db::Query q(c);
    qint64 lastDeposit = 0;
    if (bank) {
        q.sql(QStringLiteral("SELECT id, total_deposito FROM conciliacion_libros_uniformes "
                             "WHERE referencia_alumno = :r AND estatus = 'NC' ORDER BY id FOR UPDATE"));
        q.param(":r", r.studentReference).open();
        PendingDeposits now;
        for (; !q.eof(); q.next()) {
            now.ids.push_back(q.field("id").integer());
            now.total += q.field("total_deposito").money();
        }
        // The total is compared as well as the ids, since an amount may change under the same id.
        // Refusing an empty list also keeps the IN list of the later UPDATE from being empty. This
        // refusal and the next come before the first write.
        if (now.ids != r.deposits.ids || now.total != r.deposits.total || now.ids.empty()) {
            out.state = SavedBookReceipt::State::DepositsChanged;
            return 0;
        }
        if (totals.total() > now.total) {
            out.state = SavedBookReceipt::State::TotalAboveDeposit;
            return 0;
        }
        // The highest id, whose references and date the leftover row copies.
        lastDeposit = now.ids.back();
    }

    q.sql(QStringLiteral("SELECT id_grado FROM alumnos WHERE matricula = :m"));
    q.param(":m", r.matricula).open();
    const qint64 grade = q.eof() ? 0 : q.field("id_grado").integer();

    // Filled in the order of the articles, so that idmovs[i] is the charge of articles[i] when the
    // lines are built.
    std::vector<qint64> idmovs;
    idmovs.reserve(r.articles.size());
    for (const SaleArticle& f : r.articles) {
        // The article is sold and paid at once: its charge is born applied;
        // the receipt's number is put on it once taken.
        q.sql(QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
            "ec_fecha, ec_cargo, ec_abono, aplicado, diferencia, cuota, fecha_aux_recargos) "
            "VALUES (:m, :clave, :concepto, :ciclo, :grado, CURDATE(), :saldo, 0, :saldo, 0, 0, CURDATE())"));
        q.param(":m", r.matricula).param(":clave", f.clave).param(":concepto", f.concepto);
        // :saldo fills both ec_cargo and aplicado, which is why diferencia is written as 0.
        q.param(":ciclo", r.ciclo).param(":grado", grade).param(":saldo", f.saldo());
        q.exec();
        idmovs.push_back(qint64(q.lastInsertId()));
    }

    if (bank) {
        QStringList ids;
        for (size_t i = 0; i < r.deposits.ids.size(); ++i) ids << QStringLiteral(":d%1").arg(i);
        q.sql(QStringLiteral("UPDATE conciliacion_libros_uniformes SET estatus = 'C' WHERE id IN (%1)")
                  .arg(ids.join(QStringLiteral(", "))));
        for (size_t i = 0; i < r.deposits.ids.size(); ++i) q.param(ids[qsizetype(i)], r.deposits.ids[i]);
        q.exec();
        // Deposits of 500.00 and 300.00 against a sale of 650.00 are both closed, and a new 'NC'
        // row of 150.00 stays for a later sale. The check of the total above keeps this from being
        // negative.
        const platform::Money remainder = r.deposits.total - totals.total();
        if (remainder > platform::Money()) {
            // What the sale leaves of the deposits stays pending.
            q.sql(QStringLiteral("INSERT INTO conciliacion_libros_uniformes "
                                 "(referencia_alumno, referencia_deposito, fecha, total_deposito, estatus) "
                                 "SELECT referencia_alumno, referencia_deposito, fecha, :resto, 'NC' "
                                 "FROM conciliacion_libros_uniformes WHERE id = :ultimo"));
            q.param(":resto", remainder).param(":ultimo", lastDeposit).exec();
        }
    }

    // Amounts and the tax rate go as text, so that none of them passes through a JSON double.
    QJsonArray lines;
    for (size_t i = 0; i < r.articles.size(); ++i) {
        const SaleArticle& f = r.articles[i];
        lines.append(QJsonObject{{QStringLiteral("id"), f.clave},
                                 {QStringLiteral("c"), f.concepto},
                                 {QStringLiteral("pc"), QStringLiteral("PAGO ") + f.concepto},
                                 {QStringLiteral("ci"), r.ciclo},
                                 {QStringLiteral("mov"), idmovs[i]},
                                 {QStringLiteral("cant"), f.cantidad},
                                 {QStringLiteral("precio"), f.precio.plain()},
                                 {QStringLiteral("iva"), QString::number(f.iva, 'f', 2)},
                                 {QStringLiteral("a"), f.payment.plain()}});
    }
    // Everything is read, locked and written that needs no number, and the
    // token stored (TokenRow::First): only now the number, and the counter
    // every cashier waits for is held for one statement (EscribeRecibo: the
    // lines, the payment rows, the sales' and the token's number) and the
    // COMMIT; a failure rolls it back with the rest, leaving no gap.
    const int number = core::toma_folio_recibo(c);
    q.sql(QStringLiteral("CALL EscribeRecibo(:num, :token, :m, :grado, :ref, 1, :lineas)"));
    q.param(":num", number).param(":token", r.token).param(":m", r.matricula).param(":grado", grade);
    q.param(":ref", r.paymentReference);
    q.param(":lineas", QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)));
    q.exec();
    return number;
}

} // namespace

// A sale without articles returns at once with nothing stored. The writer reports a refusal
// through out.state and returns 0; otherwise the document that comes back is the receipt number.
SavedBookReceipt saveBookReceipt(db::Connection& c, const BookReceiptData& r)
{
    SavedBookReceipt out;
    if (r.articles.empty()) return out;
    out.recibo = int(saveWithToken(
                         c, r.token, QStringLiteral("recibo_libros"), out, SavedBookReceipt::State::Saved,
                         [&](db::Connection& c) { return writeBookReceipt(c, r, out); }, db::TokenRow::First)
                         .document);
    return out;
}

} // namespace billing
