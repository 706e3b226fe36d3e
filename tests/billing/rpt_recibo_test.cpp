// The printed receipt: its lines and total, its header (the session's cycle,
// the receipt's own student), and the pending balance of the day it is printed.
#include "billing/rpt_recibo.h"
#include "reports/fixtures.h"

using namespace reporttest;

namespace {

class ReceiptReport : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        sesion.empresa = QStringLiteral("EMPRESA PRUEBA SC");
        schoolSql(QStringLiteral(
            "SET NAMES utf8mb4;"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, status) VALUES "
            "(12, 'LOPEZ', 'PEREZ', 'ANA', 'Activo'), (13, 'RUIZ', '', 'LUIS', 'Baja'), (14, 'OTRO', '', 'ALUMNO', 'Activo');"
            "INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_abono) VALUES "
            "(40, 12, '1', 'PAGO INSCRIPCIÓN', '2025-2026', '2026-06-01', 3000),"
            "(40, 12, '2', 'PAGO MENSUALIDAD JUNIO', '2025-2026', '2026-06-01', 1500.5),"
            "(40, 12, '3', 'ABONO MENSUALIDAD JULIO', '2025-2026', '2026-06-01', 99.25),"
            "(41, 13, '1', 'PAGO INSCRIPCIÓN', '2026-2027', '2026-08-01', 10),"
            "(42, 14, '5', 'PAGO MENSUALIDAD JULIO', '2025-2026', '2026-09-01', 100),"
            "(42, 14, '1', 'ABONO INSCRIPCIÓN', '2026-2027', '2026-09-01', 50);"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_abono, "
            "num_recibo, status) VALUES (12, 'REF', 'PAGO INSCRIPCIÓN', '2025-2026', '2026-06-01', 3000, 40, '0'),"
            "(12, 'REF', 'PAGO MENSUALIDAD JUNIO', '2025-2026', '2026-06-02', 1500.5, 40, '0');"));
        // Student 12's ledger: what counts in the pending balance and what does not.
        schoolSql(QStringLiteral(
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, diferencia, status) VALUES "
            "(12, 'VENCIDO DEL CICLO', '2026-2027', CURDATE() - INTERVAL 10 DAY, 1000, 400, '0'),"
            "(12, 'DE HOY', '2026-2027', CURDATE(), 50, 50, ''),"
            "(12, 'DEL CICLO ANTERIOR', '2025-2026', '2026-05-05', 300, 300, '0'),"
            "(12, 'FUTURO', '2026-2027', CURDATE() + INTERVAL 1 DAY, 700, 700, '0'),"
            "(12, 'CANCELADO', '2026-2027', CURDATE() - INTERVAL 1 DAY, 900, 900, 'C'),"
            "(12, 'SALDO A FAVOR', '2026-2027', CURDATE() - INTERVAL 1 DAY, -80, -80, '0'),"
            "(14, 'DE OTRO ALUMNO', '2026-2027', CURDATE() - INTERVAL 1 DAY, 500, 500, '0');"));
    }
    report::Document print(int receipt, const QString& enrolment)
    {
        return billing::receiptDocument(dm->q1, receipt, enrolment, sesion.empresa, sesion.ciclo_escolar);
    }
};

TEST_F(ReceiptReport, PrintsEachLineTheTotalAndTheReceiptsOwnHeader)
{
    const report::Document d = print(40, QStringLiteral("14"));
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_EQ(d.texts(QStringLiteral("r_concepto")),
              (QStringList{QStringLiteral("PAGO INSCRIPCIÓN"), "PAGO MENSUALIDAD JUNIO", "ABONO MENSUALIDAD JULIO"}));
    EXPECT_EQ(d.texts(QStringLiteral("r_abono")), (QStringList{"3,000.00", "1,500.50", "99.25"}));
    EXPECT_EQ(d.texts(QStringLiteral("total")), QStringList{"4,599.75"});
    EXPECT_EQ(d.texts(QStringLiteral("empresa")), QStringList{"EMPRESA PRUEBA SC"});
    EXPECT_EQ(d.texts(QStringLiteral("titulo")), QStringList{"R E C I B O   D E   P A G O "});
    EXPECT_EQ(d.texts(QStringLiteral("recibo")), QStringList{"Recibo: 40"});
    EXPECT_EQ(d.texts(QStringLiteral("fecha")), QStringList{"Fecha: " + platform::shortDate(QDate(2026, 6, 1))});
    // The session's cycle, also on a reprint of an older receipt; the
    // receipt's own student, not the one the caller happened to pass.
    EXPECT_EQ(d.texts(QStringLiteral("ciclo")), QStringList{"Ciclo Escolar: 2026-2027"});
    EXPECT_EQ(d.texts(QStringLiteral("matricula")), QStringList{"12"});
    EXPECT_EQ(d.texts(QStringLiteral("nombre")), QStringList{"LOPEZ PEREZ ANA"});
    EXPECT_TRUE(d.page(0).contains(QStringLiteral("ALUMNO:")));
    EXPECT_TRUE(d.page(0).contains(QStringLiteral("TOTAL $")));
}

TEST_F(ReceiptReport, TheCycleIsTheSessionsWhateverCyclesTheLinesPay)
{
    // A deposit that paid a charge of the previous cycle first, then one of this cycle.
    EXPECT_EQ(print(42, QString()).texts(QStringLiteral("ciclo")), QStringList{"Ciclo Escolar: 2026-2027"});
    sesion.ciclo_escolar = QStringLiteral("2027-2028");
    EXPECT_EQ(print(42, QString()).texts(QStringLiteral("ciclo")), QStringList{"Ciclo Escolar: 2027-2028"});
    EXPECT_EQ(print(41, QString()).texts(QStringLiteral("ciclo")), QStringList{"Ciclo Escolar: 2027-2028"});
}

TEST_F(ReceiptReport, ThePendingBalanceIsThatOfTheDayOfPrinting)
{
    // Due by now and not cancelled, of every cycle: 400 + 50 + 300.
    EXPECT_EQ(print(40, QString()).texts(QStringLiteral("saldoPendiente")), QStringList{"Saldo Pendiente: $ 750.00"});
    // A later payment lowers what a reprint shows.
    schoolSql(
        QStringLiteral("UPDATE movimientos_edocuenta SET diferencia = 0 WHERE ec_concepto = 'VENCIDO DEL CICLO';"));
    EXPECT_EQ(print(40, QString()).texts(QStringLiteral("saldoPendiente")), QStringList{"Saldo Pendiente: $ 350.00"});
}

TEST_F(ReceiptReport, ReceiptsWithoutLinesOrLedgerRowsAndDroppedStudents)
{
    // No ledger row: no date. A dropped student is still named on its receipt.
    report::Document d = print(41, QString());
    EXPECT_EQ(d.texts(QStringLiteral("fecha")), QStringList{QString()});
    EXPECT_EQ(d.texts(QStringLiteral("matricula")), QStringList{"13"});
    EXPECT_EQ(d.texts(QStringLiteral("nombre")), QStringList{"RUIZ LUIS"});
    EXPECT_EQ(d.texts(QStringLiteral("ciclo")), QStringList{"Ciclo Escolar: 2026-2027"});

    // A number without lines prints the header for the student given and a zero total.
    d = print(99, QStringLiteral("14"));
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_TRUE(d.texts(QStringLiteral("r_concepto")).isEmpty());
    EXPECT_EQ(d.texts(QStringLiteral("total")), QStringList{"0.00"});
    EXPECT_EQ(d.texts(QStringLiteral("matricula")), QStringList{"14"});
    EXPECT_EQ(d.texts(QStringLiteral("ciclo")), QStringList{"Ciclo Escolar: 2026-2027"});
    EXPECT_EQ(d.texts(QStringLiteral("saldoPendiente")), QStringList{"Saldo Pendiente: $ 500.00"});
}

TEST_F(ReceiptReport, ThePreviewOpensAtSeventyPercentAndTheQueryIsClosed)
{
    billing::printReceipt(dm->q1, 40, QString(), sesion.empresa, sesion.ciclo_escolar);
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.zooms[0], report::Zoom::percentOf(70));
    EXPECT_TRUE(queriesClosed());
}

} // namespace
