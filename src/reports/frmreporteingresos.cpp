/*
 * Prints the ledger rows of a date range with the amount of each and one total at the end. The
 * button handler opens the list on dm->q2, asks for the sum on dm->q3 and passes both to the
 * static layout(), which runs no query itself. Both statements end in the same range text and get
 * the same two dates, so the total covers the listed rows.
 */
#include "reports/frmreporteingresos.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tfrmreporteingresos* frmreporteingresos = nullptr;

namespace {
const QString kIncomeReportTitle = QStringLiteral("Reporte Ingreso Resumen");
// Appended straight after a select list, hence the leading blank. BETWEEN includes both bounds, so
// the same date twice still selects that date.
const QString kIncomeReportRange =
    QStringLiteral(" FROM movimientos_edocuenta WHERE ec_fecha BETWEEN :Fecha1 AND :Fecha2");
} // namespace

Tfrmreporteingresos::Tfrmreporteingresos(QWidget* parent)
    : ReportForm(QStringLiteral("frmreporteingresos"), QStringLiteral("Reporte Ingreso"),
                 QStringLiteral("Resumen de Ingresos"), parent)
{
    dtp1 = reports::datePicker(QStringLiteral("dtp1"));
    dtp2 = reports::datePicker(QStringLiteral("dtp2"));
    addFilter(QStringLiteral("Desde:"), dtp1);
    addFilter(QStringLiteral("Hasta:"), dtp2);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tfrmreporteingresos::btnImprimirClick);
}

void Tfrmreporteingresos::FormShow()
{
    // Both pickers go back to the current day, so a range chosen earlier is not kept.
    reports::today(dtp1);
    reports::today(dtp2);
}

report::Layout Tfrmreporteingresos::layout(std::shared_ptr<const report::RowSource> rows, platform::Money total)
{
    using namespace reports;
    report::Layout l = collectionList(commonHeader(sesion, kIncomeReportTitle, {}),
                                      {{QStringLiteral("ec_concepto"),
                                        {QStringLiteral("CONCEPTO")},
                                        0,
                                        140,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("ec_concepto"))},
                                       {QStringLiteral("ec_abono"),
                                        {QStringLiteral("COBRADO")},
                                        145,
                                        45,
                                        Qt::AlignRight,
                                        monto(QStringLiteral("ec_abono"), kAmountFormat)}},
                                      rows);
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    l.summary.height = 7;
    // The rule and the total share the span of the COBRADO column, x 145 to 190 (145 + 45); if
    // that column moves, these must move with it.
    l.summary.line(QStringLiteral("sumRule"), QPointF(145, 0.5), QPointF(190, 0.5), 0.3);
    l.summary.text(QStringLiteral("lTotal"), QRectF(100, 1.5, 43, 4.5), QStringLiteral("TOTAL"), fb, Qt::AlignRight);
    l.summary.text(QStringLiteral("total"), QRectF(145, 1.5, 45, 4.5), amountValue(total), fb, Qt::AlignRight);
    return l;
}

void Tfrmreporteingresos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q2, QStringLiteral("SELECT ec_idconcepto, ec_abono, ec_concepto")
                                             + kIncomeReportRange + QStringLiteral(" ORDER BY ec_fecha, idmov"));
    reports::bindRange(q, dtp1->date(), dtp2->date());
    // An empty range stops here with the notice, before the sum is asked for; SUM over no rows
    // would give NULL.
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No hay datos para mostrar")))) return;
    // Runs on q3 because q2 still holds the list that rowsOf(q) hands to the preview.
    const platform::Money total =
        reports::totalOf(run.use(dm->q3), QStringLiteral("SELECT SUM(ec_abono) AS total") + kIncomeReportRange,
                         dtp1->date(), dtp2->date());
    run.preview(layout(reports::rowsOf(q), total));
}
