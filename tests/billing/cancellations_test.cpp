// Cancellations and pending balances: charge statuses, a receipt cancelled
// from its stored lines, a balance applied under a new receipt; one
// transaction each, and two workstations at once.
#include "billing/book_receipts.h"
#include "billing/cancellations.h"
#include "billing/frm_cancelaciones.h"
#include "billing/receipts.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "support/app_fixture.h"
#include "support/lost_connection.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace testsupport;
using testsupport::TcpRelay;

namespace {

// Shared ground for the cancellation tests: one active student, 7, and a receipt counter at 40, so
// the first receipt saved takes number 40 and leaves 41. The helpers create charges, pay them and
// read the tables back as "a|b|c" strings, which lets a test compare whole rows before and after a
// call.
class Cancellations : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestServer::instance().resetData();
        conn.setParams(schoolParams());
        schoolSql(
            QStringLiteral(
                "INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 40);"
                "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, ciclo_escolar, "
                "tipo_insc, status) VALUES (7, 'LOPEZ', 'PEREZ', 'ANA', 1, 3, 100, '2026-2027', 'Inscripción', 'Activo');"),
            Names::Utf8mb4);
    }

    // A charge of the student; returns its idmov.
    qint64 addCharge(const QString& feeConcept, const char* amount, const QString& auxDate,
                     const QString& cycle = kCycle, const char* status = "")
    {
        // The charge starts wholly unpaid: the amount is bound once and fills both ec_cargo and
        // diferencia, and the date likewise fills both date columns. The concept id comes from a
        // counter that keeps growing through the test, so no two charges share a concept.
        db::Query q(conn);
        q.sql(QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) "
            "VALUES (7, :k, :c, :ciclo, :f, :f, :cargo, :cargo, :s)"));
        q.param(":k", QString::number(++concepts_)).param(":c", feeConcept).param(":ciclo", cycle);
        q.param(":f", QDate::fromString(auxDate, Qt::ISODate))
            .param(":cargo", platform::Money::parseOr0(QString::fromLatin1(amount)));
        q.param(":s", QString::fromLatin1(status)).exec();
        return qint64(q.lastInsertId());
    }
    // The cashier's receipt over the given charges and amounts.
    int pay(const std::vector<std::pair<qint64, platform::Money>>& payments)
    {
        // Each line carries what the charge owes at this moment, read from diferencia, next to
        // what is being paid and the idmov that ties the line to its charge. For a charge of 800
        // paid with 300, the line holds 800 owed and 300 paid.
        billing::ReceiptData r{7, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {}};
        for (auto [idmov, abono] : payments) {
            db::Query q(conn);
            q.sql(QStringLiteral(
                "SELECT ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta WHERE idmov = :i"));
            q.param(":i", idmov).open();
            r.lines.push_back({q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                               q.field("diferencia").money(), abono, idmov});
        }
        const billing::SavedReceipt g = billing::saveReceipt(conn, r);
        // A non-fatal check, because GoogleTest's ASSERT macros only work in functions that return
        // void and this one returns the receipt number.
        EXPECT_EQ(g.state, billing::SavedReceipt::State::Saved);
        return g.recibo;
    }
    QStringList selectRows(const QString& sql) { return queryRows(conn, sql); }
    QStringList charges()
    {
        // Payments are stored in the same table as charges, with their amount in ec_abono. The
        // filter on ec_cargo keeps them out, so the list shows just the charges with what has been
        // applied to them and what is still owed.
        return selectRows(QStringLiteral("SELECT ec_concepto, aplicado, diferencia, status FROM movimientos_edocuenta "
                                         "WHERE ec_cargo <> 0 ORDER BY idmov"));
    }
    QStringList balances()
    {
        // The application date is reduced to 0 or 1, since its exact time cannot be predicted. The
        // last field of an expected row therefore says whether the balance has been applied.
        return selectRows(
            QStringLiteral("SELECT matricula, recibo, saldo_cancelado, observaciones, status, ciclo_escolar, "
                           "fecha_aplicado IS NOT NULL FROM cancela_recibo ORDER BY id"));
    }
    QStringList snapshot()
    {
        // Joins the rows of the movements, receipts, balances and folio counter into one list.
        // Equal snapshots before and after a refused or failed call mean that it wrote nothing
        // there; the folio is included so that a receipt number used up without a receipt would
        // show.
        return selectRows(QStringLiteral("SELECT * FROM movimientos_edocuenta ORDER BY idmov"))
               + selectRows(QStringLiteral("SELECT * FROM recibos ORDER BY id_recibo"))
               + selectRows(QStringLiteral(
                   "SELECT id, matricula, recibo, saldo_cancelado, status, fecha_aplicado FROM cancela_recibo"))
               + selectRows(QStringLiteral("SELECT folio FROM docfolios"));
    }
    // A pending balance of the student, as a cancellation leaves it.
    qint64 pendingBalance(const char* amountValue, const QString& notes = QStringLiteral("nota"))
    {
        // Writes the balance straight into the table with status P, so a test can apply one
        // without first paying and cancelling a receipt. Receipt 12 exists only as a number in
        // this row; it is what a carried-over remainder is later recognised by.
        db::Query q(conn);
        q.sql(
            QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                           "fecha_cancelacion, ciclo_escolar) VALUES (7, 12, :s, :o, 'P', '2026-09-01 10:00:00', :c)"));
        q.param(":s", platform::Money::parseOr0(QString::fromLatin1(amountValue)))
            .param(":o", notes)
            .param(":c", kCycle)
            .exec();
        return qint64(q.lastInsertId());
    }

    db::Connection conn{QStringLiteral("test-cancelaciones"), db::OnLostConnection::Report};
    int concepts_ = 0;
};

TEST_F(Cancellations, ChargeStatusesAreWrittenTogetherAndNothingElseChanges)
{
    const qint64 a = addCharge(QStringLiteral("A"), "100", "2026-08-01");
    const qint64 b = addCharge(QStringLiteral("B"), "200", "2026-09-01");
    const qint64 c = addCharge(QStringLiteral("C"), "300", "2026-10-01", kCycle, "C");
    // The first list is to be cancelled and the second made active again. A and B go from an empty
    // status to C, while C goes the other way; the applied and owed amounts stay as they were.
    billing::saveChargeStates(conn, 7, {a, b}, {c});
    EXPECT_EQ(charges(), (QStringList{"A|0.00|100.00|C", "B|0.00|200.00|C", "C|0.00|300.00|"}));
    // Another student's row is never touched through a foreign idmov.
    billing::saveChargeStates(conn, 8, {}, {a});
    EXPECT_EQ(charges().first(), "A|0.00|100.00|C");
}

TEST_F(Cancellations, CancellingAReceiptReversesItsStoredLinesOnce)
{
    const qint64 a = addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
    const qint64 b = addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "800", "2026-09-01");
    // Both answers run over the same two charges. That works because the first cancellation gives
    // back all that was paid, so the second round can pay 500 and 300 again; what differs is the
    // balance, left as P when it is to be applied later and as C when it is not.
    for (const bool afterwards : {true, false}) {
        SCOPED_TRACE(afterwards);
        // Pays the enrolment fully and 300 of the 800 monthly fee, which leaves 500 owed. The
        // cancellation must then return 500 + 300 = 800.00, the sum of the receipt's lines and not
        // of the charges.
        const int n = pay({{a, platform::Money::fromUnits(500)}, {b, platform::Money::fromUnits(300)}});
        EXPECT_EQ(charges(), (QStringList{"INSCRIPCION|500.00|0.00|", "MENSUALIDAD SEPTIEMBRE|300.00|500.00|"}));
        const billing::CancelledReceipt r =
            billing::cancelReceipt(conn, {7, n, afterwards, QStringLiteral("error de captura"), kCycle});
        ASSERT_EQ(r.state, billing::CancelledReceipt::State::Cancelled);
        EXPECT_EQ(r.saldo.format(), "800.00");
        EXPECT_EQ(charges(), (QStringList{"INSCRIPCION|0.00|500.00|", "MENSUALIDAD SEPTIEMBRE|0.00|800.00|"}));
        // The receipt's two lines and its two payment movements are kept and marked C, not
        // deleted. The charges themselves keep their empty status, because they are owed again.
        EXPECT_EQ(selectRows(QStringLiteral("SELECT status FROM recibos WHERE recibo = %1").arg(n)),
                  (QStringList{"C", "C"}));
        EXPECT_EQ(selectRows(QStringLiteral("SELECT status FROM movimientos_edocuenta WHERE num_recibo = %1").arg(n)),
                  (QStringList{"C", "C"}));
        EXPECT_EQ(balances().last(),
                  QStringLiteral("7|%1|800.00|error de captura|%2|2026-2027|0").arg(n).arg(afterwards ? "P" : "C"));
        // Twice: refused, nothing written.
        const QStringList before = snapshot();
        EXPECT_EQ(billing::cancelReceipt(conn, {7, n, true, QString(), kCycle}).state,
                  billing::CancelledReceipt::State::AlreadyCancelled);
        EXPECT_EQ(snapshot(), before);
    }
    // Lines without a charge (a bank receipt's) reverse nothing, and still count in the balance.
    schoolSql(
        QStringLiteral("INSERT INTO recibos (recibo, r_matricula, r_concepto, r_abono) VALUES (90, 7, 'BANCO', 250);"),
        Names::Utf8mb4);
    // Receipt 90 was inserted without an idmov, so there is no charge to give the money back to.
    // Its 250.00 still comes back as the balance, while the list of charges stays identical.
    const QStringList before = charges();
    EXPECT_EQ(billing::cancelReceipt(conn, {7, 90, true, QString(), kCycle}).saldo.format(), "250.00");
    EXPECT_EQ(charges(), before);
}

TEST_F(Cancellations, AFailureMidwayOrTwoWorkstationsLeaveOneReversalOrNone)
{
    const qint64 a = addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
    const qint64 b = addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "800", "2026-09-01");
    // This receipt serves both halves of the test: the failed cancellation must leave it whole, or
    // the two workstations below would have nothing left to cancel.
    const int n = pay({{a, platform::Money::fromUnits(500)}, {b, platform::Money::fromUnits(300)}});
    // The ledger reversal runs first; the receipt lines' update then fails.
    schoolSql(QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON recibos FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada';"),
              Names::Utf8mb4);
    const QStringList before = snapshot();
    // The trigger rejects any update of recibos, so the error arrives after the charges have been
    // reversed inside the transaction. Only a rollback of that earlier step can make the snapshot
    // match again, and the connection must not be left inside an open transaction.
    EXPECT_THROW(billing::cancelReceipt(conn, {7, n, true, QString(), kCycle}), db::Error);
    // Dropped before the race; with the trigger in place both threads would fail too.
    schoolSql(QStringLiteral("DROP TRIGGER falla;"), Names::Utf8mb4);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn.inTransaction());

    std::atomic<int> cancelled{0}, refused{0};
    // Two separate connections cancel the same receipt at once. Whatever the order, one must get
    // Cancelled and the other a refusal; counting both outcomes also shows that neither call was
    // lost.
    const auto cancel = [&] {
        db::Connection c(QStringLiteral("otra"), db::OnLostConnection::Report);
        c.setParams(schoolParams());
        const billing::CancelledReceipt r = billing::cancelReceipt(c, {7, n, true, QString(), kCycle});
        (r.state == billing::CancelledReceipt::State::Cancelled ? cancelled : refused)++;
    };
    std::thread t1(cancel), t2(cancel);
    t1.join();
    t2.join();
    EXPECT_EQ(cancelled.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    // One reversal brings both charges back to nothing applied. A second would subtract the 500
    // and the 300 again, and would add another balance row for money that was received once.
    EXPECT_EQ(charges(), (QStringList{"INSCRIPCION|0.00|500.00|", "MENSUALIDAD SEPTIEMBRE|0.00|800.00|"}));
    EXPECT_EQ(balances().size(), 1);
}

TEST_F(Cancellations, ApplyingABalancePaysTheOpenChargesInDueOrderUnderOneNumber)
{
    struct Case {
        const char* name;
        const char* balance;
        QStringList lines;   // r_concepto|r_abono
        QStringList pending; // what stays "P"
    };
    // The charges that can be paid are 100, 500 and 1000, in that order. A balance of 800 covers
    // the first two and leaves 200 for the third, named ABONO since it pays only part. A balance
    // of 2000 pays all 1600, each line named PAGO, and the other 400 stays pending in a row that
    // keeps receipt 12 and its note.
    const Case cases[] = {
        {"800 over 100, 500, 1000",
         "800",
         {"PAGO RECARGO MENSUALIDAD AGOSTO|100.00", "PAGO INSCRIPCION|500.00", "ABONO MENSUALIDAD SEPTIEMBRE|200.00"},
         {}},
        {"more than every charge",
         "2000",
         {"PAGO RECARGO MENSUALIDAD AGOSTO|100.00", "PAGO INSCRIPCION|500.00", "PAGO MENSUALIDAD SEPTIEMBRE|1000.00"},
         {"7|12|400.00|nota|P|2026-2027|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset and SetUp run again for each case, so the counter is back at 40 and no charge
        // paid in the case before is left. The expectations on receipt 40 and folio 41 depend on
        // it.
        TestServer::instance().resetData();
        SetUp();
        // A cancelled charge and another cycle's older charge: the older cycle's
        // comes first; the cancelled one and a credit take nothing.
        addCharge(QStringLiteral("CANCELADO"), "50", "0001-01-01", kCycle, "C");
        const qint64 credit = addCharge(QStringLiteral("CREDITO"), "-30", "0001-01-01");
        (void)credit;
        addCharge(QStringLiteral("RECARGO MENSUALIDAD AGOSTO"), "100", "0001-01-01", QStringLiteral("2025-2026"));
        addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
        addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "1000", "2026-09-01");
        const qint64 id = pendingBalance(c.balance);
        const billing::AppliedBalance r = billing::applyPendingBalance(conn, id);
        ASSERT_EQ(r.state, billing::AppliedBalance::State::Applied);
        EXPECT_EQ(r.recibo, 40);
        EXPECT_EQ(
            selectRows(QStringLiteral("SELECT r_concepto, r_abono FROM recibos WHERE recibo = 40 ORDER BY id_recibo")),
            c.lines);
        // One payment movement for each receipt line, adding up to the amount reported as applied:
        // 3 rows and 800.00 in the first case, 3 rows and 1600.00 in the second, where aplicado
        // leaves out the 400 that stayed over.
        EXPECT_EQ(selectRows(QStringLiteral(
                      "SELECT COUNT(*), SUM(ec_abono) FROM movimientos_edocuenta WHERE num_recibo = 40")),
                  QStringList{QStringLiteral("%1|%2").arg(c.lines.size()).arg(r.aplicado.plain())});
        // What AplicaSaldo paid is exactly what each line names.
        EXPECT_EQ(
            selectRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_cargo > 0 AND aplicado <> "
                                      "(SELECT COALESCE(SUM(r_abono), 0) FROM recibos WHERE r_idmov = idmov)")),
            QStringList{"0"});
        // The balance that was applied is closed as a whole, even when part of it was left over.
        // The remainder lives in a new row with status P, which the next query looks for.
        EXPECT_EQ(
            selectRows(
                QStringLiteral("SELECT status, fecha_aplicado IS NOT NULL FROM cancela_recibo WHERE id = %1").arg(id)),
            QStringList{"A|1"});
        EXPECT_EQ(selectRows(
                      QStringLiteral("SELECT matricula, recibo, saldo_cancelado, observaciones, status, ciclo_escolar, "
                                     "fecha_aplicado IS NOT NULL FROM cancela_recibo WHERE status = 'P'")),
                  c.pending);
        // The counter moves by one although three charges were paid: all the lines of an
        // application share a single receipt number.
        EXPECT_EQ(selectRows(QStringLiteral("SELECT folio FROM docfolios")), QStringList{"41"});
        // The same balance again: refused, nothing written.
        const QStringList before = snapshot();
        EXPECT_EQ(billing::applyPendingBalance(conn, id).state, billing::AppliedBalance::State::AlreadyApplied);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(Cancellations, ABalanceNoChargeTakesIsRefusedAndTwoWorkstationsApplyOnce)
{
    // A cancelled charge is the only one the student has, so the balance finds nothing to pay. The
    // refusal has to come without using up a number or closing the balance, since the same balance
    // is applied successfully further down.
    addCharge(QStringLiteral("CANCELADO"), "50", "2026-08-01", kCycle, "C");
    const qint64 id = pendingBalance("300");
    const QStringList before = snapshot();
    EXPECT_EQ(billing::applyPendingBalance(conn, id).state, billing::AppliedBalance::State::NoCharges);
    EXPECT_EQ(snapshot(), before) << "no number taken, still pending";

    addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
    std::atomic<int> applied{0}, refused{0};
    // Both threads apply the same balance of 300 to a charge of 500. One application leaves 200
    // owed under one receipt number; if both went through, the charge would take more than the
    // balance holds.
    const auto apply = [&] {
        db::Connection c(QStringLiteral("otra"), db::OnLostConnection::Report);
        c.setParams(schoolParams());
        (billing::applyPendingBalance(c, id).state == billing::AppliedBalance::State::Applied ? applied : refused)++;
    };
    std::thread t1(apply), t2(apply);
    t1.join();
    t2.join();
    EXPECT_EQ(applied.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(charges(), (QStringList{"CANCELADO|0.00|50.00|C", "INSCRIPCION|300.00|200.00|"}));
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(DISTINCT recibo) FROM recibos")), QStringList{"1"});
}

// A receipt that sold something (articles over bank deposits, a cash "No
// Cuota" concept) cancels the charges it created: they are owed no more, and
// the balance is all the receipt took, the articles' tax included.
TEST_F(Cancellations, CancellingASaleCancelsTheChargesItCreated)
{
    // The two deposits add up to 1300, more than the 1180 the sale costs. The difference matters:
    // the cancelled receipt must credit what the sale took, not what was deposited.
    schoolSql(
        QStringLiteral(
            "INSERT INTO conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, "
            "total_deposito, estatus) VALUES ('TSTL7', 'D1', NOW(), 600, 'NC'), ('TSTL7', 'D2', NOW(), 700, 'NC');"),
        Names::Utf8mb4);
    // The payment is set after quantity and price because saldo() is worked out from them, without
    // the tax: two shirts at 300 give 600. The tax is separate, so the book at 500 with 16 percent
    // costs 580.
    const auto article = [](const char* code, const char* feeConcept, qint64 quantity, qint64 price, double iva) {
        billing::SaleArticle a;
        a.clave = QLatin1String(code);
        a.concepto = QLatin1String(feeConcept);
        a.cantidad = quantity;
        a.precio = platform::Money::fromUnits(price);
        a.payment = a.saldo();
        a.iva = iva;
        return a;
    };
    const auto books = [&] {
        billing::BookReceiptData d;
        d.matricula = 7;
        d.ciclo = kCycle;
        d.paymentReference = QStringLiteral("D2");
        d.studentReference = QStringLiteral("TSTL7");
        d.deposits = billing::pendingDeposits(conn, d.studentReference);
        d.articles = {article("L1", "LIBRO", 1, 500, 16), article("U1", "CAMISA", 2, 300, 0)};
        const billing::SavedBookReceipt g = billing::saveBookReceipt(conn, d);
        EXPECT_EQ(g.state, billing::SavedBookReceipt::State::Saved);
        return g.recibo;
    };
    // The line has idmov 0 because no charge exists yet: with the NotFee kind, saving the receipt
    // creates the charge as well as its payment. That is why cancelling it must deal with the
    // charge too.
    const auto notFee = [&] {
        billing::ReceiptData r{7, kCycle, kCash, billing::ChargeKind::NotFee, {}};
        r.lines.push_back({QStringLiteral("12"), QStringLiteral("CREDENCIAL"), platform::Money::fromUnits(250),
                           platform::Money::fromUnits(250), 0});
        const billing::SavedReceipt g = billing::saveReceipt(conn, r);
        EXPECT_EQ(g.state, billing::SavedReceipt::State::Saved);
        return g.recibo;
    };
    struct Case {
        const char* name;
        std::function<int()> sale;
        QStringList charges;
        const char* balance;
    };
    // The books case credits 500 + 80 of tax + 600 = 1,180.00, while the charge of the book shows
    // just 500.00, without tax. In both cases the sold charges keep their applied amount with
    // nothing owed and become C, unlike a fee, which becomes owed again.
    const Case cases[] = {
        {"books and uniforms over deposits", books, {"LIBRO|500.00|0.00|C", "CAMISA|600.00|0.00|C"}, "1,180.00"},
        {"cash No Cuota sale", notFee, {"CREDENCIAL|250.00|0.00|C"}, "250.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears movements, receipts and balances but not the folio counter, so the second sale
        // takes another number. The rows below are therefore built from n instead of a fixed 40.
        schoolSql(QStringLiteral("DELETE FROM movimientos_edocuenta; DELETE FROM recibos; DELETE FROM cancela_recibo;"),
                  Names::Utf8mb4);
        // A fee that the receipt does not touch. It must still be open with its full 900 after the
        // cancellation, which shows that only the charges created by the sale are cancelled.
        const qint64 fee = addCharge(QStringLiteral("MENSUALIDAD"), "900", "2026-09-01");
        const int n = c.sale();
        const billing::CancelledReceipt r =
            billing::cancelReceipt(conn, {7, n, true, QStringLiteral("devolución"), kCycle});
        ASSERT_EQ(r.state, billing::CancelledReceipt::State::Cancelled);
        EXPECT_EQ(r.saldo.format(), QLatin1String(c.balance));
        QStringList expected{"MENSUALIDAD|0.00|900.00|"};
        expected += c.charges;
        EXPECT_EQ(charges(), expected);
        // Nothing of the sale is owed: the fee is the only open charge.
        EXPECT_EQ(
            selectRows(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE ec_cargo <> 0 AND diferencia <> 0 "
                                      "AND status <> 'C'")),
            QStringList{QString::number(fee)});
        // The expected text is written as the receipt formats it, with a thousands separator, and
        // is parsed and printed plain to match the database column: "1,180.00" becomes 1180.00.
        EXPECT_EQ(balances().last(), QStringLiteral("7|%1|%2|devolución|P|2026-2027|0")
                                         .arg(n)
                                         .arg(platform::Money::parseOr0(c.balance).plain()));
    }
}

TEST_F(Cancellations, PayCancelApplyLeavesTheChargesAsExpected)
{
    const qint64 a = addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
    const qint64 b = addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "1000", "2026-09-01");
    const int n = pay({{a, platform::Money::fromUnits(500)}, {b, platform::Money::fromUnits(300)}});
    // Cancelling with the balance kept for later returns the id of the pending row, which is what
    // the application needs. The 800 then goes to the same charges in date order, 500 and 300, so
    // the ledger ends as it was after the first payment.
    const billing::CancelledReceipt c = billing::cancelReceipt(conn, {7, n, true, QString(), kCycle});
    const billing::AppliedBalance s = billing::applyPendingBalance(conn, c.id);
    ASSERT_EQ(s.state, billing::AppliedBalance::State::Applied);
    EXPECT_EQ(charges(), (QStringList{"INSCRIPCION|500.00|0.00|", "MENSUALIDAD SEPTIEMBRE|300.00|700.00|"}));
    // Cancelling the application's receipt undoes it exactly.
    billing::cancelReceipt(conn, {7, s.recibo, false, QString(), kCycle});
    EXPECT_EQ(charges(), (QStringList{"INSCRIPCION|0.00|500.00|", "MENSUALIDAD SEPTIEMBRE|0.00|1000.00|"}));
}

// A connection lost at the COMMIT or inside the save: the outcome told is the
// true one, and the same token tried again writes the cancellation or the
// application exactly once.
TEST_F(Cancellations, ALostConnectionIsLookedUpAndATokenWritesOnce)
{
    // Only the connection under test goes through the relay. The fixture's own connection talks
    // directly to the server, so it can prepare rows and read the true state even when the relay
    // has cut the other one.
    TcpRelay relay(TestServer::instance().port());
    db::ConnectionParams p = schoolParams();
    p.port = relay.port();
    const QStringList reversed{"INSCRIPCION|0.00|500.00|", "MENSUALIDAD SEPTIEMBRE|0.00|800.00|"};
    const QStringList applied{"INSCRIPCION|500.00|0.00|", "MENSUALIDAD SEPTIEMBRE|300.00|500.00|"};
    // Describes one kind of save for the shared loop below. The text in inside is the beginning of
    // a statement from the middle of that save, handed to lostConnectionCases so that a cut can
    // fall there as well as at the COMMIT.
    struct Save {
        const char* name;
        QByteArray inside;
        // Prepares the rows and returns the try: (connection, token) -> "saved", "already", "lost" or "other".
        std::function<std::function<std::string(db::Connection&, const QString&)>()> prepare;
        std::function<void()> once; // the save is there exactly once
    };
    const Save saves[] = {
        {"cancellation", "UPDATE recibos SET status",
         [&] {
             const qint64 a = addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
             const qint64 b = addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "800", "2026-09-01");
             const int n = pay({{a, platform::Money::fromUnits(500)}, {b, platform::Money::fromUnits(300)}});
             // The receipt number is captured by value because the returned function outlives the
             // local variables of prepare. All else that two tries share is the token, which the
             // loop passes in.
             return [n](db::Connection& c, const QString& token) -> std::string {
                 billing::ReceiptCancellation r{7, n, true, QStringLiteral("nota"), kCycle, token};
                 switch (billing::cancelReceipt(c, r).state) {
                 case billing::CancelledReceipt::State::Cancelled: return "saved";
                 case billing::CancelledReceipt::State::AlreadySavedReceipt: return "already";
                 case billing::CancelledReceipt::State::NotSaved: return "lost";
                 default: return "other";
                 }
             };
         },
         [&] {
             // Receipt 40 appears as a fixed number because the counter is reset before every
             // case. One balance row and charges reversed exactly once show that the two tries
             // together wrote a single cancellation.
             EXPECT_EQ(charges(), reversed);
             EXPECT_EQ(balances(), QStringList{"7|40|800.00|nota|P|2026-2027|0"});
         }},
        {"balance application", "INSERT INTO recibos",
         [&] {
             addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
             addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "800", "2026-09-01");
             const qint64 id = pendingBalance("800");
             return [id](db::Connection& c, const QString& token) -> std::string {
                 switch (billing::applyPendingBalance(c, id, token).state) {
                 case billing::AppliedBalance::State::Applied: return "saved";
                 case billing::AppliedBalance::State::AlreadySavedReceipt: return "already";
                 case billing::AppliedBalance::State::NotSaved: return "lost";
                 default: return "other";
                 }
             };
         },
         [&] {
             // The balance of 800 pays 500 and then 300 of the monthly fee. A single group of two
             // lines under number 40 rules out a second receipt from the repeated try.
             EXPECT_EQ(charges(), applied);
             EXPECT_EQ(selectRows(QStringLiteral("SELECT recibo, COUNT(*) FROM recibos GROUP BY recibo")),
                       QStringList{"40|2"});
             EXPECT_EQ(selectRows(QStringLiteral("SELECT status FROM cancela_recibo")), QStringList{"A"});
         }},
    };
    for (const Save& save : saves)
        for (const LostConnectionCase& k : lostConnectionCases(save.inside)) {
            SCOPED_TRACE(std::string(save.name) + ": " + k.name);
            TestServer::instance().resetData();
            SetUp();
            // The rows are prepared before the snapshot, so that a lost save is compared with the
            // state just before the try and not with an empty ledger.
            const auto tryIt = save.prepare();
            const QStringList before = snapshot();
            db::Connection c(QStringLiteral("cajero"), db::OnLostConnection::Rerun);
            c.setParams(p);
            // One token serves both tries, which is how the second can recognise what the first
            // wrote. A new token for the second try would make it a separate request.
            const QString token = db::newSaveToken();
            if (k.cut) relay.armCut(k.at, *k.cut);
            // The outcome depends on whether the save reached the database, not on whether the
            // client got an answer. A cut that comes after the commit took effect must still be
            // reported as saved; otherwise it is lost and the snapshot is unchanged.
            EXPECT_EQ(tryIt(c, token), k.written ? "saved" : "lost");
            if (k.cut) {
                // Makes sure the cut really happened. Without this, a statement text that no
                // longer matched would let the case pass as an ordinary save.
                EXPECT_TRUE(relay.cutDone());
            }
            if (k.written) {
                save.once();
            } else {
                EXPECT_EQ(snapshot(), before);
            }
            // Trying again is harmless in both directions: a save already written answers
            // "already" and adds nothing, and a lost one is now written. Either way the rows must
            // match a single save.
            EXPECT_EQ(tryIt(c, token), k.written ? "already" : "saved");
            save.once();
        }
}

// ---- the screen

class CancellationScreen : public Cancellations {
protected:
    void SetUp() override
    {
        createProgramForms();
        Cancellations::SetUp();
        addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        sesion = core::Session{};
        sesion.ciclo_escolar = kCycle;
        schoolSql(QStringLiteral(
                      "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');"
                      "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES (3, 'PRIMERO', 1, '1');"
                      "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (100, 'A', 3);"),
                  Names::Utf8mb4);
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027');"),
            QStringLiteral("aulario"));
        f = f_cancelaciones;
        f->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { f->hide(); }
    // Setting the text does not load anything by itself here, so the key handler is called as if
    // the cashier had confirmed the number. It is needed again after a cancellation, because that
    // clears the student from the form.
    void load()
    {
        f->tmatricula->setText(QStringLiteral("7"));
        f->tmatriculaKeyPress();
    }
    Tf_cancelaciones* f = nullptr;
    MessageRecorder msgs;
};

TEST_F(CancellationScreen, CancelsAReceiptAndAppliesTheCreditThroughTheScreen)
{
    const qint64 a = addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
    const qint64 b = addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "800", "2026-09-01");
    const int n = pay({{a, platform::Money::fromUnits(500)}, {b, platform::Money::fromUnits(300)}});
    EXPECT_EQ(f->Combociclo_escolar3->currentText(), kCycle);
    load();
    EXPECT_EQ(f->palumno->text(), QStringLiteral("LOPEZ PEREZ ANA"));
    EXPECT_EQ(f->pgrado3->text(), QStringLiteral("PRIMERO A de PRIMARIA"));
    // Grid counts include the heading row. The enrolment was paid in full and is not listed, so
    // one charge is left; the receipt has two lines but takes one row in its own grid, with the
    // total of 800.00.
    ASSERT_EQ(f->g->rows(), 2); // what is still owed: the part-paid charge
    ASSERT_EQ(f->g2->rows(), 2);
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptNumber, 1), QString::number(n));
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptStudent, 1), QStringLiteral("LOPEZ PEREZ ANA"));
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptTotal, 1), "800.00");

    // Opening a receipt shows the cancel panel and disables the first page, so the list behind it
    // cannot be used meanwhile. The detail grid has three rows: the heading and the two paid
    // lines.
    f->g2DblClickCell(1, 1);
    EXPECT_FALSE(f->cp->isHidden());
    EXPECT_FALSE(f->PageControl1->widget(0)->isEnabled());
    EXPECT_EQ(f->ltotal->text(), "800.00");
    EXPECT_EQ(f->sgr->rows(), 3);
    f->Memo1->setPlainText(QStringLiteral("pago duplicado"));
    // The answers are queued before the click and used in the order of the questions. The first
    // confirms the cancellation and the second keeps the balance for later, which is why the row
    // ends with status P.
    msgs.answers = {true, true};
    f->bcancelarClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea Cancelar el recibo?", "¿Desea Aplicar el saldo Posteriormente?",
                                         "Cancelado con éxito"}));
    EXPECT_EQ(msgs.messages.back().title, "Cancelaciones");
    EXPECT_TRUE(f->cp->isHidden());
    EXPECT_TRUE(f->tmatricula->text().isEmpty());
    EXPECT_EQ(balances(), QStringList{QStringLiteral("7|%1|800.00|pago duplicado|P|2026-2027|0").arg(n)});

    load();
    ASSERT_EQ(f->g3->rows(), 2);
    EXPECT_EQ(f->g3->cell(Tf_cancelaciones::kBalanceAmount, 1), "800.00");
    EXPECT_EQ(f->g2->rows(), 1) << "a cancelled receipt is not listed";
    // Clears the earlier messages and leaves a single answer, for the one confirmation that
    // applying a balance asks for.
    msgs.clear();
    msgs.answers = {true};
    f->g3DblClickCell(0, 1);
    EXPECT_TRUE(msgs.last(QStringLiteral("Aplicado con éxito")));
    EXPECT_EQ(f->g3->rows(), 1) << "the applied balance leaves the list";
    EXPECT_EQ(charges(), (QStringList{"INSCRIPCION|500.00|0.00|", "MENSUALIDAD SEPTIEMBRE|300.00|500.00|"}));

    // Charge statuses: tick one, save.
    EXPECT_EQ(f->g->rows(), 2);
    // Row 1 is the monthly fee, the only charge still owed after the balance was applied.
    // Cancelling it changes its status alone: the 300 applied and the 500 owed remain.
    f->gDblClickCell(Tf_cancelaciones::kFeeCancel, 1);
    EXPECT_TRUE(f->isMarked(1));
    msgs.clear();
    f->bguardarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Guardado con éxito")));
    EXPECT_EQ(charges().last(), "MENSUALIDAD SEPTIEMBRE|300.00|500.00|C");
    // After clearing the form no student or charge is loaded, so saving must report that there is
    // nothing to save instead of repeating the last change.
    f->blimpiarClick();
    msgs.clear();
    f->bguardarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("No hay datos que guardar")));
}

// A balance application that also paid a charge of an earlier cycle is
// listed with its whole total, as its details show it and as its
// cancellation credits it.
TEST_F(CancellationScreen, AReceiptOverTwoCyclesIsListedWithItsWholeTotal)
{
    addCharge(QStringLiteral("MENSUALIDAD JUNIO"), "200", "2026-06-01", QStringLiteral("2025-2026"));
    addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "1833.33", "2026-09-01");
    // 200 + 1833.33 uses up the 2033.33 exactly, so both charges are fully paid by one receipt
    // whose movements belong to different cycles. Adding up only the current cycle would list
    // 1,833.33 and disagree with the details.
    const billing::AppliedBalance a = billing::applyPendingBalance(conn, pendingBalance("2033.33"));
    ASSERT_EQ(a.state, billing::AppliedBalance::State::Applied);
    const int n = a.recibo;
    EXPECT_EQ(
        selectRows(QStringLiteral("SELECT ec_ciclo_escolar, ec_abono FROM movimientos_edocuenta WHERE num_recibo = %1 "
                                  "ORDER BY idmov")
                       .arg(n)),
        (QStringList{"2025-2026|200.00", "2026-2027|1833.33"}));
    load();
    ASSERT_EQ(f->g2->rows(), 2);
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptNumber, 1), QString::number(n));
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptCycle, 1), kCycle);
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptTotal, 1), QStringLiteral("2,033.33"));
    f->g2DblClickCell(1, 1);
    EXPECT_EQ(f->ltotal->text(), QStringLiteral("2,033.33"));
    msgs.answers = {true, true};
    f->bcancelarClick();
    // The memo was left empty, so the note between the two bars is empty too. The credited amount
    // is the full 2033.33, stored under the current cycle.
    EXPECT_EQ(balances().last(), QStringLiteral("7|%1|2033.33||P|2026-2027|0").arg(n));
}

// "Can/Act" is a column of check boxes, ticked for the cancelled charges; a
// click on a box (as Space does) ticks it, and "Guardar" writes what is ticked.
TEST_F(CancellationScreen, CanActIsACheckBoxTickedForCancelledCharges)
{
    addCharge(QStringLiteral("INSCRIPCION"), "500", "2026-08-01");
    addCharge(QStringLiteral("MENSUALIDAD SEPTIEMBRE"), "300", "2026-09-01", kCycle, "C");
    load();
    ASSERT_EQ(f->g->rows(), 3);
    // The grid counts its heading as row 0 and the model does not, so grid row r is model row r -
    // 1. The same shift applies below, where model row 0 is the charge that isMarked(1) asks
    // about.
    for (int r = 1; r < 3; ++r) {
        EXPECT_TRUE(f->g->hasCheck(Tf_cancelaciones::kFeeCancel, r)) << "row " << r;
        EXPECT_TRUE(f->g->model()->flags(f->g->model()->index(r - 1, Tf_cancelaciones::kFeeCancel))
                    & Qt::ItemIsUserCheckable);
        EXPECT_TRUE(f->g->cell(Tf_cancelaciones::kFeeCancel, r).isEmpty()) << "a box, not a mark typed in the cell";
    }
    EXPECT_FALSE(f->g->isChecked(Tf_cancelaciones::kFeeCancel, 1));
    EXPECT_TRUE(f->g->isChecked(Tf_cancelaciones::kFeeCancel, 2));
    // What a click on the box (or Space) does: the view sets the cell's check state.
    QAbstractItemModel* m = f->g->model();
    // The two boxes are swapped in one go, so a single save has to cancel one charge and make the
    // other active again. Starting from opposite states shows that the ticks themselves are saved,
    // not just the rows that were ticked.
    EXPECT_TRUE(m->setData(m->index(0, Tf_cancelaciones::kFeeCancel), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(m->setData(m->index(1, Tf_cancelaciones::kFeeCancel), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(f->isMarked(1));
    EXPECT_FALSE(f->isMarked(2));
    f->bguardarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Guardado con éxito")));
    EXPECT_EQ(charges(), (QStringList{"INSCRIPCION|0.00|500.00|C", "MENSUALIDAD SEPTIEMBRE|0.00|300.00|"}));
}

// A sale's receipt is listed and detailed with what cancelling it credits:
// the articles' tax included.
TEST_F(CancellationScreen, ASalesReceiptShowsWhatItsCancellationCredits)
{
    // The student's book reference has to equal the one on the deposit, since deposits are looked
    // up by that reference. The deposit of 1200 is larger than the sale on purpose, so showing the
    // deposit instead of the sale would be noticed.
    schoolSql(
        QStringLiteral("UPDATE alumnos SET referencia_libros = 'TSTL7' WHERE matricula = 7;"
                       "INSERT INTO conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, "
                       "total_deposito, estatus) VALUES ('TSTL7', 'D1', NOW(), 1200, 'NC');"),
        Names::Utf8mb4);
    billing::SaleArticle book;
    book.clave = QStringLiteral("L1");
    book.concepto = QStringLiteral("LIBRO");
    book.cantidad = 2;
    book.precio = platform::Money::parseOr0(QStringLiteral("290.17"));
    book.payment = book.saldo();
    book.iva = 16;
    billing::BookReceiptData d;
    d.matricula = 7;
    d.ciclo = kCycle;
    d.paymentReference = QStringLiteral("D1");
    d.studentReference = QStringLiteral("TSTL7");
    d.deposits = billing::pendingDeposits(conn, d.studentReference);
    d.articles = {book};
    const billing::SavedBookReceipt g = billing::saveBookReceipt(conn, d);
    ASSERT_EQ(g.state, billing::SavedBookReceipt::State::Saved);
    // Two books at 290.17 make 580.34; 16 percent of that is 92.8544, rounded to 92.85, and the
    // sum is 673.19. The literal check that follows pins the rounding, so the screen is not just
    // compared with the same calculation.
    const QString credit = (book.saldo() + book.tax()).format();
    ASSERT_EQ(credit, QStringLiteral("673.19"));

    load();
    ASSERT_EQ(f->g2->rows(), 2);
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptNumber, 1), QString::number(g.recibo));
    EXPECT_EQ(f->g2->cell(Tf_cancelaciones::kReceiptTotal, 1), credit);
    f->g2DblClickCell(1, 1);
    // The list, the detail panel and the stored balance must all show 673.19. If one of them left
    // out the tax, it would show 580.34, and the cashier would confirm an amount different from
    // the one credited.
    EXPECT_EQ(f->ltotal->text(), credit);
    msgs.answers = {true, true};
    f->bcancelarClick();
    ASSERT_TRUE(msgs.last(QStringLiteral("Cancelado con éxito"))) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(balances().last(), QStringLiteral("7|%1|673.19||P|2026-2027|0").arg(g.recibo));
}

} // namespace
