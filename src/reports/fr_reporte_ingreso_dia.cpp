/*
 * Prints the rows of recibos whose r_fecha equals the picked day, with the sum of r_abono below
 * them. FormShow sets the picker to today, btnImprimirClick runs the query through a PrintRun on
 * dm->q1, and layout() turns the rows into columns, a date line and a summary. Being static,
 * layout() has no access to the picker, so what it prints about the day has to come from the rows.
 */
#include "reports/fr_reporte_ingreso_dia.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tfr_reporte_ingreso_dia* fr_reporte_ingreso_dia = nullptr;

namespace {
// Shared by the form's constructor and the printed header, so a change here reaches both.
const QString kDailyIncomeReportTitle = QStringLiteral("Reporte Ingreso Escuela");
}

Tfr_reporte_ingreso_dia::Tfr_reporte_ingreso_dia(QWidget* parent)
    : ReportForm(QStringLiteral("fr_reporte_ingreso_dia"), kDailyIncomeReportTitle,
                 QStringLiteral("   ") + kDailyIncomeReportTitle, parent)
{
    dateTP1 = reports::datePicker(QStringLiteral("dateTP1"));
    addFilter(QStringLiteral("Selecciona La Fecha:"), dateTP1);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tfr_reporte_ingreso_dia::btnImprimirClick);
}

void Tfr_reporte_ingreso_dia::FormShow() { reports::today(dateTP1); }

report::Layout Tfr_reporte_ingreso_dia::layout(std::shared_ptr<const report::RowSource> rows)
{
    using namespace reports;
    // The query keeps a single r_fecha, so row 0 speaks for all the lines. With no rows the date
    // stays a null QDate and row 0 is not read.
    const QDate first = rows->rowCount() ? report::Row(rows.get(), 0).field(QStringLiteral("r_fecha")).date() : QDate();
    report::Layout l = collectionList(commonHeader(sesion, kDailyIncomeReportTitle, {}),
                                      {{QStringLiteral("recibo"),
                                        {QStringLiteral("Recibo")},
                                        0,
                                        20,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("recibo"))},
                                       {QStringLiteral("r_concepto"),
                                        {QStringLiteral("Concepto")},
                                        22,
                                        100,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("r_concepto"))},
                                       {QStringLiteral("r_matricula"),
                                        {QStringLiteral("Matricula")},
                                        124,
                                        25,
                                        Qt::AlignLeft,
                                        content(QStringLiteral("r_matricula"))},
                                       {QStringLiteral("r_abono"),
                                        {QStringLiteral("Total")},
                                        151,
                                        39,
                                        Qt::AlignRight,
                                        monto(QStringLiteral("r_abono"), kAmountBlankFormat)}},
                                      rows, Headings::Once, 5.5, QString());
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    l.title.text(QStringLiteral("fecha"), QRectF(0, 0.5, 80, 4.5), QStringLiteral("Fecha: ") + fecha(first), fb);
    // Registers the sum under the name "total"; the aggregate in the summary finds it by that
    // name, so the two strings must stay equal.
    l.sum(QStringLiteral("total"), QStringLiteral("r_abono"));
    l.summary.height = 7;
    // The rule covers the r_abono column exactly: it starts at 151 and is 39 wide, so it ends at
    // 190. Move it and the total's box together with the column.
    l.summary.line(QStringLiteral("sumRule"), QPointF(151, 0.5), QPointF(190, 0.5), 0.3);
    l.summary.text(QStringLiteral("lTotal"), QRectF(124, 1.5, 25, 4.5), QStringLiteral("Total:"), fb, Qt::AlignRight);
    l.summary.aggregate(QStringLiteral("total"), QRectF(151, 1.5, 39, 4.5), QStringLiteral("total"), fb, Qt::AlignRight,
                        kAmountFormat);
    return l;
}

void Tfr_reporte_ingreso_dia::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // Sorting by recibo keeps the lines of one receipt together, and id_recibo fixes their order
    // within it. There is no condition on a receipt's status.
    db::Query& q =
        run.statement(dm->q1, QStringLiteral("SELECT recibo, r_concepto, r_fecha, r_abono, r_matricula FROM recibos "
                                             "WHERE r_fecha = :fecha ORDER BY recibo, id_recibo"));
    q.param(":fecha", dateTP1->date());
    if (!run.open(q, {reports::kNoData, QStringLiteral("Nubra - Atención")})) return;
    run.preview(layout(reports::rowsOf(q)));
}
