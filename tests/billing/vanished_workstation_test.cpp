// A workstation whose network vanishes in the middle of a save, while the
// server keeps its session (and what the session holds): the other
// workstation's save of the same rows goes through on its first press, once
// the server has ended the idle session; nothing is lost or written twice, and
// the vanished workstation's user learns that the save was not made.
#include "billing/receipts.h"
#include "billing/surcharges.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/tcp_relay.h"
#include "support/test_server.h"
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace testsupport;

namespace {

constexpr int kStudents = 12;
const QDate kWorkingDay(2026, 10, 15);

// One save of a workstation on `c`: what its user is told, in a word.
enum class Told { Saved, NotSaved, LostConnection, Other };

struct VanishCase {
    const char* id;
    const char* name;
    QByteArray cutAt; // the statement of the vanished save at which the network goes
    bool receipt;     // a receipt of student 1 (else the month's surcharge run)
    bool runStarted;  // an earlier press did the run's first step
};

class VanishedWorkstation : public ::testing::TestWithParam<VanishCase> {
protected:
    void SetUp() override
    {
        TestServer::instance().resetData();
        checks.setParams(schoolParams());
        schoolSql(
            QStringLiteral(
                "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, recargo, "
                "porc_recargo, dia, ciclo_actual) VALUES (2, 1, 1000, '2026-09-05', 1, 10, '10', '2026-2027');"
                "INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, ciclo_escolar, tipo_insc, status) "
                "SELECT seq, 'P', 'N', 1, 1, '2026-2027', 'Inscripción', 'Activo' FROM seq_1_to_%1;"
                "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, "
                "fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) SELECT seq, '2', 'CUOTA 2', '2026-2027', "
                "'2026-09-05', '2026-09-05', 1000, 0, 1000, '' FROM seq_1_to_%1;"
                "INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);")
                .arg(kStudents),
            Names::Utf8mb4);
        fee = queryValue(checks, QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE ec_matricula = 1"))
                  .toLongLong();
    }

    // The save of either workstation, as its screen runs it; `error` gets
    // the text of an unexpected failure.
    Told save(db::Connection& c, const VanishCase& k, QString& error)
    {
        try {
            if (k.receipt) {
                const billing::SavedReceipt r = billing::saveReceipt(
                    c, {1,
                        kCycle,
                        QStringLiteral("REF"),
                        billing::ChargeKind::Fee,
                        {{QStringLiteral("2"), QStringLiteral("CUOTA 2"), platform::Money::fromUnits(1000),
                          platform::Money::fromUnits(1000), fee}}});
                return r.state == billing::SavedReceipt::State::Saved      ? Told::Saved
                       : r.state == billing::SavedReceipt::State::NotSaved ? Told::NotSaved
                                                                           : Told::Other;
            }
            billing::SurchargeSteps steps;
            steps.studentsPerStep = 5;
            const billing::SurchargeRun r =
                billing::generateSurcharges(c, kCycle, kWorkingDay, QStringLiteral("caja"), steps);
            return r.state == billing::SurchargeRun::State::Generated ? Told::Saved : Told::Other;
        } catch (const db::Error& e) {
            if (e.isLostConnection()) return Told::LostConnection;
            error = e.message();
            return Told::Other;
        }
    }

    db::Connection checks{QStringLiteral("comprobacion"), db::OnLostConnection::Report};
    qint64 fee = 0; // student 1's fee
};

TEST_P(VanishedWorkstation, TheOtherWorkstationsSaveGoesThroughAndNothingIsLostOrDoubled)
{
    const VanishCase& k = GetParam();
    if (k.runStarted) {
        // An earlier press stopped after the run's first step (5 students).
        db::Connection earlier(QStringLiteral("antes"), db::OnLostConnection::Report);
        earlier.setParams(schoolParams());
        billing::SurchargeSteps steps;
        steps.studentsPerStep = 5;
        steps.progressed = [](int, int) { throw std::runtime_error("stopped"); };
        EXPECT_THROW(billing::generateSurcharges(earlier, kCycle, kWorkingDay, QStringLiteral("caja"), steps),
                     std::runtime_error);
        ASSERT_EQ(queryValue(checks, QStringLiteral("SELECT CONCAT(terminado, '|', ultima_matricula) FROM recargos")),
                  "0|5");
    }

    // Workstation A reaches the server through the relay; its network goes at
    // the chosen statement. It learns of it by its own read limit.
    TcpRelay relay(TestServer::instance().port());
    db::ConnectionParams viaRelay = schoolParams();
    viaRelay.port = relay.port();
    viaRelay.readTimeoutSec = 5;
    viaRelay.connectTimeoutSec = 2;
    db::Connection a(QStringLiteral("estacion-a"), db::OnLostConnection::Rerun);
    a.setParams(viaRelay);
    relay.armCut(k.cutAt, TcpRelay::Cut::Vanish);
    Told toldA = Told::Other;
    QString errorA, errorB;
    std::thread vanishing([&] { toldA = save(a, k, errorA); });
    for (int i = 0; i < 2000 && !relay.cutDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(relay.cutDone());

    // Workstation B, on its own network, saves the same rows: one press.
    db::Connection b(QStringLiteral("estacion-b"), db::OnLostConnection::Rerun);
    b.setParams(schoolParams());
    const auto t0 = std::chrono::steady_clock::now();
    const Told toldB = save(b, k, errorB);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    vanishing.join();
    RecordProperty("other_workstation_wait_s", QString::number(waited, 'f', 1).toStdString());
    std::printf("%s: the other workstation waited %.1f s\n", k.name, waited);

    EXPECT_EQ(toldB, Told::Saved) << errorB.toStdString();
    // The server ends the vanished session after its 20 s idle limit; the
    // other workstation is never held for the lock waits of the old tries.
    EXPECT_LT(waited, 40.0);
    EXPECT_EQ(toldA, k.receipt ? Told::NotSaved : Told::LostConnection) << errorA.toStdString();
    if (k.receipt) {
        EXPECT_EQ(queryRows(checks, QStringLiteral("SELECT recibo, r_matricula, r_abono FROM recibos")),
                  QStringList{"1|1|1000.00"});
        EXPECT_EQ(queryValue(checks, QStringLiteral("SELECT folio FROM docfolios")), "2");
        EXPECT_EQ(
            queryValue(checks, QStringLiteral("SELECT CONCAT(aplicado, '|', diferencia) FROM movimientos_edocuenta "
                                              "WHERE ec_matricula = 1 AND ec_idconcepto = '2'")),
            "1000.00|0.00");
        EXPECT_EQ(queryValue(checks, QStringLiteral("SELECT COUNT(*) FROM save_tokens")), "1");
    } else {
        EXPECT_EQ(
            queryValue(checks, QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT ec_matricula), '|', "
                                              "SUM(ec_cargo)) FROM movimientos_edocuenta WHERE ec_idconcepto = '0'")),
            "12|12|1200.00");
        EXPECT_EQ(
            queryRows(checks,
                      QStringLiteral("SELECT num_alum_recargos, cantidad, terminado, ultima_matricula FROM recargos")),
            QStringList{"12|1200.00|1|12"});
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, VanishedWorkstation,
                         ::testing::Values(
                             // Its step has locked the run's row and written nothing yet.
                             VanishCase{"SurchargeStepHoldingItsRunsRow", "a surcharge step, the run's row locked",
                                        "SELECT DISTINCT ec_matricula FROM recargos_cargos", false, true},
                             // Its step has written its surcharges and marked their fees.
                             VanishCase{"SurchargeStepAfterItsWrites", "a surcharge step, its surcharges written",
                                        "UPDATE recargos SET ultima_matricula", false, false},
                             // The receipt holds the student's fee, the counter and AplicaSaldo's writes.
                             VanishCase{"ReceiptOfTheSameStudent", "a receipt of the same student",
                                        "CALL EscribeRecibo", true, false}),
                         [](const ::testing::TestParamInfo<VanishCase>& i) { return std::string(i.param.id); });

} // namespace
