/*
 * Lists the payments of a date range whose concept contains MENSUALIDAD, limited to the session's
 * cycle, and prints a total below them. btnImprimirClick() runs two statements built on the same
 * condition text: dm->q2 supplies the rows and dm->q3 the sum. Both get the same dates and cycle,
 * and layout() receives the sum ready made instead of adding up the rows.
 */
#include "reports/f_reporte_ingresos_mensualidades.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/collection_layout.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_ingresos_mensualidades* f_reporte_ingresos_mensualidades = nullptr;

namespace {
const QString kMonthlyFeeIncomeReportTitle = QStringLiteral("Reporte Ingresos Mensualidades");
// Follows directly after WHERE in both statements, hence the leading blank, and both must give
// movimientos_edocuenta the alias e. Movements with a zero ec_abono are dropped, BETWEEN keeps
// both bounds, and the LIKE pattern accepts text on either side, so "PAGO MENSUALIDAD MAYO"
// matches.
const QString kConditions =
    QStringLiteral(" e.ec_abono <> 0 AND e.ec_fecha BETWEEN :Fecha1 AND :Fecha2 AND e.ec_concepto LIKE '%MENSUALIDAD%'"
                   " AND e.ec_ciclo_escolar = :ciclo");
} // namespace

Tf_reporte_ingresos_mensualidades::Tf_reporte_ingresos_mensualidades(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_ingresos_mensualidades"), QStringLiteral("Ingresos"),
                 QStringLiteral("Reporte ingresos mensualidades"), parent)
{
    dtp1 = reports::datePicker(QStringLiteral("dtp1"));
    dtp2 = reports::datePicker(QStringLiteral("dtp2"));
    addFilter(QStringLiteral("Desde:"), dtp1);
    addFilter(QStringLiteral("Hasta:"), dtp2);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_ingresos_mensualidades::btnImprimirClick);
}

void Tf_reporte_ingresos_mensualidades::FormShow()
{
    reports::today(dtp1);
    reports::today(dtp2);
}

report::Layout Tf_reporte_ingresos_mensualidades::layout(std::shared_ptr<const report::RowSource> rows,
                                                         platform::Money total)
{
    using namespace reports;
    // The columns are one unit apart: 0 + 18 = 18 and the next starts at 19, up to the last one,
    // which ends at 166 + 24 = 190.
    report::Layout l = collectionList(
        commonHeader(sesion, kMonthlyFeeIncomeReportTitle, {}),
        {{QStringLiteral("ec_fecha"),
          {QStringLiteral("FECHA")},
          0,
          18,
          Qt::AlignLeft,
          dateOf(QStringLiteral("ec_fecha"))},
         {QStringLiteral("num_recibo"),
          {QStringLiteral("FOLIO")},
          19,
          14,
          Qt::AlignLeft,
          content(QStringLiteral("num_recibo"))},
         {QStringLiteral("ec_matricula"),
          {QStringLiteral("MATRICULA")},
          34,
          18,
          Qt::AlignLeft,
          [](const report::Row& r) { return QString::number(r.field(QStringLiteral("ec_matricula")).integer()); }},
         {QStringLiteral("nombre"),
          {QStringLiteral("ALUMNO")},
          53,
          55,
          Qt::AlignLeft,
          content(QStringLiteral("nombre"))},
         {QStringLiteral("ec_concepto"),
          {QStringLiteral("CONCEPTO")},
          109,
          56,
          Qt::AlignLeft,
          content(QStringLiteral("ec_concepto"))},
         {QStringLiteral("ec_abono"),
          {QStringLiteral("ABONO")},
          166,
          24,
          Qt::AlignRight,
          monto(QStringLiteral("ec_abono"), kAmountFormat)}},
        rows);
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    l.summary.height = 7;
    // The rule and the total box both span 160 to 190, so the total shares its right edge with the
    // right-aligned ABONO column.
    l.summary.line(QStringLiteral("sumRule"), QPointF(160, 0.5), QPointF(190, 0.5), 0.3);
    l.summary.text(QStringLiteral("lTotal"), QRectF(120, 1.5, 44, 4.5), QStringLiteral("TOTAL"), fb, Qt::AlignRight);
    l.summary.text(QStringLiteral("total"), QRectF(160, 1.5, 30, 4.5), amountValue(total), fb, Qt::AlignRight);
    return l;
}

void Tf_reporte_ingresos_mensualidades::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // Ordering by receipt number and then by movement id keeps the payments of one receipt
    // together and in a fixed sequence.
    db::Query& q = run.statement(
        dm->q2,
        QStringLiteral("SELECT e.ec_matricula, e.ec_idconcepto, e.ec_concepto, e.ec_fecha, e.ec_abono, e.num_recibo, "
                       "a.referencia, ")
            + reports::kNameSurnames
            + QStringLiteral(" AS nombre FROM movimientos_edocuenta e JOIN alumnos a ON a.matricula = e.ec_matricula "
                             "WHERE")
            + kConditions + QStringLiteral(" ORDER BY e.num_recibo, e.idmov"));
    reports::bindRange(q, dtp1->date(), dtp2->date());
    q.param(":ciclo", sesion.ciclo_escolar);
    // A false result ends the run here, before the sum is queried.
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No hay datos para mostrar")))) return;
    // The sum needs its own query object because the rows in dm->q2 are still read by rowsOf()
    // below.
    db::Query& t = run.use(dm->q3);
    t.sql(QStringLiteral("SELECT SUM(e.ec_abono) AS total FROM movimientos_edocuenta e WHERE") + kConditions);
    reports::bindRange(t, dtp1->date(), dtp2->date());
    t.param(":ciclo", sesion.ciclo_escolar).open();
    // SUM without GROUP BY returns one row, so the default Money is only a fallback for a result
    // with no row.
    const platform::Money total = t.eof() ? platform::Money() : t.field("total").money();
    run.preview(layout(reports::rowsOf(q), total));
}
