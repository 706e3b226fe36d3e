// The open-charge rule and the due order as the program's statements apply
// them on the school database, and the running balance of the statement view.
#include "core/dashboard.h"
#include "core/ledger_rules.h"
#include "support/printers.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/test_server.h"
#include <gtest/gtest.h>
#include <map>

using testsupport::queryRows;

namespace {

class LedgerRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::TestServer::instance().resetData();
        conn.setParams(testsupport::schoolParams());
    }

    struct Row {
        const char* fecha;    // fecha_aux_recargos; nullptr for NULL
        const char* concepto; // ec_idconcepto
        const char* chargeAmount;
        const char* abono;
        const char* diferencia;
        const char* status;
    };
    // Inserts the rows of student 7 in order, dated before 2026-09-14; idmov follows the order.
    void load(const std::vector<Row>& lines)
    {
        db::Query q(conn);
        for (const Row& f : lines) {
            q.sql(QStringLiteral(
                "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                "ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, status) "
                "VALUES (7, :k, 'CARGO', '2026-2027', '2026-09-01', :f, :cargo, :abono, :ap, :dif, :s)"));
            q.param(":k", QString::fromLatin1(f.concepto));
            q.param(":f", f.fecha ? QDate::fromString(QString::fromLatin1(f.fecha), Qt::ISODate) : QDate());
            const platform::Money chargeAmount = platform::Money::parseOr0(QString::fromLatin1(f.chargeAmount));
            const platform::Money dif = platform::Money::parseOr0(QString::fromLatin1(f.diferencia));
            q.param(":cargo", chargeAmount).param(":ap", chargeAmount - dif).param(":dif", dif);
            q.param(":abono", platform::Money::parseOr0(QString::fromLatin1(f.abono)));
            q.param(":s", QString::fromLatin1(f.status));
            q.exec();
        }
    }

    db::Connection conn{QStringLiteral("test-ledger"), db::OnLostConnection::Report};
};

TEST_F(LedgerRules, OpenChargeRuleOnTheServer)
{
    struct Case {
        const char* name;
        Row row;
        bool open;
    };
    const Case cases[] = {
        {"generated charge still owed", {"2026-09-05", "5", "1000", "0", "1000", "0"}, true},
        {"cafeteria charge without status", {"2026-09-01", "4", "450", "0", "450", ""}, true},
        {"part paid", {"2026-09-05", "5", "1000", "0", "250", "0"}, true},
        {"paid in full", {"2026-09-05", "5", "1000", "0", "0", "0"}, false},
        {"cancelled", {"2026-09-05", "5", "1000", "0", "1000", "C"}, false},
        {"cancelled after a part payment", {"2026-09-05", "5", "1000", "0", "250", "C"}, false},
        {"payment row", {"2026-09-05", "EFECTIVO", "0", "500", "0", "0"}, false},
        {"payment row with a difference written", {"2026-09-05", "EFECTIVO", "0", "300", "300", "0"}, false},
        {"a credit left by a re-pricing is no charge to pay", {"2026-09-05", "5", "800", "0", "-200", "0"}, false},
    };
    std::vector<Row> lines;
    QStringList openRows;
    platform::Money owed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        lines.push_back(cases[i].row);
        if (!cases[i].open) continue;
        openRows << QString::number(i + 1);
        owed += platform::Money::parseOr0(QString::fromLatin1(cases[i].row.diferencia));
    }
    load(lines);

    // The rule as the statements write it, plain and over an alias.
    const QStringList plainText = queryRows(conn, QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE ")
                                                      + core::openCharge() + QStringLiteral(" ORDER BY idmov"));
    // The join leaves the bare column names ambiguous: only the qualified ones work.
    const QStringList alias =
        queryRows(conn, QStringLiteral("SELECT e.idmov FROM movimientos_edocuenta e "
                                       "JOIN movimientos_edocuenta o ON o.idmov = e.idmov WHERE ")
                            + core::openCharge(QStringLiteral("e")) + QStringLiteral(" ORDER BY e.idmov"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString id = QString::number(i + 1);
        EXPECT_EQ(plainText.contains(id), cases[i].open) << cases[i].name;
        EXPECT_EQ(alias.contains(id), cases[i].open) << cases[i].name << " (over an alias)";
    }
    EXPECT_EQ(plainText, openRows);
    // The ledger's column `abierto`, by whose index the dashboard finds the
    // open charges, holds that same rule.
    EXPECT_EQ(
        queryRows(conn, QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE abierto = 1 ORDER BY idmov")),
        openRows);

    // The dashboard's figures count exactly those charges.
    db::Query q(conn);
    const core::ChargesSummary r = core::chargesSummary(q, QDate(2026, 9, 14));
    EXPECT_EQ(r.cargos, openRows.size());
    EXPECT_EQ(r.saldo.plain(), owed.plain());
    EXPECT_EQ(r.alumnos, 1);
}

TEST_F(LedgerRules, DueOrderOnTheServerIsTheOrderAplicaSaldoPays)
{
    load({
        {"2026-09-05", "9", "100", "0", "100", "0"},  // 1
        {"2026-08-05", "7", "100", "0", "100", "0"},  // 2
        {"0001-01-01", "0", "50", "0", "50", "0"},    // 3: a surcharge written late still comes first
        {"2026-09-05", "10", "100", "0", "100", "0"}, // 4: "10" sorts before "9" as text
        {"0001-01-01", "0", "50", "0", "50", "0"},    // 5
        {"2026-09-05", "9", "100", "0", "100", "0"},  // 6: a tie on date and concept goes by idmov
        {nullptr, "3", "100", "0", "100", "0"},       // 7: no date sorts first
        {"2026-10-05", "b", "100", "0", "100", "0"},  // 8
        {"2026-10-05", "A", "100", "0", "100", "0"},  // 9: concepts compare without regard to case
    });
    const QStringList order =
        queryRows(conn, QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE ec_matricula = 7 ORDER BY ")
                            + core::dueOrder());
    EXPECT_EQ(order, (QStringList{"7", "3", "5", "2", "4", "1", "6", "9", "8"}));
    // Over an alias, in a join where the bare column names would be ambiguous.
    const QStringList alias = queryRows(conn, QStringLiteral("SELECT e.idmov FROM movimientos_edocuenta e "
                                                             "JOIN movimientos_edocuenta o ON o.idmov = e.idmov "
                                                             "WHERE e.ec_matricula = 7 ORDER BY ")
                                                  + core::dueOrder(QStringLiteral("e")));
    EXPECT_EQ(alias, order);

    // AplicaSaldo spreads money in that same order: 520.00 pays the first six
    // rows and 20.00 of the seventh.
    db::Transaction tx(conn);
    db::Query q(conn);
    q.sql(QStringLiteral("CALL AplicaSaldo('7', '520', '2026-2027')")).exec();
    tx.commit();
    const QStringList after = queryRows(
        conn, QStringLiteral("SELECT idmov, diferencia FROM movimientos_edocuenta ORDER BY ") + core::dueOrder());
    EXPECT_EQ(after, (QStringList{"7|0.00", "3|0.00", "5|0.00", "2|0.00", "4|0.00", "1|0.00", "6|80.00", "9|100.00",
                                  "8|100.00"}));
}

core::LedgerRow row(const char* chargeAmount, const char* payment)
{
    core::LedgerRow r;
    r.ec_cargo = platform::Money::parseOr0(QString::fromLatin1(chargeAmount));
    r.ec_abono = platform::Money::parseOr0(QString::fromLatin1(payment));
    return r;
}

TEST(LedgerBalance, RunningBalanceAddsChargesLessPayments)
{
    const std::vector<core::LedgerRow> rows = {row("50.10", "0"), row("1000", "0"), row("0", "600.25"),
                                               row("1000", "0")};
    const std::vector<platform::Money> balance = core::runningBalance(rows);
    ASSERT_EQ(balance.size(), 4u);
    EXPECT_EQ(balance[0].plain(), "50.10");
    EXPECT_EQ(balance[1].plain(), "1050.10");
    EXPECT_EQ(balance[2].plain(), "449.85");
    EXPECT_EQ(balance[3].plain(), "1449.85");
    EXPECT_EQ(core::totalBalance(rows), balance.back());
    EXPECT_TRUE(core::runningBalance({}).empty());
    EXPECT_TRUE(core::totalBalance({}).isZero());
}

} // namespace

namespace {

// The dashboard's oldest open charge comes from the open charges kept in date
// order: the look-up reads the first entry and sorts nothing, however many
// charges are open or paid.
TEST_F(LedgerRules, TheOldestOpenChargeIsReadWithoutSortingTheOpenCharges)
{
    QStringList values;
    for (int i = 0; i < 600; ++i) {
        const int m = 1000 + i % 300;
        const QString date = QDate(2026, 1, 1).addDays(i % 200 + 10).toString(Qt::ISODate);
        // Two of three rows paid (or payments), one open.
        const bool isOpen = i % 3 == 0;
        values << QStringLiteral("(%1, '5', 'CARGO', '2026-2027', '%2', '%2', %3, 0, %4, %5, '0')")
                      .arg(m)
                      .arg(date)
                      .arg(isOpen || i % 3 == 1 ? 100 : 0)
                      .arg(isOpen ? 0 : 100)
                      .arg(isOpen ? 100 : 0);
    }
    // Older rows that are not open charges: paid, cancelled, a credit.
    values << QStringLiteral("(1, '5', 'CARGO', '2026-2027', '2025-01-01', '2025-01-01', 100, 0, 100, 0, '0')")
           << QStringLiteral("(2, '5', 'CARGO', '2026-2027', '2025-01-02', '2025-01-02', 100, 0, 0, 100, 'C')")
           << QStringLiteral("(3, '5', 'CARGO', '2026-2027', '2025-01-03', '2025-01-03', 100, 0, 150, -50, '0')")
           << QStringLiteral("(123, '5', 'CARGO', '2026-2027', '2025-01-05', '2025-01-05', 100, 0, 0, 100, '0')");
    db::Query q(conn);
    q.sql(
         QStringLiteral(
             "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, "
             "fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, status) VALUES ")
         + values.join(QStringLiteral(", ")))
        .exec();
    q.sql(QStringLiteral("ANALYZE TABLE movimientos_edocuenta")).open();
    q.close();

    const auto counters = [&] {
        std::map<QString, qint64> c;
        db::Query s(conn);
        s.sql(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Handler_read_next', 'Handler_read_prev', "
                             "'Sort_range', 'Sort_scan')"))
            .open();
        for (; !s.eof(); s.next()) c[s.field("Variable_name").str()] = s.field("Value").integer();
        return c;
    };
    const auto before = counters();
    EXPECT_EQ(core::oldestBalanceEnrolment(q, QDate(2026, 9, 14)), "123");
    const auto after = counters();
    EXPECT_EQ(after.at(QStringLiteral("Sort_range")) + after.at(QStringLiteral("Sort_scan")),
              before.at(QStringLiteral("Sort_range")) + before.at(QStringLiteral("Sort_scan")))
        << "no sort";
    EXPECT_LT(after.at(QStringLiteral("Handler_read_next")) + after.at(QStringLiteral("Handler_read_prev"))
                  - before.at(QStringLiteral("Handler_read_next")) - before.at(QStringLiteral("Handler_read_prev")),
              5)
        << "the first entry of the index, not every open charge";
    // Nothing open on or before the day: none.
    EXPECT_EQ(core::oldestBalanceEnrolment(q, QDate(2024, 12, 31)), QString());
}

// The dashboard refreshes every 100 s on the session the screens use, which
// read whole rows and write payments in between. Each of its figures reads the
// rows its answer is made of, whatever ran before it: never the whole ledger
// nor every student.
TEST_F(LedgerRules, EachDashboardFigureReadsOnlyItsRowsWhateverRanBefore)
{
    // 2,400 ledger rows of 100 students, a quarter of them open charges, 520
    // of those due by the day; 900 students, 600 enrolled and active in the cycle.
    testsupport::schoolSql(QStringLiteral(
        "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, "
        "fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, status) "
        "SELECT 1000 + seq MOD 100, '5', 'CARGO', '2026-2027', '2026-01-01' + INTERVAL (seq MOD 300) DAY, "
        "'2026-01-01' + INTERVAL (seq MOD 300) DAY, IF(seq MOD 4 = 3, 0, 100), IF(seq MOD 4 = 3, 100, 0), "
        "IF(seq MOD 4 = 0, 0, 100), IF(seq MOD 4 = 0, 100, 0), '0' FROM seq_1_to_2400;"
        "INSERT INTO alumnos (matricula, apellidop, nombres, ciclo_escolar, status, tipo_insc) "
        "SELECT seq, CONCAT('AP', seq), 'NOMBRE', IF(seq <= 700, '2026-2027', '2025-2026'), 'Activo', "
        "IF(seq > 600 AND seq <= 700, 'Preinscripción', 'Inscripción') FROM seq_1_to_900;"
        "ANALYZE TABLE movimientos_edocuenta, alumnos;"));
    const QDate today(2026, 9, 14);
    const qint64 dueCharges = 520, activeCount = 600;

    const auto rowsRead = [&] {
        db::Query s(conn);
        s.sql(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Handler_read_first', 'Handler_read_next', "
                             "'Handler_read_prev', 'Handler_read_rnd_next')"))
            .open();
        qint64 n = 0;
        for (; !s.eof(); s.next()) n += s.field("Value").integer();
        return n;
    };
    struct Before {
        const char* name;
        const char* sql; // nullptr: nothing
    };
    const Before before[] = {
        {"nothing", nullptr},
        {"a student's whole ledger read", "SELECT * FROM movimientos_edocuenta WHERE ec_matricula = 1007"},
        {"a payment written", "UPDATE movimientos_edocuenta SET aplicado = aplicado + 1 WHERE idmov = 7"},
        {"a receipt looked up", "SELECT COUNT(*) AS n FROM movimientos_edocuenta WHERE num_recibo = 5"},
        {"a student's record read", "SELECT * FROM alumnos WHERE matricula = 7"},
    };
    db::Query q(conn), office(conn);
    // Twice over: the second round runs every statement again on the same session.
    for (int round = 1; round <= 2; ++round)
        for (const Before& b : before) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", after " << b.name);
            if (b.sql) {
                office.sql(QString::fromUtf8(b.sql));
                if (QByteArray(b.sql).startsWith("SELECT"))
                    office.open();
                else
                    office.exec();
            }
            qint64 n0 = rowsRead();
            const core::ChargesSummary r = core::chargesSummary(q, today);
            qint64 n1 = rowsRead();
            EXPECT_EQ(r.cargos, dueCharges);
            EXPECT_EQ(r.saldo.plain(), "52000.00");
            EXPECT_LE(n1 - n0, dueCharges + 1) << "the open charges due, not the ledger";

            n0 = rowsRead();
            EXPECT_EQ(core::oldestBalanceEnrolment(q, today), "1000");
            n1 = rowsRead();
            EXPECT_LT(n1 - n0, 5) << "the first open charge, not the ledger";

            n0 = rowsRead();
            EXPECT_EQ(core::activeStudents(q, QStringLiteral("2026-2027")), activeCount);
            n1 = rowsRead();
            EXPECT_LE(n1 - n0, activeCount + 2) << "the cycle's active students, not every student";

            // The main window's refresh: the three in one statement, the same rows read.
            n0 = rowsRead();
            const core::DashboardFigures d = core::dashboardFigures(q, today, QStringLiteral("2026-2027"));
            n1 = rowsRead();
            EXPECT_EQ(d.cargos.cargos, dueCharges);
            EXPECT_EQ(d.cargos.saldo.plain(), "52000.00");
            EXPECT_EQ(d.cargos.alumnos, 25);
            EXPECT_EQ(d.antigua, "1000");
            EXPECT_EQ(d.activos, activeCount);
            EXPECT_LE(n1 - n0, dueCharges + activeCount + 4) << "the rows of the three figures, nothing more";
        }
}

} // namespace
