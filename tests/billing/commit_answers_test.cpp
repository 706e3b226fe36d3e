// The billing saves that add charges, each with its COMMIT answered by an
// error after the server applied it (or by a certification abort before it
// ran), then pressed again: every one is single by its natural key, so the
// charges are stored once and the user is told they were saved or that the
// outcome is unknown.
#include "billing/balance_import.h"
#include "billing/cafeteria_charges.h"
#include "billing/charge_generation.h"
#include "billing/surcharges.h"
#include "platform/db/query.h"
#include "support/commit_answers.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/test_server.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Runs five billing saves through a relay to the test database and compares, after each press,
// what the user is told and what was stored. The fixture holds two sessions: the saves go through
// the relay, while the checks read straight from the server. Each table entry joins the function
// that seeds the school, a press whose result or error becomes text, a reader of the rows it
// touches, and the texts expected of a press that stores and of one that finds its work done. The
// whole table then goes to a shared helper, which drives the relay and the presses.
const QString kCycle = QStringLiteral("2026-2027");

// Students 1 (charges to generate), 2 (the cafeteria), 3 (an overdue fee
// that draws a surcharge), 4 (a legacy balance and an advance of October
// 2014); the plans of level 1 and the receipt counter.
void school()
{
    // The inserts use fixed ids and flags still at '0'; clearing first lets this run again for
    // each save and start from the same rows.
    TestServer::instance().resetData();
    // Of the seeded charges, only student 3's belongs to a concept whose plan has recargo 1, so
    // the surcharge case has a single fee to work on. Student 4's referencia_antigua, A400, is the
    // first cell of the rows that balanceRow builds.
    schoolSql(QStringLiteral(R"SQL(
INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');
INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (3, 'PRIMERO', 1, '1', '1');
INSERT INTO cuotas_concepto (id, concepto, frecuencia_de_pago) VALUES
  (1, 'INSCRIPCIÓN', 'Único'), (2, 'MENSUALIDAD SEPTIEMBRE', 'Mensual'), (4, 'SERVICIO DE COMEDOR', 'Mensual'),
  (6, 'MENSUALIDAD CON RECARGO', 'Mensual');
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago, recargo,
  porc_recargo, dia, ciclo_actual) VALUES
  (1, 1, 'SI', 3000, '2026-08-15', 0, 0, '', '2026-2027'), (2, 1, 'SI', 1000, '2026-09-05', 0, 0, '', '2026-2027'),
  (6, 1, 'SI', 1000, '2026-09-05', 1, 10, '10', '2026-2027');
INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, ciclo_escolar, tipo_insc, status, comedor,
  fecha_comedor, comedor_generado, referencia_antigua) VALUES
  (1, 'LÓPEZ', 'ANA', 1, 3, '2026-2027', 'Inscripción', 'Activo', 0, NULL, '0', ''),
  (2, 'NÚÑEZ', 'JOSÉ', 1, 3, '2026-2027', 'Inscripción', 'Activo', 1, '2026-09-15', '0', ''),
  (3, 'RUIZ', 'EVA', 1, 3, '2026-2027', 'Inscripción', 'Activo', 0, NULL, '0', ''),
  (4, 'GÓMEZ', 'LUIS', 1, 3, '2026-2027', 'Inscripción', 'Activo', 0, NULL, '0', 'A400');
INSERT INTO historial_insc (matricula_alumno, status, fecha, ciclo_escolar, cuota_generada) VALUES
  (1, 'Inscripción', '2026-08-01', '2026-2027', '0');
INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha,
  fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) VALUES
  (3, '6', 'MENSUALIDAD CON RECARGO', '2026-2027', '2026-09-05', '2026-09-05', 1000, 0, 1000, ''),
  (4, '29', 'MENSUALIDAD OCTUBRE', '2014-2015', '2014-08-01', '2014-10-05', 2000, 0, 2000, '');
INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);
)SQL"),
              Names::Utf8mb4);
}

// A row of the legacy balance file: its nine columns as read.
billing::BalanceRow balanceRow(const QString& feeConcept, const QDate& date, qint64 amount)
{
    // The date and amount are given once and written both as cell text and as typed fields, so the
    // two agree: 2014-06-01 and 1500 become the cells "2014-06-01" and "1500" as well as fecha and
    // monto. The fixed auxDate and cuota likewise repeat the seventh and eighth cells; change them
    // together.
    billing::BalanceRow r;
    r.gridCells = {QStringLiteral("A400"),       QStringLiteral("PREVA"),    feeConcept,
                   QStringLiteral("2014-2015"),  date.toString(Qt::ISODate), QString::number(amount),
                   QStringLiteral("2014-06-05"), QStringLiteral("1"),        QStringLiteral("0")};
    r.fecha = date;
    r.monto = platform::Money::fromUnits(amount);
    r.auxDate = QDate(2014, 6, 5);
    r.cuota = 1;
    return r;
}

// Keeps the session under test apart from the one that checks it, so a COMMIT answer altered on
// the relay cannot disturb the reading of what the server holds.
class BillingCommitAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::ConnectionParams p = schoolParams();
        // Only the port differs from the direct session's: same server and database, reached
        // through the relay.
        p.port = relay.port();
        conn.setParams(p);
        direct.setParams(schoolParams());
    }
    // What the user is told of a press: the outcome's name, or the text of
    // the error its screen shows.
    template <class Press> std::function<QStringList()> told(Press press)
    {
        // The press is copied into the returned function, but the presses themselves capture the
        // test's locals by reference, so the result must be called before the test body ends. Only
        // db::Error becomes text; another exception passes through to the caller.
        return [press] {
            try {
                return QStringList{press()};
            } catch (const db::Error& e) {
                return QStringList{db::userText(e)};
            }
        };
    }
    // Read on a session of its own, straight to the server.
    QStringList rows(const QString& select) { return queryRows(direct, select); }
    QStringList ledger(const QString& where)
    {
        // idmov gives the order but is not selected, so the lists compare by content, whatever ids
        // the server gave. A charge stored twice still shows, as a repeated line.
        return rows(QStringLiteral("SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_fecha, "
                                   "ec_cargo, diferencia FROM movimientos_edocuenta WHERE ")
                    + where + QStringLiteral(" ORDER BY idmov"));
    }

    // Declared before the connections: members are destroyed in reverse order, so the relay
    // outlives the session that runs through it.
    TcpRelay relay{TestServer::instance().port()};
    db::Connection conn{QStringLiteral("caja"), db::OnLostConnection::Report};
    db::Connection direct{QStringLiteral("lectura"), db::OnLostConnection::Rerun};
};

TEST_F(BillingCommitAnswers, EveryChargeSaveIsStoredOnce)
{
    // The second amount is 999.50 while the seeded plan says 1000, so the ledger shows whether the
    // amount handed over was stored or the plan's price.
    const std::vector<billing::GeneratedCharge> generated = {
        {1, QStringLiteral("INSCRIPCIÓN"), QDate(2026, 8, 1), platform::Money::fromUnits(3000)},
        {2, QStringLiteral("MENSUALIDAD SEPTIEMBRE"), QDate(2026, 9, 5), platform::Money::fromCents(99950)}};
    // Worked out once, outside the press, so that a repeated press sends the very same months. The
    // start date is student 2's fecha_comedor.
    const std::vector<billing::CafeteriaMonth> months =
        billing::genera_comedor(QDate(2026, 9, 15), QDate(), QStringLiteral("DGB"), kCycle);
    // Two equal rows are two charges, not a repeat: the first press must store both and a later
    // one none. A key that merely dropped equal rows would give 1 instead of the expected 2.
    const std::vector<billing::BalanceRow> charges = {
        balanceRow(QStringLiteral("COLEGIATURA JUNIO"), QDate(2014, 6, 1), 1500),
        balanceRow(QStringLiteral("COLEGIATURA JUNIO"), QDate(2014, 6, 1), 1500)};
    // The advance of 2500 is for October 2014, where student 4 has a charge with 2000 outstanding.
    const std::vector<billing::BalanceRow> advances = {
        balanceRow(QStringLiteral("COLEGIATURA (OCT/2014) ANTPO."), QDate(2014, 9, 10), 2500)};
    // The enum type is deduced from the state alone, which lets each call give its pairs in plain
    // braces. A state not listed becomes "other", which matches no expected text and so fails the
    // comparison.
    const auto name = [](auto state, std::initializer_list<std::pair<decltype(state), const char*>> names) {
        for (const auto& [s, n] : names)
            if (s == state) return QString::fromLatin1(n);
        return QStringLiteral("other");
    };
    using Save = billing::SaveResult;
    using Cafeteria = billing::CafeteriaSave;
    using Run = billing::SurchargeRun::State;
    const std::vector<PressedSave> saves = {
        {"the charges generated for a student",
         school,
         told([&] {
             return name(billing::saveGeneratedCharges(conn, 1, kCycle, generated),
                         {{Save::Saved, "Saved"}, {Save::AlreadyGenerated, "AlreadyGenerated"}});
         }),
         [this] {
             // The flag is read together with the charges, so charges stored without their mark,
             // or the mark without its charges, would show.
             return ledger(QStringLiteral("ec_matricula = 1"))
                    + rows(QStringLiteral("SELECT cuota_generada FROM historial_insc WHERE matricula_alumno = 1"));
         },
         {QStringLiteral("Saved")},
         {QStringLiteral("AlreadyGenerated")}},
        {"the cafeteria months of a student",
         school,
         told([&] {
             return name(billing::saveCafeteria(conn, 2, kCycle, months),
                         {{Cafeteria::Saved, "Saved"}, {Cafeteria::AlreadyGenerated, "AlreadyGenerated"}});
         }),
         [this] {
             return ledger(QStringLiteral("ec_matricula = 2"))
                    + rows(QStringLiteral("SELECT comedor_generado FROM alumnos WHERE matricula = 2"));
         },
         {QStringLiteral("Saved")},
         {QStringLiteral("AlreadyGenerated")}},
        {"the legacy balance's charges, two identical rows",
         school,
         told([&] {
             // The list names the student of each row by position, hence 4 twice for two rows. The
             // text compared is the count returned.
             return QString::number(billing::saveImportedCharges(conn, charges, {4, 4}));
         }),
         [this] { return ledger(QStringLiteral("ec_idconcepto = 'PREVA'")); },
         {QStringLiteral("2")},
         {QStringLiteral("0")}},
        {"the legacy balance's advance",
         school,
         told([&] {
             const billing::AppliedAdvances a = billing::applyAdvances(conn, advances, {4});
             return QStringLiteral("%1 reduced, %2 repeated").arg(a.reduced).arg(a.repeated);
         }),
         [this] {
             // An advance changes an existing charge, so counting rows would not be enough: a
             // second reduction would show in diferencia, and a second record in the other two
             // tables.
             return ledger(QStringLiteral("ec_matricula = 4"))
                    + rows(QStringLiteral("SELECT matricula, concepto, monto FROM importacion_anticipos"))
                    + rows(QStringLiteral("SELECT matricula, saldo_cancelado FROM cancela_recibo"));
         },
         {QStringLiteral("1 reduced, 0 repeated")},
         {QStringLiteral("0 reduced, 1 repeated")}},
        {"the surcharge run of a month",
         school,
         told([&] {
             // September 20 falls after both the fee's date, September 5, and the plan's dia of
             // 10.
             return name(billing::generateSurcharges(conn, kCycle, QDate(2026, 9, 20), QStringLiteral("caja")).state,
                         {{Run::Generated, "Generated"}, {Run::AlreadyGenerated, "AlreadyGenerated"}});
         }),
         [this] {
             // Besides the surcharges, the run's summary and its log entries are read, so a repeat
             // that added no charge but left a second summary or log line would still be seen.
             return ledger(QStringLiteral("ec_concepto LIKE 'RECARGO %'"))
                    + rows(QStringLiteral("SELECT mes, num_alum_recargos, cantidad, ciclo_escolar, "
                                          "terminado FROM recargos"))
                    + rows(QStringLiteral("SELECT modulo, tipo_mov FROM log"));
         },
         {QStringLiteral("Generated")},
         {QStringLiteral("AlreadyGenerated")}},
    };
    expectStoredOnceUnderEveryCommitAnswer(relay, saves);
}

} // namespace
