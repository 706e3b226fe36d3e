#include "billing/cancellations.h"
#include "billing/book_receipts.h"
#include "billing/receipts.h"
#include "billing/save_once.h"
#include "billing/surcharges.h"
#include "core/ledger_rules.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <QStringList>

namespace {

// "(:p0, :p1, ...)" bound to the ids.
QString idList(db::Query& q, const QString& prefix, const std::vector<qint64>& ids, bool bind)
{
    QStringList names;
    for (size_t i = 0; i < ids.size(); ++i) {
        const QString n = QStringLiteral(":%1%2").arg(prefix).arg(i);
        names << n;
        if (bind) q.param(n, ids[i]);
    }
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void markState(db::Query& q, qint64 enrolment, const std::vector<qint64>& ids, const QString& status)
{
    if (ids.empty()) return;
    q.sql(QStringLiteral("UPDATE movimientos_edocuenta SET status = :st WHERE ec_matricula = :m AND idmov IN ")
          + idList(q, QStringLiteral("i"), ids, false));
    idList(q, QStringLiteral("i"), ids, true);
    q.param(":st", status).param(":m", enrolment);
    q.exec();
}

} // namespace

namespace billing {

void saveChargeStates(db::Connection& school, qint64 enrolment, const std::vector<qint64>& cancelledIds,
                      const std::vector<qint64>& activeIds)
{
    db::inTransaction(school, [&](db::Transaction& tx) {
        db::Query q(school);
        markState(q, enrolment, cancelledIds, QStringLiteral("C"));
        markState(q, enrolment, activeIds, QString());
        tx.commit();
    });
}

namespace {

// What one receipt line took: its amount, and the tax an article line charged
// on top of it, rounded as the sale rounded it. The query's row holds
// r_abono, r_cantidad, r_precio and r_iva.
platform::Money takenByLine(const db::Query& q)
{
    platform::Money m = q.field("r_abono").money();
    if (q.field("r_iva").isNull() || q.field("r_precio").isNull() || q.field("r_cantidad").isNull()) return m;
    SaleArticle a;
    a.precio = q.field("r_precio").money();
    a.cantidad = q.field("r_cantidad").money().cents() / 100;
    a.iva = q.field("r_iva").str().toDouble();
    return m + a.tax();
}

} // namespace

std::map<int, platform::Money> cancellableBalances(db::Connection& school, qint64 enrolment,
                                                   const std::vector<int>& receipts)
{
    std::map<int, platform::Money> out;
    if (receipts.empty()) return out;
    db::Query q(school);
    std::vector<qint64> ids(receipts.begin(), receipts.end());
    q.sql(QStringLiteral("SELECT recibo, r_abono, r_cantidad, r_precio, r_iva FROM recibos WHERE r_matricula = :m "
                         "AND status <> 'C' AND recibo IN ")
          + idList(q, QStringLiteral("r"), ids, false));
    idList(q, QStringLiteral("r"), ids, true);
    q.param(":m", enrolment).open();
    for (; !q.eof(); q.next()) out[int(q.field("recibo").integer())] += takenByLine(q);
    return out;
}

namespace {

// Inside the token's transaction: the cancela_recibo row, 0 when refused.
qint64 writeCancellation(db::Connection& c, const ReceiptCancellation& r, CancelledReceipt& out)
{
    db::Query q(c);
    // The lines still in force, locked: a second cancellation of the same
    // receipt waits here and then finds none.
    q.sql(QStringLiteral("SELECT id_recibo, r_abono, r_cantidad, r_precio, r_iva FROM recibos WHERE recibo = :n "
                         "AND r_matricula = :m AND status <> 'C' FOR UPDATE"));
    q.param(":n", r.recibo).param(":m", r.matricula).open();
    if (q.eof()) return 0;
    // The balance is all the receipt took: its lines and the tax an article
    // line charged on top of its amount, rounded as the sale rounded it.
    platform::Money balance;
    for (; !q.eof(); q.next()) balance += takenByLine(q);

    // Each charge the receipt only paid gets back exactly what the lines had
    // paid on it; the charges its own sale created are cancelled with it.
    q.sql(QStringLiteral("UPDATE movimientos_edocuenta e JOIN ("
                         " SELECT r_idmov, SUM(r_abono) AS abono FROM recibos"
                         " WHERE recibo = :n AND r_matricula = :m AND status <> 'C' AND r_idmov IS NOT NULL"
                         " GROUP BY r_idmov) l ON e.idmov = l.r_idmov "
                         "SET e.aplicado = e.aplicado - l.abono, e.diferencia = e.diferencia + l.abono "
                         "WHERE e.recibo_venta IS NULL OR e.recibo_venta <> :n"));
    q.param(":n", r.recibo).param(":m", r.matricula).exec();
    q.sql(
        QStringLiteral("UPDATE movimientos_edocuenta SET status = 'C' WHERE recibo_venta = :n AND ec_matricula = :m"));
    q.param(":n", r.recibo).param(":m", r.matricula).exec();
    q.sql(QStringLiteral("UPDATE recibos SET status = 'C' WHERE recibo = :n AND r_matricula = :m AND status <> 'C'"));
    q.param(":n", r.recibo).param(":m", r.matricula).exec();
    q.sql(QStringLiteral("UPDATE movimientos_edocuenta SET status = 'C' WHERE num_recibo = :n AND ec_matricula = :m"));
    q.param(":n", r.recibo).param(":m", r.matricula).exec();
    q.sql(QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                         "fecha_cancelacion, ciclo_escolar) VALUES (:m, :n, :saldo, :obs, :st, NOW(), :ciclo)"));
    q.param(":m", r.matricula).param(":n", r.recibo).param(":saldo", balance).param(":obs", r.observaciones);
    q.param(":st", r.applyAfter ? QStringLiteral("P") : QStringLiteral("C")).param(":ciclo", r.ciclo);
    q.exec();
    out.saldo = balance;
    return qint64(q.lastInsertId());
}

} // namespace

CancelledReceipt cancelReceipt(db::Connection& school, const ReceiptCancellation& c)
{
    CancelledReceipt out;
    out.id = saveWithToken(school, c.token, QStringLiteral("cancelacion"), out, CancelledReceipt::State::Cancelled,
                           [&](db::Connection& con) { return writeCancellation(con, c, out); })
                 .document;
    return out;
}

namespace {

// Inside the token's transaction: the new receipt's number, 0 when refused.
qint64 writeApplication(db::Connection& c, qint64 id, AppliedBalance& out)
{
    db::Query q(c);
    // Pending -> applied first: of two applications at once, one changes the row.
    q.sql(QStringLiteral(
        "UPDATE cancela_recibo SET status = 'A', fecha_aplicado = NOW() WHERE id = :id AND status = 'P'"));
    if (q.param(":id", id).exec() == 0) return 0;
    q.sql(QStringLiteral("SELECT matricula, saldo_cancelado, ciclo_escolar FROM cancela_recibo WHERE id = :id"));
    q.param(":id", id).open();
    const qint64 enrolment = q.field("matricula").integer();
    const platform::Money balance = q.field("saldo_cancelado").money();
    const QString cycle = q.field("ciclo_escolar").str();

    // What an unfinished run owes the student is paid first.
    const OwedSurcharges owed = writeOwedSurcharges(c, {enrolment});
    q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, diferencia "
                         "FROM movimientos_edocuenta FORCE INDEX (ix_alumno_orden) WHERE ec_matricula = :m AND ")
          + core::openCharge() + QStringLiteral(" ORDER BY ") + core::dueOrder() + QStringLiteral(" FOR UPDATE"));
    q.param(":m", enrolment).open();
    if (q.eof() || !(balance > platform::Money())) {
        out.state = AppliedBalance::State::NoCharges;
        return 0;
    }

    struct Line {
        qint64 idmov;
        QString conceptId, feeConcept, cycle;
        QDate date;
        platform::Money payment;
    };
    std::vector<Line> lines;
    platform::Money remainder = balance;
    for (; !q.eof() && remainder > platform::Money(); q.next()) {
        const platform::Money dif = q.field("diferencia").money();
        const bool complete = dif <= remainder;
        const platform::Money payment = complete ? dif : remainder;
        lines.push_back({q.field("idmov").integer(), q.field("ec_idconcepto").str(),
                         (complete ? kPaymentPrefix : kCreditPrefix) + q.field("ec_concepto").str(),
                         q.field("ec_ciclo_escolar").str(), q.field("ec_fecha").date(), payment});
        remainder -= payment;
    }

    const platform::Money applied = balance - remainder;
    q.sql(QStringLiteral("CALL AplicaSaldo(:m, :importe, :ciclo)"));
    q.param(":m", QString::number(enrolment)).param(":importe", applied.plain()).param(":ciclo", cycle).exec();
    if (remainder > platform::Money()) {
        // A credit never vanishes: what the charges leave stays pending.
        q.sql(QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                             "fecha_cancelacion, ciclo_escolar) SELECT matricula, recibo, :saldo, observaciones, 'P', "
                             "fecha_cancelacion, ciclo_escolar FROM cancela_recibo WHERE id = :id"));
        q.param(":saldo", remainder).param(":id", id).exec();
    }
    // The charges are locked and paid: only now the number, in the cashier's
    // order of locks (charges, then the counter), held for the last few
    // statements; a failure rolls it back with the rest.
    const int number = core::toma_folio_recibo(c);
    // A run begun meanwhile: the whole application again, paying its surcharges first.
    rerunIfRunBeganMeanwhile(c, owed);
    QStringList receipts, payments;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString p = QStringLiteral(":l%1_").arg(i);
        receipts << QStringLiteral("(:num, :m, %1id, %1c, %1ciclo, %1f, %1mov, %1a)").arg(p);
        payments << QStringLiteral("(:m, %1id, %1c, %1ciclo, NOW(), NOW(), %1a, :num)").arg(p);
    }
    const auto bind = [&] {
        q.param(":num", number).param(":m", enrolment);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const QString p = QStringLiteral(":l%1_").arg(i);
            q.param(p + QStringLiteral("id"), l.conceptId).param(p + QStringLiteral("c"), l.feeConcept);
            q.param(p + QStringLiteral("ciclo"), l.cycle).param(p + QStringLiteral("f"), l.date);
            q.param(p + QStringLiteral("mov"), l.idmov).param(p + QStringLiteral("a"), l.payment);
        }
    };
    q.sql(
        QStringLiteral("INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, "
                       "r_idmov, r_abono) VALUES ")
        + receipts.join(QStringLiteral(", ")));
    bind();
    q.exec();
    q.sql(
        QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                       "ec_fecha, fecha_aux_recargos, ec_abono, num_recibo) VALUES ")
        + payments.join(QStringLiteral(", ")));
    bind();
    q.exec();

    out.aplicado = applied;
    out.remainder = remainder;
    return number;
}

} // namespace

AppliedBalance applyPendingBalance(db::Connection& school, qint64 id, const QString& token)
{
    AppliedBalance out;
    out.recibo =
        int(saveWithToken(school, token, QStringLiteral("aplicacion_saldo"), out, AppliedBalance::State::Applied,
                          [&](db::Connection& con) { return writeApplication(con, id, out); })
                .document);
    return out;
}

} // namespace billing
