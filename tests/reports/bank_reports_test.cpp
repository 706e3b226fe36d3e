// The bank, book-and-uniform deposit and raffle reports.
#include "reports/fixtures.h"
#include "reports/frm_reportes_banco.h"

using namespace reporttest;

namespace {

class BankReports : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        structureRows();
        // Each student differs from the first in what a report may filter on: 2 has an earlier
        // cycle and group 102, 3 is dropped, 4 is pre-enrolled, 5 has no raffle mark and 6 belongs
        // to another level. Just student 1 has book and uniform references. Changing a row here
        // shifts the expected lists of several tests below.
        schoolSql(QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, ciclo_escolar,"
            " status, tipo_insc, referencia_libros, referencia_uniformes, sorteo) VALUES"
            " (1, 'PEREZ', 'LOPEZ', 'ANA', 1, 10, 101, '2026-2027', 'Activo', 'Inscripción', 'TST0001L1', 'TST0001U1', '1'),"
            " (2, 'NUÑEZ', 'DIAZ', 'JOSÉ', 1, 10, 102, '2025-2026', 'Activo', 'Reinscripción', '', '', '1'),"
            " (3, 'RUIZ', 'SOTO', 'LUIS', 1, 10, 101, '2026-2027', 'Baja', 'Inscripción', '', '', '1'),"
            " (4, 'MORA', 'GIL', 'EVA', 1, 10, 101, '2026-2027', 'Activo', 'Preinscripcion', '', '', '1'),"
            " (5, 'SOLIS', 'REY', 'IVAN', 1, 10, 101, '2026-2027', 'Activo', 'Inscripción', '', '', '0'),"
            " (6, 'LARA', 'PAZ', 'NOE', 2, 20, 103, '2026-2027', 'Activo', 'Inscripción', '', '', '1');"));
    }
    // The size check does not stop the test, so an empty document is returned when nothing was
    // printed and the following expectations fail instead of reading past the list. The result
    // refers into previews.docs and must not be used once those are cleared.
    const report::Document& onlyDocument()
    {
        EXPECT_EQ(previews.docs.size(), 1u);
        static report::Document none;
        return previews.docs.empty() ? none : previews.docs.back();
    }
};

TEST_F(BankReports, UnreconciledLinesLeaveOutChargesAndReconciledLines)
{
    // The account has to be stored before the form opens, since the form already holds it in
    // cuenta right after opening.
    TestServer::instance().sql(QStringLiteral("UPDATE colegios SET cuenta = '655012' WHERE homoclabe = 'TST';"),
                               QStringLiteral("kvr"));
    // C1 and C2 are the lines to print. C3 is a charge, C4 is already reconciled and C5 belongs to
    // another account. C1 is inserted first but has the later date, so the expected order C2, C1
    // shows the sort by date.
    TestServer::instance().sql(
        QStringLiteral(
            "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, codigo, descripcion, cargo, abono, referencia, concepto, conciliado,"
            " clave_importacion) VALUES"
            " ('655012', '2026-09-02', '10:00', 'C1', 'DEPOSITO', 0, 1500, 'R1', 'TST00011', 0, 'a'),"
            " ('655012', '2026-09-01', '09:00', 'C2', 'DEPOSITO', 0, 250.5, 'R2', 'X', 0, 'b'),"
            " ('655012', '2026-09-01', '08:00', 'C3', 'COMISION', 20, 0, 'R3', '', 0, 'c'),"
            " ('655012', '2026-09-01', '07:00', 'C4', 'DEPOSITO', 0, 99, 'R4', 'Y', 1, 'd'),"
            " ('999999', '2026-09-01', '07:00', 'C5', 'DEPOSITO', 0, 77, 'R5', 'Z', 0, 'e');"),
        QStringLiteral("brz_tst"));
    TfrmReporteMovNoConciliados* f = open(frmReporteMovNoConciliados);
    EXPECT_EQ(f->cuenta, "655012");
    f->btnImprimirClick();
    const report::Document& d = onlyDocument();
    EXPECT_EQ(d.texts("codigo"), (QStringList{"C2", "C1"}));
    EXPECT_EQ(d.texts("abono"), (QStringList{"250.50", "1,500.00"}));
    // 250.50 + 1,500.00; a charge or a reconciled line let through would change the sum.
    EXPECT_EQ(d.texts("total"), QStringList{"1,750.50"});
    EXPECT_EQ(d.texts("cycle"), QStringList{"CICLO: 2026-2027"});
    // With each line reconciled the same open form must find nothing, which shows that it queries
    // again on every print.
    TestServer::instance().sql(QStringLiteral("UPDATE ban_movbancos_imp SET conciliado = 1;"),
                               QStringLiteral("brz_tst"));
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, "No hay datos para mostrar");
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::None);
}

TEST_F(BankReports, DailyBankIncomeTakesTheWholeLastDay)
{
    // The range is 10 to 11 September by reconciliation date, not by deposit date. R2 at 18:00 on
    // the last day is in, and R4 at midnight of the 12th is just out. R3 has no student number and
    // R5 a number without a student, so both drop out although their dates fit, leaving 100 + 200
    // = 300.
    schoolSql(QStringLiteral(
        "INSERT INTO movbancos (fecha, hora, descripcion, abono, concepto, matricula, referencia, fecha_conciliacion) VALUES"
        " ('2026-09-01', '09:00', 'DEP', 100, 'TST00011', 1, 'R1', '2026-09-10 08:00:00'),"
        " ('2026-09-02', '09:00', 'DEP', 200, 'TST00022', 2, 'R2', '2026-09-11 18:00:00'),"
        " ('2026-09-02', '10:00', 'DEP', 400, 'AHORRO', NULL, 'R3', '2026-09-11 09:00:00'),"
        " ('2026-09-03', '09:00', 'DEP', 800, 'TST00011', 1, 'R4', '2026-09-12 00:00:00'),"
        " ('2026-09-03', '09:00', 'DEP', 1600, 'TST00077', 77, 'R5', '2026-09-11 00:00:00');"));
    Tfrmreporteingresodiarioban* f = open(frmreporteingresodiarioban);
    EXPECT_EQ(f->dtp1->date(), QDate::currentDate());
    f->dtp1->setDate(QDate(2026, 9, 10));
    f->dtp2->setDate(QDate(2026, 9, 11));
    f->btnImprimirClick();
    const report::Document& d = onlyDocument();
    EXPECT_EQ(d.texts("referencia"), (QStringList{"R1", "R2"}));
    EXPECT_EQ(d.texts("alumno"), (QStringList{"ANA PEREZ LOPEZ", "JOSÉ NUÑEZ DIAZ"}));
    EXPECT_EQ(d.texts("fecha_conciliacion"), (QStringList{"10/09/2026", "11/09/2026"}));
    EXPECT_EQ(d.texts("total"), QStringList{"300.00"});
}

TEST_F(BankReports, BookAndUniformDepositsByState)
{
    // D1 carries student 1's book reference and D2 the uniform reference. D3 matches no student.
    schoolSql(QStringLiteral(
        "INSERT INTO conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, total_deposito, estatus) VALUES"
        " ('TST0001L1', 'D1', '2026-09-01 10:00:00', 1200, 'C'),"
        " ('TST0001U1', 'D2', '2026-09-02 10:00:00', 800, 'NC'),"
        " ('TST0099L9', 'D3', '2026-09-03 10:00:00', 50, 'NC');"));
    TfrmReporteSaldoPendientesLU* f = open(frmReporteSaldoPendientesLU);
    // The form opens without a choice, and printing then asks for one instead of assuming a state.
    EXPECT_EQ(f->rbTipo->itemIndex(), -1);
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, "Seleccionar tipo reporte !");
    EXPECT_EQ(msgs.messages[0].title, "Reporte Concilición libros y uniformes");
    // Index 1 selects the rows with estatus NC, index 0 those with C.
    f->rbTipo->setItemIndex(1);
    f->btnImprimirClick();
    const report::Document& d = onlyDocument();
    EXPECT_EQ(d.texts("referencia_deposito"), (QStringList{"D2", "D3"}));
    // A deposit without a student stays in the list with an empty name, unlike in the daily income
    // report, because its money is still pending.
    EXPECT_EQ(d.texts("alumno"), (QStringList{"ANA PEREZ LOPEZ", ""}));
    EXPECT_EQ(d.texts("total_deposito"), (QStringList{"800.00", "50.00"}));
    EXPECT_EQ(d.texts("title"), QStringList{"Reporte de Saldo Pendiente por aplicar de Libros y Uniformes"});
    f->rbTipo->setItemIndex(0);
    f->btnImprimirClick();
    // The earlier document is still in the list, so the new one is read from the back.
    EXPECT_EQ(previews.docs.back().texts("referencia_deposito"), QStringList{"D1"});
    schoolSql(QStringLiteral("DELETE FROM conciliacion_libros_uniformes;"));
    // The message of the first refusal is still stored; without clearing it the count of one below
    // would fail.
    msgs.clear();
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, "No existen datos !");
    EXPECT_EQ(msgs.messages[0].title, "Aviso");
}

TEST_F(BankReports, RaffleHoldersLeaveOutPreEnrolledAndDropped)
{
    Tf_reporte_sorteo* f = open(f_reporte_sorteo);
    EXPECT_EQ(f->ComboBox1->count(), 2); // active levels only
    // Without a level the print ends as an empty result, not as a request to choose.
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, "No existen datos para imprimir.");
    msgs.clear();
    // Setting the index in code does not emit activated, so the change handler is called directly
    // to put the level's id into txtIdNivel.
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("PRIMARIA")));
    f->ComboBox1Change();
    EXPECT_EQ(f->txtIdNivel->text(), "1");
    f->btnImprimirClick();
    const report::Document& d = onlyDocument();
    // Every cycle counts; ordered by the group caption.
    EXPECT_EQ(d.texts("alumno"), (QStringList{"PEREZ LOPEZ ANA", "NUÑEZ DIAZ JOSÉ"}));
    EXPECT_EQ(d.texts("grupo"), (QStringList{"PRIMERO A PRIMARIA", "PRIMERO B PRIMARIA"}));
    EXPECT_TRUE(d.texts("cycle").isEmpty() || d.texts("cycle") == QStringList{""});
}

} // namespace

#include "reports/frmreporterefe.h"

namespace {

TEST_F(BankReports, ReferencesSheetClearsTheChoicesAfterEachPrint)
{
    Tfrmreporterefe* f = open(frmreporterefe);
    // Chooses an entry and emits activated by hand, which setCurrentIndex does not do. The calls
    // must go from level to grade to group, since each list depends on the choice before it.
    auto elige = [](QComboBox* c, const QString& content) {
        c->setCurrentIndex(c->findText(content));
        emit c->activated(c->currentIndex());
    };
    elige(f->comboniveles, QStringLiteral("PRIMARIA"));
    elige(f->Combogrados, QStringLiteral("PRIMERO"));
    elige(f->Combogrupos, QStringLiteral("A"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    // Group 101 of the cycle, dropped and pre-enrolled students included.
    EXPECT_EQ(d.texts("matricula"), (QStringList{"1", "3", "4", "5"}));
    EXPECT_EQ(d.texts("nombre").value(0), "ANA PEREZ LOPEZ");
    EXPECT_EQ(d.texts("referencia_libros").value(0), "TST0001L1");
    // The heading is repeated for each of the four students, as the sheet is made of one block per
    // student.
    EXPECT_EQ(d.texts("h_referencia").size(), 4);
    EXPECT_TRUE(d.texts("page").isEmpty());
    // Both the remembered ids and the visible choice must go; an id left behind would let a second
    // print succeed with empty lists on screen.
    EXPECT_EQ(f->cascade->id_niveles, 0);
    EXPECT_EQ(f->cascade->id_grupos, 0);
    EXPECT_EQ(f->comboniveles->currentIndex(), -1);
    // Printing again needs the choices again.
    f->btnImprimirClick();
    // A count of one also shows that the first print gave no message.
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, "No existen datos para imprimir.");
    EXPECT_EQ(msgs.messages[0].title, "Atención");
    EXPECT_TRUE(queriesClosed());
}

} // namespace
