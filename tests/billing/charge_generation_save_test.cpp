// Saving the generated charges of a student and cycle into the ledger.
#include "billing/charge_generation.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/test_server.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace testsupport;

namespace {

// Fixture for tests that save charges into a real ledger and read the tables back. SetUp fills the
// school's tables, each test calls saveGeneratedCharges, and countWhere and generatedRows then
// show the two things a save changes: the ledger rows and the cuota_generada mark on the enrolment
// history. GoogleTest builds a new fixture object for each test, so conn is not shared between
// tests, while the database is and has to be reset.
class ChargeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first because the inserts below use the same fixed keys in every test,
        // and the counts expect a ledger that starts empty.
        TestServer::instance().resetData();
        conn.setParams(schoolParams());
        // Level 1 plans, for 2026-2027: enrolment, September, a concept sold on
        // demand and the cafeteria concept; and the enrolment of the cycle before.
        schoolSql(QStringLiteral(R"SQL(
INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1'), (2, 'SECUNDARIA', '1');
INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (3, 'PRIMERO', 1, '1', '1');
INSERT INTO cuotas_concepto (id, concepto, frecuencia_de_pago) VALUES
  (1, 'INSCRIPCIÓN', 'Único'), (2, 'MENSUALIDAD SEPTIEMBRE', 'Mensual'), (3, 'UNIFORME', 'Único'), (4, 'COMEDOR', 'Mensual');
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago, ciclo_actual) VALUES
  (1, 1, 'SI', 3000, '2026-08-15', '2026-2027'), (2, 1, 'SI', 1000, '2026-09-05', '2026-2027'),
  (3, 1, 'NO', 800, NULL, '2026-2027'), (4, 1, 'SI', 450, '2026-09-01', '2026-2027'),
  (1, 1, 'SI', 2800, '2025-08-15', '2025-2026');
)SQL"),
                  Names::Utf8mb4);
        // Students 1 to 3 are the only ones that exist. The race test needs all three, and the
        // refusal test relies on 99 being unknown.
        for (int m = 1; m <= 3; ++m) addStudent(m);
    }

    // Gives the student two history rows in 2026-2027 and one in 2025-2026. A save must mark both
    // rows of its own cycle and leave the older one at 0, which a single row per student could not
    // show. The number fills every %1 of the text.
    static void addStudent(int enrolment)
    {
        schoolSql(
            QStringLiteral(
                "INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, ciclo_escolar, tipo_insc, status) "
                "VALUES (%1, 'LOPEZ', 'ANA', 1, 3, '2026-2027', 'Inscripción', 'Activo');"
                "INSERT INTO historial_insc (matricula_alumno, status, fecha, ciclo_escolar, cuota_generada) VALUES "
                "(%1, 'Inscripción', '2026-08-01', '2026-2027', '0'), (%1, 'Inscripción', '2026-08-20', '2026-2027', '0'), "
                "(%1, 'Inscripción', '2025-08-01', '2025-2026', '0');")
                .arg(enrolment),
            Names::Utf8mb4);
    }

    // The September amount is 999.50 while the plan in SetUp says 1000, so a save that read the
    // price from the plan again instead of using the charge it was given would be noticed.
    static std::vector<billing::GeneratedCharge> generatedCharges()
    {
        return {{1, QStringLiteral("INSCRIPCIÓN"), QDate(2026, 8, 1), platform::Money::fromUnits(3000)},
                {2, QStringLiteral("MENSUALIDAD SEPTIEMBRE"), QDate(2026, 9, 5), platform::Money::fromCents(99950)}};
    }

    // The condition is pasted into the SQL as it stands, so it must be a complete expression.
    // Passing "1" is true for every row and counts the whole ledger.
    int countWhere(const QString& where)
    {
        db::Query q(conn);
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM movimientos_edocuenta WHERE ") + where).open();
        return int(q.field("n").integer());
    }
    // Returns one "cycle=mark" text per history row. Ordering by id keeps the insertion order of
    // addStudent, so the two rows of 2026-2027 come before the one of 2025-2026.
    QStringList generatedRows(int enrolment)
    {
        db::Query q(conn);
        q.sql(QStringLiteral(
            "SELECT ciclo_escolar, cuota_generada FROM historial_insc WHERE matricula_alumno = :m ORDER BY id"));
        q.param(":m", enrolment).open();
        QStringList l;
        for (; !q.eof(); q.next())
            l << q.field("ciclo_escolar").str() + QLatin1Char('=') + q.field("cuota_generada").str();
        return l;
    }

    db::Connection conn{QStringLiteral("test-escuela"), db::OnLostConnection::Report};
};

TEST_F(ChargeSave, WritesTheChargesOnceAndMarksTheEnrolmentGenerated)
{
    // ASSERT stops the test here when the save fails, since the checks below would then read rows
    // that do not exist.
    ASSERT_EQ(billing::saveGeneratedCharges(conn, 1, kCycle, generatedCharges()), billing::SaveResult::Saved);
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT * FROM movimientos_edocuenta ORDER BY idmov")).open();
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.field("ec_matricula").integer(), 1);
    EXPECT_EQ(q.field("ec_idconcepto").str(), "1");
    EXPECT_EQ(q.field("ec_concepto").str(), QStringLiteral("INSCRIPCIÓN"));
    EXPECT_EQ(q.field("ec_ciclo_escolar").str(), kCycle);
    EXPECT_EQ(q.field("ec_grado").integer(), 3);
    // The date of the charge goes into both ec_fecha and fecha_aux_recargos.
    EXPECT_EQ(q.field("ec_fecha").date(), QDate(2026, 8, 1));
    EXPECT_EQ(q.field("fecha_aux_recargos").date(), QDate(2026, 8, 1));
    // A new charge is entirely unpaid: diferencia equals ec_cargo, ec_abono and aplicado are zero,
    // and there is no receipt number yet.
    EXPECT_EQ(q.field("ec_cargo").money().plain(), "3000.00");
    EXPECT_EQ(q.field("diferencia").money().plain(), "3000.00");
    EXPECT_EQ(q.field("ec_abono").money().plain(), "0.00");
    EXPECT_EQ(q.field("aplicado").money().plain(), "0.00");
    EXPECT_EQ(q.field("status").str(), "0");
    EXPECT_TRUE(q.field("num_recibo").isNull());
    // Moves to the second charge, so every check of the first row has to stand above this line.
    q.next();
    EXPECT_EQ(q.field("ec_idconcepto").str(), "2");
    EXPECT_EQ(q.field("ec_cargo").money().plain(), "999.50");
    EXPECT_EQ(q.field("diferencia").money().plain(), "999.50");
    EXPECT_EQ(generatedRows(1), (QStringList{"2026-2027=1", "2026-2027=1", "2025-2026=0"}));

    // A second save, from this workstation or another, is refused and writes nothing.
    EXPECT_EQ(billing::saveGeneratedCharges(conn, 1, kCycle, generatedCharges()),
              billing::SaveResult::AlreadyGenerated);
    EXPECT_EQ(countWhere(QStringLiteral("1")), 2);
    // Cancelling the generated charges does not make the cycle generable again.
    schoolSql(QStringLiteral("UPDATE movimientos_edocuenta SET status = 'C';"), Names::Utf8mb4);
    // Both ledger rows now have status 'C' and the history rows still hold 1, so the refusal
    // cannot depend on finding active charges.
    EXPECT_EQ(billing::saveGeneratedCharges(conn, 1, kCycle, generatedCharges()),
              billing::SaveResult::AlreadyGenerated);
    EXPECT_EQ(countWhere(QStringLiteral("1")), 2);
}

// Puts one unrelated row into the ledger per case and expects the save to go through. The rows
// come close to a generated charge, sharing its concept key, cycle or student, but each differs in
// at least one of them or in cuota.
TEST_F(ChargeSave, OtherRowsOfTheCycleDoNotBlockTheGeneration)
{
    struct Case {
        const char* name;
        const char* row;
    };
    const Case cases[] = {
        {"a sale of another concept at the cashier",
         "(1, 'EFECTIVO', 'UNIFORME', '2026-2027', '2026-07-10', 800, 0, 800, 0, 0, NULL, '')"},
        {"a sale with cuota 0 that holds the concept key",
         "(1, '3', 'UNIFORME', '2026-2027', '2026-07-10', 800, 0, 800, 0, 0, NULL, '')"},
        {"a book sale whose ERP key is a number",
         "(1, '2', 'LIBRO', '2026-2027', '2026-07-10', 300, 0, 300, 0, 0, NULL, '')"},
        {"its payment", "(1, 'EFECTIVO', 'PAGO UNIFORME', '2026-2027', '2026-07-10', 0, 800, 0, 0, 1, 5, '0')"},
        {"a bank payment", "(1, 'TST0000017', 'PAGO X', '2026-2027', '2026-07-10', 0, 800, 0, 0, 1, 6, '0')"},
        {"a cafeteria month", "(1, '4', 'COMEDOR SEPTIEMBRE', '2026-2027', '2026-09-01', 450, 0, 0, 450, 1, NULL, '')"},
        {"a surcharge", "(1, '0', 'RECARGO X', '2026-2027', '0001-01-01', 50, 0, 0, 50, 1, NULL, '')"},
        {"an imported balance", "(1, 'PREVA', 'ADEUDO', '2026-2027', '2026-06-01', 500, 0, 0, 500, 1, NULL, '0')"},
        {"the fee charges of the cycle before",
         "(1, '1', 'INSCRIPCIÓN', '2025-2026', '2025-08-01', 2800, 0, 0, 2800, 1, NULL, '0')"},
        {"another student's charges",
         "(2, '1', 'INSCRIPCIÓN', '2026-2027', '2026-08-01', 3000, 0, 0, 3000, 1, NULL, '0')"},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty ledger and an unmarked history. The save of the case
        // before set cuota_generada to 1, so without the UPDATE the next one would be refused as
        // already generated. The values in c.row must follow the column order named here.
        schoolSql(
            QStringLiteral("DELETE FROM movimientos_edocuenta; UPDATE historial_insc SET cuota_generada = '0';"
                           "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                           "ec_ciclo_escolar, fecha_aux_recargos, ec_cargo, ec_abono, aplicado, diferencia, cuota, "
                           "num_recibo, status) VALUES ")
                + QString::fromUtf8(c.row) + QLatin1Char(';'),
            Names::Utf8mb4);
        EXPECT_EQ(billing::saveGeneratedCharges(conn, 1, kCycle, generatedCharges()), billing::SaveResult::Saved)
            << c.name;
        // The filter leaves out the row planted by the case, so exactly the two saved charges
        // remain. The book sale, for instance, has concept key '2' but cuota 0, and the other
        // student's charge fails on ec_matricula.
        EXPECT_EQ(countWhere(QStringLiteral(
                      "status = '0' AND cuota = 1 AND ec_matricula = 1 AND ec_ciclo_escolar = '2026-2027' "
                      "AND ec_idconcepto IN ('1', '2')")),
                  2)
            << c.name;
    }
}

TEST_F(ChargeSave, RefusalsWriteNothing)
{
    EXPECT_EQ(billing::saveGeneratedCharges(conn, 99, kCycle, generatedCharges()), billing::SaveResult::NoSuchStudent);
    // An empty list must not mark the enrolment either, because a marked cycle would refuse the
    // real charges later. The generatedRows check below covers this.
    EXPECT_EQ(billing::saveGeneratedCharges(conn, 1, kCycle, {}), billing::SaveResult::NothingToSave);
    EXPECT_EQ(countWhere(QStringLiteral("1")), 0);
    EXPECT_EQ(generatedRows(1), (QStringList{"2026-2027=0", "2026-2027=0", "2025-2026=0"}));
}

// Shows that the charges and the mark are one unit of work: when marking fails, the charges
// already inserted must disappear too.
TEST_F(ChargeSave, AFailureInTheMiddleLeavesNothing)
{
    // The enrolment history refuses to be marked, after the charges went in.
    schoolSql(QStringLiteral("CREATE TRIGGER falla_historial BEFORE UPDATE ON historial_insc FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla';"),
              Names::Utf8mb4);
    // A database failure arrives as an exception, not as a SaveResult. EXPECT lets the test go on,
    // so the trigger is dropped even if nothing was thrown.
    EXPECT_THROW(billing::saveGeneratedCharges(conn, 1, kCycle, generatedCharges()), db::Error);
    schoolSql(QStringLiteral("DROP TRIGGER falla_historial;"), Names::Utf8mb4);
    EXPECT_EQ(countWhere(QStringLiteral("1")), 0);
    EXPECT_EQ(generatedRows(1), (QStringList{"2026-2027=0", "2026-2027=0", "2025-2026=0"}));
    // The failed save must close its transaction, as the same connection is used for the retry
    // below.
    EXPECT_FALSE(conn.inTransaction());
    // The same save goes through afterwards.
    EXPECT_EQ(billing::saveGeneratedCharges(conn, 1, kCycle, generatedCharges()), billing::SaveResult::Saved);
}

// Two threads with a connection each save the same charges at the same moment. One must get Saved
// and the other AlreadyGenerated, with no error on either side.
TEST_F(ChargeSave, TwoWorkstationsSavingOneStudentAtOnceGiveOneSetOfCharges)
{
    constexpr int kStudents = 3;
    // Each student gives the race a fresh start, since a history once marked would refuse both
    // threads.
    for (int m = 1; m <= kStudents; ++m) {
        std::atomic<int> ready{0};
        std::atomic<int> saved{0}, refused{0}, failed{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < 2; ++w) {
            // w is captured by value because the loop changes it. The rest is captured by
            // reference, which holds because the threads are joined before those variables go out
            // of scope.
            threads.emplace_back([&, w] {
                try {
                    db::Connection c(QStringLiteral("puesto-%1").arg(w), db::OnLostConnection::Report);
                    c.setParams(schoolParams());
                    c.open();
                    // Counted only after open(), so the time spent connecting does not separate
                    // the two saves. Each thread then waits until both have arrived.
                    ++ready;
                    while (ready.load() < 2) std::this_thread::yield();
                    switch (billing::saveGeneratedCharges(c, m, kCycle, generatedCharges())) {
                    case billing::SaveResult::Saved: ++saved; break;
                    case billing::SaveResult::AlreadyGenerated: ++refused; break;
                    default: ++failed; break;
                    }
                } catch (const std::exception&) {
                    // An exception that left the thread function would end the whole program, so
                    // it is counted and checked after the join.
                    ++failed;
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(saved.load(), 1) << m;
        EXPECT_EQ(refused.load(), 1) << m;
        EXPECT_EQ(failed.load(), 0) << m;
        // Two rows are one set of charges; four would mean that both saves had written.
        EXPECT_EQ(countWhere(QStringLiteral("ec_matricula = %1").arg(m)), 2) << m;
    }
}

} // namespace
