// AplicaSaldo and calculaEdocta in the school database.
#include "core/ledger_rules.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/test_server.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace testsupport;

namespace {

// Runs the two ledger procedures against the test server and judges them by the
// movimientos_edocuenta rows they leave. A test writes its charges with load(), calls the
// procedure through the fixture's connection and reads the outcome back in idmov order, so an
// expected list lines up with the order of insertion. Changes that bypass load(), such as bulk
// rows, payment rows and new prices, go through TestServer instead. The concurrency test alone
// opens further connections, one for each thread.
class StoredProcedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestServer::instance().resetData();
        conn.setParams(schoolParams());
    }

    // Filled by position: a test gives the first four values and adds the rest only when they
    // matter. To name another student, a row must therefore also state its status and cycle.
    struct Charge {
        const char* date;        // fecha_aux_recargos
        const char* conceptCode; // ec_idconcepto
        const char* charge;
        const char* difference; // nullptr: the whole charge
        const char* status = "0";
        const char* cycle = "2026-2027";
        int student = 7;
    };
    // Inserts the rows in order; idmov follows the order.
    void load(const std::vector<Charge>& charges)
    {
        db::Query q(conn);
        for (const Charge& c : charges) {
            const platform::Money charge = platform::Money::parseOr0(QString::fromLatin1(c.charge));
            // The part already paid is not given but derived: a charge of 1000 with a difference
            // of 250 is stored with aplicado 750. A difference of -200 on a charge of 800 stores
            // aplicado 1000, a charge paid beyond its price.
            const platform::Money difference =
                c.difference ? platform::Money::parseOr0(QString::fromLatin1(c.difference)) : charge;
            q.sql(QStringLiteral(
                "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                "ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) "
                "VALUES (:m, :k, 'CARGO', :c, :f, :f, :cargo, :ap, :dif, :s)"));
            q.param(":m", c.student).param(":k", c.conceptCode).param(":c", c.cycle);
            q.param(":f", QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate));
            q.param(":cargo", charge).param(":ap", charge - difference).param(":dif", difference).param(":s", c.status);
            q.exec();
        }
    }
    // diferencia of every row, in idmov order.
    QStringList differences()
    {
        db::Query q(conn);
        q.sql(QStringLiteral("SELECT diferencia, aplicado, ec_cargo FROM movimientos_edocuenta ORDER BY idmov")).open();
        QStringList l;
        for (; !q.eof(); q.next()) {
            // Each read also checks the ledger's rule that applied plus outstanding equals the
            // charge, so a procedure that updates one column without the other fails here even
            // when diferencia looks right. A payment row passes with zero in all three.
            EXPECT_EQ(q.field("aplicado").money() + q.field("diferencia").money(), q.field("ec_cargo").money());
            l << q.field("diferencia").money().plain();
        }
        return l;
    }
    // Takes the connection as an argument so that threads can pay through their own sessions. The
    // amount travels as text, which lets the tests send "1.5e2", "0.005" or "mil" for the server
    // to interpret.
    static void applyBalance(db::Connection& c, const QString& enrolment, const QString& amountValue,
                             const QString& cycle)
    {
        db::Query q(c);
        q.sql(QStringLiteral("CALL AplicaSaldo(:m, :i, :c)"))
            .param(":m", enrolment)
            .param(":i", amountValue)
            .param(":c", cycle);
        q.exec();
    }

    db::Connection conn{QStringLiteral("test-escuela"), db::OnLostConnection::Report};
};

TEST_F(StoredProcedures, AplicaSaldoSpreadsTheAmountInDueOrder)
{
    struct Case {
        const char* name;
        std::vector<Charge> charges;
        const char* amountValue;
        // Lists untouched rows too, so a case also fails when the procedure changes a charge it
        // should have left alone.
        QStringList after; // diferencia of each row afterwards, in insertion order
    };
    // In the surcharge case, 200 first clears the two rows of 30, leaving 140. Concept "10" sorts
    // before "9" as text and takes 100; the last 40 goes to the first "9" row, which keeps 60.00,
    // and the later "9" row stays at 100.00. In the credit case the row at -200 is passed over and
    // does not enlarge the payment: 1000 less 300 leaves 700.00, not 500.00.
    const Case cases[] = {
        {"less than the first charge",
         {{"2026-08-05", "5", "1000", nullptr}, {"2026-09-05", "6", "1000", nullptr}},
         "300",
         {"700.00", "1000.00"}},
        {"several charges exactly",
         {{"2026-09-05", "6", "1000", nullptr},
          {"2026-08-05", "5", "1000", nullptr},
          {"2026-10-05", "7", "500", nullptr}},
         "2000",
         {"0.00", "0.00", "500.00"}},
        {"a part-paid charge takes only what it still owes",
         {{"2026-08-05", "5", "1000", "250"}, {"2026-09-05", "6", "1000", nullptr}},
         "400",
         {"0.00", "850.00"}},
        {"charges of two cycles: the older due first, whatever the cycle passed",
         {{"2026-08-05", "5", "1000", nullptr, "0", "2026-2027"},
          {"2026-06-05", "9", "500", nullptr, "0", "2025-2026"}},
         "700",
         {"800.00", "0.00"}},
        {"surcharges on 0001-01-01 first, ties by concept as text then idmov",
         {{"2026-09-05", "9", "100", nullptr},
          {"2026-09-05", "10", "100", nullptr},
          {"0001-01-01", "0", "30", nullptr},
          {"0001-01-01", "0", "30", nullptr},
          {"2026-09-05", "9", "100", nullptr}},
         "200",
         {"60.00", "0.00", "0.00", "0.00", "100.00"}},
        {"a cancelled charge is skipped",
         {{"2026-08-05", "5", "1000", nullptr, "C"}, {"2026-09-05", "6", "1000", nullptr}},
         "600",
         {"1000.00", "400.00"}},
        {"a cafeteria charge without status is paid",
         {{"2026-08-01", "4", "450", nullptr, ""}, {"2026-09-05", "6", "1000", nullptr}},
         "500",
         {"0.00", "950.00"}},
        {"more than is owed pays everything and leaves the rest",
         {{"2026-08-05", "5", "100", nullptr}, {"2026-09-05", "6", "100", nullptr}},
         "1000",
         {"0.00", "0.00"}},
        {"the amount is rounded to cents half away from zero",
         {{"2026-08-05", "5", "100", nullptr}},
         "0.005",
         {"99.99"}},
        {"a floating-point text is read as such", {{"2026-08-05", "5", "1000", nullptr}}, "1.5e2", {"850.00"}},
        {"a credit takes nothing",
         {{"2026-08-05", "5", "800", "-200"}, {"2026-09-05", "6", "1000", nullptr}},
         "300",
         {"-200.00", "700.00"}},
        {"zero applies nothing", {{"2026-08-05", "5", "100", nullptr}}, "0", {"100.00"}},
        {"negative applies nothing", {{"2026-08-05", "5", "100", nullptr}}, "-50", {"100.00"}},
        {"another student's charges are not touched",
         {{"2026-08-05", "5", "100", nullptr, "0", "2026-2027", 8}, {"2026-09-05", "6", "100", nullptr}},
         "100",
         {"100.00", "0.00"}},
    };
    for (const Case& c : cases) {
        // Empties the table between cases, since they all run inside one test and share it; the
        // numbering restarts with it.
        TestServer::instance().sql(
            QStringLiteral("DELETE FROM movimientos_edocuenta; ALTER TABLE movimientos_edocuenta AUTO_INCREMENT = 1;"),
            QStringLiteral("aulario_TST"));
        load(c.charges);
        db::Transaction tx(conn);
        applyBalance(conn, QStringLiteral("7"), QString::fromLatin1(c.amountValue), QStringLiteral("2026-2027"));
        tx.commit();
        EXPECT_EQ(differences(), c.after) << c.name;
    }
}

// A payment reads the student's own charges only, however many other students
// owe: the rows the server reads for it do not grow with the school.
TEST_F(StoredProcedures, AplicaSaldoReadsOnlyTheStudentsOwnCharges)
{
    load({{"2026-09-01", "1", "1000.00", nullptr},
          {"2026-10-01", "2", "1000.00", nullptr},
          {"2026-11-01", "3", "1000.00", nullptr}});
    db::Query q(conn);
    auto readRows = [&] {
        // These counters belong to the session, so the count and the measured call must use the
        // same connection. The rows that TestServer inserts in between do not enter into it.
        q.sql(QStringLiteral("SELECT SUM(VARIABLE_VALUE) AS n FROM information_schema.SESSION_STATUS "
                             "WHERE VARIABLE_NAME LIKE 'HANDLER_READ%'"))
            .open();
        return q.field("n").integer();
    };
    auto pays = [&](const char* amountValue) {
        const qint64 a = readRows();
        // Two counts back to back give the cost of one count. The final figure holds that cost
        // twice, once for the second count and once for the third. If a count reads 10 rows and
        // the payment 6, the total rises by 26, and taking off 20 leaves 6.
        const qint64 own = readRows() - a; // what the counting itself reads
        applyBalance(conn, QStringLiteral("7"), QString::fromLatin1(amountValue), QStringLiteral("2026-2027"));
        return readRows() - a - 2 * own;
    };
    const qint64 few = pays("100.00");
    // Adds 3,000 students with ten charges each, numbered from 101 so that none is student 7.
    // ANALYZE refreshes the table's statistics, so the second payment is planned for the large
    // table and not for the three rows it had before.
    TestServer::instance().sql(
        QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) SELECT 100 + a.seq, c.seq, 'CARGO', "
            "'2026-2027', '2026-08-01' + INTERVAL c.seq MONTH, '2026-08-01' + INTERVAL c.seq MONTH, 1000, "
            "1000, '0' FROM seq_1_to_3000 a, seq_1_to_10 c; ANALYZE TABLE movimientos_edocuenta;"),
        QStringLiteral("aulario_TST"));
    const qint64 many = pays("100.00");
    EXPECT_LE(many, few + 5) << "with 30,000 other open charges";
    // The bound above is relative to the first payment; this one is absolute, so a costly first
    // measurement cannot excuse a costly second one.
    EXPECT_LT(many, 50);
    q.sql(QStringLiteral("SELECT diferencia FROM movimientos_edocuenta WHERE ec_matricula = 7 ORDER BY idmov")).open();
    // Both measured payments went to the earliest charge: 1000 less 100 twice. This shows that the
    // low counts come from calls that did their work.
    EXPECT_EQ(q.field("diferencia").money().plain(), "800.00");
}

TEST_F(StoredProcedures, AplicaSaldoLeavesPaymentRowsAlone)
{
    load({{"2026-08-05", "5", "500", nullptr}});
    // The payment row is dated before the charge, so a pass in due order that failed to exclude
    // payments would meet it first.
    TestServer::instance().sql(
        QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, fecha_aux_recargos, "
            "ec_abono, num_recibo, status) VALUES (7, 'EFECTIVO', 'PAGO CARGO', '2026-2027', '2026-08-01', 200, 1, '0');"),
        QStringLiteral("aulario_TST"));
    applyBalance(conn, QStringLiteral("7"), QStringLiteral("200"), QStringLiteral("2026-2027"));
    EXPECT_EQ(differences(), (QStringList{"300.00", "0.00"}));
}

TEST_F(StoredProcedures, AplicaSaldoIsUndoneWithTheCallersTransaction)
{
    load({{"2026-08-05", "5", "500", nullptr}});
    {
        db::Transaction tx(conn);
        applyBalance(conn, QStringLiteral("7"), QStringLiteral("200"), QStringLiteral("2026-2027"));
        // No commit: the payment it belonged to failed.
    }
    // Had the procedure committed by itself, 300.00 would remain here after the scope ended.
    EXPECT_EQ(differences(), (QStringList{"500.00"}));
    // Outside a transaction it applies on its own.
    applyBalance(conn, QStringLiteral("7"), QStringLiteral("200"), QStringLiteral("2026-2027"));
    // 300.00 and not 100.00: only the second call counts, as the first left nothing behind.
    EXPECT_EQ(differences(), (QStringList{"300.00"}));
}

TEST_F(StoredProcedures, AplicaSaldoRefusesAnAmountThatIsNotANumber)
{
    load({{"2026-08-05", "5", "500", nullptr}});
    EXPECT_THROW(applyBalance(conn, QStringLiteral("7"), QStringLiteral("mil"), QStringLiteral("2026-2027")),
                 db::Error);
    // No transaction of the caller is there to undo a partial change, so the refusal itself must
    // leave the charge as it was.
    EXPECT_EQ(differences(), (QStringList{"500.00"}));
}

TEST_F(StoredProcedures, TwoPaymentsAtOnceNeverApplyMoreThanIsOwed)
{
    // Ten charges of 100.00; eight workstations pay 150.00 each at the same time,
    // each in its own transaction that stays open a moment after the call.
    std::vector<Charge> charges;
    const char* dates[] = {"2026-08-05", "2026-09-05", "2026-10-05", "2026-11-05", "2026-12-05",
                           "2027-01-05", "2027-02-05", "2027-03-05", "2027-04-05", "2027-05-05"};
    for (const char* f : dates) charges.push_back({f, "5", "100", nullptr});
    load(charges);

    // Together they offer 1,200.00 against 1,000.00 owed, so the last payments must find less than
    // they bring. Taken one after another, six use 900.00, the seventh finds 100.00 and the eighth
    // nothing.
    constexpr int kWorkstations = 8;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkstations; ++i) {
        threads.emplace_back([&, i] {
            try {
                db::Connection c(QStringLiteral("caja-%1").arg(i), db::OnLostConnection::Report);
                c.setParams(schoolParams());
                c.open();
                // Counted only once the connection is open, so the time spent connecting does not
                // spread the calls out; the payments start when all eight are ready.
                ++ready;
                while (ready.load() < kWorkstations) std::this_thread::yield();
                db::Transaction tx(c);
                applyBalance(c, QStringLiteral("7"), QStringLiteral("150"), QStringLiteral("2026-2027"));
                db::Query q(c);
                // Sleeps on the server within the same transaction, so whatever locks the call
                // took are still held while the other sessions try to pay.
                q.sql(QStringLiteral("SELECT SLEEP(0.05) AS s")).open();
                tx.commit();
            } catch (const std::exception&) {
                // An exception leaving a thread's function would end the whole program. It is
                // counted instead and checked after the join, so a payment lost to a deadlock, for
                // example, also fails the test.
                ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);

    db::Query q(conn);
    // The sums alone could hide an overpaid charge balanced by an underpaid one. The smallest
    // diferencia and the largest aplicado show that no single charge went below zero or took more
    // than its 100.00.
    q.sql(QStringLiteral("SELECT SUM(aplicado) AS ap, SUM(diferencia) AS dif, MIN(diferencia) AS minimo, "
                         "MAX(aplicado) AS maximo FROM movimientos_edocuenta"))
        .open();
    EXPECT_EQ(q.field("ap").money().plain(), "1000.00");
    EXPECT_EQ(q.field("dif").money().plain(), "0.00");
    EXPECT_EQ(q.field("minimo").money().plain(), "0.00");
    EXPECT_EQ(q.field("maximo").money().plain(), "100.00");
}

TEST_F(StoredProcedures, CalculaEdoctaRecomputesTheCyclesOutstandingAmounts)
{
    load({
        {"2026-09-05", "5", "1000", "700"},                       // 300 paid, re-priced below
        {"2026-10-05", "6", "1000", "1000"},                      // re-priced below
        {"2026-08-05", "5", "1000", "1000", "C"},                 // cancelled: kept
        {"2026-05-05", "5", "1000", "1000", "0", "2025-2026"},    // another cycle: kept
        {"2026-09-05", "5", "1000", "1000", "0", "2026-2027", 8}, // another student: kept
    });
    // Lowers all five charges to 800 but leaves diferencia stale, so a recomputed row can be told
    // from a kept one, which still shows 1000.00. The idmov list relies on the numbering starting
    // at 1 for this test.
    TestServer::instance().sql(
        QStringLiteral(
            "UPDATE movimientos_edocuenta SET ec_cargo = 800 WHERE idmov IN (1, 2, 3, 4, 5);"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, fecha_aux_recargos, "
            "ec_abono, num_recibo, status) VALUES (7, 'EFECTIVO', 'PAGO', '2026-2027', '2026-09-01', 300, 1, '0');"),
        QStringLiteral("aulario_TST"));
    db::Query q(conn);
    q.sql(QStringLiteral("CALL calculaEdocta(:m, :c)")).param(":m", "7").param(":c", "2026-2027").exec();
    // Read directly and not with differences(): the kept rows now have a charge of 800 beside an
    // outstanding 1000, which would break the sum checked there.
    q.sql(QStringLiteral("SELECT diferencia FROM movimientos_edocuenta ORDER BY idmov")).open();
    QStringList l;
    for (; !q.eof(); q.next()) l << q.field("diferencia").money().plain();
    // The first row is 800 less the 300 already paid, the second the full 800. The last value is
    // the payment row, which stays at zero.
    EXPECT_EQ(l, (QStringList{"500.00", "800.00", "1000.00", "1000.00", "1000.00", "0.00"}));
}

} // namespace
