#include "bank/fee_deposits.h"
#include "billing/receipts.h"
#include "billing/save_once.h"
#include "billing/surcharges.h"
#include "core/ledger_rules.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include <map>
#include <set>

namespace bank {

std::vector<ChargePayment> splitPayment(platform::Money total, const std::vector<OpenCharge>& cargos)
{
    std::vector<ChargePayment> out;
    platform::Money remainder = total;
    for (const OpenCharge& c : cargos) {
        if (remainder <= platform::Money()) break;
        if (c.diferencia <= platform::Money()) continue;
        const bool complete = c.diferencia <= remainder;
        const platform::Money part = complete ? c.diferencia : remainder;
        out.push_back({c.idmov, c.conceptId, (complete ? kPaymentPrefix : kCreditPrefix) + c.concepto, c.ciclo, part});
        remainder -= part;
    }
    return out;
}

namespace {

// A receipt about to be written: its number, its student and what it pays.
struct FeeReceipt {
    const FeeGroup* grupo = nullptr;
    int number = 0;
    std::vector<ChargePayment> payments;
    platform::Money aplicado, creditBalance;
};

// Rows per statement of the receipts' inserts.
constexpr size_t kRowsPerReceiptBatch = 200;

// The students' open charges, locked, in due order per student; first the
// surcharges an unfinished run owes them, so the deposit pays those first.
struct StudentCharges {
    billing::OwedSurcharges owed; // what the runs owed as the deposit looked
    std::map<qint64, std::vector<OpenCharge>> byStudent;
};

StudentCharges openCharges(db::Connection& school, const std::vector<qint64>& enrolmentIds)
{
    StudentCharges out{billing::writeOwedSurcharges(school, enrolmentIds), {}};
    QStringList marks;
    for (size_t i = 0; i < enrolmentIds.size(); ++i) marks << QStringLiteral(":m%1").arg(i);
    db::Query q(school);
    q.sql(QStringLiteral("SELECT idmov, ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, diferencia "
                         "FROM movimientos_edocuenta FORCE INDEX (ix_alumno_orden) WHERE ec_matricula IN (")
          + marks.join(QStringLiteral(", ")) + QStringLiteral(") AND ") + core::openCharge()
          + QStringLiteral(" ORDER BY ec_matricula, ") + core::dueOrder() + QStringLiteral(" FOR UPDATE"));
    for (size_t i = 0; i < enrolmentIds.size(); ++i) q.param(QStringLiteral(":m%1").arg(i), enrolmentIds[i]);
    q.open();
    for (; !q.eof(); q.next())
        out.byStudent[q.field("ec_matricula").integer()].push_back(
            {q.field("idmov").integer(), q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
             q.field("ec_ciclo_escolar").str(), q.field("diferencia").money()});
    return out;
}

// What the receipts do before their numbers: AplicaSaldo per receipt (its
// charges are locked already).
void applyReceipts(db::Connection& school, const std::vector<FeeReceipt>& receipts, const QString& cycle)
{
    db::Query q(school);
    for (const FeeReceipt& r : receipts) {
        q.sql(QStringLiteral("CALL AplicaSaldo(:m, :importe, :ciclo)"));
        q.param(":m", QString::number(r.grupo->matricula)).param(":importe", r.aplicado.plain()).param(":ciclo", cycle);
        q.exec();
    }
}

// Once the numbers are taken: the receipt lines and ledger payment rows of the
// receipts, in their order, in multi-row inserts, and the credits left in
// cancela_recibo (which carry the receipt's number).
void writeReceipts(db::Connection& school, const std::vector<FeeReceipt>& receipts, const QString& cycle,
                   const QDateTime& now)
{
    struct Row {
        const FeeReceipt* recibo;
        const ChargePayment* payment;
    };
    std::vector<Row> all;
    for (const FeeReceipt& r : receipts)
        for (const ChargePayment& p : r.payments) all.push_back({&r, &p});
    db::Query q(school);
    for (size_t since = 0; since < all.size(); since += kRowsPerReceiptBatch) {
        const size_t n = std::min(kRowsPerReceiptBatch, all.size() - since);
        QStringList receiptRows, movementRows;
        for (size_t i = 0; i < n; ++i) {
            receiptRows << QStringLiteral("(:num%1, :m%1, :id%1, :c%1, :ci%1, CURDATE(), :a%1, :mov%1)").arg(i);
            movementRows << QStringLiteral(
                                "(:m%1, :ref%1, :c%1, :ci%1, :grado%1, CURDATE(), :a%1, 0, 0, :num%1, CURDATE(), '0')")
                                .arg(i);
        }
        const auto link = [&](bool book) {
            for (size_t i = 0; i < n; ++i) {
                const Row& f = all[since + i];
                const QString k = QString::number(i);
                q.param(QStringLiteral(":num") + k, f.recibo->number)
                    .param(QStringLiteral(":m") + k, f.recibo->grupo->matricula);
                q.param(QStringLiteral(":c") + k, f.payment->concepto)
                    .param(QStringLiteral(":ci") + k, f.payment->ciclo);
                q.param(QStringLiteral(":a") + k, f.payment->monto);
                if (book) {
                    q.param(QStringLiteral(":ref") + k, f.recibo->grupo->lines.front().referencia);
                    q.param(QStringLiteral(":grado") + k, f.recibo->grupo->grado);
                } else {
                    q.param(QStringLiteral(":id") + k, f.payment->conceptId)
                        .param(QStringLiteral(":mov") + k, f.payment->idmov);
                }
            }
        };
        q.sql(QStringLiteral(
                  "INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, "
                  "r_abono, r_idmov) VALUES ")
              + receiptRows.join(QStringLiteral(", ")));
        link(false);
        q.exec();
        q.sql(QStringLiteral(
                  "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                  "ec_grado, ec_fecha, ec_abono, aplicado, diferencia, num_recibo, fecha_aux_recargos, status) VALUES ")
              + movementRows.join(QStringLiteral(", ")));
        link(true);
        q.exec();
    }

    std::vector<const FeeReceipt*> withBalance;
    for (const FeeReceipt& r : receipts)
        if (r.creditBalance > platform::Money()) withBalance.push_back(&r);
    for (size_t since = 0; since < withBalance.size(); since += kRowsPerReceiptBatch) {
        const size_t n = std::min(kRowsPerReceiptBatch, withBalance.size() - since);
        QStringList values;
        for (size_t i = 0; i < n; ++i)
            values << QStringLiteral("(:m%1, :num%1, :saldo%1, :obs, 'P', :fecha, :ciclo)").arg(i);
        q.sql(QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                             "fecha_cancelacion, ciclo_escolar) VALUES ")
              + values.join(QStringLiteral(", ")));
        for (size_t i = 0; i < n; ++i) {
            const FeeReceipt& r = *withBalance[since + i];
            const QString k = QString::number(i);
            q.param(QStringLiteral(":m") + k, r.grupo->matricula).param(QStringLiteral(":num") + k, r.number);
            q.param(QStringLiteral(":saldo") + k, r.creditBalance);
        }
        q.param(":obs", kCreditBalance).param(":fecha", now).param(":ciclo", cycle);
        q.exec();
    }
}

std::vector<const LineToReconcile*> groupLines(const std::vector<const FeeGroup*>& groups)
{
    std::vector<const LineToReconcile*> out;
    for (const FeeGroup* g : groups)
        for (const LineToReconcile& l : g->lines) out.push_back(&l);
    return out;
}

std::vector<qint64> idsDe(const std::vector<const LineToReconcile*>& lines)
{
    std::vector<qint64> out;
    for (const LineToReconcile* l : lines) out.push_back(l->id);
    return out;
}

// Inside the token's transaction: the receipt number, 0 when refused.
qint64 writeFeeDeposit(db::Connection& school, const QString& companyDatabase, const FeeGroup& group,
                       const QString& cycle, const QDateTime& now, FeeResult& r)
{
    const std::vector<const LineToReconcile*> lines = groupLines({&group});

    // Lines first, then the charges, then the number: a workstation that
    // waits for lines or charges holds no number, and the counter is held
    // only for the statements that carry it and the COMMIT (the cashier's
    // order of locks).
    if (!takeAll(school, companyDatabase, idsDe(lines))) {
        r.state = FeeResult::State::TakenLine;
        return 0;
    }
    StudentCharges charges = openCharges(school, {group.matricula});
    const std::vector<OpenCharge>& cargos = charges.byStudent[group.matricula];
    if (cargos.empty()) {
        r.state = FeeResult::State::NoCharges;
        return 0; // rolls back the lines
    }
    FeeReceipt receipt{&group, 0, splitPayment(r.total, cargos), {}, {}};
    r.aplicado = platform::Money(); // a try run again after a conflict starts afresh
    if (receipt.payments.empty()) {
        r.state = FeeResult::State::NoAmount;
        return 0;
    }
    for (const ChargePayment& p : receipt.payments) r.aplicado += p.monto;
    r.creditBalance = r.total - r.aplicado;
    receipt.aplicado = r.aplicado;
    receipt.creditBalance = r.creditBalance;

    insertBankMovements(school, lines, true, now);
    applyReceipts(school, {receipt}, cycle);
    receipt.number = core::toma_folio_recibo(school);
    // A run begun meanwhile: the whole deposit again, paying its surcharges first.
    billing::rerunIfRunBeganMeanwhile(school, charges.owed);
    writeReceipts(school, {receipt}, cycle, now);
    return receipt.number;
}

platform::Money totalDe(const FeeGroup& g)
{
    platform::Money t;
    for (const LineToReconcile& l : g.lines) t += l.abono;
    return t;
}

// A batch that cannot be written as every one of its groups would be alone.
struct RejectedBatch { };

// Writes the batch in one transaction and answers each group's result, or
// throws (RejectedBatch, db::Error, ...) having written nothing.
std::vector<FeeResult> writeBatch(db::Connection& school, const QString& companyDatabase,
                                  const std::vector<const FeeGroup*>& groups, const QString& cycle,
                                  const QDateTime& now)
{
    const std::vector<const LineToReconcile*> lines = groupLines(groups);
    // The session that runs the transaction, marked once it is open: opening
    // may re-connect a connection that died while idle.
    db::SessionMark mark;
    std::vector<FeeResult> out(groups.size());
    try {
        db::Transaction tx(school);
        mark = db::sessionMark(school);
        // The order of one group alone: lines, charges, numbers.
        if (!takeAll(school, companyDatabase, idsDe(lines))) throw RejectedBatch{};
        std::vector<qint64> enrolmentIds;
        for (const FeeGroup* g : groups) enrolmentIds.push_back(g->matricula);
        StudentCharges charges = openCharges(school, enrolmentIds);
        std::vector<FeeReceipt> receipts;
        for (size_t i = 0; i < groups.size(); ++i) {
            FeeReceipt r{
                groups[i], 0, splitPayment(totalDe(*groups[i]), charges.byStudent[groups[i]->matricula]), {}, {}};
            if (r.payments.empty()) throw RejectedBatch{};
            for (const ChargePayment& p : r.payments) r.aplicado += p.monto;
            r.creditBalance = totalDe(*groups[i]) - r.aplicado;
            out[i].state = FeeResult::State::Applied;
            out[i].total = totalDe(*groups[i]);
            out[i].aplicado = r.aplicado;
            out[i].creditBalance = r.creditBalance;
            receipts.push_back(std::move(r));
        }
        insertBankMovements(school, lines, true, now);
        applyReceipts(school, receipts, cycle);
        // The block of numbers last, held for the inserts that carry them.
        db::Query q(school);
        q.sql(QStringLiteral(
            "UPDATE docfolios SET folio = LAST_INSERT_ID(IFNULL(folio, 1) + :n) WHERE documento = 'Recibo'"));
        q.param(":n", qint64(groups.size()));
        if (q.exec() == 0) throw RejectedBatch{}; // alone, each one reports the missing counter
        // A run begun meanwhile: each group again alone, paying its surcharges first.
        if (billing::runBeganMeanwhile(school, charges.owed)) throw RejectedBatch{};
        const int firstValue = int(q.lastInsertId()) - int(groups.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            receipts[i].number = firstValue + int(i);
            out[i].recibo = receipts[i].number;
        }
        writeReceipts(school, receipts, cycle, now);
        // Every token of the batch stored with its receipt: one saved before
        // fails the insert, and its group alone answers AlreadySavedReceipt.
        QStringList values;
        for (size_t i = 0; i < groups.size(); ++i)
            values << QStringLiteral("(:t%1, 'recibo_banco', :d%1, NOW())").arg(i);
        q.sql(QStringLiteral("INSERT INTO save_tokens (token, kind, document, saved_at) VALUES ")
              + values.join(QStringLiteral(", ")));
        for (size_t i = 0; i < groups.size(); ++i)
            q.param(QStringLiteral(":t%1").arg(i), groups[i]->token)
                .param(QStringLiteral(":d%1").arg(i), out[i].recibo);
        q.exec();
        try {
            tx.commit();
        } catch (const db::Error& e) {
            if (!e.isLostConnection()) throw;
            // Whether the COMMIT was applied: the old session is ended (a
            // COMMIT it still runs finishes first), then the first token read.
            db::endOldSession(school, mark);
            db::Query t(school);
            t.sql(QStringLiteral("SELECT document FROM save_tokens WHERE token = :t LOCK IN SHARE MODE"));
            t.param(":t", groups.front()->token).open();
            if (t.eof()) throw RejectedBatch{};
            return out;
        }
    } catch (const db::Error& e) {
        if (e.isLostConnection()) {
            // Its locks must not hold up the groups tried again alone.
            try {
                db::endOldSession(school, mark);
            } catch (const std::exception&) { }
        }
        throw;
    }
    return out;
}

} // namespace

FeeResult applyFeeDeposit(db::Connection& school, const QString& companyDatabase, const FeeGroup& group,
                          const QString& cycle, const QDateTime& now)
{
    FeeResult r;
    if (group.lines.empty()) return r;
    for (const LineToReconcile& l : group.lines) r.total += l.abono;
    if (r.total <= platform::Money()) {
        // A blank amount reads 0.00 and the second bank takes negative ones:
        // such a group pays nothing and makes no receipt.
        r.state = FeeResult::State::NoAmount;
        return r;
    }
    r.recibo = int(billing::saveWithToken(
                       school, group.token, QStringLiteral("recibo_banco"), r, FeeResult::State::Applied,
                       [&](db::Connection& c) { return writeFeeDeposit(c, companyDatabase, group, cycle, now, r); })
                       .document);
    return r;
}

std::vector<FeeOutput> applyFeeDeposits(db::Connection& school, const QString& companyDatabase,
                                        const std::vector<FeeGroup>& groups, const QString& cycle, const QDateTime& now,
                                        size_t byBatch)
{
    std::vector<FeeOutput> out(groups.size());
    const auto solo = [&](size_t i) {
        try {
            out[i].result = applyFeeDeposit(school, companyDatabase, groups[i], cycle, now);
        } catch (const std::exception& e) {
            out[i].error = errors::userText(e);
        }
    };
    size_t i = 0;
    while (i < groups.size()) {
        // A batch: the next groups with something to apply, of distinct
        // students (a student's second deposit pays what the first left).
        std::vector<size_t> batch;
        std::set<qint64> students;
        for (; i < groups.size() && batch.size() < std::max<size_t>(byBatch, 1); ++i) {
            const FeeGroup& g = groups[i];
            if (g.lines.empty() || totalDe(g) <= platform::Money()) {
                if (batch.empty()) {
                    solo(i); // decides without the database
                    continue;
                }
                break;
            }
            if (!students.insert(g.matricula).second) break;
            batch.push_back(i);
        }
        if (batch.empty()) continue;
        if (batch.size() > 1) {
            std::vector<const FeeGroup*> batchGroups;
            for (size_t k : batch) batchGroups.push_back(&groups[k]);
            try {
                const std::vector<FeeResult> r = writeBatch(school, companyDatabase, batchGroups, cycle, now);
                for (size_t k = 0; k < batch.size(); ++k) out[batch[k]].result = r[k];
                continue;
            } catch (const RejectedBatch&) {
            } catch (const std::exception&) { }
        }
        // Rolled back whole: each group of it alone, as it would be without batches.
        for (size_t k : batch) solo(k);
    }
    return out;
}

} // namespace bank
