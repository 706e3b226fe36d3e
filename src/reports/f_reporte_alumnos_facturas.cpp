/*
 * Previews the list of students who ask for an invoice. There is nothing to choose, so the form
 * shows only a line of text, and the print button runs a statement without parameters on dm->q1
 * and passes its rows to the layout.
 */
#include "reports/f_reporte_alumnos_facturas.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_alumnos_facturas* f_reporte_alumnos_facturas = nullptr;

Tf_reporte_alumnos_facturas::Tf_reporte_alumnos_facturas(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_alumnos_facturas"),
                 QStringLiteral("Reporte de alumnos que solicitan factura"),
                 QStringLiteral("   Reporte de alumnos que solicitan factura"), parent)
{
    auto* content = new QLabel(QStringLiteral("Impresión de todos los alumnos que solicitan factura."));
    content->setObjectName(QStringLiteral("lblTexto"));
    addFilterRow(content);
    // The base form's exit button is hidden on this form.
    btnSalir->hide();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_alumnos_facturas::btnImprimirClick);
}

void Tf_reporte_alumnos_facturas::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, reports::student_invoices::alumnos());
    // An empty result ends the run here, with this text as its notice.
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No existen registros.")))) return;
    run.preview(reports::student_invoices::layout(reports::rowsOf(q), sesion));
}
