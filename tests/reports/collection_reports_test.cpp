// The collection reports and the surcharge summary on a small fixture: each
// form's rows, texts and totals in the Document the preview receives, its
// refusals and empty results.
#include "fixtures.h"
#include "reports/f_concentrado_de_recargos.h"
#include "reports/f_reporte_cuotas.h"
#include "reports/f_reporte_ingresos_mensualidades.h"
#include "reports/fr_reporte_ingreso_dia.h"
#include "reports/fr_reporte_saldo_vencido.h"
#include "reports/frmAlumSaldoFavor.h"
#include "reports/frmReporteAlumnosSinCuotasGeneradas.h"
#include "reports/frmReporteCancelaciones.h"
#include "reports/frmreporteingresos.h"

using namespace reporttest;

namespace {

// Has to agree with the '2020-03-10' literals in SetUp's rows, which are written out there and not
// built from this constant.
const QDate kDay(2020, 3, 10);

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// Holds one set of rows that the tests read through different forms, so a changed row can move the
// expected texts of several tests. Previews pile up in previews.docs until a test clears them,
// while expectMessage empties msgs itself.
class CollectionReports : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        structureRows();
        // The charges behind the overdue report are dated relative to the day of the run, so that
        // "ten days late" and "due today" stay true whenever the tests run. The payments keep
        // fixed dates in March 2020.
        const QDate today = QDate::currentDate();
        // ANA (1) has open charges of 1,000 from ten days ago, 500 due today and 300 on a
        // cancelled line; LUIS (2) has 200 from 400 days ago and 75 from 2020. EVA, JUAN and SARA
        // have no movements and differ in status or tipo_insc. Receipt 21 has a payment and a
        // cancellation but no row in recibos. The fees are inserted out of level order, and the
        // 4,000 of level 3 appears in no expected text.
        schoolSql(QStringLiteral(R"SQL(
SET NAMES utf8mb4;
INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, id_nivel, id_grado, id_grupo, ciclo_escolar, tipo_insc, status, referencia) VALUES
  (1, 'ANA', 'LOPEZ', 'PEREZ', 1, 10, 101, '2026-2027', 'Inscripción', 'Activo', 'TST00011'),
  (2, 'LUIS', 'DIAZ', '', 2, 20, 103, '2026-2027', 'Reinscripción', 'Activo', 'TST00022'),
  (3, 'EVA', 'MORA', 'SOTO', 1, 10, 102, '2026-2027', 'Inscripción', 'Activo', 'TST00033'),
  (4, 'JUAN', 'RUIZ', 'VEGA', 1, 10, 102, '2026-2027', 'Inscripción', 'Baja', 'TST00044'),
  (5, 'SARA', 'CANO', 'LUNA', 1, 10, 101, '2026-2027', 'Preinscripción', 'Activo', 'TST00055');
INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, ec_abono, aplicado, diferencia, num_recibo, status) VALUES
  (1, '9', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', '%1', 1000, 0, 0, 1000, NULL, ''),
  (1, '1', 'INSCRIPCIÓN', '2026-2027', '%2', 500, 0, 0, 500, NULL, ''),
  (1, '7', 'UNIFORME', '2026-2027', '%3', 300, 0, 0, 300, NULL, 'C'),
  (2, '9', 'MENSUALIDAD JUNIO', '2025-2026', '%4', 200, 0, 0, 200, NULL, ''),
  (1, 'REF', 'PAGO MENSUALIDAD AGOSTO', '2026-2027', '2020-03-10', 0, 1500, 0, 0, 20, ''),
  (1, 'REF', 'PAGO UNIFORME', '2026-2027', '2020-03-10', 0, 300, 0, 0, 20, 'C'),
  (2, 'REF', 'PAGO MENSUALIDAD JUNIO', '2025-2026', '2020-03-10', 0, 900, 0, 0, 21, ''),
  (2, 'REF', 'ABONO MENSUALIDAD AGOSTO', '2026-2027', '2020-03-11', 0, 250, 0, 0, 22, ''),
  (2, 'x', 'CARGO DEL DIA', '2026-2027', '2020-03-10', 75, 0, 0, 75, NULL, '');
INSERT INTO recibos (recibo, r_matricula, r_concepto, r_fecha, r_abono, status) VALUES
  (20, 1, 'PAGO MENSUALIDAD AGOSTO', '2020-03-10', 1500, ''),
  (20, 1, 'PAGO UNIFORME', '2020-03-10', 300, 'C'),
  (22, 2, 'ABONO MENSUALIDAD AGOSTO', '2020-03-11', 250, '');
INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, fecha_cancelacion, fecha_aplicado, ciclo_escolar) VALUES
  (1, 20, 800, 'x', 'P', '2020-03-12 17:45:00', NULL, '2026-2027'),
  (2, 21, 250, 'y', 'A', '2020-03-11 09:00:00', '2020-03-13 10:00:00', '2025-2026');
INSERT INTO cuotas_concepto (id, concepto, orden) VALUES (1, 'INSCRIPCIÓN', 1), (28, 'MENSUALIDAD AGOSTO', 2), (29, 'MENSUALIDAD SEPTIEMBRE', 3);
INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago, mes_aplicar, porc_recargo, ciclo_actual) VALUES
  (1, 2, 'SI', 3000, '2026-08-01', '', 0, '2026-2027'),
  (28, 2, 'SI', 999.75, '2026-08-05', 'AGOSTO', 10, '2026-2027'),
  (28, 1, 'SI', 1850, '2026-08-05', 'AGOSTO', 10, '2026-2027'),
  (1, 1, 'SI', 2500, '2026-08-01', '', 0, '2026-2027'),
  (29, 1, 'SI', 1850, '2026-09-05', 'SEPTIEMBRE', 0, '2026-2027'),
  (1, 3, 'SI', 4000, '2026-08-01', '', 0, '2026-2027'),
  (1, 1, 'SI', 2400, '2025-08-01', '', 0, '2025-2026');
)SQL")
                      .arg(iso(today.addDays(-10)), iso(today), iso(today.addDays(-20)), iso(today.addDays(-400))));
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027');"),
            QStringLiteral("aulario"));
    }
    // Requires exactly one preview since the last clear. ASSERT needs a void function, so this one
    // goes on after a wrong count; the static empty Document then gives the caller something that
    // outlives the call, and its text comparisons fail instead of reading a missing element. The
    // reference points into previews.docs and must not be used once that is cleared.
    const report::Document& onlyDoc()
    {
        EXPECT_EQ(previews.docs.size(), 1u);
        static report::Document empty;
        return previews.docs.empty() ? empty : previews.docs.back();
    }
    // Requires a single message since the last clear. The ASSERT leaves this helper and not the
    // calling test, so after a wrong count the test goes on and the messages stay in msgs for the
    // next check.
    void expectMessage(const QString& text, const QString& title, ui::Icon icon)
    {
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, text);
        EXPECT_EQ(msgs.messages[0].title, title);
        EXPECT_EQ(msgs.messages[0].icon, icon);
        msgs.clear();
    }
};

TEST_F(CollectionReports, DailyReceiptsListCancelledLinesAndTheirTotal)
{
    Tfr_reporte_ingreso_dia* f = open(fr_reporte_ingreso_dia);
    EXPECT_EQ(f->dateTP1->date(), QDate::currentDate());
    f->dateTP1->setDate(kDay);
    f->btnImprimirClick();
    const report::Document& d = onlyDoc();
    // The lines come from recibos, not from the account movements: receipt 21 has a payment of 900
    // on this day but no recibos row, and is expected neither here nor in the total. The line with
    // status 'C' is both listed and added, 1,500 + 300 = 1,800.
    EXPECT_EQ(d.texts("r_concepto"), (QStringList{"PAGO MENSUALIDAD AGOSTO", "PAGO UNIFORME"}));
    EXPECT_EQ(d.texts("r_abono"), (QStringList{"1,500.00 ", "300.00 "}));
    EXPECT_EQ(d.texts("fecha"), QStringList{"Fecha: " + platform::shortDate(kDay)});
    EXPECT_EQ(d.texts("total"), QStringList{"1,800.00"});
    EXPECT_EQ(d.page(0).texts("title"), QStringList{"Reporte Ingreso Escuela"});
    EXPECT_TRUE(d.texts("page").isEmpty());
    EXPECT_TRUE(queriesClosed());
    f->dateTP1->setDate(kDay.addDays(-1));
    f->btnImprimirClick();
    expectMessage("No existen datos para imprimir.", "Nubra - Atención", ui::Icon::Error);
}

TEST_F(CollectionReports, IncomeSummaryAndMonthlyFeeIncome)
{
    Tfrmreporteingresos* f = open(frmreporteingresos);
    f->dtp1->setDate(kDay);
    f->dtp2->setDate(kDay.addDays(1));
    f->btnImprimirClick();
    EXPECT_EQ(onlyDoc().texts("ec_concepto"),
              (QStringList{"PAGO MENSUALIDAD AGOSTO", "PAGO UNIFORME", "PAGO MENSUALIDAD JUNIO", "CARGO DEL DIA",
                           "ABONO MENSUALIDAD AGOSTO"}));
    // The charge is listed with a payment of 0.00 and the cancelled line counts: 1,500 + 300 + 900
    // + 0 + 250 = 2,950.
    EXPECT_EQ(onlyDoc().texts("ec_abono"), (QStringList{"1,500.00", "300.00", "900.00", "0.00", "250.00"}));
    EXPECT_EQ(onlyDoc().texts("total"), QStringList{"2,950.00"});
    EXPECT_TRUE(queriesClosed());
    f->dtp1->setDate(kDay.addDays(2));
    f->btnImprimirClick();
    expectMessage("No hay datos para mostrar", "", ui::Icon::None);

    previews.docs.clear();
    Tf_reporte_ingresos_mensualidades* m = open(f_reporte_ingresos_mensualidades);
    m->dtp1->setDate(kDay);
    m->dtp2->setDate(kDay.addDays(1));
    m->btnImprimirClick();
    const report::Document& d = onlyDoc();
    // Another cycle's fee is left out; the cancelled uniform is no fee.
    EXPECT_EQ(d.texts("ec_concepto"), (QStringList{"PAGO MENSUALIDAD AGOSTO", "ABONO MENSUALIDAD AGOSTO"}));
    // This form puts the surnames first, while the cancellations report starts with the first
    // names. LUIS has an empty second surname, and no double space may be left in its place.
    EXPECT_EQ(d.texts("nombre"), (QStringList{"LOPEZ PEREZ ANA", "DIAZ LUIS"}));
    EXPECT_EQ(d.texts("num_recibo"), (QStringList{"20", "22"}));
    EXPECT_EQ(d.texts("ec_matricula"), (QStringList{"1", "2"}));
    // 1,500 + 250. With the 900 of receipt 21, whose date is in the range, it would be 2,650.
    EXPECT_EQ(d.texts("total"), QStringList{"1,750.00"});
    // With the dates swapped the form does not put them in order: it finds nothing and says so.
    m->dtp1->setDate(kDay.addDays(1));
    m->dtp2->setDate(kDay);
    m->btnImprimirClick();
    expectMessage("No hay datos para mostrar", "", ui::Icon::None);
}

TEST_F(CollectionReports, CancellationsByDateWithTheWholeLastDayAndByStudent)
{
    TfrmReporteCancelaciones* f = open(frmReporteCancelaciones);
    EXPECT_EQ(f->rbTipo->itemIndex(), -1);
    EXPECT_FALSE(f->dtp1->isEnabled());
    EXPECT_FALSE(f->txtMatricula->isEnabled());
    f->btnImprimirClick();
    expectMessage("Seleccionar tipo reporte !", "Reporte Cancelaciones", ui::Icon::Error);

    f->rbTipo->button(0)->click();
    EXPECT_TRUE(f->dtp1->isEnabled());
    EXPECT_FALSE(f->btnBuscar->isEnabled());
    f->dtp1->setDate(QDate(2020, 3, 11));
    // ANA's receipt was cancelled at 17:45 on this day. A comparison with midnight of the end date
    // would drop it, so its row below shows that the last day counts to its end.
    f->dtp2->setDate(QDate(2020, 3, 12));
    f->btnImprimirClick();
    const report::Document& d = onlyDoc();
    EXPECT_EQ(d.texts("nombre"), (QStringList{"LUIS DIAZ", "ANA LOPEZ PEREZ"}));
    EXPECT_EQ(d.texts("saldo_cancelado"), (QStringList{"250.00", "800.00"}));
    EXPECT_EQ(d.texts("fecha_aplicado"),
              (QStringList{platform::shortDate(QDate(2020, 3, 13)) + " 10:00:00", "         -"}));
    EXPECT_EQ(d.texts("fecha_cancelacion").last(), platform::shortDate(QDate(2020, 3, 12)) + " 17:45:00");
    EXPECT_EQ(d.texts("h_fecha_aplicado_1"), QStringList{"APLICADO"});
    f->dtp1->setDate(QDate(2020, 3, 13));
    f->btnImprimirClick();
    expectMessage("No existen datos !", "Aviso", ui::Icon::Error);

    previews.docs.clear();
    f->rbTipo->button(1)->click();
    EXPECT_FALSE(f->dtp1->isEnabled());
    f->txtMatricula->setText("1");
    f->txtMatriculaKeyPress();
    EXPECT_EQ(f->lblNombre->text(), "ANA LOPEZ PEREZ");
    f->btnImprimirClick();
    EXPECT_EQ(onlyDoc().texts("recibo"), QStringList{"20"});
}

TEST_F(CollectionReports, OverdueBalancesByStudentAndByGroup)
{
    Tfr_reporte_saldo_vencido* f = open(fr_reporte_saldo_vencido);
    EXPECT_TRUE(f->txt_matricula->isHidden());
    f->btnImprimirClick();
    expectMessage("No existen datos para imprimir.", "Nubra - Atención", ui::Icon::Error);

    f->rb_Alumno->click();
    EXPECT_FALSE(f->txt_matricula->isHidden());
    f->txt_matricula->setText("1");
    f->btnImprimirClick();
    {
        // Due today is not overdue; a cancelled charge is not owed.
        const report::Document& d = onlyDoc();
        EXPECT_EQ(d.texts("ec_concepto"), QStringList{"MENSUALIDAD SEPTIEMBRE"});
        EXPECT_EQ(d.texts("Nombre"), QStringList{"ANA LOPEZ PEREZ"});
        EXPECT_EQ(d.texts("escuela"), QStringList{"PRIMERO A PRIMARIA"});
        // Of ANA's 1,800 in open differences (1,000 + 500 + 300) the 1,000 from ten days ago
        // remains.
        EXPECT_EQ(d.texts("total"), QStringList{"1,000.00"});
        EXPECT_EQ(d.page(0).texts("title"), QStringList{"Reporte Saldo Vencido por Alumno"});
    }
    f->txt_matricula->setText("3");
    f->btnImprimirClick();
    expectMessage("No existen datos para imprimir.", "Nubra - Atención", ui::Icon::Error);

    previews.docs.clear();
    f->rb_grupo->click();
    EXPECT_TRUE(f->txt_matricula->isHidden());
    f->btnImprimirClick();
    {
        // A past cycle's charge still counts; "CARGO DEL DIA" of 2020 too.
        const report::Document& d = onlyDoc();
        EXPECT_EQ(d.texts("escuela"), (QStringList{"PRIMERO A PRIMARIA", "PRIMERO A SECUNDARIA"}));
        // LUIS's group owes 200 + 75 = 275, which with ANA's 1,000 makes the total of 1,275.
        EXPECT_EQ(d.texts("Saldo"), (QStringList{"1,000.00 ", "275.00 "}));
        EXPECT_EQ(d.texts("total"), QStringList{"1,275.00"});
    }
    // ec_cargo keeps its amounts, so the empty result below shows that the report goes by
    // diferencia and not by the amount charged.
    schoolSql(QStringLiteral("UPDATE movimientos_edocuenta SET diferencia = 0;"));
    previews.docs.clear();
    f->btnImprimirClick();
    // By group an empty result is silent, whereas by student it brings a message. Without the
    // clear above, the earlier preview would still be counted here.
    EXPECT_TRUE(previews.docs.empty());
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(queriesClosed());
}

TEST_F(CollectionReports, StudentsWithoutChargesAndCreditBalances)
{
    TfrmReporteAlumnosSinCuotasGeneradas* f = open(frmReporteAlumnosSinCuotasGeneradas);
    f->btnImprimirClick();
    const report::Document& d = onlyDoc();
    // ANA and LUIS have movements, JUAN is 'Baja' and SARA is a 'Preinscripción', which leaves
    // EVA. Changing her status alone, further down, empties the list.
    EXPECT_EQ(d.texts("nombre"), QStringList{"EVA MORA SOTO"});
    EXPECT_EQ(d.texts("gd"), QStringList{"PRIMERO"});
    EXPECT_EQ(d.texts("grupo"), QStringList{"B"});
    EXPECT_EQ(d.texts("nd"), QStringList{"PRIMARIA"});
    EXPECT_EQ(d.page(0).texts("title"), QStringList{"Reporte de Alumonos Sin Cuotas Generadas"});
    schoolSql(QStringLiteral("UPDATE alumnos SET status = 'Baja' WHERE matricula = 3;"));
    f->btnImprimirClick();
    expectMessage("No existen datos !", "Aviso", ui::Icon::Error);

    previews.docs.clear();
    TfrmAlumSaldoFavor* s = open(frmAlumSaldoFavor);
    s->btnImprimirClick();
    // The balances come from cancela_recibo rows with status 'P': ANA's 800 is listed, LUIS's 250
    // with status 'A' is not. The update below sets every row to 'A', and the report has nothing
    // left.
    EXPECT_EQ(onlyDoc().texts("nombre"), QStringList{"ANA LOPEZ PEREZ"});
    EXPECT_EQ(onlyDoc().texts("saldo_cancelado"), QStringList{"800.00"});
    schoolSql(QStringLiteral("UPDATE cancela_recibo SET status = 'A';"));
    s->btnImprimirClick();
    expectMessage("No hay datos para mostrar", "", ui::Icon::None);
}

TEST_F(CollectionReports, FeeScheduleOfAllLevelsOrOne)
{
    Tf_reporte_cuotas* f = open(f_reporte_cuotas);
    EXPECT_EQ(f->cmbNivel->currentText(), "TODOS");
    EXPECT_EQ(f->cmbNivel->count(), 3);
    EXPECT_EQ(f->cmbCicloEscolar->currentText(), "2026-2027");
    f->btnImprimirClick();
    {
        const report::Document& d = onlyDoc();
        EXPECT_EQ(d.texts("descripcion"),
                  (QStringList{"PRIMARIA", "PRIMARIA", "PRIMARIA", "SECUNDARIA", "SECUNDARIA"}));
        // Sorted by level and then by the concept's orden: 2,500 (1), 1,850 (2) and 1,850 (3) for
        // PRIMARIA, then 3,000 and 999.75 for SECUNDARIA. The rows were inserted in another order,
        // so a lost sort would show.
        EXPECT_EQ(d.texts("precio"), (QStringList{"2,500.00", "1,850.00", "1,850.00", "3,000.00", "999.75"}));
        EXPECT_EQ(d.texts("nivel"), QStringList{"Nivel:  TODOS"});
        EXPECT_EQ(d.page(0).texts("cycle"), QStringList{"CICLO: 2026-2027"});
        EXPECT_EQ(d.texts("page"), QStringList{"Página 1"});
    }
    previews.docs.clear();
    f->cmbNivel->setCurrentIndex(f->cmbNivel->findText("SECUNDARIA"));
    f->cmbCicloEscolar->setCurrentIndex(f->cmbCicloEscolar->findText("2025-2026"));
    f->btnImprimirClick();
    expectMessage("No existen datos para imprimir", "Cuotas", ui::Icon::Information);
    f->cmbNivel->setCurrentIndex(0);
    f->btnImprimirClick();
    EXPECT_EQ(onlyDoc().page(0).texts("cycle"), QStringList{"CICLO: 2025-2026"});
    f->cmbCicloEscolar->setCurrentIndex(0);
    f->btnImprimirClick();
    expectMessage("Selecciona un ciclo escolar", "Cuotas", ui::Icon::Information);
}

TEST_F(CollectionReports, SurchargeSummary)
{
    // In floating point, at most 15 significant digits, no trailing zeros, no exponent.
    const struct {
        // Both factors arrive as text, and the surcharge is price x percentage / 100: 1850.00 x 10
        // / 100 = 185. For 411.52 the exact value has 13 decimals and is rounded to 15 digits,
        // three before the point and twelve after. 0.01 at 0.000001 % is 1e-10 and is written out
        // in full. A price that is not a number gives an empty text, not 0.
        const char *price, *percentage, *printed;
    } surcharges[] = {
        {"1850.00", "10.000000000", "185"},
        {"999.75", "10.000000000", "99.975"},
        {"0.00", "10", "0"},
        {"411.52", "99.999999999", "411.519999995885"}, // exactly 411.5199999958848
        {"0.01", "0.000001000", "0.0000000001"},
        {"12x", "10", ""},
    };
    for (const auto& c : surcharges)
        EXPECT_EQ(reports::surchargeText(c.price, c.percentage), QString::fromLatin1(c.printed))
            << c.price << " " << c.percentage;
    EXPECT_EQ(reports::shortForm("10.000000000"), "10");
    EXPECT_EQ(reports::shortForm("12.500000000"), "12.5");

    Tf_concentrado_de_recargos* f = open(f_concentrado_de_recargos);
    EXPECT_EQ(f->cmbCiclos->currentText(), "SELECCIONA UN CICLO");
    // The cycle is checked before the month, so with neither chosen the message is about the
    // cycle. The two refusals have different titles, and the first one ends in a space that the
    // comparison needs.
    f->btnImprimirClick();
    expectMessage("Selecciona un Ciclo Escolar", "Reporte Concentrado de Recargos ", ui::Icon::Error);
    f->cmbCiclos->setCurrentIndex(f->cmbCiclos->findText("2026-2027"));
    f->btnImprimirClick();
    expectMessage("Seleccionar Mes !", "Reportes Concentrado de Recargos", ui::Icon::Error);
    f->cmbMeses->setCurrentIndex(f->cmbMeses->findText("AGOSTO"));
    f->btnImprimirClick();
    {
        // Two levels have the month: the first level's row prints.
        const report::Document& d = onlyDoc();
        // Level 2's 999.75 was inserted before level 1's 1,850, so the choice does not follow the
        // insert order. The price keeps its two decimals without a thousands separator; surcharge
        // and percentage lose their trailing zeros.
        EXPECT_EQ(d.texts("precio"), QStringList{"$1850.00"});
        EXPECT_EQ(d.texts("recargo"), QStringList{"$185"});
        EXPECT_EQ(d.texts("porcentaje"), QStringList{"% 10"});
        EXPECT_EQ(d.page(0).texts("cycle"), QStringList{"Reporte Concentrado de Recargos Ciclo: 2026-2027"});
        EXPECT_EQ(d.page(0).texts("mes"), QStringList{"Mes Seleccionado: AGOSTO"});
        EXPECT_EQ(d.page(0).texts("title"), QStringList{"CONCENTRADO DE RECARGOS"});
    }
    f->cmbMeses->setCurrentIndex(f->cmbMeses->findText("OCTUBRE"));
    f->btnImprimirClick();
    expectMessage("No existen datos para imprimir.", "Atención", ui::Icon::Error);
    // A typed text that is no month gives neither message nor preview, unlike a month without
    // data.
    f->cmbMeses->setEditText("AGOSTITO");
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_EQ(previews.docs.size(), 1u) << "only the AGOSTO print made a preview";
    // Sends the 15-digit case of the table above through the database and the form, where the
    // price and the percentage must arrive unrounded for the same digits to print.
    schoolSql(QStringLiteral("UPDATE relacion_nivel_cuotas_concepto SET precio = 411.52, porc_recargo = 99.999999999 "
                             "WHERE mes_aplicar = 'SEPTIEMBRE';"));
    f->cmbMeses->setCurrentIndex(f->cmbMeses->findText("SEPTIEMBRE"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 2u);
    EXPECT_EQ(previews.docs.back().texts("recargo"), QStringList{"$411.519999995885"});

    // The month's fee is its concept id (October's is 30), whatever the
    // concepts are named: a concept named like it is not the month's fee, and
    // the month's fee renamed still is.
    const struct {
        const char* name;
        const char* rows;
        QStringList printed; // fee, surcharge, percentage; none: "No existen datos para imprimir."
    } octobers[] = {
        {"another concept named MENSUALIDAD OCTUBRE",
         "INSERT INTO cuotas_concepto (id, concepto, orden) VALUES (50, 'MENSUALIDAD OCTUBRE', 4);"
         "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago, "
         "mes_aplicar, porc_recargo, ciclo_actual) VALUES (50, 1, 'SI', 700, '2026-10-05', 'OCTUBRE', 5, '2026-2027');",
         {}},
        {"concept 30 renamed COLEGIATURA OCTUBRE",
         "INSERT INTO cuotas_concepto (id, concepto, orden) VALUES (30, 'COLEGIATURA OCTUBRE', 5);"
         "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, fecha_pago, "
         "mes_aplicar, porc_recargo, ciclo_actual) VALUES (30, 1, 'SI', 1850, '2026-10-05', 'OCTUBRE', 10, '2026-2027');",
         {"$1850.00", "$185", "% 10"}},
    };
    // The rows of one case stay for the next, so the order matters. In the second case the 700 of
    // concept 50 is still in the tables, yet the 1,850 of concept 30 is printed; the other way
    // round, the first case would find concept 30 and print it instead of refusing.
    for (const auto& o : octobers) {
        SCOPED_TRACE(o.name);
        schoolSql(QString::fromUtf8(o.rows));
        previews.docs.clear();
        msgs.clear();
        f->cmbMeses->setCurrentIndex(f->cmbMeses->findText("OCTUBRE"));
        f->btnImprimirClick();
        if (o.printed.isEmpty()) {
            expectMessage("No existen datos para imprimir.", "Atención", ui::Icon::Error);
            EXPECT_TRUE(previews.docs.empty());
            continue;
        }
        ASSERT_EQ(previews.docs.size(), 1u);
        const report::Document& d = previews.docs.back();
        EXPECT_EQ(d.texts("precio") + d.texts("recargo") + d.texts("porcentaje"), o.printed);
    }
    EXPECT_TRUE(queriesClosed());
}

} // namespace
