// The cashier: a payment from the screen to the ledger, the receipt, the
// dashboard and the printed receipt; strict due order; refusals; the single
// transaction of the save; two cashiers at once.
#include "billing/charge_generation.h"
#include "billing/frm_cob_recibos.h"
#include "billing/receipts.h"
#include "core/conexiones.h"
#include "core/dashboard.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/render.h"
#include "platform/ui/fit.h"
#include "support/app_fixture.h"
#include "support/lock_waits.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/tcp_relay.h"
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace testsupport;

namespace {

const QString kCashierTitle = QStringLiteral("Cobranza - Recibo");

QString sqlDate(const QDate& d) { return d.toString(Qt::ISODate); }

// Each test starts with students 7, 8 and 9 owing the same three charges and with 15 as the next
// receipt number. The tests drive the form's handlers as a cashier would and check the result in
// the database over a second connection.
class ReceiptCollection : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("1");
        sesion.username = QStringLiteral("cajero");
        sesion.homoclave = QStringLiteral("TST");
        sesion.empresa = QStringLiteral("EMPRESA PRUEBA SC");
        sesion.ciclo_escolar = kCycle;
        // Set to the same date the charges below are reckoned from, so "due" means the same to the
        // screen and to the expectations.
        sesion.fecha_sistema = today;
        // The first row lets the user add records, which the save requires; the second holds the
        // authorization for receipts, which closing the screen sets back to '0'.
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO permisos_catalogos VALUES (1, '1', '0', '0');"
                           "INSERT INTO permisos (id, username, recibos) VALUES (1, 'cajero', '1');"),
            QStringLiteral("kvr"));
        // Concepts 1 to 3 are fees ("SI"), which become charges of the students. Concepts 4 and 5
        // are not ("NO") and are sold from the list lbExtra at 800.00 and 50.50.
        schoolSql(QStringLiteral(R"SQL(
INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');
INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (3, 'PRIMERO', 1, '1', '1');
INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (100, 'A', 3);
INSERT INTO cuotas_concepto (id, concepto, frecuencia_de_pago) VALUES
  (1, 'INSCRIPCIÓN', 'Único'), (2, 'MENSUALIDAD SEPTIEMBRE', 'Mensual'), (3, 'MENSUALIDAD OCTUBRE', 'Mensual'),
  (4, 'UNIFORME', 'Único'), (5, 'CREDENCIAL', 'Único');
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago, ciclo_actual) VALUES
  (1, 1, 'SI', 3000, '2026-08-15', '2026-2027'), (2, 1, 'SI', 1500, '2026-09-05', '2026-2027'),
  (3, 1, 'SI', 1500, '2026-10-05', '2026-2027'), (4, 1, 'NO', 800, NULL, '2026-2027'), (5, 1, 'NO', 50.5, NULL, '2026-2027');
INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 15);
)SQL"),
                  Names::Utf8mb4);
        for (int m : {7, 8, 9}) {
            schoolSql(
                QStringLiteral("INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, "
                               "id_grupo, ciclo_escolar, tipo_insc, status) VALUES (%1, 'LOPEZ', 'PEREZ', 'ANA', 1, 3, "
                               "100, '2026-2027', 'Inscripción', 'Activo');")
                    .arg(m),
                Names::Utf8mb4);
            // The program's own routine writes the charges, so the ledger rows are as it leaves
            // them. Each student owes 6,000.00: 4,500.00 already due and 1,500.00 due in ten days.
            ASSERT_EQ(
                billing::saveGeneratedCharges(
                    conn, m, kCycle,
                    {{1, QStringLiteral("INSCRIPCIÓN"), today.addDays(-60), platform::Money::fromUnits(3000)},
                     {2, QStringLiteral("MENSUALIDAD SEPTIEMBRE"), today.addDays(-30),
                      platform::Money::fromUnits(1500)},
                     {3, QStringLiteral("MENSUALIDAD OCTUBRE"), today.addDays(10), platform::Money::fromUnits(1500)}}),
                billing::SaveResult::Saved);
        }
        f = F_cob_recibos;
        // Shown only after the counter row exists, because the form displays the next number, 15,
        // without further action.
        f->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { f->hide(); }

    // What a person does on the screen.
    void loadStudent(const QString& m)
    {
        // Setting the text alone loads nobody; the key handler stands for Enter on the number and
        // does the loading.
        f->Ematricula->setText(m);
        f->EmatriculaKeyUp();
    }
    // Row 0 holds the titles, so this is the number of receipt lines and also the row being filled
    // in.
    int last() const { return f->StringGrid1->rows() - 1; }
    // A click on the line's id cell opens the charge list and a double click there takes the
    // charge. Rows count from 1. Taking can be refused, and then the line stays empty.
    void takeCharge(int row)
    {
        f->StringGrid1ClickCell(TF_cob_recibos::kIdColumn, last());
        f->minigridDblClickCell(0, row);
    }
    // Acts on the last line. A payment in full appends an empty line for the next charge, a part
    // payment does not, so calling pay() again after a part payment changes the same line.
    void pay(const QString& amount)
    {
        f->StringGrid1ClickCell(TF_cob_recibos::kCreditColumn, last());
        f->Eabono->setText(amount);
        f->EabonoKeyPress();
    }
    QString cell(int col, int row) const { return f->StringGrid1->cell(col, row); }
    // A "No Cuota" sale of UNIFORME (800.00), ready to save, on the loaded student.
    void uniformSale()
    {
        // Switching the type clears the receipt lines and fills in the reference by itself, so
        // nothing is typed for it. Row 1 of lbExtra is UNIFORME.
        f->rbnocuota->click();
        f->StringGrid1KeyUp(Qt::Key_F10);
        f->lbExtraDblClickCell(0, 1);
        pay(QStringLiteral("800"));
    }

    QStringList selectRows(const QString& sql) { return queryRows(conn, sql); }
    // The number the next receipt will get, not the last one given. Without a counter row it is 0.
    int folio() { return selectRows(QStringLiteral("SELECT folio FROM docfolios")).value(0).toInt(); }
    // The charges of a student in the order they were written, as concept, paid and still owed.
    // Payments are left out, since their ec_cargo is 0.
    QStringList charges(int m)
    {
        return selectRows(QStringLiteral("SELECT ec_concepto, aplicado, diferencia FROM movimientos_edocuenta "
                                         "WHERE ec_matricula = %1 AND ec_cargo <> 0 ORDER BY idmov")
                              .arg(m));
    }
    // The complete ledger, receipts and counter. Equal snapshots before and after mean that
    // nothing was added or changed and that no number was used up.
    QStringList snapshot()
    {
        return selectRows(QStringLiteral("SELECT * FROM movimientos_edocuenta ORDER BY idmov"))
               + selectRows(QStringLiteral("SELECT * FROM recibos"))
               + selectRows(QStringLiteral("SELECT * FROM docfolios"));
    }

public:
    // These members are public because some tests pass the fixture to lambdas as a
    // ReceiptCollection&, and protected members cannot be reached through a reference to the base
    // class. The date is taken once per test, so charges and expected rows agree on it.
    const QDate today = QDate::currentDate();
    // Separate from dm->CONEXION_COLEGIO, which the screen saves on, so the checks see only what
    // the screen has committed.
    db::Connection conn{QStringLiteral("test-cobro"), db::OnLostConnection::Report};
    MessageRecorder msgs;
    TF_cob_recibos* f = nullptr;

    ReceiptCollection() { conn.setParams(TestServer::instance().params(QStringLiteral("aulario_TST"))); }
};

// Two full payments and one of 1,000.00 out of 1,500.00 go the whole way: the lines on the screen,
// the receipt rows, the ledger, the dashboard's sums and the printed page.
TEST_F(ReceiptCollection, PaysTwoChargesInFullAndAThirdInPart)
{
    EXPECT_EQ(f->ERecibo->text(), "15");
    loadStudent(QStringLiteral("7"));
    ASSERT_TRUE(msgs.messages.empty()) << msgs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->ENombre->text(), QStringLiteral("ANA LOPEZ PEREZ"));
    EXPECT_EQ(f->Egrupo->text(), QStringLiteral("PRIMERO A de PRIMARIA"));
    // The titles plus three charges; lbExtra likewise has its titles plus the two concepts that
    // are not fees.
    ASSERT_EQ(f->minigrid->rows(), 4);
    EXPECT_EQ(f->minigrid->cell(1, 1), QStringLiteral("INSCRIPCIÓN"));
    EXPECT_EQ(f->lbExtra->rows(), 3);
    EXPECT_FALSE(f->btnGuardar->isEnabled());

    takeCharge(1);
    EXPECT_TRUE(f->CPanel1->isHidden());
    pay(QStringLiteral("3000"));
    takeCharge(2);
    pay(QStringLiteral("1500.00"));
    takeCharge(3);
    pay(QStringLiteral("1000"));
    EXPECT_EQ(last(), 3) << "a part payment appends no line";
    // A part payment is named "ABONO" and a full one "PAGO". The balance is 1,500 - 1,000 =
    // 500.00, and the total 3,000 + 1,500 + 1,000 = 5,500.00.
    EXPECT_EQ(cell(TF_cob_recibos::kConceptColumn, 3), QStringLiteral("ABONO MENSUALIDAD OCTUBRE"));
    EXPECT_EQ(cell(TF_cob_recibos::kBalanceColumn, 3), "500.00");
    EXPECT_EQ(f->Etotal->text(), "5,500.00");
    EXPECT_TRUE(f->btnGuardar->isEnabled());

    // The reference is stored in ec_idconcepto of the payment rows, in the place where a charge
    // has its concept id.
    f->txtreferencia->setText(QStringLiteral("TST0000071"));
    f->btnGuardarClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("Guardado con éxito"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Recibo #15"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(f->ult_recibo, 15);
    // 15 was given out, so the counter already stands at 16. The student box is locked until
    // "Nuevo", as the screen now stands for a saved receipt.
    EXPECT_EQ(folio(), 16);
    EXPECT_TRUE(f->btnImprimir->isEnabled());
    EXPECT_FALSE(f->btnGuardar->isEnabled());
    EXPECT_FALSE(f->Ematricula->isEnabled());
    EXPECT_FALSE(f->bbuscar->isEnabled());

    const QString d = sqlDate(today);
    // The last column compares r_idmov with the id of the charge it should point to, so 1 means
    // that the receipt row is tied to the charge it paid.
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_abono, "
                  "r_idmov = (SELECT idmov FROM movimientos_edocuenta WHERE ec_idconcepto = r_idconcepto "
                  "AND ec_matricula = 7 AND ec_cargo <> 0) FROM recibos ORDER BY id_recibo")),
              (QStringList{"15|7|1|PAGO INSCRIPCIÓN|2026-2027|" + d + "|3000.00|1",
                           "15|7|2|PAGO MENSUALIDAD SEPTIEMBRE|2026-2027|" + d + "|1500.00|1",
                           "15|7|3|ABONO MENSUALIDAD OCTUBRE|2026-2027|" + d + "|1000.00|1"}));
    // A payment is a ledger row of its own, with ec_cargo 0 and the amount in ec_abono. Its
    // aplicado and diferencia stay 0: what has been paid and what is owed are kept on the charge,
    // checked next.
    EXPECT_EQ(
        selectRows(QStringLiteral(
            "SELECT ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha, fecha_aux_recargos, "
            "ec_cargo, ec_abono, aplicado, diferencia, status FROM movimientos_edocuenta "
            "WHERE num_recibo = 15 ORDER BY idmov")),
        (QStringList{"TST0000071|PAGO INSCRIPCIÓN|2026-2027|3|" + d + "|" + d + "|0.00|3000.00|0.00|0.00|0",
                     "TST0000071|PAGO MENSUALIDAD SEPTIEMBRE|2026-2027|3|" + d + "|" + d + "|0.00|1500.00|0.00|0.00|0",
                     "TST0000071|ABONO MENSUALIDAD OCTUBRE|2026-2027|3|" + d + "|" + d + "|0.00|1000.00|0.00|0.00|0"}));
    EXPECT_EQ(charges(7), (QStringList{QStringLiteral("INSCRIPCIÓN|3000.00|0.00"),
                                       "MENSUALIDAD SEPTIEMBRE|1500.00|0.00", "MENSUALIDAD OCTUBRE|1000.00|500.00"}));
    // Student 8 has charges with the same concept ids, so this shows that the payment was applied
    // by student as well as by concept.
    EXPECT_EQ(charges(8).join(QLatin1Char(',')),
              QStringLiteral("INSCRIPCIÓN|0.00|3000.00,MENSUALIDAD SEPTIEMBRE|0.00|1500.00,"
                             "MENSUALIDAD OCTUBRE|0.00|1500.00"));

    // The dashboard sees the new balance: students 8 and 9 still owe everything.
    db::Query q(conn);
    // Up to thirty days ahead October counts: 500 for student 7 and 6,000 each for 8 and 9 make
    // 12,500. Up to today it does not: student 7 owes nothing and the others 4,500 each, 9,000 in
    // all.
    const core::ChargesSummary r = core::chargesSummary(q, today.addDays(30));
    EXPECT_EQ(r.saldo.format(), "12,500.00");
    EXPECT_EQ(r.alumnos, 3);
    EXPECT_EQ(core::chargesSummary(q, today).saldo.format(), "9,000.00");

    // "Imprimir" previews receipt 15 at 70 %.
    std::vector<report::Document> docs;
    std::vector<report::Zoom> zooms;
    // Takes the place of the preview window and keeps the document and zoom instead. The call
    // returns the handler that was set before.
    const auto prev = report::setPreviewHandler([&](const report::Document& doc, report::Zoom z) {
        docs.push_back(doc);
        zooms.push_back(z);
    });
    msgs.clear();
    f->btnImprimirClick();
    // Put back before the first ASSERT, which could leave the test: the handler refers to docs and
    // zooms, local variables that would then be gone.
    report::setPreviewHandler(prev);
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("IMPRIMIR RECIBO #15"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Atención"));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(zooms[0], report::Zoom::percentOf(70));
    EXPECT_EQ(
        docs[0].texts(QStringLiteral("r_concepto")),
        (QStringList{QStringLiteral("PAGO INSCRIPCIÓN"), "PAGO MENSUALIDAD SEPTIEMBRE", "ABONO MENSUALIDAD OCTUBRE"}));
    EXPECT_EQ(docs[0].texts(QStringLiteral("r_abono")), (QStringList{"3,000.00", "1,500.00", "1,000.00"}));
    EXPECT_EQ(docs[0].texts(QStringLiteral("total")), QStringList{"5,500.00"});
    EXPECT_EQ(docs[0].texts(QStringLiteral("recibo")), QStringList{"Recibo: 15"});
    EXPECT_EQ(docs[0].texts(QStringLiteral("nombre")), QStringList{"LOPEZ PEREZ ANA"});
    // Only the part of October already due counts as pending: it falls due in ten days.
    EXPECT_EQ(docs[0].texts(QStringLiteral("saldoPendiente")), QStringList{"Saldo Pendiente: $ 0.00"});
    // q1 is shared by the program, so a query left open after the preview would reach whoever uses
    // it next.
    EXPECT_TRUE(dm->q1.columnCount() == 0) << "the detail query is closed after the preview";

    // "Nuevo" shows the next number.
    f->btnLimpiarClick();
    EXPECT_EQ(f->ERecibo->text(), "16");
    EXPECT_TRUE(f->Ematricula->isEnabled());
}

// A charge re-priced below what was paid on it leaves a credit (a negative
// diferencia): it is no charge to pay. The cashier neither lists nor checks
// it, the family owes nothing for it, the dashboard does not count it, and a
// receipt of the next fee goes through with that fee's amount.
TEST_F(ReceiptCollection, ACreditIsNoChargeToPay)
{
    // Students 7 and 8 have 3,000 paid on a charge now worth 2,700, which leaves -300. Student 8
    // has nothing else open, while student 7 still owes September and October.
    schoolSql(
        QStringLiteral(
            "UPDATE movimientos_edocuenta SET ec_cargo = 2700, aplicado = 3000, diferencia = -300 "
            "WHERE ec_matricula IN (7, 8) AND ec_idconcepto = '1';"
            "UPDATE movimientos_edocuenta SET aplicado = ec_cargo, diferencia = 0 WHERE ec_matricula = 8 AND ec_idconcepto <> '1';"),
        Names::Utf8mb4);
    EXPECT_TRUE(core::tiene_adeudo(QStringLiteral("7")));
    EXPECT_FALSE(core::tiene_adeudo(QStringLiteral("8"))) << "a family that paid more than it owes owes nothing";
    db::Query q(conn);
    // Student 7 owes 1,500 + 1,500, student 8 nothing and student 9 6,000, which makes 9,000. Were
    // the two credits taken off, the sum would be 8,400.
    EXPECT_EQ(core::chargesSummary(q, today.addDays(30)).saldo.format(), "9,000.00");

    loadStudent(QStringLiteral("7"));
    // The titles and two charges: the credit has no row, so September, not the enrolment, is the
    // first that can be taken.
    ASSERT_EQ(f->minigrid->rows(), 3);
    EXPECT_EQ(f->minigrid->cell(1, 1), QStringLiteral("MENSUALIDAD SEPTIEMBRE"));
    takeCharge(1);
    pay(QStringLiteral("1500"));
    f->txtreferencia->setText(QStringLiteral("TST0000071"));
    f->btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Guardado con éxito"});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT r_concepto, r_abono FROM recibos WHERE recibo = 15")),
              QStringList{"PAGO MENSUALIDAD SEPTIEMBRE|1500.00"});
    // The credit is still -300 after the save. It was not used up towards September, whose 1,500
    // were paid in full.
    EXPECT_EQ(charges(7), (QStringList{QStringLiteral("INSCRIPCIÓN|3000.00|-300.00"),
                                       "MENSUALIDAD SEPTIEMBRE|1500.00|0.00", "MENSUALIDAD OCTUBRE|0.00|1500.00"}));
}

// Paying an earlier cycle's charge writes the payment in that charge's cycle,
// so each cycle's statement balances its own charges: what a cycle's rows
// charge less what they pay is what its charges still owe.
TEST_F(ReceiptCollection, APaymentOfAnEarlierCycleGoesToItsChargesCycle)
{
    // Due 200 days ago, so this charge of the earlier cycle comes before the other three in the
    // list and must be taken first.
    schoolSql(
        QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                       "ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) VALUES "
                       "(9, '9', 'MENSUALIDAD JUNIO', '2025-2026', 3, '%1', '%1', 500, 500, '0');")
            .arg(sqlDate(today.addDays(-200))),
        Names::Utf8mb4);
    loadStudent(QStringLiteral("9"));
    ASSERT_EQ(f->minigrid->cell(1, 1), QStringLiteral("MENSUALIDAD JUNIO"));
    takeCharge(1);
    pay(QStringLiteral("500"));
    takeCharge(2);
    pay(QStringLiteral("3000"));
    f->txtreferencia->setText(QStringLiteral("TST0000091"));
    f->btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Guardado con éxito"});
    // One receipt holds lines of two cycles: each line carries the cycle of its charge, not the
    // one of the session.
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT r_concepto, r_ciclo_escolar FROM recibos WHERE recibo = 15 ORDER BY id_recibo")),
              (QStringList{"PAGO MENSUALIDAD JUNIO|2025-2026", QStringLiteral("PAGO INSCRIPCIÓN|2026-2027")}));
    // The fourth column is charged less paid and the fifth what the charges say is still owed; the
    // CASE leaves payment rows out of it. They must agree: 500 - 500 = 0 for the old cycle and
    // 6,000 - 3,000 = 3,000 for the current one, which is September and October at 1,500 each.
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT ec_ciclo_escolar, SUM(ec_cargo), SUM(ec_abono), SUM(ec_cargo) - SUM(ec_abono), "
                  "SUM(CASE WHEN ec_cargo <> 0 THEN diferencia ELSE 0 END) FROM movimientos_edocuenta "
                  "WHERE ec_matricula = 9 AND status <> 'C' GROUP BY ec_ciclo_escolar ORDER BY 1")),
              (QStringList{"2025-2026|500.00|500.00|0.00|0.00", "2026-2027|6000.00|3000.00|3000.00|3000.00"}));
}

// The lists show amounts as "#,##0.00" and every column at the opening size;
// the receipt lines keep two decimals without separators; the open-charge
// list shows several rows.
TEST_F(ReceiptCollection, ListsShowEveryColumnAndTheirAmountsWithSeparators)
{
    loadStudent(QStringLiteral("7"));
    f->StringGrid1ClickCell(TF_cob_recibos::kIdColumn, last());
    // The panel has just been opened, and its sizes are right only once the pending layout events
    // have run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->CPanel1->isVisible());
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeCharge, 1), QStringLiteral("3,000.00"));
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeDifference, 2), QStringLiteral("1,500.00"));
    EXPECT_EQ(f->lbExtra->cell(2, 1), QStringLiteral("800.00"));
    EXPECT_TRUE(ui::showsAllColumns(*f->minigrid));
    // Room for at least four rows of the default height, so the three charges can be seen without
    // scrolling.
    EXPECT_GE(f->minigrid->viewport()->height(), 4 * f->minigrid->verticalHeader()->defaultSectionSize());
    takeCharge(1);
    pay(QStringLiteral("1000"));
    QCoreApplication::processEvents();
    // The same 3,000 reads "3,000.00" in the charge list and "3000.00" on the receipt line. The
    // balance is 3000 - 1000 = 2000.00.
    EXPECT_EQ(cell(TF_cob_recibos::kChargeColumn, 1), QStringLiteral("3000.00"));
    EXPECT_EQ(cell(TF_cob_recibos::kBalanceColumn, 1), QStringLiteral("2000.00"));
    EXPECT_TRUE(ui::showsAllColumns(*f->StringGrid1));
}

// Walks through taking, refusing, releasing and taking again, on a list where two charges have the
// same date and the same concept id. A taken charge is marked "Si" in the list, and that mark has
// to follow the lines as they come and go.
TEST_F(ReceiptCollection, ChargesAreTakenInStrictDueOrder)
{
    // A surcharge (0001-01-01) comes before everything; two charges of one date
    // follow ec_idconcepto as text, then idmov: the order AplicaSaldo pays in.
    schoolSql(
        QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, "
            "fecha_aux_recargos, ec_cargo, diferencia, status) VALUES "
            "(7, '0', 'RECARGO INSCRIPCIÓN', '2026-2027', '%1', '0001-01-01', 100, 100, '0'),"
            "(7, '0', 'RECARGO SEPTIEMBRE', '2026-2027', '%1', '0001-01-01', 100, 100, '0');")
            .arg(sqlDate(today)),
        Names::Utf8mb4);
    loadStudent(QStringLiteral("7"));
    // The titles, two surcharges and three fees. The surcharges tie on date and concept id, so the
    // order in which they were inserted decides.
    ASSERT_EQ(f->minigrid->rows(), 6);
    EXPECT_EQ(f->minigrid->cell(1, 1), QStringLiteral("RECARGO INSCRIPCIÓN"));
    EXPECT_EQ(f->minigrid->cell(1, 2), QStringLiteral("RECARGO SEPTIEMBRE"));
    EXPECT_EQ(f->minigrid->cell(1, 3), QStringLiteral("INSCRIPCIÓN"));

    // The second row cannot be taken before the first.
    takeCharge(2);
    // A refused charge leaves the entry line empty, without a message being needed to tell.
    EXPECT_TRUE(cell(TF_cob_recibos::kIdColumn, 1).isEmpty());
    takeCharge(1);
    EXPECT_EQ(cell(TF_cob_recibos::kConceptColumn, 1), QStringLiteral("RECARGO INSCRIPCIÓN"));
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeSelected, 1), "Si");
    pay(QStringLiteral("100"));
    // A taken row cannot be taken twice.
    takeCharge(1);
    EXPECT_TRUE(cell(TF_cob_recibos::kIdColumn, 2).isEmpty());
    takeCharge(2);
    EXPECT_EQ(cell(TF_cob_recibos::kConceptColumn, 2), QStringLiteral("RECARGO SEPTIEMBRE"));

    // F6 clears the last line and releases only its own charge, although both
    // surcharges share the concept id "0".
    f->StringGrid1KeyUp(Qt::Key_F6);
    EXPECT_TRUE(cell(TF_cob_recibos::kIdColumn, 2).isEmpty());
    // Releasing by concept id would free both surcharges. Row 1 keeps its "Si", so the line is
    // matched to its own charge.
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeSelected, 1), "Si");
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeSelected, 2), "");
    EXPECT_EQ(f->Etotal->text(), "100.00");
    takeCharge(2);
    EXPECT_EQ(cell(TF_cob_recibos::kConceptColumn, 2), QStringLiteral("RECARGO SEPTIEMBRE"));

    // More than due keeps the box open with the Cargo and leaves the line unpaid.
    pay(QStringLiteral("250"));
    EXPECT_FALSE(f->CPanel2->isHidden());
    EXPECT_EQ(f->Eabono->text(), "100.00");
    EXPECT_EQ(cell(TF_cob_recibos::kCreditColumn, 2), "0.00");
    EXPECT_EQ(cell(TF_cob_recibos::kBalanceColumn, 2), "100.00");
    EXPECT_EQ(last(), 2);
    EXPECT_EQ(f->Etotal->text(), "100.00");
    f->EabonoKeyPress(); // Enter again takes the offered Cargo
    // Paid in full now, so a third line has been appended for the next charge.
    EXPECT_EQ(last(), 3);
    takeCharge(3);
    pay(QStringLiteral("1000"));

    // F6 on the empty entry line removes the last filled line.
    f->StringGrid1KeyUp(Qt::Key_F6);
    f->StringGrid1KeyUp(Qt::Key_F6);
    EXPECT_EQ(last(), 2);
    EXPECT_TRUE(cell(TF_cob_recibos::kIdColumn, 2).isEmpty());
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeSelected, 2), "");
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeSelected, 3), "");
    takeCharge(2);
    pay(QStringLiteral("100"));
    takeCharge(3);
    pay(QStringLiteral("1000"));

    f->txtreferencia->setText(QStringLiteral("EFECTIVO"));
    f->btnGuardarClick();
    ASSERT_TRUE(msgs.last(QStringLiteral("Guardado con éxito")));
    // The saved amounts are those of the lines as finally entered: 100 on each surcharge and 1,000
    // of the 3,000 of the enrolment. What was taken and released in between left no trace.
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT ec_concepto, aplicado, diferencia FROM movimientos_edocuenta WHERE ec_matricula = 7 "
                  "AND ec_cargo <> 0 ORDER BY idmov")),
              (QStringList{QStringLiteral("INSCRIPCIÓN|1000.00|2000.00"), "MENSUALIDAD SEPTIEMBRE|0.00|1500.00",
                           "MENSUALIDAD OCTUBRE|0.00|1500.00", QStringLiteral("RECARGO INSCRIPCIÓN|100.00|0.00"),
                           QStringLiteral("RECARGO SEPTIEMBRE|100.00|0.00")}));
}

// The charge list opens with its cursor on the row that can be taken next, so
// Enter takes it; the rows taken and released before are passed over.
TEST_F(ReceiptCollection, TheChargeListOpensOnTheNextChargeToTake)
{
    loadStudent(QStringLiteral("7"));
    ASSERT_EQ(f->minigrid->rows(), 4);
    // Opens the list, notes where its cursor stands and presses Enter there. The row is read
    // before the key, since taking the charge may move it.
    auto enterOnList = [&] {
        f->StringGrid1ClickCell(TF_cob_recibos::kIdColumn, last());
        EXPECT_FALSE(f->CPanel1->isHidden());
        const int at = f->minigrid->row();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(f->minigrid, &enter);
        return at;
    };
    // The steps go on with one and the same receipt, so their order matters: each before() changes
    // the state the previous step left.
    struct Step {
        const char* name;
        std::function<void()> before;
        int cursor;   // the list's row when it opens
        QString line; // the concept Enter puts on the line
    };
    const Step steps[] = {
        {"a fresh receipt", [] {}, 1, QStringLiteral("INSCRIPCIÓN")},
        {"after the first charge", [&] { pay(QStringLiteral("3000")); }, 2, QStringLiteral("MENSUALIDAD SEPTIEMBRE")},
        {"after the second", [&] { pay(QStringLiteral("1500")); }, 3, QStringLiteral("MENSUALIDAD OCTUBRE")},
        {"the third released by F6", [&] { f->StringGrid1KeyUp(Qt::Key_F6); }, 3,
         QStringLiteral("MENSUALIDAD OCTUBRE")},
        {"the second released too",
         [&] {
             f->StringGrid1KeyUp(Qt::Key_F6);
             f->StringGrid1KeyUp(Qt::Key_F6);
         },
         2, QStringLiteral("MENSUALIDAD SEPTIEMBRE")},
    };
    for (const Step& s : steps) {
        s.before();
        EXPECT_EQ(enterOnList(), s.cursor) << s.name;
        EXPECT_EQ(cell(TF_cob_recibos::kConceptColumn, last()), s.line) << s.name;
    }
}

// Each round builds a receipt that could be saved and then spoils one thing, so the refusal can
// have only that cause. No round may write, and therefore one snapshot taken at the start serves
// for all of them.
TEST_F(ReceiptCollection, RefusalsWriteNothingAndTakeNoNumber)
{
    struct Case {
        const char* name;
        std::function<void(ReceiptCollection&)> prepare;
        // An empty text means that the save is expected to do nothing and to say nothing.
        QString text, title;
    };
    const std::vector<Case> cases = {
        {"no catalogue right",
         [](ReceiptCollection&) {
             TestServer::instance().sql(QStringLiteral("UPDATE permisos_catalogos SET nuevo = '0'"),
                                        QStringLiteral("kvr"));
         },
         QStringLiteral("No tiene permiso para dar de alta"), QStringLiteral("Aviso")},
        {"empty student", [](ReceiptCollection& t) { t.f->Ematricula->clear(); },
         QStringLiteral("La matricula del alumno no puede estar vacia"), kCashierTitle},
        {"empty reference", [](ReceiptCollection& t) { t.f->txtreferencia->setText(QStringLiteral("  ")); },
         QStringLiteral("La referencia no puede estar vacia"), kCashierTitle},
        {"no line paid", [](ReceiptCollection& t) { t.f->StringGrid1KeyUp(Qt::Key_F6); }, QString(), QString()},
    };
    const QStringList before = snapshot();
    for (const Case& c : cases) {
        // The first case takes the right away; giving it back in each round keeps that from
        // reaching the later ones.
        TestServer::instance().sql(QStringLiteral("UPDATE permisos_catalogos SET nuevo = '1'"), QStringLiteral("kvr"));
        f->LimpiaForm();
        loadStudent(QStringLiteral("7"));
        takeCharge(1);
        pay(QStringLiteral("3000"));
        f->txtreferencia->setText(QStringLiteral("REF"));
        c.prepare(*this);
        msgs.clear();
        f->btnGuardarClick();
        // With its only paid line removed the receipt has nothing to save, and the button's
        // handler returns without a message.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(msgs.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
            EXPECT_EQ(msgs.messages[0].text, c.text) << c.name;
            EXPECT_EQ(msgs.messages[0].title, c.title) << c.name;
            EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error) << c.name;
        }
        EXPECT_EQ(snapshot(), before) << c.name;
        // ult_recibo stays 0 while no receipt has been saved since the form was cleared.
        EXPECT_EQ(f->ult_recibo, 0) << c.name;
    }

    // Without the counter row the save is refused with the reason.
    f->LimpiaForm();
    loadStudent(QStringLiteral("7"));
    takeCharge(1);
    pay(QStringLiteral("3000"));
    f->txtreferencia->setText(QStringLiteral("REF"));
    schoolSql(QStringLiteral("DELETE FROM docfolios;"), Names::Utf8mb4);
    // Taken after the DELETE, so that the comparison does not stumble over the missing counter row
    // itself.
    const QStringList withoutCounter = snapshot();
    msgs.clear();
    f->btnGuardarClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    // The text comes from the exception class, so the message is compared with the reason given by
    // the code that reads the counter.
    EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(core::ReceiptFolioError().what()));
    EXPECT_EQ(msgs.messages[0].title, kCashierTitle);
    EXPECT_EQ(snapshot(), withoutCounter);
    // The receipt stays on the screen and can be saved once the counter is back.
    EXPECT_TRUE(f->btnGuardar->isEnabled());
}

TEST_F(ReceiptCollection, AFailureAfterTheNumberIsTakenLeavesEverythingAsItWas)
{
    // The trigger makes the insert into recibos fail, at a point where the save has already taken
    // a number. SQLSTATE 45000 is the general state for errors raised by SQL code itself.
    schoolSql(QStringLiteral("CREATE TRIGGER falla_recibo BEFORE INSERT ON recibos FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada';"),
              Names::Utf8mb4);
    loadStudent(QStringLiteral("7"));
    takeCharge(1);
    pay(QStringLiteral("3000"));
    f->txtreferencia->setText(QStringLiteral("REF"));
    const QStringList before = snapshot();
    // This error is not one of the refusals with a message; it leaves the handler as an exception
    // for the caller to deal with.
    EXPECT_THROW(f->btnGuardarClick(), db::Error);
    schoolSql(QStringLiteral("DROP TRIGGER falla_recibo;"), Names::Utf8mb4);
    EXPECT_EQ(snapshot(), before);
    // The counter is part of the same transaction, so the rollback gives the number back: still
    // 15, with no gap.
    EXPECT_EQ(folio(), 15);
    EXPECT_EQ(f->ult_recibo, 0);
    // A transaction left open would keep its row locks and draw the next save into it.
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());

    // The same screen saves once the fault is gone, under the number not used.
    msgs.clear();
    f->btnGuardarClick();
    EXPECT_EQ(msgs.messages.at(0).title, QStringLiteral("Recibo #15"));
}

// Fees and other concepts never share a receipt: the switch drops the lines taken, and each type
// refuses what belongs to the other. Other concepts must be paid in full, and their charge comes
// into being together with the payment.
TEST_F(ReceiptCollection, SwitchingTheTypeClearsTheLinesAndOtherConceptsAreSoldPaid)
{
    loadStudent(QStringLiteral("7"));
    takeCharge(1);
    pay(QStringLiteral("3000"));
    // F10 under "Cuota" is refused.
    f->StringGrid1KeyUp(Qt::Key_F10);
    EXPECT_TRUE(msgs.last(QStringLiteral("No puede generar conceptos de tipo no cuota")));
    EXPECT_TRUE(f->CPanel3->isHidden());

    f->rbnocuota->click();
    EXPECT_EQ(f->tipo(), billing::ChargeKind::NotFee);
    EXPECT_EQ(last(), 1);
    EXPECT_TRUE(cell(TF_cob_recibos::kIdColumn, 1).isEmpty());
    EXPECT_EQ(f->minigrid->cell(TF_cob_recibos::kChargeSelected, 1), "") << "the charge is free to take again";
    // Such a sale is always in cash, so the reference is set to "EFECTIVO" and cannot be edited.
    EXPECT_EQ(f->txtreferencia->text(), "EFECTIVO");
    EXPECT_FALSE(f->txtreferencia->isEnabled());
    EXPECT_TRUE(f->Etotal->text().isEmpty());
    // Charges cannot go on an other-concept receipt.
    f->minigridDblClickCell(0, 1);
    EXPECT_TRUE(cell(TF_cob_recibos::kIdColumn, 1).isEmpty());

    f->StringGrid1KeyUp(Qt::Key_F10);
    EXPECT_FALSE(f->CPanel3->isHidden());
    f->lbExtraDblClickCell(0, 1); // UNIFORME 800.00
    EXPECT_EQ(cell(TF_cob_recibos::kFeeColumn, 1), "NO");
    pay(QStringLiteral("800"));
    f->StringGrid1ClickCell(TF_cob_recibos::kIdColumn, last());
    f->lbExtraDblClickCell(0, 2); // CREDENCIAL 50.50, paid in part
    // 20 of 50.50 is a part payment and appends no line. The save is refused, and the next pay()
    // corrects this same line.
    pay(QStringLiteral("20"));
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Pagos incompletos para cobro tipo : No Cuotas")));
    pay(QStringLiteral("50.50"));
    // Taken just before the save, to show afterwards that the fees were left alone.
    const QStringList chargesBefore = charges(7);
    f->btnGuardarClick();
    ASSERT_TRUE(msgs.last(QStringLiteral("Guardado con éxito")));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Recibo #15"));

    const QString d = sqlDate(today);
    // Each sale writes two rows: a charge with cuota 0 that is already applied in full and has no
    // receipt number, and a payment with cuota 1 that carries number 15. Both have "EFECTIVO" in
    // ec_idconcepto. The filter on today's date leaves out the fees, which are dated before or
    // after today.
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT ec_idconcepto, ec_concepto, ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, "
                  "aplicado, diferencia, cuota, num_recibo, status FROM movimientos_edocuenta "
                  "WHERE ec_matricula = 7 AND ec_fecha = CURDATE() ORDER BY idmov")),
              (QStringList{"EFECTIVO|UNIFORME|3|" + d + "|" + d + "|800.00|0.00|800.00|0.00|0||",
                           "EFECTIVO|CREDENCIAL|3|" + d + "|" + d + "|50.50|0.00|50.50|0.00|0||",
                           "EFECTIVO|PAGO UNIFORME|3|" + d + "|" + d + "|0.00|800.00|0.00|0.00|1|15|0",
                           "EFECTIVO|PAGO CREDENCIAL|3|" + d + "|" + d + "|0.00|50.50|0.00|0.00|1|15|0"}));
    // SUBSTRING counts from 1, so position 6 cuts the five characters "PAGO " and "PAGO UNIFORME"
    // becomes "UNIFORME". The comparison gives 1 when the receipt row points to the charge that
    // was created with it. r_idconcepto keeps the real concept id, 4 or 5.
    EXPECT_EQ(selectRows(QStringLiteral(
                  "SELECT r_idconcepto, r_concepto, r_abono, r_idmov = (SELECT idmov FROM movimientos_edocuenta "
                  "WHERE ec_concepto = SUBSTRING(r_concepto, 6) AND cuota = 0) FROM recibos ORDER BY id_recibo")),
              (QStringList{"4|PAGO UNIFORME|800.00|1", "5|PAGO CREDENCIAL|50.50|1"}));
    // No AplicaSaldo: the fees keep what they owed.
    EXPECT_EQ(charges(7).mid(0, 3), chargesBefore.mid(0, 3));
}

TEST_F(ReceiptCollection, TwoCashiersAtOnceGetDistinctNumbersAndApplyEachChargeOnce)
{
    // What one thread did. Each thread writes only to its own object, and it is read after the
    // join, so no lock is needed.
    struct Cashier {
        qint64 student;
        std::vector<int> numbers;
        int refusals = 0;
    };
    // Each cashier pays its own student's three charges one receipt at a time,
    // and then both pay student 9's first charge at the same moment.
    const auto work = [](Cashier* c) {
        // Each thread opens a connection of its own; the two saves then meet in the database, as
        // those of two workstations would.
        db::Connection conn(QStringLiteral("cajero"), db::OnLostConnection::Report);
        conn.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        // Three rounds are enough when nobody interferes; the others make up for refusals. The
        // loop ends as soon as the student owes nothing.
        for (int i = 0; i < 6; ++i) {
            db::Query q(conn);
            // Picks the charge without locking it, so both cashiers may come to the save with the
            // same one. The save has to notice that it has been paid meanwhile.
            q.sql(QStringLiteral(
                "SELECT idmov, diferencia, ec_concepto FROM movimientos_edocuenta WHERE ec_matricula = :m AND "
                "ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' ORDER BY fecha_aux_recargos, "
                "ec_idconcepto, idmov LIMIT 1"));
            q.param(":m", c->student).open();
            if (q.eof()) break;
            // The line pays what is still owed, so the charge and the payment are the same amount;
            // the idmov at the end says which ledger row is meant.
            billing::ReceiptLine l{QStringLiteral("x"), q.field("ec_concepto").str(), q.field("diferencia").money(),
                                   q.field("diferencia").money(), q.field("idmov").integer()};
            const billing::SavedReceipt g =
                billing::saveReceipt(conn, {c->student, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {l}});
            if (g.state == billing::SavedReceipt::State::Saved)
                c->numbers.push_back(g.recibo);
            else
                ++c->refusals;
        }
    };
    Cashier a{7, {}}, b{8, {}};
    std::thread ta(work, &a), tb(work, &b);
    ta.join();
    tb.join();
    std::vector<int> all = a.numbers;
    all.insert(all.end(), b.numbers.begin(), b.numbers.end());
    std::sort(all.begin(), all.end());
    // Two students with three receipts each use the six numbers 15 to 20 once, without a gap,
    // whichever cashier got which.
    EXPECT_EQ(all, (std::vector<int>{15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(folio(), 21);

    Cashier c{9, {}}, d{9, {}};
    std::thread tc(work, &c), td(work, &d);
    tc.join();
    td.join();
    // A cashier whose charge the other one paid first is refused, and pays the next.
    EXPECT_EQ(c.numbers.size() + d.numbers.size(), 3u);
    // Whatever interleaving: every receipt paid exactly the charge it names.
    for (int m : {7, 8, 9})
        EXPECT_EQ(
            selectRows(
                QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_matricula = %1 AND ec_cargo <> 0 "
                               "AND aplicado <> (SELECT COALESCE(SUM(r_abono), 0) FROM recibos WHERE r_idmov = idmov)")
                    .arg(m)),
            QStringList{"0"})
            << m;
    // Each receipt has one line, so distinct numbers and rows are equal. Six receipts and then
    // three more leave the counter at 24, and 24 - 15 = 9.
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(DISTINCT recibo), COUNT(*) FROM recibos")).value(0),
              QStringLiteral("%1|%1").arg(folio() - 15));
    EXPECT_EQ(charges(7).join(QLatin1Char(',')),
              QStringLiteral("INSCRIPCIÓN|3000.00|0.00,MENSUALIDAD SEPTIEMBRE|1500.00|0.00,"
                             "MENSUALIDAD OCTUBRE|1500.00|0.00"));
}

// A receipt waiting for a charge another workstation holds has taken no
// number yet: the counter is free, a second cashier's receipt is saved
// meanwhile under the next number, and the first one gets the number after it.
// A receipt locks only the charges it pays: a later charge of the same
// student held elsewhere does not hold it up.
TEST_F(ReceiptCollection, TheCounterIsTakenOnlyOnceTheChargesAreLocked)
{
    SeeLockWaits lockWaits;
    const db::ConnectionParams params = TestServer::instance().params(QStringLiteral("aulario_TST"));
    // Builds the receipt line that pays a charge in full. The order counts from 0 in due order, so
    // 0 is the enrolment and 2 is October. The amounts are dereferenced without a check, so the
    // row asked for must exist.
    const auto chargeRow = [&](int m, int order) {
        const QStringList f =
            selectRows(QStringLiteral("SELECT idmov, diferencia, ec_concepto FROM movimientos_edocuenta "
                                      "WHERE ec_matricula = %1 AND ec_cargo <> 0 ORDER BY fecha_aux_recargos, "
                                      "ec_idconcepto, idmov LIMIT 1 OFFSET %2")
                           .arg(m)
                           .arg(order))
                .value(0)
                .split(QLatin1Char('|'));
        return billing::ReceiptLine{QStringLiteral("x"), f.value(2), *platform::Money::parse(f.value(1)),
                                    *platform::Money::parse(f.value(1)), f.value(0).toLongLong()};
    };
    const auto receipt = [&](int m, const billing::ReceiptLine& l) {
        return billing::ReceiptData{m, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {l}};
    };
    // Opens one connection per actor. The short lock wait makes a receipt that is wrongly held up
    // fail after a second instead of hanging the test.
    const auto connection = [&](const char* name) {
        auto c = std::make_unique<db::Connection>(QString::fromLatin1(name), db::OnLostConnection::Report);
        c->setParams(params);
        // A lock held for the whole of another receipt fails this one's tries at once.
        db::Query(*c).sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")).exec();
        return c;
    };

    // Workstation X holds student 7's first charge; cashier A pays it.
    auto x = connection("x"), a = connection("cajero-a"), b = connection("cajero-b");
    // Cashier A is the one meant to wait, so it gets a limit long enough to last until X lets go.
    db::Query(*a).sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 50")).exec();
    x->begin();
    // FOR UPDATE locks this row until x ends its transaction. A plain transaction without it would
    // hold nobody up.
    db::Query(*x)
        .sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov = %1 FOR UPDATE")
                 .arg(chargeRow(7, 0).idmov))
        .open();
    std::atomic<bool> finished{false};
    billing::SavedReceipt deA;
    QString errorA;
    // The exception is kept as text, because one that left the thread's function would end the
    // program. errorA is read only after the join.
    std::thread ta([&] {
        try {
            deA = billing::saveReceipt(*a, receipt(7, chargeRow(7, 0)));
        } catch (const std::exception& e) {
            errorA = QString::fromUtf8(e.what());
        }
        finished = true;
    });
    // B must not start before A is really waiting, or it might take number 15 simply by being
    // first. The callback tells when A has finished instead, so that the wait need not go on.
    const bool wait = waitsForLock(params, a->serverThreadId(), [&] { return finished.load(); });
    billing::SavedReceipt deB;
    QString errorB;
    try {
        // With the counter held by A, this save would run into its one-second limit and errorB
        // would say so.
        deB = billing::saveReceipt(*b, receipt(8, chargeRow(8, 0)));
    } catch (const std::exception& e) {
        errorB = QString::fromUtf8(e.what());
    }
    // Student 9's third charge held by X does not hold up a receipt of its first.
    db::Query(*x)
        .sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov = %1 FOR UPDATE")
                 .arg(chargeRow(9, 2).idmov))
        .open();
    billing::SavedReceipt deC;
    QString errorC;
    try {
        // X now holds October of student 9 while this receipt pays the enrolment. Locking all the
        // student's charges would make it fail here.
        deC = billing::saveReceipt(*b, receipt(9, chargeRow(9, 0)));
    } catch (const std::exception& e) {
        errorC = QString::fromUtf8(e.what());
    }
    // Lets go of both charges, and A can go on. It must come before the join, which would
    // otherwise wait for a thread that is itself waiting. The expectations follow the join, so
    // none of them leaves the thread running.
    x->rollback();
    ta.join();

    EXPECT_TRUE(wait) << "cashier A waits for the charge X holds";
    EXPECT_EQ(errorB, QString());
    EXPECT_EQ(deB.state, billing::SavedReceipt::State::Saved);
    EXPECT_EQ(deB.recibo, 15) << "B took the counter while A waited for its charge";
    EXPECT_EQ(errorC, QString());
    EXPECT_EQ(deC.state, billing::SavedReceipt::State::Saved);
    EXPECT_EQ(deC.recibo, 16);
    EXPECT_EQ(errorA, QString());
    EXPECT_EQ(deA.state, billing::SavedReceipt::State::Saved);
    // A started first but gets the last number: 15 went to student 8 and 16 to student 9 while it
    // waited.
    EXPECT_EQ(deA.recibo, 17);
    EXPECT_EQ(folio(), 18);
    EXPECT_EQ(selectRows(QStringLiteral("SELECT recibo, r_matricula, r_abono FROM recibos ORDER BY recibo")),
              (QStringList{"15|8|3000.00", "16|9|3000.00", "17|7|3000.00"}));
}

TEST_F(ReceiptCollection, ClosingResetsTheReceiptsAuthorization)
{
    loadStudent(QStringLiteral("7"));
    f->btnSalirClick();
    // No columns means that the shared query on the rights database has been closed with the form.
    EXPECT_EQ(dm->query_kvr1.columnCount(), 0);
    db::Connection kvr(QStringLiteral("test-kvr"), db::OnLostConnection::Report);
    kvr.setParams(TestServer::instance().params(QStringLiteral("kvr")));
    db::Query q(kvr);
    q.sql(QStringLiteral("SELECT recibos FROM permisos WHERE username = 'cajero'")).open();
    // SetUp() had stored '1', so the authorization lasts for one opening of the screen.
    EXPECT_EQ(q.field("recibos").str(), "0");
}

// Two ways a load is refused: a dropped student, and an active one for whom no charges exist. In
// both the receipt lines stay disabled, so nothing can be entered for them.
TEST_F(ReceiptCollection, StudentsThatCannotPay)
{
    schoolSql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, status) VALUES "
                             "(20, 'BAJA', 'LUIS', 1, 'Baja'), (21, 'SIN', 'CARGOS', 1, 'Activo');"),
              Names::Utf8mb4);
    loadStudent(QStringLiteral("20"));
    EXPECT_TRUE(msgs.last(QStringLiteral("Alumno se encuentra dado de baja.")));
    EXPECT_FALSE(f->StringGrid1->isEnabled());
    loadStudent(QStringLiteral("21"));
    EXPECT_TRUE(msgs.last(QStringLiteral("No se han generado cuotas a este alumno")));
    EXPECT_TRUE(f->Ematricula->text().isEmpty());
    EXPECT_FALSE(f->StringGrid1->isEnabled());
}

// The save uses the student that was loaded, whatever the box shows by then.
TEST_F(ReceiptCollection, SavesOnlyUnderTheStudentItLoaded)
{
    // Student 8 exists but is dropped, so a load of it is refused; 999 does not exist at all.
    schoolSql(QStringLiteral("UPDATE alumnos SET status = 'Baja' WHERE matricula = 8;"), Names::Utf8mb4);
    const QString kOther = QStringLiteral("La matrícula no es la del alumno cargado. Presione Enter en la matrícula "
                                          "para cargar al alumno antes de guardar.");
    struct Case {
        const char* name;
        QString typed;
        bool enter; // Enter pressed on it (loading refuses both)
    };
    const Case cases[] = {
        {"dropped student typed", QStringLiteral("8"), false},
        {"no such student typed", QStringLiteral("999"), false},
        {"dropped student, load refused", QStringLiteral("8"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->LimpiaForm();
        loadStudent(QStringLiteral("7"));
        // A sale needs no charge of the student, so nothing in its lines ties it to student 7.
        // Only the number remembered at the load can tell whose receipt it is.
        uniformSale();
        const QStringList before = snapshot();
        f->Ematricula->setText(c.typed);
        // A refused load leaves the lines and the loaded student as they were, so the box and the
        // receipt disagree just as without Enter.
        if (c.enter) f->EmatriculaKeyUp();
        msgs.clear();
        f->btnGuardarClick();
        ASSERT_TRUE(msgs.last(kOther)) << msgs.texts().join('\n').toStdString();
        EXPECT_EQ(msgs.messages.back().title, kCashierTitle);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(f->ult_recibo, 0);
    }
    // Back on the loaded student the same lines save under it.
    f->Ematricula->setText(QStringLiteral("7"));
    f->btnGuardarClick();
    ASSERT_TRUE(msgs.last(QStringLiteral("Guardado con éxito")));
    EXPECT_EQ(selectRows(QStringLiteral("SELECT DISTINCT r_matricula FROM recibos")), QStringList{"7"});

    // The save itself refuses a matricula without a student row.
    const QStringList before = snapshot();
    // Calls the save directly, past the checks of the screen. The idmov is 0 because a concept
    // that is not a fee has no charge yet.
    const billing::SavedReceipt g = billing::saveReceipt(
        conn, {999,
               kCycle,
               kCash,
               billing::ChargeKind::NotFee,
               {{"4", "UNIFORME", platform::Money::fromUnits(800), platform::Money::fromUnits(800), 0}}});
    EXPECT_EQ(g.state, billing::SavedReceipt::State::NoStudent);
    EXPECT_EQ(snapshot(), before);
}

// The connection is cut at the COMMIT, after the server received it or before:
// the screen tells the true outcome, and saving again never writes twice.
TEST_F(ReceiptCollection, ACommitWhoseAnswerIsLostIsLookedUp)
{
    // Only the screen's connection goes through the relay. The test's own conn stays on the direct
    // port, so the tables can be read while the screen's line is cut.
    TcpRelay relay(TestServer::instance().port());
    dm->CONEXION_COLEGIO.setPort(relay.port());
    // Puts the direct port back also when an ASSERT leaves the test early. Declared after the
    // relay, it runs before the relay is gone.
    struct BackToServer {
        ~BackToServer() { dm->CONEXION_COLEGIO.setPort(TestServer::instance().port()); }
    } back;
    // In the MySQL protocol a query packet has the command byte 3 followed by the statement. The
    // literal is split because the C of COMMIT is a hexadecimal digit and "\x03COMMIT" would be
    // read as \x03C.
    const QByteArray commit = QByteArray("\x03") + "COMMIT";
    // The pattern matches the charge "UNIFORME" and its payment "PAGO UNIFORME", so each sale
    // counts as two.
    const auto sales = [&] {
        return selectRows(
                   QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_concepto LIKE '%UNIFORME'"))
            .value(0)
            .toInt();
    };

    // Applied, answer lost: reported saved with its number; a second save writes nothing.
    loadStudent(QStringLiteral("7"));
    uniformSale();
    // Armed right before the save, so that the next COMMIT through the relay is the one that
    // stores the receipt.
    relay.armCut(commit, TcpRelay::Cut::ForwardThenClose);
    msgs.clear();
    f->btnGuardarClick();
    // Without this check a COMMIT that was never cut would pass for a correct recovery.
    EXPECT_TRUE(relay.cutDone());
    ASSERT_TRUE(msgs.last(QStringLiteral("Guardado con éxito"))) << msgs.texts().join('\n').toStdString();
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Recibo #15"));
    EXPECT_EQ(f->ult_recibo, 15);
    EXPECT_TRUE(f->btnImprimir->isEnabled());
    EXPECT_FALSE(f->btnGuardar->isEnabled());
    EXPECT_EQ(sales(), 2) << "the charge and its payment";
    // The button is disabled, but the handler is called directly: the refusal to write twice lies
    // in the save, not only in the button.
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("El recibo ya estaba guardado.")));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Recibo #15"));
    EXPECT_EQ(sales(), 2);
    EXPECT_EQ(folio(), 16);

    // A fee receipt whose COMMIT never arrived: nothing saved, saving again saves once.
    f->LimpiaForm();
    loadStudent(QStringLiteral("8"));
    takeCharge(1);
    pay(QStringLiteral("3000"));
    f->txtreferencia->setText(QStringLiteral("REF"));
    const QStringList before = snapshot();
    // The COMMIT is dropped, so the server sees the connection close with a transaction open and
    // rolls it back, the counter included.
    relay.armCut(commit, TcpRelay::Cut::DropThenClose);
    msgs.clear();
    f->btnGuardarClick();
    EXPECT_TRUE(relay.cutDone());
    ASSERT_TRUE(msgs.last(kNotSaved)) << msgs.texts().join('\n').toStdString();
    EXPECT_EQ(msgs.messages.back().title, kCashierTitle);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(f->btnGuardar->isEnabled());
    f->btnGuardarClick();
    ASSERT_TRUE(msgs.last(QStringLiteral("Guardado con éxito")));
    // The number of the lost attempt was rolled back too, so this receipt gets 16, directly after
    // the 15 of the first sale.
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Recibo #16"));
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(DISTINCT recibo), COUNT(*) FROM recibos WHERE r_matricula = 8")),
              QStringList{"1|1"});
    EXPECT_EQ(charges(8).value(0), QStringLiteral("INSCRIPCIÓN|3000.00|0.00"));

    // Applied, answer lost, and the server then refuses new connections: the
    // look-up cannot be made, so the outcome is unknown (the receipt is
    // stored); saving again once the server answers writes nothing.
    f->LimpiaForm();
    loadStudent(QStringLiteral("7"));
    uniformSale();
    relay.refuseConnectionsAfterCut();
    relay.armCut(commit, TcpRelay::Cut::ForwardThenClose);
    msgs.clear();
    f->btnGuardarClick();
    EXPECT_TRUE(relay.cutDone());
    ASSERT_TRUE(msgs.last(kUnknownOutcome)) << msgs.texts().join('\n').toStdString();
    EXPECT_EQ(msgs.messages.back().title, kCashierTitle);
    // Two sales of two rows each: the server did commit this one, although the screen could not
    // confirm it.
    EXPECT_EQ(sales(), 4) << "stored although unconfirmed";
    // 15 and 17 went to the two sales and 16 to the fee receipt.
    EXPECT_EQ(folio(), 18);
    EXPECT_TRUE(f->btnGuardar->isEnabled());
    // Goes straight to the server, as the relay keeps refusing. The next press can now look the
    // receipt up, and finds it.
    dm->CONEXION_COLEGIO.setPort(TestServer::instance().port());
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("El recibo ya estaba guardado.")));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Recibo #17"));
    EXPECT_EQ(sales(), 4);
    EXPECT_EQ(folio(), 18);
}

// The COMMIT is answered with an error that does not say the receipt was
// rolled back (1180, as a cluster node cut off in mid-commit answers), after
// the server stored it or before: the cashier reads that the outcome is
// unknown, and the next press stores the receipt once.
TEST_F(ReceiptCollection, ACommitAnsweredWithAnErrorOfUnknownOutcomeIsDecidedByTheNextPress)
{
    // The same arrangement as for the cut connection, but here the line stays up and the relay
    // answers the COMMIT with an error.
    TcpRelay relay(TestServer::instance().port());
    dm->CONEXION_COLEGIO.setPort(relay.port());
    struct BackToServer {
        ~BackToServer() { dm->CONEXION_COLEGIO.setPort(TestServer::instance().port()); }
    } back;
    // The first answer is the same in both cases; only the next press shows whether the server had
    // stored the receipt.
    struct Case {
        const char* name;
        bool applied;
        QString second; // what the next press answers
        int student;
    };
    const Case cases[] = {
        {"stored, then answered 1180", true, QStringLiteral("El recibo ya estaba guardado."), 8},
        {"answered 1180 before it ran", false, QStringLiteral("Guardado con éxito"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->LimpiaForm();
        loadStudent(QString::number(c.student));
        takeCharge(1);
        pay(QStringLiteral("3000"));
        f->txtreferencia->setText(QStringLiteral("REF"));
        const QStringList before = snapshot();
        // Read before the save: the receipt must carry this number whether the first press stored
        // it or the second did.
        const int number = folio();
        relay.armError(QByteArray("\x03") + "COMMIT", 1180, "HY000",
                       "Got error 6 \"No such device or address\" during COMMIT", c.applied);
        msgs.clear();
        f->btnGuardarClick();
        EXPECT_TRUE(relay.cutDone());
        ASSERT_TRUE(msgs.last(kUnknownOutcome)) << msgs.texts().join('\n').toStdString();
        EXPECT_EQ(msgs.messages.back().title, kCashierTitle);
        EXPECT_TRUE(f->btnGuardar->isEnabled());
        // Compared only where the COMMIT did not run. In the other case the receipt is already
        // stored and the tables differ from before.
        if (!c.applied) {
            EXPECT_EQ(snapshot(), before);
        }
        f->btnGuardarClick();
        ASSERT_TRUE(msgs.last(c.second)) << msgs.texts().join('\n').toStdString();
        EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Recibo #%1").arg(number));
        // One number and one row: the second press neither repeated a stored receipt nor lost one
        // that was not.
        EXPECT_EQ(
            selectRows(QStringLiteral("SELECT COUNT(DISTINCT recibo), COUNT(*) FROM recibos WHERE r_matricula = %1")
                           .arg(c.student)),
            QStringList{"1|1"});
        EXPECT_EQ(charges(c.student).value(0), QStringLiteral("INSCRIPCIÓN|3000.00|0.00"));
        // One step in both cases, so the attempt that was not stored used up no number.
        EXPECT_EQ(folio(), number + 1);
    }
}

// Amounts beyond DECIMAL(12,2) cannot be typed, and a pasted one is refused with a message.
TEST_F(ReceiptCollection, AmountsBeyondTheColumnAreRefused)
{
    loadStudent(QStringLiteral("7"));
    takeCharge(1);
    const QValidator* v = f->Eabono->validator();
    ASSERT_NE(v, nullptr);
    // DECIMAL(12,2) has ten digits before the point, so 9999999999.99 is the largest amount. The
    // long one would also overflow 64 bits when counted in cents: 9223372036854775900 is above
    // 9223372036854775807. Invalid, unlike Intermediate, makes the line edit refuse the key at
    // once.
    const struct {
        QString text;
        QValidator::State state;
    } typed[] = {
        {QStringLiteral("9999999999.99"), QValidator::Acceptable},
        {QStringLiteral("0.5"), QValidator::Acceptable},
        {QStringLiteral("92233720368547759"), QValidator::Invalid},
        {QStringLiteral("1.234"), QValidator::Invalid},
        {QStringLiteral("-1"), QValidator::Invalid},
    };
    for (const auto& t : typed) {
        // validate() takes its text and position by reference and may change them, so it gets a
        // copy.
        QString s = t.text;
        int pos = 0;
        EXPECT_EQ(v->validate(s, pos), t.state) << t.text.toStdString();
    }
    f->StringGrid1ClickCell(TF_cob_recibos::kCreditColumn, last());
    // setText() does not go through the validator, so the handler for Enter has to refuse the
    // amount by itself.
    f->Eabono->setText(QStringLiteral("92233720368547759"));
    msgs.clear();
    f->EabonoKeyPress();
    ASSERT_TRUE(msgs.last(QStringLiteral("El importe no es válido: capture una cantidad de 0.00 a 9,999,999,999.99.")));
    EXPECT_EQ(msgs.messages.back().title, kCashierTitle);
    EXPECT_TRUE(cell(TF_cob_recibos::kCreditColumn, 1).isEmpty()) << "the line stays unpaid";
    EXPECT_FALSE(f->btnGuardar->isEnabled());
}

} // namespace
