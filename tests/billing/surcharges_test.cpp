// The month's surcharge run: which charges draw a surcharge and of how much,
// one run per cycle and month from any workstation, nothing left by a failure;
// and the screen that runs it.
#include "billing/cancellations.h"
#include "billing/frm_cob_recibos.h"
#include "billing/frm_genera_recargos.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "billing/receipts.h"
#include "billing/surcharges.h"
#include "core/conexiones.h"
#include "core/ledger_rules.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "support/app_fixture.h"
#include "support/concurrent_pairs.h"
#include "support/lock_waits.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/surcharge_ledger.h"
#include "support/tcp_relay.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

class Surcharges : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestServer::instance().resetData();
        conn.setParams(schoolParams());
        // Plan of level 1: concept 2 (10 %, day 10 of September), 3 without
        // surcharge (level 2 has one), 4 without surcharge, 5 (day 31 of
        // November, 5 %), 6 (12.5 %), 7 without a day.
        schoolSql(QStringLiteral(R"SQL(
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, recargo, porc_recargo, dia, ciclo_actual) VALUES
  (2, 1, 1000, '2026-09-05', 1, 10, '10', '2026-2027'),
  (3, 1, 1000, '2026-09-05', 0, 10, '10', '2026-2027'),
  (3, 2, 1000, '2026-09-05', 1, 10, '10', '2026-2027'),
  (4, 1, 1000, '2026-09-05', 0, 10, '10', '2026-2027'),
  (5, 1, 1000, '2026-11-05', 1, 5, '31', '2026-2027'),
  (6, 1, 1000, '2026-09-05', 1, 12.5, '1', '2026-2027'),
  (7, 1, 1000, '2026-09-05', 1, 10, '', '2026-2027'),
  (2, 1, 1000, '2025-09-05', 1, 10, '10', '2025-2026');
)SQL"),
                  Names::Utf8mb4);
    }
    // A student and one charge of it.
    // Students 1..n, each owing 1,000.00 of every fee concept in `fees`, and the receipt counter.
    void studentsOwingFees(int n, std::initializer_list<int> fees)
    {
        QStringList students, cargos;
        for (int m = 1; m <= n; ++m) {
            students << QStringLiteral("(%1, 'P', 'N', 1, '2026-2027', 'Inscripción', 'Activo')").arg(m);
            for (int k : fees)
                cargos << QStringLiteral(
                              "(%1, '%2', 'CUOTA %2', '2026-2027', '2026-09-05', '2026-09-05', 1000, 0, 1000, '')")
                              .arg(m)
                              .arg(k);
        }
        db::Query q(conn);
        q.sql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, ciclo_escolar, tipo_insc, "
                             "status) VALUES ")
              + students.join(QStringLiteral(", ")))
            .exec();
        q.sql(QStringLiteral(
                  "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                  "ec_fecha, fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) VALUES ")
              + cargos.join(QStringLiteral(", ")))
            .exec();
        q.sql(QStringLiteral("INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1)")).exec();
    }
    // Two workstations of the school, each on a connection of its own.
    static std::vector<std::unique_ptr<db::Connection>> twoWorkstations()
    {
        std::vector<std::unique_ptr<db::Connection>> out;
        for (int i = 0; i < 2; ++i) {
            out.push_back(
                std::make_unique<db::Connection>(QStringLiteral("estacion%1").arg(i), db::OnLostConnection::Report));
            out.back()->setParams(schoolParams());
        }
        return out;
    }
    void studentWithCharge(int m, int feeConcept, const char* charge, const char* difference,
                           const char* status = "Activo", const char* kind = "Inscripción",
                           const QString& cycle = kCycle, const char* state = "", const char* date = "2026-09-05")
    {
        schoolSql(QStringLiteral("INSERT IGNORE INTO alumnos (matricula, apellidop, nombres, id_nivel, ciclo_escolar, "
                                 "tipo_insc, status) VALUES (%1, 'P', 'N', 1, '2026-2027', '%2', '%3');")
                      .arg(m)
                      .arg(QString::fromUtf8(kind), QString::fromUtf8(status)),
                  Names::Utf8mb4);
        db::Query q(conn);
        q.sql(QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) "
            "VALUES (:m, :k, :c, :ciclo, :f, :f, :cargo, :cargo - :dif, :dif, :st)"));
        q.param(":m", m)
            .param(":k", QString::number(feeConcept))
            .param(":c", QStringLiteral("CUOTA %1").arg(feeConcept));
        q.param(":ciclo", cycle).param(":f", QDate::fromString(QLatin1String(date), Qt::ISODate));
        q.param(":cargo", platform::Money::parseOr0(QLatin1String(charge)))
            .param(":dif", platform::Money::parseOr0(QLatin1String(difference)));
        q.param(":st", QString::fromLatin1(state)).exec();
    }
    QStringList selectRows(const QString& sql) { return queryRows(conn, sql); }
    QStringList surcharges()
    {
        return selectRows(
            QStringLiteral("SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_fecha, fecha_aux_recargos, ec_cargo, "
                           "ec_abono, saldo, diferencia, aplicado, status FROM movimientos_edocuenta "
                           "WHERE ec_concepto LIKE 'RECARGO %' ORDER BY idmov"));
    }
    QStringList surchargeRuns()
    {
        return selectRows(
            QStringLiteral("SELECT mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar FROM recargos "
                           "ORDER BY id"));
    }

    db::Connection conn{QStringLiteral("test-recargos"), db::OnLostConnection::Report};
};

TEST_F(Surcharges, OnlyOwedOverdueSurchargedFeesDrawASurcharge)
{
    studentWithCharge(1, 2, "1000", "1000"); // 100.00
    studentWithCharge(2, 2, "1000", "400");  // paid in part: 40.00
    studentWithCharge(3, 2, "1000", "1000", "Baja");
    studentWithCharge(4, 2, "1000", "1000", "Activo", "Preinscripción");
    studentWithCharge(5, 2, "1000", "1000", "Activo", "Inscripción", QStringLiteral("2025-2026"));
    studentWithCharge(6, 2, "1000", "1000", "Activo", "Inscripción", kCycle, "C");
    studentWithCharge(7, 4, "1000", "1000"); // recargo 0
    studentWithCharge(8, 3, "1000", "1000"); // only level 2 surcharges it
    studentWithCharge(9, 2, "1000", "-50");  // a credit
    studentWithCharge(10, 2, "1000", "1000", "Activo", "Inscripción", kCycle, "", "2026-10-15"); // not yet due
    studentWithCharge(11, 5, "1000", "1000");                                                    // day 31 of November
    studentWithCharge(12, 6, "333.33", "333.33");                                                // 12.5 %: 41.67
    studentWithCharge(13, 7, "1000", "1000");                                                    // no day

    const billing::SurchargeRun r =
        billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 15), QStringLiteral("caja"));
    ASSERT_EQ(r.state, billing::SurchargeRun::State::Generated);
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(r.num_alum_recargos, 3);
    EXPECT_EQ(r.cantidad.format(), "181.67");
    EXPECT_EQ(surcharges(), (QStringList{"1|0|RECARGO CUOTA 2|2026-10-15|0001-01-01|100.00|0.00|0.00|100.00|0.00|",
                                         "2|0|RECARGO CUOTA 2|2026-10-15|0001-01-01|40.00|0.00|0.00|40.00|0.00|",
                                         "12|0|RECARGO CUOTA 6|2026-10-15|0001-01-01|41.67|0.00|0.00|41.67|0.00|"}));
    EXPECT_EQ(surchargeRuns(), QStringList{"10|3|181.67|caja|2026-10-15|2026-2027"});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT id FROM recargos")), QStringList{QString::number(r.id)});

    // The month again: refused, nothing written.
    const QStringList before = surcharges();
    EXPECT_EQ(billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 28), QStringLiteral("caja")).state,
              billing::SurchargeRun::State::AlreadyGenerated);
    EXPECT_EQ(surcharges(), before);
    // The next month surcharges what is still owed again, and November's day 31 is its 30th.
    const billing::SurchargeRun nov =
        billing::generateSurcharges(conn, kCycle, QDate(2026, 11, 30), QStringLiteral("caja"));
    ASSERT_EQ(nov.state, billing::SurchargeRun::State::Generated);
    EXPECT_EQ(nov.written, 5);
    EXPECT_EQ(surcharges().mid(3),
              (QStringList{"1|0|RECARGO CUOTA 2|2026-11-30|0001-01-01|100.00|0.00|0.00|100.00|0.00|",
                           "2|0|RECARGO CUOTA 2|2026-11-30|0001-01-01|40.00|0.00|0.00|40.00|0.00|",
                           "10|0|RECARGO CUOTA 2|2026-11-30|0001-01-01|100.00|0.00|0.00|100.00|0.00|",
                           "11|0|RECARGO CUOTA 5|2026-11-30|0001-01-01|50.00|0.00|0.00|50.00|0.00|",
                           "12|0|RECARGO CUOTA 6|2026-11-30|0001-01-01|41.67|0.00|0.00|41.67|0.00|"}));
}

TEST_F(Surcharges, AnEmptyRunLeavesTheMonthOpen)
{
    studentWithCharge(1, 2, "1000", "1000", "Activo", "Inscripción", kCycle, "", "2026-10-15");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 15), QStringLiteral("caja")).state,
                  billing::SurchargeRun::State::NoSurcharges);
    EXPECT_TRUE(surchargeRuns().isEmpty());
    EXPECT_EQ(billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 16), QStringLiteral("caja")).state,
              billing::SurchargeRun::State::Generated);
}

TEST_F(Surcharges, TwoWorkstationsGiveOneRunAndAFailureNone)
{
    for (int m = 1; m <= 40; ++m) studentWithCharge(m, 2, "1000", "1000");
    schoolSql(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON movimientos_edocuenta FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada';"),
              Names::Utf8mb4);
    EXPECT_THROW(billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 15), QStringLiteral("caja")), db::Error);
    schoolSql(QStringLiteral("DROP TRIGGER falla;"), Names::Utf8mb4);
    EXPECT_TRUE(surcharges().isEmpty());
    EXPECT_TRUE(surchargeRuns().isEmpty());

    std::atomic<int> generated{0}, refused{0};
    const auto runs = [&] {
        db::Connection c(QStringLiteral("estacion"), db::OnLostConnection::Report);
        c.setParams(schoolParams());
        const billing::SurchargeRun r =
            billing::generateSurcharges(c, kCycle, QDate(2026, 10, 15), QStringLiteral("caja"));
        (r.state == billing::SurchargeRun::State::Generated ? generated : refused)++;
    };
    std::thread t1(runs), t2(runs);
    t1.join();
    t2.join();
    EXPECT_EQ(generated.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(surcharges().size(), 40);
    EXPECT_EQ(surchargeRuns(), QStringList{"10|40|4000.00|caja|2026-10-15|2026-2027"});
}

// The run meets another workstation's save at the same moment, 200 times:
// a cashier's receipt paying a student's fee in full (most of them students
// of a later step), or a second run of the month. Nothing fails and each pair
// has one outcome: the receipt is saved before the run began (its fee then
// draws no surcharge), or, once the run has begun, it is refused because the
// run's surcharge of that fee comes first (written by the run's step or by
// the receipt itself); never a fee paid in full that then draws the run's
// surcharge. Of two runs the month is done once: a press that wrote any of
// it is told it was generated, and one that found it done is told so having
// written nothing. Every surcharge is right to the cent.
TEST_F(Surcharges, TheRunAndAnotherSaveAtOnceNeverFail)
{
    constexpr int kStudents = 100;
    studentsOwingFees(kStudents, {2, 6});
    db::Query q(conn);
    const auto workstations = twoWorkstations();
    const QDate date(2026, 10, 15);
    enum class Other { Receipt, Run };
    for (const Other other : {Other::Receipt, Other::Run}) {
        SCOPED_TRACE(other == Other::Receipt ? "against a receipt" : "against a second run");
        PairFailures failures;
        int wrong = 0, saved = 0;
        QString firstValue;
        for (int par = 0; par < 200; ++par) {
            for (const char* s :
                 {"DELETE FROM movimientos_edocuenta WHERE ec_idconcepto = '0' OR num_recibo IS NOT NULL",
                  "UPDATE movimientos_edocuenta SET aplicado = 0, diferencia = ec_cargo WHERE aplicado <> 0",
                  "DELETE FROM recargos", "DELETE FROM recibos"})
                q.sql(QString::fromLatin1(s)).exec();
            const qint64 m = 1 + par % kStudents;
            q.sql(QStringLiteral(
                "SELECT idmov FROM movimientos_edocuenta WHERE ec_matricula = :m AND ec_idconcepto = '2'"));
            q.param(":m", m).open();
            const qint64 idmov = q.field("idmov").integer();
            q.close();

            billing::SurchargeRun runs[2];
            billing::SavedReceipt receipt;
            const bool both = failures.add(saveTwoAtOnce([&](int i, const std::function<void()>& start) {
                db::Connection& c = *workstations[size_t(i)];
                const billing::ReceiptData details{
                    m,
                    kCycle,
                    QStringLiteral("REF"),
                    billing::ChargeKind::Fee,
                    {{QStringLiteral("2"), QStringLiteral("CUOTA 2"), platform::Money::fromUnits(1000),
                      platform::Money::fromUnits(1000), idmov}}};
                start();
                if (i == 1 && other == Other::Receipt)
                    receipt = billing::saveReceipt(c, details);
                else
                    runs[i] = billing::generateSurcharges(c, kCycle, date, QStringLiteral("caja%1").arg(i));
                return QString();
            }));
            if (!both) continue;

            // What the month must hold after the pair.
            bool paid = false;
            if (other == Other::Receipt) {
                paid = receipt.state == billing::SavedReceipt::State::Saved;
                if (!paid && receipt.state != billing::SavedReceipt::State::ChargesChanged) ++wrong;
                if (runs[0].state != billing::SurchargeRun::State::Generated) ++wrong;
                saved += paid;
            } else {
                const int generated = int(runs[0].state == billing::SurchargeRun::State::Generated)
                                      + int(runs[1].state == billing::SurchargeRun::State::Generated);
                const int ya = int(runs[0].state == billing::SurchargeRun::State::AlreadyGenerated)
                               + int(runs[1].state == billing::SurchargeRun::State::AlreadyGenerated);
                if (generated < 1 || generated + ya != 2) ++wrong;
                for (const billing::SurchargeRun& r : runs)
                    if (r.state == billing::SurchargeRun::State::AlreadyGenerated && r.written != 0) ++wrong;
            }
            const QStringList expected = paid ? QStringList{QStringLiteral("199|22400.00|1|100|22400.00|0.00")}
                                              : QStringList{QStringLiteral("200|22500.00|1|100|22500.00|1000.00")};
            const QString done =
                selectRows(QStringLiteral(
                               "SELECT CONCAT_WS('|', COUNT(*), SUM(ec_cargo), (SELECT COUNT(*) FROM recargos), "
                               "(SELECT MAX(num_alum_recargos) FROM recargos), (SELECT MAX(cantidad) FROM recargos), "
                               "(SELECT diferencia FROM movimientos_edocuenta WHERE idmov = %1)) "
                               "FROM movimientos_edocuenta WHERE ec_idconcepto = '0'")
                               .arg(idmov))
                    .value(0);
            if (!expected.contains(done)) {
                ++wrong;
                if (firstValue.isEmpty()) firstValue = QStringLiteral("pair %1: %2").arg(par).arg(done);
            }
        }
        EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
        EXPECT_EQ(wrong, 0) << firstValue.toStdString();
        RecordProperty(other == Other::Receipt ? "receipts_saved_first" : "runs", saved);
    }
}

// The run meets a pending balance being applied (a cancelled receipt's
// credit, which pays the student's charges in due order), 100 times, the
// student one of a later step. Each pair has one outcome: the balance paid the
// fee in full before the run began (no surcharge of that fee), or, once the
// run has begun, it paid the run's surcharge first and 900.00 of the fee.
TEST_F(Surcharges, TheRunAndAPendingBalanceAtOnceNeverLeaveAPaidFeeSurcharged)
{
    constexpr int kStudents = 30;
    studentsOwingFees(kStudents, {2});
    db::Query q(conn);
    const auto workstations = twoWorkstations();
    PairFailures failures;
    int wrong = 0, paidFirst = 0;
    QString firstValue;
    for (int par = 0; par < 100; ++par) {
        for (const char* s : {"DELETE FROM movimientos_edocuenta WHERE ec_idconcepto = '0' OR num_recibo IS NOT NULL",
                              "UPDATE movimientos_edocuenta SET aplicado = 0, diferencia = ec_cargo, "
                              "recargo_corrida = NULL",
                              "DELETE FROM recargos", "DELETE FROM recibos", "DELETE FROM cancela_recibo"})
            q.sql(QString::fromLatin1(s)).exec();
        const qint64 m = 6 + par % (kStudents - 5);
        q.sql(QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, status, ciclo_escolar) "
                             "VALUES (:m, 900, 1000, 'P', '2026-2027')"));
        q.param(":m", m).exec();
        const qint64 balance = qint64(q.lastInsertId());

        billing::SurchargeRun run;
        billing::AppliedBalance applied;
        if (!failures.add(saveTwoAtOnce([&](int i, const std::function<void()>& start) {
                db::Connection& c = *workstations[size_t(i)];
                billing::SurchargeSteps steps;
                steps.studentsPerStep = 5;
                start();
                if (i == 0)
                    run = billing::generateSurcharges(c, kCycle, QDate(2026, 10, 15), QStringLiteral("caja"), steps);
                else
                    applied = billing::applyPendingBalance(c, balance);
                return QString();
            })))
            continue;
        if (run.state != billing::SurchargeRun::State::Generated
            || applied.state != billing::AppliedBalance::State::Applied)
            ++wrong;
        // Student m's surcharge and fee, as "surcharges owed|fee owed"; the run's count.
        const QString done =
            selectRows(QStringLiteral("SELECT CONCAT_WS('|', IFNULL(SUM(CASE WHEN ec_idconcepto = '0' THEN "
                                      "diferencia END), '-'), SUM(CASE WHEN ec_idconcepto = '2' THEN diferencia END), "
                                      "(SELECT num_alum_recargos FROM recargos)) FROM movimientos_edocuenta "
                                      "WHERE ec_matricula = %1 AND ec_cargo <> 0")
                           .arg(m))
                .value(0);
        const bool first = done == QStringLiteral("-|0.00|29");
        paidFirst += first;
        if (!first && done != QStringLiteral("0.00|100.00|30")) {
            ++wrong;
            if (firstValue.isEmpty()) firstValue = QStringLiteral("pair %1: %2").arg(par).arg(done);
        }
    }
    EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
    EXPECT_EQ(wrong, 0) << firstValue.toStdString();
    RecordProperty("balances_applied_first", paidFirst);
}

// Student m's first open charge in due order, as a receipt line paying
// 250.00 of it at most (so that there is still something to pay while runs
// go); none when he owes nothing.
std::optional<billing::ReceiptLine> firstOpenCharge(db::Connection& c, qint64 m)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta "
                         "WHERE ec_matricula = :m AND ")
          + core::openCharge() + QStringLiteral(" ORDER BY ") + core::dueOrder() + QStringLiteral(" LIMIT 1"));
    q.param(":m", m).open();
    if (q.eof()) return std::nullopt;
    const platform::Money owed = q.field("diferencia").money();
    const platform::Money payment = std::min(owed, platform::Money::fromUnits(250));
    const QString feeConcept = q.field("ec_concepto").str();
    return billing::ReceiptLine{q.field("ec_idconcepto").str(),
                                payment < owed ? billing::withCredit(feeConcept) : feeConcept, owed, payment,
                                q.field("idmov").integer()};
}

// A student's open charges in due order, paid up to `amount` as the cashier
// takes them (surcharges first).
std::vector<billing::ReceiptLine> openChargesUpTo(db::Connection& c, qint64 m, int amount)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta "
                         "WHERE ec_matricula = :m AND ")
          + core::openCharge() + QStringLiteral(" ORDER BY ") + core::dueOrder());
    q.param(":m", m);
    std::vector<billing::ReceiptLine> lines;
    platform::Money left = platform::Money::fromUnits(amount);
    for (q.open(); !q.eof() && left > platform::Money(); q.next()) {
        const platform::Money owed = q.field("diferencia").money(), paid = std::min(owed, left);
        const QString feeConcept = q.field("ec_concepto").str();
        lines.push_back({q.field("ec_idconcepto").str(), paid < owed ? billing::withCredit(feeConcept) : feeConcept,
                         owed, paid, q.field("idmov").integer()});
        left -= paid;
    }
    return lines;
}

// A run going on in another thread on its own connection, told to go in steps
// of `perStep` students.
struct RunInProgress {
    RunInProgress(int perStep, const QString& user = QStringLiteral("caja"))
    {
        conn.setParams(schoolParams());
        db::Query(conn).sql(QStringLiteral("SELECT 1")).open();
        sessionId = conn.serverThreadId();
        worker = std::thread([this, perStep, user] {
            try {
                billing::SurchargeSteps p;
                p.studentsPerStep = perStep;
                r = billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 15), user, p);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            fin = true;
        });
    }
    ~RunInProgress()
    {
        if (worker.joinable()) worker.join();
    }
    void wait() { worker.join(); }
    bool waitForLock()
    {
        return waitsForLock(schoolParams(), sessionId, [this] { return fin.load(); });
    }

    db::Connection conn{QStringLiteral("corrida"), db::OnLostConnection::Report};
    unsigned long sessionId = 0;
    std::atomic<bool> fin{false};
    billing::SurchargeRun r;
    QString error;
    std::thread worker;
};

class SurchargeSteps : public Surcharges {
protected:
    void SetUp() override
    {
        Surcharges::SetUp();
        for (int m = 1; m <= 12; ++m) studentWithCharge(m, 2, "1000", "1000");
        schoolSql(QStringLiteral("INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);"),
                  Names::Utf8mb4);
        other.setParams(schoolParams());
    }
    qint64 ledgerIdOf(int m)
    {
        return selectRows(QStringLiteral(
                              "SELECT idmov FROM movimientos_edocuenta WHERE ec_matricula = %1 AND ec_idconcepto = '2'")
                              .arg(m))
            .value(0)
            .toLongLong();
    }
    // Another workstation locks a student's fee, as a receipt being saved would.
    void holdLock(int m, const char* mode = "FOR UPDATE")
    {
        other.begin();
        db::Query(other)
            .sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov = %1 %2")
                     .arg(ledgerIdOf(m))
                     .arg(QLatin1String(mode)))
            .open();
    }
    // Surcharges per student, as "matricula:count".
    QStringList perStudent()
    {
        return selectRows(QStringLiteral("SELECT CONCAT(ec_matricula, ':', COUNT(*)) FROM movimientos_edocuenta "
                                         "WHERE ec_idconcepto = '0' GROUP BY ec_matricula ORDER BY ec_matricula"));
    }
    QStringList all(int since, int upTo)
    {
        QStringList out;
        for (int m = since; m <= upTo; ++m) out << QStringLiteral("%1:1").arg(m);
        return out;
    }
    // What a student owes in all.
    QString owedBy(int m)
    {
        return selectRows(
                   QStringLiteral("SELECT SUM(diferencia) FROM movimientos_edocuenta WHERE ec_matricula = %1").arg(m))
            .value(0);
    }
    QString monthRun()
    {
        return selectRows(
                   QStringLiteral(
                       "SELECT CONCAT_WS('|', num_alum_recargos, cantidad, terminado, ultima_matricula) FROM recargos"))
            .join(QLatin1Char(','));
    }

    db::Connection other{QStringLiteral("otra-estacion"), db::OnLostConnection::Report};
    SeeLockWaits lockWaits;
};

// While the run waits inside one of its steps (another workstation holds a
// fee of its second step), the steps before it are written and a cashier on a
// third workstation saves a receipt: the run holds no receipt counter and no
// lock of its first step.
TEST_F(SurchargeSteps, ACashierIsNotHeldUpWhileTheRunWaitsInAStep)
{
    holdLock(8);
    RunInProgress run(5);
    EXPECT_TRUE(run.waitForLock()) << run.error.toStdString();
    EXPECT_EQ(perStudent(), all(1, 5));

    db::Connection cashier(QStringLiteral("cajero"), db::OnLostConnection::Report);
    cashier.setParams(schoolParams());
    db::Query(cashier).sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")).exec();
    // Student 3's surcharge, first in its due order, then its fee.
    const QStringList firstValue =
        selectRows(QStringLiteral("SELECT idmov, diferencia FROM movimientos_edocuenta WHERE ec_matricula = 3 "
                                  "AND ec_idconcepto = '0'"))
            .value(0)
            .split(QLatin1Char('|'));
    billing::SavedReceipt g;
    QString error;
    try {
        g = billing::saveReceipt(
            cashier, {3,
                      kCycle,
                      QStringLiteral("REF"),
                      billing::ChargeKind::Fee,
                      {{QStringLiteral("0"), QStringLiteral("RECARGO CUOTA 2"), platform::Money::fromUnits(100),
                        platform::Money::fromUnits(100), firstValue.value(0).toLongLong()},
                       {QStringLiteral("2"), QStringLiteral("CUOTA 2"), platform::Money::fromUnits(1000),
                        platform::Money::fromUnits(1000), ledgerIdOf(3)}}});
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    other.rollback();
    run.wait();
    EXPECT_EQ(error, QString());
    EXPECT_EQ(g.state, billing::SavedReceipt::State::Saved);
    EXPECT_EQ(g.recibo, 1);
    EXPECT_EQ(run.error, QString());
    EXPECT_EQ(run.r.state, billing::SurchargeRun::State::Generated);
    EXPECT_EQ(perStudent(), all(1, 12));
    EXPECT_EQ(surchargeRuns(), QStringList{"10|12|1200.00|caja|2026-10-15|2026-2027"});
    EXPECT_EQ(monthRun(), "12|1200.00|1|12");
}

// While the run is held in its first step (another workstation holds a fee
// of it), its charges are kept and the run has begun, and a cashier pays a
// student of a later step: the cashier's screen lists the run's surcharge
// first and the receipt of both is saved at once, never waiting for a lock the
// run holds; the run then writes the other surcharges, that one once.
TEST_F(SurchargeSteps, ACashierIsNotHeldUpWhileTheRunBegins)
{
    holdLock(1);
    RunInProgress run(5);
    EXPECT_TRUE(run.waitForLock()) << run.error.toStdString();

    db::Connection cashier(QStringLiteral("cajero"), db::OnLostConnection::Report);
    cashier.setParams(schoolParams());
    db::Query q(cashier);
    q.sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")).exec();
    QString error;
    billing::SavedReceipt g;
    std::vector<billing::ReceiptLine> lines;
    try {
        billing::writeOwedSurchargesNow(cashier, 10);
        q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta "
                             "WHERE ec_matricula = 10 AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' "
                             "ORDER BY fecha_aux_recargos, ec_idconcepto, idmov"));
        for (q.open(); !q.eof(); q.next())
            lines.push_back({q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                             q.field("diferencia").money(), q.field("diferencia").money(), q.field("idmov").integer()});
        q.close();
        g = billing::saveReceipt(cashier, {10, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, lines});
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    other.rollback();
    run.wait();
    EXPECT_EQ(error, QString());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].concepto, QStringLiteral("RECARGO CUOTA 2"));
    EXPECT_EQ(g.state, billing::SavedReceipt::State::Saved);
    EXPECT_EQ(run.error, QString());
    EXPECT_EQ(run.r.state, billing::SurchargeRun::State::Generated);
    EXPECT_EQ(perStudent(), all(1, 12));
    EXPECT_EQ(monthRun(), "12|1200.00|1|12");
    EXPECT_EQ(owedBy(10), "0.00");
}

// A run begins while a cashier's receipt waits for the receipt counter (the
// run took its turn first): a receipt of a student the run surcharges is told
// the charges changed, and then saved with the surcharge first; one of a
// student the run keeps nothing of is saved as it was.
TEST_F(SurchargeSteps, AReceiptSavedAsARunBeginsPaysItsSurchargeFirstIfTheRunHasOne)
{
    struct Case {
        const char* name;
        int student;
        billing::SavedReceipt::State told;
    };
    for (const Case& k : {Case{"a student of the run", 10, billing::SavedReceipt::State::ChargesChanged},
                          Case{"a student the run does not surcharge", 13, billing::SavedReceipt::State::Saved}}) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        studentWithCharge(13, 2, "1000", "1000", "Activo", "Inscripción", kCycle, "", "2026-10-15"); // not yet due
        other.begin();
        db::Query(other)
            .sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo' FOR UPDATE"))
            .open();
        RunInProgress run(5);
        EXPECT_TRUE(run.waitForLock()) << run.error.toStdString();

        db::Connection cashier(QStringLiteral("cajero"), db::OnLostConnection::Report);
        cashier.setParams(schoolParams());
        db::Query(cashier).sql(QStringLiteral("SELECT 1")).open();
        const unsigned long session = cashier.serverThreadId();
        std::atomic<bool> fin{false};
        billing::SavedReceipt g;
        QString error;
        const billing::ReceiptLine fee{QStringLiteral("2"), QStringLiteral("CUOTA 2"), platform::Money::fromUnits(1000),
                                       platform::Money::fromUnits(1000), ledgerIdOf(k.student)};
        std::thread saving([&] {
            try {
                g = billing::saveReceipt(cashier,
                                         {k.student, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {fee}});
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            fin = true;
        });
        EXPECT_TRUE(waitsForLock(schoolParams(), session, [&] { return fin.load(); }));
        other.rollback();
        saving.join();
        run.wait();
        EXPECT_EQ(error, QString());
        EXPECT_EQ(g.state, k.told);
        EXPECT_EQ(run.r.state, billing::SurchargeRun::State::Generated);
        if (k.told == billing::SavedReceipt::State::ChargesChanged) {
            const QStringList surcharge =
                selectRows(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE ec_matricula = %1 "
                                          "AND ec_idconcepto = '0'")
                               .arg(k.student));
            ASSERT_EQ(surcharge.size(), 1);
            g = billing::saveReceipt(
                cashier, {k.student,
                          kCycle,
                          QStringLiteral("REF"),
                          billing::ChargeKind::Fee,
                          {{QStringLiteral("0"), QStringLiteral("RECARGO CUOTA 2"), platform::Money::fromUnits(100),
                            platform::Money::fromUnits(100), surcharge.value(0).toLongLong()},
                           fee}});
            EXPECT_EQ(g.state, billing::SavedReceipt::State::Saved);
        }
        EXPECT_EQ(perStudent(), all(1, 12));
        EXPECT_EQ(owedBy(k.student), "0.00");
    }
}

// A run stopped after it kept its charges and before it began (its workstation
// dies waiting for the receipt counter): it owes nothing yet, so a fee paid in
// full meanwhile is paid as before any run; the next press begins the run from
// there, keeping that student afresh, and surcharges every other fee once.
TEST_F(SurchargeSteps, ARunStoppedBeforeItBeganSurchargesNoFeePaidMeanwhile)
{
    other.begin();
    db::Query(other).sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo' FOR UPDATE")).open();
    RunInProgress run(5);
    const bool wait = run.waitForLock();
    EXPECT_TRUE(wait) << run.error.toStdString();
    if (wait) db::Query(other).sql(QStringLiteral("KILL CONNECTION %1").arg(run.sessionId)).exec();
    other.rollback();
    run.wait();
    EXPECT_NE(run.error, QString());
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*) FROM recargos_cargos")), QStringList{"12"});

    EXPECT_EQ(billing::writeOwedSurchargesNow(conn, 8), 0);
    const billing::SavedReceipt g =
        billing::saveReceipt(conn, {8,
                                    kCycle,
                                    QStringLiteral("REF"),
                                    billing::ChargeKind::Fee,
                                    {{QStringLiteral("2"), QStringLiteral("CUOTA 2"), platform::Money::fromUnits(1000),
                                      platform::Money::fromUnits(1000), ledgerIdOf(8)}}});
    EXPECT_EQ(g.state, billing::SavedReceipt::State::Saved);

    RunInProgress again(5, QStringLiteral("otra"));
    again.wait();
    EXPECT_EQ(again.error, QString());
    EXPECT_EQ(again.r.state, billing::SurchargeRun::State::Generated);
    QStringList surcharged = all(1, 12);
    surcharged.removeAll(QStringLiteral("8:1"));
    EXPECT_EQ(perStudent(), surcharged);
    EXPECT_EQ(monthRun(), "11|1100.00|1|12");
    EXPECT_EQ(owedBy(8), "0.00");
}

// A run stopped in its second step, by a kill of its connection or by a
// failure, keeps its first step; the next press, of any workstation, goes on
// from there and writes each surcharge once; a press after it finds the month done.
TEST_F(SurchargeSteps, ARunStoppedPartWayIsFinishedByTheNextPress)
{
    struct Case {
        const char* name;
        bool kill;
    };
    for (const Case& k : {Case{"connection killed", true}, Case{"a statement fails", false}}) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        if (k.kill) {
            holdLock(8);
            RunInProgress run(5);
            const bool wait = run.waitForLock();
            EXPECT_TRUE(wait) << run.error.toStdString();
            if (wait) db::Query(other).sql(QStringLiteral("KILL CONNECTION %1").arg(run.sessionId)).exec();
            other.rollback();
            run.wait();
            EXPECT_NE(run.error, QString());
        } else {
            schoolSql(
                QStringLiteral("DELIMITER //\nCREATE TRIGGER falla BEFORE INSERT ON movimientos_edocuenta FOR EACH ROW "
                               "IF NEW.ec_matricula = 8 AND NEW.ec_idconcepto = '0' THEN "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada'; END IF//"),
                Names::Utf8mb4);
            RunInProgress run(5);
            run.wait();
            EXPECT_EQ(run.error, QStringLiteral("falla inyectada"));
            schoolSql(QStringLiteral("DROP TRIGGER falla;"), Names::Utf8mb4);
        }
        EXPECT_EQ(perStudent(), all(1, 5)) << "the first step stays written";
        EXPECT_EQ(monthRun(), "5|500.00|0|5") << "the month's run is open where it stopped";

        RunInProgress again(5, QStringLiteral("otra"));
        again.wait();
        EXPECT_EQ(again.error, QString());
        EXPECT_EQ(again.r.state, billing::SurchargeRun::State::Generated);
        EXPECT_EQ(again.r.written, 7);
        EXPECT_EQ(again.r.num_alum_recargos, 12);
        EXPECT_EQ(again.r.cantidad.format(), "1,200.00");
        EXPECT_EQ(perStudent(), all(1, 12));
        EXPECT_EQ(surchargeRuns(), QStringList{"10|12|1200.00|caja|2026-10-15|2026-2027"});
        EXPECT_EQ(monthRun(), "12|1200.00|1|12");
        EXPECT_EQ(billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 20), QStringLiteral("caja")).state,
                  billing::SurchargeRun::State::AlreadyGenerated);
    }
}

// The step writes each fee it surcharges (the row a receipt paying that fee
// writes too): a workstation that only reads the fee with a share lock holds
// the step up, which a run that only read it would pass by.
TEST_F(SurchargeSteps, AStepWritesTheFeesItSurcharges)
{
    holdLock(1, "LOCK IN SHARE MODE");
    RunInProgress run(5);
    EXPECT_TRUE(run.waitForLock());
    other.commit();
    run.wait();
    EXPECT_EQ(run.r.state, billing::SurchargeRun::State::Generated);
    EXPECT_EQ(
        selectRows(QStringLiteral(
                       "SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_idconcepto = '2' AND recargo_corrida = %1")
                       .arg(run.r.id)),
        QStringList{"12"});
}

// Cashiers paying their students' first charges in part while the run goes, is
// killed part way and pressed again: receipt numbers without gaps, every
// charge applied exactly what its receipt lines say, each fee surcharged once,
// and the month's row adding up its surcharges.
TEST_F(SurchargeSteps, CashiersAndARunKilledAndPressedAgain)
{
    constexpr int kStudents = 60;
    for (int m = 13; m <= kStudents; ++m) studentWithCharge(m, 2, "1000", "1000");
    for (int m = 1; m <= kStudents; ++m) studentWithCharge(m, 6, "1000", "1000");
    std::atomic<bool> stopped{false};
    std::atomic<int> receipts{0}, refusals{0};
    std::mutex mu;
    QString failure;
    const auto cashier = [&](int firstValue) {
        db::Connection c(QStringLiteral("cajero"), db::OnLostConnection::Report);
        c.setParams(schoolParams());
        // Part payments (firstOpenCharge); a last round once the run is done.
        for (int round = 0, roundsAfterStop = 0; roundsAfterStop < 2 && round < 40; ++round) {
            if (stopped.load()) ++roundsAfterStop;
            for (int m = firstValue; m <= kStudents; m += 3) {
                if (m == 30) continue; // the fee the run is stopped on
                try {
                    const std::optional<billing::ReceiptLine> l = firstOpenCharge(c, m);
                    if (!l) continue;
                    const billing::SavedReceipt g =
                        billing::saveReceipt(c, {m, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {*l}});
                    (g.state == billing::SavedReceipt::State::Saved ? receipts : refusals)++;
                } catch (const std::exception& e) {
                    const std::lock_guard<std::mutex> l(mu);
                    if (failure.isEmpty()) failure = QString::fromUtf8(e.what());
                }
            }
        }
    };
    std::thread cashiers[3] = {std::thread(cashier, 1), std::thread(cashier, 2), std::thread(cashier, 3)};

    holdLock(30);
    {
        RunInProgress run(7);
        const bool wait = run.waitForLock();
        EXPECT_TRUE(wait) << run.error.toStdString();
        if (wait) db::Query(other).sql(QStringLiteral("KILL CONNECTION %1").arg(run.sessionId)).exec();
        other.rollback();
        run.wait();
    }
    RunInProgress again(7);
    again.wait();
    stopped = true;
    for (std::thread& t : cashiers) t.join();

    EXPECT_EQ(failure, QString());
    EXPECT_EQ(again.error, QString());
    EXPECT_EQ(again.r.state, billing::SurchargeRun::State::Generated);
    EXPECT_GT(receipts.load(), 0);
    const int n = receipts.load();
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT CONCAT_WS('|', COUNT(DISTINCT recibo), MIN(recibo), MAX(recibo)) FROM recibos")),
              QStringList{QStringLiteral("%1|1|%1").arg(n)});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo'")),
              QStringList{QString::number(n + 1)});
    EXPECT_EQ(
        selectRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_cargo <> 0 AND aplicado <> "
                                  "(SELECT COALESCE(SUM(r_abono), 0) FROM recibos WHERE r_idmov = idmov)")),
        QStringList{"0"});
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT ec_matricula, ec_concepto FROM movimientos_edocuenta "
                  "WHERE ec_idconcepto = '0' GROUP BY ec_matricula, ec_concepto HAVING COUNT(*) > 1) x")),
              QStringList{"0"});
    EXPECT_EQ(
        selectRows(QStringLiteral("SELECT CONCAT_WS('|', r.num_alum_recargos = COUNT(DISTINCT e.ec_matricula), "
                                  "r.cantidad = SUM(e.ec_cargo), r.terminado) FROM recargos r "
                                  "JOIN movimientos_edocuenta e ON e.recargo_corrida = r.id AND e.ec_idconcepto = '0' "
                                  "GROUP BY r.id, r.num_alum_recargos, r.cantidad, r.terminado")),
        QStringList{"1|1|1"});
    RecordProperty("receipts", n);
    RecordProperty("refused", refusals.load());
}

// A press that stops after `stopAfter` of its steps (0: never), as a
// workstation that dies between two steps does: what it committed stays.
struct StoppedHere { };
void press(db::Connection& c, const QDate& date, int stopAfter, int perStep = 5, const QString& cycle = kCycle)
{
    billing::SurchargeSteps p;
    p.studentsPerStep = perStep;
    int done = 0;
    p.progressed = [&](int, int) {
        if (++done == stopAfter) throw StoppedHere{};
    };
    try {
        billing::generateSurcharges(c, cycle, date, QStringLiteral("caja"), p);
    } catch (const StoppedHere&) { }
}

// A run stopped between its steps and pressed again on a later day or in a
// later month ends as runs never stopped would: each run with its own date
// (its conditions and its surcharges' date), an unfinished month finished
// before the next month runs. Twelve students go in three steps; the October
// fees of 16/10 and those charged after 15/10 are November's.
TEST_F(SurchargeSteps, ARunFinishedOnAnotherDayOrMonthEndsAsIfNeverStopped)
{
    struct Press {
        QDate date;
        int stopAfter;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<QDate> neverStopped; // the presses of the same work that nothing stopped
    };
    const QDate oct15(2026, 10, 15), oct31(2026, 10, 31), nov5(2026, 11, 5), nov6(2026, 11, 6), nov20(2026, 11, 20);
    const Case cases[] = {
        {"finished on a later day of the month", {{oct15, 1}, {oct31, 0}}, {oct15}},
        {"finished in the next month", {{oct15, 1}, {nov5, 0}}, {oct15, nov5}},
        {"stopped again while the next month finishes it", {{oct15, 1}, {nov5, 1}, {nov6, 0}}, {oct15, nov6}},
        {"the next month's own run stopped and finished later", {{oct15, 1}, {nov5, 3}, {nov20, 0}}, {oct15, nov5}},
    };
    const auto fixture = [this] {
        TearDown();
        SetUp();
        schoolSql(
            QStringLiteral(
                "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, "
                "recargo, porc_recargo, dia, ciclo_actual) VALUES (8, 1, 1000, '2026-10-05', 1, 5, '16', '2026-2027');"),
            Names::Utf8mb4);
        for (int m = 1; m <= 12; m += 2) studentWithCharge(m, 8, "800", "800"); // due 16/10
        for (int m : {3, 9}) studentWithCharge(m, 2, "500", "500", "Activo", "Inscripción", kCycle, "", "2026-10-20");
        studentWithCharge(7, 6, "200", "200", "Activo", "Inscripción", kCycle, "",
                          "2026-10-15"); // charged on the run's day
    };
    // Every surcharge and every fee's mark by the month of its run, and every run row.
    const auto outcome = [this] {
        return selectRows(QStringLiteral(
                   "SELECT r.mes, e.ec_matricula, e.ec_idconcepto, e.ec_concepto, e.ec_fecha, e.fecha_aux_recargos, "
                   "e.ec_cargo, e.diferencia FROM movimientos_edocuenta e JOIN recargos r ON r.id = e.recargo_corrida "
                   "ORDER BY e.ec_idconcepto = '0', r.id, e.ec_matricula, e.idmov"))
               + selectRows(
                   QStringLiteral("SELECT mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar, terminado, "
                                  "ultima_matricula FROM recargos ORDER BY id"));
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fixture();
        for (const QDate& d : k.neverStopped) press(conn, d, 0);
        const QStringList expected = outcome();
        fixture();
        for (const Press& p : k.presses) press(conn, p.date, p.stopAfter);
        EXPECT_EQ(outcome(), expected);
        EXPECT_EQ(billing::generateSurcharges(conn, kCycle, k.presses.back().date, QStringLiteral("caja")).state,
                  billing::SurchargeRun::State::AlreadyGenerated);
    }
    // What the never-stopped work writes: October leaves out what is due or
    // charged after its day; November takes it.
    fixture();
    press(conn, oct15, 0);
    press(conn, nov5, 0);
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT CONCAT_WS('|', mes, num_alum_recargos, cantidad, fecha) FROM recargos ORDER BY id")),
              (QStringList{"10|12|1200.00|2026-10-15", "11|12|1565.00|2026-11-05"}));
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_idconcepto = '0' AND ec_fecha = '2026-10-15'")),
              QStringList{"12"});
}

// A screen that opens `student` every 20 ms on a workstation of its own (each
// opening writes what a run under way owes him) until told to stop.
struct ScreenOpening {
    explicit ScreenOpening(qint64 student)
    {
        worker = std::thread([this, student] {
            db::Connection c(QStringLiteral("pantalla"), db::OnLostConnection::Report);
            c.setParams(schoolParams());
            while (!stop.load()) {
                try {
                    billing::writeOwedSurchargesNow(c, student);
                    ++openings;
                } catch (const std::exception& e) {
                    if (error.isEmpty()) error = QString::fromUtf8(e.what());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~ScreenOpening() { end(); }
    void end()
    {
        stop = true;
        if (worker.joinable()) worker.join();
    }
    std::atomic<bool> stop{false};
    std::atomic<int> openings{0};
    QString error;
    std::thread worker;
};

// The runs of `months` months from October, each pressed on a workstation of
// its own `apart` after the one before, the k-th on day 15 + k of its month
// (15/10, 16/11, ...), in steps of `perStep`; the first failure's text.
QString pressMonths(int months, std::chrono::milliseconds apart, int perStep = kStudentsPerStep)
{
    std::mutex mu;
    QString failure;
    std::vector<std::thread> presses;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < months; ++k)
        presses.emplace_back([&, k] {
            db::Connection c(QStringLiteral("recargos%1").arg(k), db::OnLostConnection::Report);
            c.setParams(schoolParams());
            billing::SurchargeSteps steps;
            steps.studentsPerStep = perStep;
            std::this_thread::sleep_until(start + k * apart);
            try {
                billing::generateSurcharges(c, kCycle, QDate(2026, 10, 15 + k).addMonths(k), QStringLiteral("caja"),
                                            steps);
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> l(mu);
                if (failure.isEmpty()) failure = QString::fromUtf8(e.what());
            }
        });
    for (std::thread& t : presses) t.join();
    return failure;
}

// Two months pressed at once, or 30 ms apart, on two workstations while a
// cashier's screen opens a student of a late step every 20 ms: each fee gets
// one surcharge of each run, whatever the openings wrote, and each run's row
// adds up its surcharges.
TEST_F(Surcharges, TwoMonthsPressedAtOnceWhileAScreenOpensTheStudent)
{
    constexpr int kStudents = 1500;
    constexpr qint64 kOpened = 1400;
    for (const int apart : {0, 30}) {
        SCOPED_TRACE(apart);
        TearDown();
        SetUp();
        studentsOwingFees(kStudents, {2, 6});
        ScreenOpening screen(kOpened);
        EXPECT_EQ(pressMonths(2, std::chrono::milliseconds(apart)), QString());
        screen.end();
        EXPECT_EQ(screen.error, QString());
        billing::writeOwedSurchargesNow(conn, kOpened);
        EXPECT_EQ(selectRows(QStringLiteral("SELECT e.ec_concepto, r.mes, e.ec_fecha, e.ec_cargo FROM "
                                            "movimientos_edocuenta e JOIN recargos r ON r.id = e.recargo_corrida "
                                            "WHERE e.ec_matricula = %1 AND e.ec_idconcepto = '0' "
                                            "ORDER BY e.ec_concepto, r.mes")
                                 .arg(kOpened)),
                  (QStringList{"RECARGO CUOTA 2|10|2026-10-15|100.00", "RECARGO CUOTA 2|11|2026-11-16|100.00",
                               "RECARGO CUOTA 6|10|2026-10-15|125.00", "RECARGO CUOTA 6|11|2026-11-16|125.00"}));
        // Pressed at once, either month may have begun first.
        EXPECT_EQ(selectRows(QStringLiteral("SELECT mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar "
                                            "FROM recargos ORDER BY mes")),
                  (QStringList{"10|1500|337500.00|caja|2026-10-15|2026-2027",
                               "11|1500|337500.00|caja|2026-11-16|2026-2027"}));
        EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
        RecordProperty(apart == 0 ? "openings_at_once" : "openings_30_ms_apart", screen.openings.load());
    }
}

// A school database as the version before the surcharges named their charge
// left it after two presses that overlapped: October's and November's runs
// begun and unfinished (five students gone through by each), each keeping
// 100.00 of every student's fee, students 1-5 surcharged by both and their
// fees marked by November. `extra` adds rows to that state.
void olderSchoolDatabase(const QString& database, const QString& extra)
{
    auto& s = TestServer::instance();
    s.sql(QStringLiteral(
              "DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci;")
              .arg(database));
    const QDir schema(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    QStringList files{QStringLiteral("school.sql")};
    files += schema.entryList({QStringLiteral("school_*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        QFile file(schema.filePath(f));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        s.sql(QString::fromUtf8(file.readAll()), database);
    }
    QStringList students, fees;
    for (int m = 1; m <= 12; ++m) {
        students << QStringLiteral("(%1, 'P', 'N', 1, '2026-2027', 'Inscripción', 'Activo')").arg(m);
        fees << QStringLiteral("(%1, '2', 'CUOTA 2', '2026-2027', '2026-09-05', '2026-09-05', 1000, 0, 1000)").arg(m);
    }
    s.sql(
        QStringLiteral(
            "SET NAMES utf8mb4;"
            "ALTER TABLE movimientos_edocuenta DROP INDEX uk_recargo_de_corrida, DROP COLUMN recargo_de;"
            "DROP TABLE recargos_turno;"
            "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, recargo, "
            "porc_recargo, dia, ciclo_actual) VALUES (2, 1, 1000, '2026-09-05', 1, 10, '10', '2026-2027');"
            "INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, ciclo_escolar, tipo_insc, status) VALUES "
            "%1;"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, "
            "fecha_aux_recargos, ec_cargo, aplicado, diferencia) VALUES %2;"
            "INSERT INTO docfolios (id, documento, folio, corridas_iniciadas) VALUES (1, 'Recibo', 1, 2);"
            "INSERT INTO recargos (id, mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar, terminado, "
            "ultima_matricula, folio_inicio, vigente) VALUES (1, 10, 5, 500, 'caja', '2026-10-15', '2026-2027', 0, 5, "
            "1, 1), (2, 11, 5, 500, 'caja', '2026-11-16', '2026-2027', 0, 5, 1, 1);"
            "%3;"
            "INSERT INTO recargos_cargos (id_recargo, ec_matricula, idmov, importe) SELECT r.id, e.ec_matricula, "
            "e.idmov, 100 FROM recargos r JOIN movimientos_edocuenta e ON e.ec_idconcepto = '2';"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, recargo_corrida) SELECT e.ec_matricula, '0', "
            "CONCAT('RECARGO ', e.ec_concepto), '2026-2027', '0', r.fecha, '0001-01-01', 100, 100, r.id FROM "
            "movimientos_edocuenta e JOIN recargos r WHERE e.ec_idconcepto = '2' AND e.ec_matricula <= 5 "
            "AND e.idmov <= 12 ORDER BY e.ec_matricula, r.id;"
            "UPDATE movimientos_edocuenta SET recargo_corrida = 2 WHERE ec_idconcepto = '2' AND ec_matricula <= 5;")
            .arg(students.join(QStringLiteral(", ")), fees.join(QStringLiteral(", ")),
                 extra.isEmpty() ? QStringLiteral("DO 0") : extra),
        database);
}

// scripts/dbserver upgrade over the server's school databases: its exit code and what it said.
std::pair<int, QString> upgradeSchools()
{
    QProcess p;
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/dbserver"),
            {QStringLiteral("upgrade"), TestServer::instance().dir()});
    p.waitForFinished(-1);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// That older database upgraded (twice) keeps the rule: its old surcharge rows
// name their charge, so the screens that open students and December's press
// (which finishes both runs first) write no charge's surcharge twice by a
// run, and every run's count and total are its rows'. Where a surcharge row
// names no single charge, the upgrade refuses, says which, and changes nothing.
TEST_F(Surcharges, AnUpgradedDatabaseKeepsEachRunsSurchargeOfAChargeOnce)
{
    const QString old = QStringLiteral("aulario_VIEJO");
    const QString refusal =
        QStringLiteral("Database aulario_VIEJO: surcharge row %1 of run 1 (student %2, \"RECARGO CUOTA 2\") names no "
                       "single charge (%3): correct the rows so that each charge has at most one surcharge per run, "
                       "then upgrade again; nothing was changed.");
    struct Case {
        const char* name;
        QString extra;
        int student;        // of the row refused; 0: upgraded
        const char* reason; // why
    };
    const Case cases[] = {
        {"left by overlapping presses", QString(), 0, ""},
        {"a charge surcharged twice by one run",
         QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                        "ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, recargo_corrida) "
                        "VALUES (3, '0', 'RECARGO CUOTA 2', '2026-2027', '2026-10-15', '0001-01-01', 100, 100, 1)"),
         3, "another surcharge of that run matches its charge"},
        {"two charges of one concept that the run kept",
         QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                        "ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia) VALUES (4, '2', "
                        "'CUOTA 2', '2026-2027', '2026-09-05', '2026-09-05', 500, 500)"),
         4, "2 charges of the student match it"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        olderSchoolDatabase(old, k.extra);
        db::Connection c(QStringLiteral("viejo"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(old));
        const auto rows = [&](const QString& select) { return queryRows(c, select); };
        const QString stateSql = QStringLiteral(
            "SELECT CONCAT_WS('|', idmov, ec_matricula, ec_idconcepto, ec_cargo, IFNULL(recargo_corrida, '-')) FROM "
            "movimientos_edocuenta ORDER BY idmov");
        const QString layoutSql = QStringLiteral(
            "SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
            "'aulario_VIEJO' AND TABLE_NAME IN ('movimientos_edocuenta', 'recargos', 'recargos_cargos', "
            "'recargos_turno') ORDER BY 1");
        const QStringList before = rows(stateSql), layoutBefore = rows(layoutSql);
        if (k.student != 0) {
            const QString row =
                rows(QStringLiteral("SELECT MIN(idmov) FROM movimientos_edocuenta WHERE ec_matricula = %1 "
                                    "AND ec_idconcepto = '0' AND recargo_corrida = 1")
                         .arg(k.student))
                    .value(0);
            const auto [code, said] = upgradeSchools();
            EXPECT_NE(code, 0);
            EXPECT_TRUE(said.contains(refusal.arg(row).arg(k.student).arg(QLatin1String(k.reason))))
                << said.toStdString();
            EXPECT_EQ(rows(stateSql), before);
            EXPECT_EQ(rows(layoutSql), layoutBefore) << "nothing changed";
            c.close();
            TestServer::instance().sql(QStringLiteral("DROP DATABASE %1").arg(old));
            continue;
        }
        for (int round = 1; round <= 2; ++round) {
            const auto [code, said] = upgradeSchools();
            EXPECT_EQ(code, 0) << round << said.toStdString();
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_idconcepto = '0' AND "
                                      "(recargo_de IS NULL OR recargo_de <> ec_matricula)")),
                  QStringList{"0"})
            << "each old surcharge names its student's fee";

        int opened = 0;
        for (int m = 1; m <= 12; ++m) opened += billing::writeOwedSurchargesNow(c, m);
        EXPECT_EQ(opened, 14) << "students 6-12 owe both runs' surcharges, 1-5 none";
        const billing::SurchargeRun december =
            billing::generateSurcharges(c, kCycle, QDate(2026, 12, 17), QStringLiteral("caja"));
        EXPECT_EQ(december.state, billing::SurchargeRun::State::Generated);
        EXPECT_EQ(december.finishedEarlier, (std::vector<qint64>{1, 2}));
        EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS('|', r.mes, COUNT(*), COUNT(DISTINCT e.recargo_de), "
                                      "COUNT(DISTINCT e.ec_matricula), SUM(e.ec_cargo)) FROM movimientos_edocuenta e "
                                      "JOIN recargos r ON r.id = e.recargo_corrida WHERE e.ec_idconcepto = '0' "
                                      "GROUP BY r.id, r.mes ORDER BY r.id")),
                  (QStringList{"10|12|12|12|1200.00", "11|12|12|12|1200.00", "12|12|12|12|1200.00"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS('|', mes, num_alum_recargos, cantidad, terminado) FROM "
                                      "recargos ORDER BY id")),
                  (QStringList{"10|12|1200.00|1", "11|12|1200.00|1", "12|12|1200.00|1"}));
        EXPECT_EQ(surchargeLedgerFaults(c), QStringList{});
        c.close();
        TestServer::instance().sql(QStringLiteral("DROP DATABASE %1").arg(old));
    }
}

// Five months pressed at once, and one after another 0.75 s apart (3 s from
// the first to the last), on five workstations while three cashiers pay
// their students' first open charge, each loading the student as the
// screen does and, told the charges changed, loading him again and pressing
// once more (250.00 at most, so every month finds fees still owed): every
// fee at most one surcharge per run, every run's count and
// total equal to its rows, no fee paid in full owing its surcharge, every
// receipt saved within two presses, the numbers without a gap.
TEST_F(Surcharges, FiveMonthsPressedWhileCashiersPay)
{
    constexpr int kStudents = 300, kCashiers = 3;
    for (const int apart : {0, 750}) {
        SCOPED_TRACE(apart);
        TearDown();
        SetUp();
        studentsOwingFees(kStudents, {2, 6});
        std::atomic<bool> pressed{false};
        std::atomic<int> saved{0}, secondPresses{0}, notSaved{0};
        std::mutex mu;
        QString failure;
        const auto cashier = [&](int k) {
            db::Connection c(QStringLiteral("cajero%1").arg(k), db::OnLostConnection::Report);
            c.setParams(schoolParams());
            // One pass over the students once every run is done.
            for (int passesAfter = 0; passesAfter < 1;) {
                if (pressed.load()) ++passesAfter;
                for (int m = 1 + k; m <= kStudents; m += kCashiers) {
                    try {
                        for (int press = 1;; ++press) {
                            billing::writeOwedSurchargesNow(c, m);
                            const std::optional<billing::ReceiptLine> l = firstOpenCharge(c, m);
                            if (!l) break;
                            const billing::SavedReceipt g = billing::saveReceipt(
                                c, {m, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {*l}});
                            if (g.state == billing::SavedReceipt::State::Saved) {
                                ++saved;
                                secondPresses += press > 1;
                                break;
                            }
                            if (g.state != billing::SavedReceipt::State::ChargesChanged || press == 2) {
                                ++notSaved;
                                break;
                            }
                        }
                    } catch (const std::exception& e) {
                        const std::lock_guard<std::mutex> l(mu);
                        if (failure.isEmpty()) failure = QString::fromUtf8(e.what());
                    }
                }
            }
        };
        std::vector<std::thread> cashiers;
        for (int k = 0; k < kCashiers; ++k) cashiers.emplace_back(cashier, k);
        EXPECT_EQ(pressMonths(5, std::chrono::milliseconds(apart)), QString());
        pressed = true;
        for (std::thread& t : cashiers) t.join();

        EXPECT_EQ(failure, QString());
        EXPECT_EQ(notSaved.load(), 0) << "receipts not saved within two presses";
        EXPECT_GT(saved.load(), 0);
        EXPECT_EQ(selectRows(QStringLiteral("SELECT mes FROM recargos ORDER BY fecha")),
                  (QStringList{"10", "11", "12", "1", "2"}));
        EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
        RecordProperty(apart == 0 ? "receipts_at_once" : "receipts_750_ms_apart", saved.load());
        RecordProperty(apart == 0 ? "second_presses_at_once" : "second_presses_750_ms_apart", secondPresses.load());
    }
}

// A run stopped part way, then presses of later months, with a cashier's
// screen opening a student of the stopped run's later steps before each press
// and all through it: every fee one surcharge of each run, of the run's own
// date, each run's row adding up its surcharges.
TEST_F(SurchargeSteps, ARunStoppedPartWayThenAnotherMonthsPressWithTheScreenOpeningTheStudentBetween)
{
    struct Press {
        QDate date;
        int stopAfter; // 0: never
    };
    struct Case {
        const char* name;
        std::vector<Press> presses; // after October's, stopped after its first step
        QStringList runs;
    };
    const QDate nov16(2026, 11, 16), dec17(2026, 12, 17);
    const QString oct = QStringLiteral("10|12|1200.00|caja|2026-10-15|2026-2027"),
                  nov = QStringLiteral("11|12|1200.00|caja|2026-11-16|2026-2027"),
                  dec = QStringLiteral("12|12|1200.00|caja|2026-12-17|2026-2027");
    const Case cases[] = {
        {"November's press finishes October first", {{nov16, 0}}, {oct, nov}},
        {"November's press stopped in October's steps, then pressed again", {{nov16, 1}, {nov16, 0}}, {oct, nov}},
        {"November's own run stopped, then December's press", {{nov16, 3}, {dec17, 0}}, {oct, nov, dec}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        press(conn, QDate(2026, 10, 15), 1);
        for (const Press& p : k.presses) {
            EXPECT_LE(billing::writeOwedSurchargesNow(conn, 8), 1);
            ScreenOpening screen(8);
            press(other, p.date, p.stopAfter);
            screen.end();
            EXPECT_EQ(screen.error, QString());
        }
        billing::writeOwedSurchargesNow(conn, 8);
        QStringList each;
        for (int m = 1; m <= 12; ++m) each << QStringLiteral("%1:%2").arg(m).arg(k.runs.size());
        EXPECT_EQ(perStudent(), each);
        EXPECT_EQ(surchargeRuns(), k.runs);
        EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
        EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta e JOIN recargos r ON r.id = "
                                            "e.recargo_corrida WHERE e.ec_idconcepto = '0' AND e.ec_fecha <> r.fecha")),
                  QStringList{"0"});
    }
}

// A press, or a screen's opening of a student, whose COMMIT is answered with
// an error of unknown outcome (1180, as a cluster node cut off in mid-commit
// answers), after the server applied it or before: pressed or opened again,
// each fee still gets one surcharge of the run and the run's row adds up.
TEST_F(SurchargeSteps, ACommitOfUnknownOutcomeDoneAgainWritesEachSurchargeOnce)
{
    struct Case {
        const char* name;
        bool applied;
        bool screen; // the screen's opening, else the press's second step
    };
    const Case cases[] = {{"a step applied", true, false},
                          {"a step not applied", false, false},
                          {"an opening applied", true, true},
                          {"an opening not applied", false, true}};
    const QByteArray commit = QByteArray("\x03") + "COMMIT";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        TcpRelay relay(TestServer::instance().port());
        db::Connection cut(QStringLiteral("cortada"), db::OnLostConnection::Report);
        cut.setParams(schoolParams());
        cut.setPort(relay.port());
        const auto arm = [&] {
            relay.armError(commit, 1180, "HY000", "Got error 6 \"No such device or address\" during COMMIT", k.applied);
        };
        if (k.screen) {
            press(conn, QDate(2026, 10, 15), 1);
            arm();
            EXPECT_THROW(billing::writeOwedSurchargesNow(cut, 8), db::Error);
            EXPECT_TRUE(relay.cutDone());
            EXPECT_EQ(billing::writeOwedSurchargesNow(cut, 8), k.applied ? 0 : 1);
        } else {
            billing::SurchargeSteps p;
            p.studentsPerStep = 5;
            int done = 0;
            p.progressed = [&](int, int) {
                if (++done == 1) arm();
            };
            EXPECT_THROW(billing::generateSurcharges(cut, kCycle, QDate(2026, 10, 15), QStringLiteral("caja"), p),
                         db::Error);
            EXPECT_TRUE(relay.cutDone());
            EXPECT_EQ(perStudent(), all(1, k.applied ? 10 : 5));
        }
        EXPECT_EQ(billing::generateSurcharges(cut, kCycle, QDate(2026, 10, 20), QStringLiteral("caja")).state,
                  billing::SurchargeRun::State::Generated);
        EXPECT_EQ(perStudent(), all(1, 12));
        EXPECT_EQ(monthRun(), "12|1200.00|1|12");
        EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
    }
}

// A payment meets the surcharges a run committed while it waited for the
// fee's lock, though the payment's transaction read before (repeatable read;
// its save runs again on a new snapshot when the key refuses them): another workstation's opening of the student
// writes the surcharges two begun runs owe him (as a database upgraded from
// presses that overlapped holds) while it holds his fee. The pending balance
// is paid surcharge-first; the cashier is told the charges changed and then
// saves them surcharge-first; neither is refused.
TEST_F(SurchargeSteps, APaymentMeetsTheSurchargesARunCommittedWhileItWaitedForTheFee)
{
    struct Case {
        const char* name;
        bool balance; // a pending balance applied, else the cashier's receipt of the fee
    };
    for (const Case& k : {Case{"a pending balance", true}, Case{"a cashier's receipt", false}}) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        press(conn, QDate(2026, 10, 15), 1); // October begun, student 8 of its second step
        schoolSql(QStringLiteral("INSERT INTO recargos (mes, usuario, fecha, ciclo_escolar, terminado, "
                                 "ultima_matricula, folio_inicio, vigente) VALUES (11, 'caja', '2026-11-16', "
                                 "'2026-2027', 0, 0, 1, 1);"
                                 "INSERT INTO recargos_cargos (id_recargo, ec_matricula, idmov, importe) "
                                 "SELECT r.id, 8, %1, 100 FROM recargos r WHERE r.mes = 11;"
                                 "INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, status, "
                                 "ciclo_escolar) VALUES (8, 0, 300, 'P', '2026-2027');")
                      .arg(ledgerIdOf(8)),
                  Names::Utf8mb4);
        const qint64 balance = selectRows(QStringLiteral("SELECT id FROM cancela_recibo")).value(0).toLongLong();
        const std::optional<billing::ReceiptLine> fee = firstOpenCharge(conn, 8);
        ASSERT_TRUE(fee);

        // The opening holds the fee, its surcharges written, not committed yet.
        other.begin();
        EXPECT_EQ(billing::writeOwedSurcharges(other, {8}).written, 2);
        db::Connection payer(QStringLiteral("cajero"), db::OnLostConnection::Report);
        payer.setParams(schoolParams());
        db::Query(payer).sql(QStringLiteral("SELECT 1")).open();
        const unsigned long session = payer.serverThreadId();
        std::atomic<bool> fin{false};
        QString error;
        billing::AppliedBalance applied;
        billing::SavedReceipt saved;
        std::thread payment([&] {
            try {
                if (k.balance)
                    applied = billing::applyPendingBalance(payer, balance);
                else
                    saved = billing::saveReceipt(payer,
                                                 {8, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {*fee}});
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            fin = true;
        });
        EXPECT_TRUE(waitsForLock(schoolParams(), session, [&] { return fin.load(); }));
        other.commit();
        payment.join();
        EXPECT_EQ(error, QString());
        if (k.balance) {
            EXPECT_EQ(applied.state, billing::AppliedBalance::State::Applied);
        } else {
            EXPECT_EQ(saved.state, billing::SavedReceipt::State::ChargesChanged);
            const billing::SavedReceipt again = billing::saveReceipt(
                payer, {8, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, openChargesUpTo(payer, 8, 300)});
            EXPECT_EQ(again.state, billing::SavedReceipt::State::Saved);
        }
        EXPECT_EQ(selectRows(QStringLiteral("SELECT r_concepto, r_abono FROM recibos ORDER BY id_recibo")),
                  (QStringList{"PAGO RECARGO CUOTA 2|100.00", "PAGO RECARGO CUOTA 2|100.00", "ABONO CUOTA 2|100.00"}));
        EXPECT_EQ(selectRows(QStringLiteral("SELECT CONCAT(r.mes, ':', COUNT(*)) FROM movimientos_edocuenta e JOIN "
                                            "recargos r ON r.id = e.recargo_corrida WHERE e.ec_matricula = 8 AND "
                                            "e.ec_idconcepto = '0' AND e.ec_cargo <> 0 GROUP BY r.mes ORDER BY r.mes")),
                  (QStringList{"10:1", "11:1"}));
        // Both runs finished by the next press: the ledger whole.
        EXPECT_EQ(billing::generateSurcharges(conn, kCycle, QDate(2026, 12, 17), QStringLiteral("caja")).state,
                  billing::SurchargeRun::State::Generated);
        EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
    }
}

// A payment's transaction (repeatable read) that wrote the run's surcharge of
// its student's fee holds that fee alone: the run's next step and a screen
// opening another student write the run's surcharges of their own charges
// meanwhile, whichever side of the payment's charge their keys fall; only a
// writer of the same fee waits for it, and then finds its surcharge written.
TEST_F(SurchargeSteps, APaymentHoldsUpNoWriterOfAnotherChargesSurcharge)
{
    struct Case {
        const char* name;
        std::function<int(db::Connection&)> write;
        bool waits;
        int written;
    };
    const QDate october(2026, 10, 15);
    const std::vector<Case> cases = {
        {"the run's next step, students 6 to 10",
         [&](db::Connection& c) {
             press(c, october, 1);
             return queryRows(c, QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE "
                                                "ec_idconcepto = '0' AND ec_matricula BETWEEN 6 AND 10"))
                 .value(0)
                 .toInt();
         },
         false, 5},
        {"a screen opening student 9", [](db::Connection& c) { return billing::writeOwedSurchargesNow(c, 9); }, false,
         1},
        {"a screen opening student 11", [](db::Connection& c) { return billing::writeOwedSurchargesNow(c, 11); }, false,
         1},
        {"a screen opening the payment's student",
         [](db::Connection& c) { return billing::writeOwedSurchargesNow(c, 12); }, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        // The rows the last case deleted, gone from the keys: a key still
        // holding a deleted row of the same values is checked, and locked, as
        // a possible duplicate.
        TestServer::instance().sql(QStringLiteral("SET GLOBAL innodb_max_purge_lag_wait = 0"));
        press(conn, october, 1); // October begun, students 1 to 5 surcharged
        ASSERT_EQ(perStudent(), all(1, 5));

        other.begin();
        EXPECT_EQ(billing::writeOwedSurcharges(other, {12}).written, 1);
        db::Connection writer(QStringLiteral("estacion"), db::OnLostConnection::Report);
        writer.setParams(schoolParams());
        db::Query(writer).sql(QStringLiteral("SELECT 1")).open();
        const unsigned long session = writer.serverThreadId();
        std::atomic<bool> fin{false};
        QString error;
        int written = -1;
        std::thread t([&] {
            try {
                written = k.write(writer);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            fin = true;
        });
        EXPECT_EQ(waitsForLock(schoolParams(), session, [&] { return fin.load(); }), k.waits);
        other.commit();
        t.join();
        EXPECT_EQ(error, QString());
        EXPECT_EQ(written, k.written);

        EXPECT_EQ(billing::generateSurcharges(conn, kCycle, october, QStringLiteral("caja")).state,
                  billing::SurchargeRun::State::Generated);
        EXPECT_EQ(perStudent(), all(1, 12));
        EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
    }
}

class SurchargeScreen : public Surcharges {
protected:
    void SetUp() override
    {
        createProgramForms();
        Surcharges::SetUp();
        addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        sesion = core::Session{};
        sesion.ciclo_escolar = kCycle;
        sesion.username = QStringLiteral("caja");
        sesion.fecha_sistema = QDate(2026, 10, 15);
        f = f_genera_recargos;
        f->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { f->hide(); }
    // The history grid's rows as "month|students|amount".
    QStringList history() const
    {
        QStringList out;
        for (int r = 1; r < f->g->rows(); ++r)
            out << QStringList{f->g->cell(Tf_genera_recargos::kMonthColumn, r),
                               f->g->cell(Tf_genera_recargos::kStudentsColumn, r),
                               f->g->cell(Tf_genera_recargos::kQuantityColumn, r)}
                       .join(QLatin1Char('|'));
        return out;
    }
    Tf_genera_recargos* f = nullptr;
    MessageRecorder msgs;
};

TEST_F(SurchargeScreen, RunsTheMonthOnceAndListsTheRuns)
{
    studentWithCharge(1, 2, "1000", "1000");
    EXPECT_EQ(f->g->rows(), 1);
    f->AdvSmoothToggleButton1Click();
    EXPECT_EQ(msgs.texts(), QStringList{"Guardado con éxito"});
    EXPECT_EQ(msgs.messages[0].title, "Estado de Cuenta");
    ASSERT_EQ(f->g->rows(), 2);
    EXPECT_EQ(f->g->cell(Tf_genera_recargos::kMonthColumn, 1), "OCTUBRE");
    EXPECT_EQ(f->g->cell(Tf_genera_recargos::kStudentsColumn, 1), "1");
    EXPECT_EQ(f->g->cell(Tf_genera_recargos::kQuantityColumn, 1), "100.00");
    EXPECT_EQ(
        selectRows(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log")),
        QStringList{"Genera Recargos|" + selectRows(QStringLiteral("SELECT id FROM recargos")).value(0) + "|ALTAS"});
    msgs.clear();
    f->AdvSmoothToggleButton1Click();
    EXPECT_EQ(msgs.texts(), QStringList{"Los recargos del mes ya fueron generados"});
    EXPECT_EQ(msgs.messages[0].title, "AVISO");
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
}

// The press that began the month's run, whose last step another press wrote
// (of the same month, or of the next, which finishes it first): told it was
// generated, its history reloaded, as a press that wrote every step; the
// AVISO box stays for a press of a month whose run was there before it.
TEST_F(SurchargeScreen, ThePressWhoseRunAnotherFinishedIsToldItWasGenerated)
{
    struct Case {
        const char* name;
        QDate other; // the day the other workstation presses
        QStringList history;
    };
    const Case cases[] = {
        {"the same month", QDate(2026, 10, 15), {"OCTUBRE|100|10,000.00"}},
        {"the next month", QDate(2026, 11, 16), {"OCTUBRE|100|10,000.00", "NOVIEMBRE|100|10,000.00"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        studentsOwingFees(100, {2}); // three steps of the screen's press
        db::Connection otherStation(QStringLiteral("otra"), db::OnLostConnection::Report);
        otherStation.setParams(schoolParams());
        billing::SurchargeRun others;
        // Once the screen's first step has committed, the other press goes all the way.
        const QMetaObject::Connection hook = QObject::connect(f->ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
            if (v > 0 && others.state != billing::SurchargeRun::State::Generated)
                others = billing::generateSurcharges(otherStation, kCycle, k.other, QStringLiteral("otra"));
        });
        msgs.clear();
        f->AdvSmoothToggleButton1Click();
        QObject::disconnect(hook);
        EXPECT_EQ(others.state, billing::SurchargeRun::State::Generated);
        ASSERT_EQ(msgs.texts(), QStringList{"Guardado con éxito"});
        EXPECT_EQ(msgs.messages[0].title, "Estado de Cuenta");
        EXPECT_EQ(history(), k.history);
        EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});

        // The month's run was there when the button was pressed.
        msgs.clear();
        f->AdvSmoothToggleButton1Click();
        ASSERT_EQ(msgs.texts(), QStringList{kSurchargesAlreadyGenerated});
        EXPECT_EQ(msgs.messages[0].title, "AVISO");
    }
    // The rule's answer to such a press: the run, with its whole count and total.
    TearDown();
    SetUp();
    studentsOwingFees(100, {2});
    db::Connection otherStation(QStringLiteral("otra"), db::OnLostConnection::Report);
    otherStation.setParams(schoolParams());
    billing::SurchargeSteps steps;
    bool pressed = false;
    steps.progressed = [&](int, int) {
        if (!std::exchange(pressed, true))
            billing::generateSurcharges(otherStation, kCycle, QDate(2026, 10, 15), QStringLiteral("otra"));
    };
    const billing::SurchargeRun r =
        billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 15), QStringLiteral("caja"), steps);
    EXPECT_EQ(r.state, billing::SurchargeRun::State::Generated);
    EXPECT_EQ(r.id, selectRows(QStringLiteral("SELECT id FROM recargos")).value(0).toLongLong());
    EXPECT_EQ(r.num_alum_recargos, 100);
    EXPECT_EQ(r.cantidad.plain(), "10000.00");
}

// A run stopped part way shows in the history as unfinished until a press
// finishes it: the next month's press does so first, with the run's own
// date, and logs each run it finished.
TEST_F(SurchargeScreen, AnUnfinishedRunShowsAsSuchUntilAPressFinishesIt)
{
    struct Case {
        const char* name;
        std::vector<QDate> fullRuns; // before the stopped one
        QDate pressed;
        QStringList before, after;
        std::vector<int> logged; // months of the runs logged, in order: each by the press that finished it
    };
    const QDate oct15(2026, 10, 15), nov5(2026, 11, 5);
    const Case cases[] = {
        {"the next month runs after it",
         {},
         nov5,
         {"OCTUBRE (SIN TERMINAR)|5|500.00"},
         {"OCTUBRE|7|700.00", "NOVIEMBRE|7|700.00"},
         {10, 11}},
        {"the pressed month was already done",
         {nov5},
         QDate(2026, 11, 20),
         {"NOVIEMBRE|7|700.00", "OCTUBRE (SIN TERMINAR)|5|500.00"},
         {"NOVIEMBRE|7|700.00", "OCTUBRE|7|700.00"},
         {11, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        for (int m = 1; m <= 7; ++m) studentWithCharge(m, 2, "1000", "1000");
        for (const QDate& d : k.fullRuns) press(conn, d, 0);
        press(conn, oct15, 1);
        f->FormShow();
        EXPECT_EQ(history(), k.before);

        sesion.fecha_sistema = k.pressed;
        msgs.clear();
        f->AdvSmoothToggleButton1Click();
        EXPECT_EQ(msgs.texts(), QStringList{"Guardado con éxito"});
        EXPECT_EQ(history(), k.after);
        QStringList log;
        for (int month : k.logged)
            log << "Genera Recargos|"
                       + selectRows(QStringLiteral("SELECT id FROM recargos WHERE mes = %1").arg(month)).value(0)
                       + "|ALTAS";
        EXPECT_EQ(selectRows(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log ORDER BY id")), log);
        EXPECT_EQ(selectRows(QStringLiteral("SELECT DISTINCT e.ec_fecha FROM movimientos_edocuenta e JOIN recargos r "
                                            "ON r.id = e.recargo_corrida WHERE r.mes = 10 AND e.ec_idconcepto = '0'")),
                  QStringList{"2026-10-15"});
    }
}

// A run stopped after its first step owes every surcharge it kept: the
// cashier loading a student of a later step lists that student's surcharge
// first, and the account statement shows it; each is written once, also when
// the run is then finished.
TEST_F(SurchargeScreen, ARunUnderWayShowsItsSurchargesToTheCashierAndOnTheAccount)
{
    for (int m = 1; m <= 12; ++m) studentWithCharge(m, 2, "1000", "1000");
    press(conn, QDate(2026, 10, 15), 1);
    ASSERT_EQ(selectRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_idconcepto = '0'")),
              QStringList{"5"});

    F_cob_recibos->show();
    F_cob_recibos->Ematricula->setText(QStringLiteral("8"));
    F_cob_recibos->EmatriculaKeyUp();
    QStringList listed;
    for (int r = 1; r < F_cob_recibos->minigrid->rows(); ++r)
        listed << F_cob_recibos->minigrid->cell(TF_cob_recibos::kChargeConcept, r) + QLatin1Char('|')
                      + F_cob_recibos->minigrid->cell(TF_cob_recibos::kChargeDifference, r);
    F_cob_recibos->hide();
    EXPECT_EQ(listed, (QStringList{"RECARGO CUOTA 2|100.00", "CUOTA 2|1,000.00"}));

    f_movimientos_estado_de_cuenta->matricula_alumno = QStringLiteral("9");
    f_movimientos_estado_de_cuenta->showStatement();
    bool shown = false;
    const ui::Grid& g = *f_movimientos_estado_de_cuenta->g;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c) shown = shown || g.cell(c, r) == QStringLiteral("RECARGO CUOTA 2");
    EXPECT_TRUE(shown);

    sesion.fecha_sistema = QDate(2026, 10, 31);
    f->AdvSmoothToggleButton1Click();
    EXPECT_EQ(selectRows(QStringLiteral("SELECT CONCAT(ec_matricula, ':', COUNT(*), ':', SUM(ec_cargo), ':', ec_fecha) "
                                        "FROM movimientos_edocuenta WHERE ec_idconcepto = '0' GROUP BY ec_matricula, "
                                        "ec_fecha ORDER BY ec_matricula")),
              (QStringList{"1:1:100.00:2026-10-15", "2:1:100.00:2026-10-15", "3:1:100.00:2026-10-15",
                           "4:1:100.00:2026-10-15", "5:1:100.00:2026-10-15", "6:1:100.00:2026-10-15",
                           "7:1:100.00:2026-10-15", "8:1:100.00:2026-10-15", "9:1:100.00:2026-10-15",
                           "10:1:100.00:2026-10-15", "11:1:100.00:2026-10-15", "12:1:100.00:2026-10-15"}));
    EXPECT_EQ(surchargeRuns(), QStringList{"10|12|1200.00|caja|2026-10-15|2026-2027"});
}

// The run's log row is written by the rule, through the connection the run
// was given, inside the step that finishes the run: with the run's end or not
// at all, whatever workstation finishes it.
TEST_F(Surcharges, TheRunsLogRowCommitsOrRollsBackWithItsLastStep)
{
    for (int m = 1; m <= 7; ++m) studentWithCharge(m, 2, "1000", "1000");
    billing::SurchargeSteps p;
    p.studentsPerStep = 5;
    const auto log = [this] {
        return selectRows(QStringLiteral("SELECT usuario, modulo, documento, tipo_mov FROM log"));
    };
    // The log refuses the row: the last step (students 6 and 7) is not written.
    schoolSql(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON log FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada';"),
              Names::Utf8mb4);
    EXPECT_THROW(billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 15), QStringLiteral("caja"), p), db::Error);
    schoolSql(QStringLiteral("DROP TRIGGER falla;"), Names::Utf8mb4);
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT CONCAT_WS('|', num_alum_recargos, cantidad, terminado, ultima_matricula) FROM recargos")),
              QStringList{"5|500.00|0|5"});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_idconcepto = '0'")),
              QStringList{"5"});
    // Finished by another workstation's press: its last step and the row commit together.
    db::Connection other(QStringLiteral("otra"), db::OnLostConnection::Report);
    other.setParams(schoolParams());
    const billing::SurchargeRun r =
        billing::generateSurcharges(other, kCycle, QDate(2026, 10, 20), QStringLiteral("otra"), p);
    ASSERT_EQ(r.state, billing::SurchargeRun::State::Generated);
    EXPECT_EQ(log(), QStringList{"otra|Genera Recargos|" + QString::number(r.id) + "|ALTAS"});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_idconcepto = '0'")),
              QStringList{"7"});
}

// A run stopped after its first step and finished by a later press ends as
// the same work never stopped, charge by charge and also after the next
// month's run: each charge surcharged on what it owed when the run began, the
// cashier meanwhile collecting that surcharge first; the cycle's last month
// finished in the next cycle, with its own date and cycle; each run logged as
// it finishes, also when the press that finished it then fails in its own
// month. Twelve students go in steps of five; student 8, of the second step,
// owes 1,000.00 on a fee at 10 % and 500.00 on one without surcharge.
TEST_F(SurchargeScreen, AStoppedRunEndsAsTheSameWorkNeverStopped)
{
    struct Act {
        enum Kind { Stop, Press, PressFails, Pay } kind;
        QDate date;
        QString cycle = kCycle;
        int amount = 0; // what student 8 pays
    };
    const QString next = QStringLiteral("2027-2028");
    const QDate oct15(2026, 10, 15), oct31(2026, 10, 31), nov21(2026, 11, 21), nov25(2026, 11, 25), jul15(2027, 7, 15),
        aug16(2027, 8, 16);
    const auto pays = [](int amount) { return Act{Act::Pay, QDate(), kCycle, amount}; };
    struct Case {
        const char* name;
        std::vector<Act> stopped, neverStopped;
    };
    const Case cases[] = {
        {"paid in full while stopped",
         {{Act::Stop, oct15}, pays(1000), {Act::Press, oct31}},
         {{Act::Press, oct15}, pays(1000)}},
        {"paid in part while stopped",
         {{Act::Stop, oct15}, pays(400), {Act::Press, oct31}},
         {{Act::Press, oct15}, pays(400)}},
        {"paid beyond the fee while stopped",
         {{Act::Stop, oct15}, pays(1500), {Act::Press, oct31}},
         {{Act::Press, oct15}, pays(1500)}},
        // What each charge owes after the stop shows in the next month's run.
        {"paid in full while stopped, then November's run",
         {{Act::Stop, oct15}, pays(1000), {Act::Press, oct31}, {Act::Press, nov25}},
         {{Act::Press, oct15}, pays(1000), {Act::Press, nov25}}},
        {"paid in part while stopped, then November's run",
         {{Act::Stop, oct15}, pays(400), {Act::Press, oct31}, {Act::Press, nov25}},
         {{Act::Press, oct15}, pays(400), {Act::Press, nov25}}},
        {"paid beyond the fee while stopped, then November's run",
         {{Act::Stop, oct15}, pays(1500), {Act::Press, oct31}, {Act::Press, nov25}},
         {{Act::Press, oct15}, pays(1500), {Act::Press, nov25}}},
        {"July finished in the next cycle",
         {{Act::Stop, jul15}, {Act::Press, aug16, next}},
         {{Act::Press, jul15}, {Act::Press, aug16, next}}},
        // The failing press's own run began before its first step failed: it
        // stays open with its own date, as any run stopped part way.
        {"finished by a press that then fails",
         {{Act::Stop, oct15}, {Act::PressFails, nov21}, {Act::Press, nov25}},
         {{Act::Press, oct15}, {Act::Press, nov21}}},
    };
    const auto fixture = [&] {
        TearDown();
        SetUp();
        for (int m = 1; m <= 12; ++m) studentWithCharge(m, 2, "1000", "1000");
        studentWithCharge(8, 4, "500", "500");
        // The next cycle's plan and fees, due on 10/08.
        schoolSql(QStringLiteral("INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, "
                                 "fecha_pago, recargo, porc_recargo, dia, ciclo_actual) VALUES "
                                 "(2, 1, 800, '2027-08-05', 1, 10, '10', '2027-2028');"
                                 "INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);"),
                  Names::Utf8mb4);
        for (int m : {2, 9}) studentWithCharge(m, 2, "800", "800", "Activo", "Inscripción", next, "", "2027-08-01");
    };
    // The cashier loads the student (which writes what a run under way owes
    // him) and pays his charges in due order.
    const auto pay = [this](int amount) {
        billing::writeOwedSurchargesNow(conn, 8);
        const std::vector<billing::ReceiptLine> lines = openChargesUpTo(conn, 8, amount);
        EXPECT_EQ(billing::saveReceipt(conn, {8, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, lines}).state,
                  billing::SavedReceipt::State::Saved);
    };
    const auto pressScreen = [this](const Act& a) {
        sesion.fecha_sistema = a.date;
        sesion.ciclo_escolar = a.cycle;
        msgs.clear();
        f->AdvSmoothToggleButton1Click();
        EXPECT_EQ(msgs.texts(), QStringList{"Guardado con éxito"}) << a.date.toString(Qt::ISODate).toStdString();
    };
    // Every surcharge with its run, every run row, the log, what each student
    // owes and what each charge owes (a payment may write a run's surcharge
    // before the run's step would: the rows are compared by what they hold).
    const auto outcome = [this] {
        return selectRows(QStringLiteral(
                   "SELECT r.mes, r.ciclo_escolar, e.ec_matricula, e.ec_idconcepto, e.ec_concepto, e.ec_ciclo_escolar, "
                   "e.ec_grado, e.ec_fecha, e.fecha_aux_recargos, e.ec_cargo FROM movimientos_edocuenta e "
                   "JOIN recargos r ON r.id = e.recargo_corrida WHERE e.ec_idconcepto = '0' "
                   "ORDER BY r.id, e.ec_matricula, e.idmov"))
               + selectRows(QStringLiteral("SELECT ec_matricula, ec_ciclo_escolar, ec_concepto, ec_fecha, ec_cargo, "
                                           "aplicado, diferencia FROM movimientos_edocuenta WHERE ec_cargo <> 0 "
                                           "ORDER BY ec_matricula, ec_ciclo_escolar, ec_fecha, ec_concepto"))
               + selectRows(
                   QStringLiteral("SELECT mes, num_alum_recargos, cantidad, usuario, fecha, ciclo_escolar, terminado, "
                                  "ultima_matricula FROM recargos ORDER BY id"))
               + selectRows(QStringLiteral("SELECT l.modulo, r.mes, r.ciclo_escolar, l.tipo_mov, l.usuario FROM log l "
                                           "LEFT JOIN recargos r ON r.id = l.documento ORDER BY l.id"))
               + selectRows(QStringLiteral("SELECT ec_matricula, ec_ciclo_escolar, SUM(diferencia) FROM "
                                           "movimientos_edocuenta WHERE ec_cargo <> 0 AND diferencia > 0 AND status <> "
                                           "'C' GROUP BY ec_matricula, ec_ciclo_escolar ORDER BY 1, 2"));
    };
    const auto play = [&](const std::vector<Act>& acts) {
        fixture();
        for (const Act& a : acts) switch (a.kind) {
            case Act::Stop: press(conn, a.date, 1, 5, a.cycle); break;
            case Act::Press: pressScreen(a); break;
            case Act::Pay: pay(a.amount); break;
            case Act::PressFails:
                schoolSql(QStringLiteral("DELIMITER //\nCREATE TRIGGER falla BEFORE INSERT ON movimientos_edocuenta "
                                         "FOR EACH ROW IF NEW.ec_idconcepto = '0' AND NEW.ec_fecha = '%1' THEN "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada'; END IF//")
                              .arg(a.date.toString(Qt::ISODate)),
                          Names::Utf8mb4);
                sesion.fecha_sistema = a.date;
                sesion.ciclo_escolar = a.cycle;
                EXPECT_THROW(f->AdvSmoothToggleButton1Click(), db::Error);
                schoolSql(QStringLiteral("DROP TRIGGER falla;"), Names::Utf8mb4);
                break;
            }
        return outcome();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QStringList expected = play(k.neverStopped);
        EXPECT_EQ(play(k.stopped), expected);
    }
    // What the work never stopped leaves to student 8, and the two cycles' runs.
    const auto owedBy8 = [this] {
        return selectRows(QStringLiteral("SELECT SUM(diferencia) FROM movimientos_edocuenta WHERE ec_matricula = 8 AND "
                                         "ec_cargo <> 0 AND diferencia > 0 AND status <> 'C'"))
            .value(0);
    };
    struct Owed {
        int amount;
        const char* afterOctober;
        const char* afterNovember;
    };
    for (const Owed& o :
         {Owed{1000, "600.00", "610.00"}, Owed{400, "1200.00", "1270.00"}, Owed{1500, "100.00", "100.00"}}) {
        play({{Act::Stop, oct15}, pays(o.amount), {Act::Press, oct31}});
        EXPECT_EQ(owedBy8(), QString::fromLatin1(o.afterOctober)) << o.amount;
        play({{Act::Stop, oct15}, pays(o.amount), {Act::Press, oct31}, {Act::Press, nov25}});
        EXPECT_EQ(owedBy8(), QString::fromLatin1(o.afterNovember)) << o.amount;
    }
    play({{Act::Stop, jul15}, {Act::Press, aug16, next}});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT CONCAT_WS('|', mes, ciclo_escolar, num_alum_recargos, cantidad, fecha, "
                                        "terminado) FROM recargos ORDER BY id")),
              (QStringList{"7|2026-2027|12|1200.00|2027-07-15|1", "8|2027-2028|2|160.00|2027-08-16|1"}));
}

// The ledger check counts what the rule says: a cancelled receipt's lines
// applied nothing, and the payment rows a pending balance writes on a
// surcharge (concept id "0", as the line it pays) are no surcharges; a run's
// second surcharge of one charge is still counted, among them.
TEST_F(SurchargeSteps, TheLedgerCheckCountsCancellationsAndBalancesAsTheRuleDoes)
{
    struct Case {
        const char* name;
        bool cancel;      // the receipt that paid the surcharge and the fee is cancelled
        int applications; // its balance applied, and that receipt cancelled and applied again
        bool doubled;     // the run wrote a second surcharge of student 1's fee
        QStringList faults;
    };
    const QStringList doubledFaults{"1 charges surcharged more than once by one run",
                                    "1 runs whose count or total differ from their rows, or left unfinished",
                                    "1 fees paid in full while a surcharge of theirs is owed"};
    const Case cases[] = {
        {"a receipt cancelled", true, 0, false, {}},
        {"its balance applied", true, 1, false, {}},
        {"its balance applied, cancelled and applied again", true, 2, false, {}},
        {"a doubled surcharge", false, 0, true, doubledFaults},
        {"a doubled surcharge among cancellations and balances", true, 2, true, doubledFaults},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        ASSERT_EQ(billing::generateSurcharges(conn, kCycle, QDate(2026, 10, 15), QStringLiteral("caja")).state,
                  billing::SurchargeRun::State::Generated);
        const auto pay = [&](int amount) {
            const billing::SavedReceipt g = billing::saveReceipt(
                conn, {1, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, openChargesUpTo(conn, 1, amount)});
            EXPECT_EQ(g.state, billing::SavedReceipt::State::Saved);
            return g.recibo;
        };
        const auto cancel = [&](int recibo) {
            const billing::CancelledReceipt c =
                billing::cancelReceipt(conn, {1, recibo, true, QStringLiteral("CANCELADO"), kCycle});
            EXPECT_EQ(c.state, billing::CancelledReceipt::State::Cancelled);
            return c.id;
        };
        int recibo = pay(1100);
        if (k.cancel) {
            qint64 balance = cancel(recibo);
            for (int a = 1; a <= k.applications; ++a) {
                const billing::AppliedBalance b = billing::applyPendingBalance(conn, balance);
                EXPECT_EQ(b.state, billing::AppliedBalance::State::Applied);
                if (a < k.applications) balance = cancel(b.recibo);
            }
        }
        if (k.doubled)
            schoolSql(QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                                     "ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, "
                                     "recargo_corrida) SELECT 1, '0', 'RECARGO CUOTA 2', '2026-2027', '2026-10-15', "
                                     "'0001-01-01', 100, 100, id FROM recargos;"),
                      Names::Utf8mb4);
        EXPECT_EQ(surchargeLedgerFaults(conn), k.faults);
    }
}

// The cashier captured a fee and a run began before "Guardar": told the
// charges changed, the screen lists the student's charges again by itself,
// the run's surcharge first, and the next press saves what it lists.
TEST_F(SurchargeScreen, TheCashierToldTheChargesChangedListsThemAgainAndTheNextPressSaves)
{
    TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (1, '1', '0', '0');"),
                               QStringLiteral("kvr"));
    sesion.id_usuario = QStringLiteral("1");
    for (int m = 1; m <= 12; ++m) studentWithCharge(m, 2, "1000", "1000");
    // Another concept for sale, so loading the student tells nothing besides.
    schoolSql(QStringLiteral("INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);"
                             "INSERT INTO cuotas_concepto (id, concepto) VALUES (9, 'CREDENCIAL');"
                             "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, "
                             "precio, ciclo_actual) VALUES (9, 1, 'NO', 50, '2026-2027');"),
              Names::Utf8mb4);
    TF_cob_recibos* cashier = F_cob_recibos;
    cashier->show();
    const auto listed = [cashier] {
        QStringList out;
        for (int r = 1; r < cashier->minigrid->rows(); ++r)
            out << cashier->minigrid->cell(TF_cob_recibos::kChargeConcept, r) + QLatin1Char('|')
                       + cashier->minigrid->cell(TF_cob_recibos::kChargeDifference, r);
        return out;
    };
    const auto take = [cashier](int row, const char* amount) {
        const int last = cashier->StringGrid1->rows() - 1;
        cashier->StringGrid1ClickCell(TF_cob_recibos::kIdColumn, last);
        cashier->minigridDblClickCell(0, row);
        cashier->StringGrid1ClickCell(TF_cob_recibos::kCreditColumn, last);
        cashier->Eabono->setText(QString::fromLatin1(amount));
        cashier->EabonoKeyPress();
    };
    msgs.clear();
    cashier->Ematricula->setText(QStringLiteral("8"));
    cashier->EmatriculaKeyUp();
    EXPECT_EQ(msgs.texts(), QStringList{});
    EXPECT_EQ(listed(), QStringList{"CUOTA 2|1,000.00"});
    take(1, "1000");
    cashier->txtreferencia->setText(QStringLiteral("REF"));

    press(conn, QDate(2026, 10, 15), 1); // the run begins; student 8 is of its second step
    msgs.clear();
    cashier->btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{kChargesChanged});
    // The screen listed them again itself: the message asks for no reload.
    EXPECT_EQ(msgs.texts().value(0), "Los cargos del alumno cambiaron mientras se capturaba el recibo. Ya se muestran "
                                     "sus cargos actuales: vuelva a capturar el recibo.");
    EXPECT_EQ(listed(), (QStringList{"RECARGO CUOTA 2|100.00", "CUOTA 2|1,000.00"}));
    EXPECT_EQ(cashier->StringGrid1->cell(TF_cob_recibos::kIdColumn, 1), QString()) << "the old lines are gone";
    EXPECT_FALSE(cashier->btnGuardar->isEnabled()) << "an empty receipt offers no save";

    take(1, "100");
    EXPECT_TRUE(cashier->btnGuardar->isEnabled());
    take(2, "1000");
    cashier->txtreferencia->setText(QStringLiteral("REF"));
    msgs.clear();
    cashier->btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Guardado con éxito"});
    cashier->hide();
    EXPECT_EQ(selectRows(QStringLiteral("SELECT recibo, r_concepto, r_abono FROM recibos ORDER BY r_concepto DESC")),
              (QStringList{"1|PAGO RECARGO CUOTA 2|100.00", "1|PAGO CUOTA 2|1000.00"}));
    EXPECT_EQ(selectRows(QStringLiteral("SELECT SUM(diferencia) FROM movimientos_edocuenta WHERE ec_matricula = 8 "
                                        "AND ec_cargo <> 0")),
              QStringList{"0.00"});
}

} // namespace
