/*
 * Prints the descriptions of all departments in alphabetical order as a list with one column; the
 * form has no filters, so the print button alone starts the query and the preview.
 */
#include "reports/frm_reporte_departamentos.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reports/staff_list.h"

Tf_reporte_departamentos* f_reporte_departamentos = nullptr;

Tf_reporte_departamentos::Tf_reporte_departamentos(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_departamentos"), QStringLiteral("Reporte de Departamentos"),
                 QStringLiteral("Reporte de Departamentos"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_departamentos::btnImprimirClick);
}

void Tf_reporte_departamentos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q =
        run.statement(dm->query_kvr1, QStringLiteral("SELECT descripcion FROM departamentos ORDER BY descripcion"));
    q.open();
    // An empty table ends the run here, with no message and no preview. Otherwise the open query
    // itself is passed on as the source of the list.
    if (q.eof()) {
        return;
    }
    run.preview(reports::listLayout(sesion, QStringLiteral("REPORTE DE DEPARTAMENTOS"), q,
                                    {{QStringLiteral("Departamentos"), QStringLiteral("descripcion"), 0, 150}}));
}
