/*
 * Prints the rows of cat_datos_fiscales by name, with RFC and address. The click handler opens one
 * statement on dm->q1, stops with a notice when it is empty, and otherwise passes the open query
 * to layoutFiscal, which sets the columns and fills two of the three for each row.
 */
#include "reports/frm_reporte_fiscal.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_fiscal* f_reporte_fiscal = nullptr;

namespace {

const QString kFiscalReportTitle = QStringLiteral("Reporte de catálogo de clientes fiscales");

report::Layout layoutFiscal(db::Query& q)
{
    report::Layout l;
    l.name = kFiscalReportTitle;
    l.rows = reports::rowsOf(q);
    // The detail items below repeat these left edges and widths (0 and 70, 72 and 28, 102 and 88),
    // so a column must be moved in both places.
    reports::frame(l, reports::commonHeader(sesion, kFiscalReportTitle,
                                            {{QStringLiteral("NOMBRE"), 0, 70},
                                             {QStringLiteral("RFC"), 72, 28},
                                             {QStringLiteral("DOMICILIO"), 102, 88}}));
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    l.detail.height = 5;
    l.detail.memo(QStringLiteral("nombre"), QRectF(0, 0.5, 70, 4), QString(), f);
    l.detail.field(QStringLiteral("rfc"), QRectF(72, 0.5, 28, 4), QStringLiteral("rfc"), f);
    l.detail.memo(QStringLiteral("domicilio"), QRectF(102, 0.5, 88, 4), QString(), f);
    // The two memos are created without text and filled here for each row; they are found by item
    // name, so the names must match. The address is composed from the whole row, so the statement
    // must keep returning the columns that fiscalAddress reads.
    l.detail.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("nombre")).setText(c.field(QStringLiteral("nombre")).str());
        c.item(QStringLiteral("domicilio")).setText(reports::fiscalAddress(c.row()));
    };
    return l;
}

} // namespace

Tf_reporte_fiscal::Tf_reporte_fiscal(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_fiscal"), kFiscalReportTitle, QStringLiteral("   ") + kFiscalReportTitle,
                 parent)
{
    lblTodos = new QLabel(QStringLiteral("Impresión de todos los clientes fiscales."));
    lblTodos->setObjectName(QStringLiteral("lblTodos"));
    addFilterRow(lblTodos);
    // The window's own close box closes this form.
    btnSalir->hide();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_fiscal::btnImprimirClick);
}

void Tf_reporte_fiscal::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, QStringLiteral("SELECT * FROM cat_datos_fiscales ORDER BY nombre"));
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No se encontraron registros.")))) return;
    run.preview(layoutFiscal(q));
}
