/*
 * Prints the descriptions of all job positions in alphabetical order as a single column. There are
 * no filters: the print button runs one fixed query and passes the open result to
 * reports::listLayout for the preview.
 */
#include "reports/frm_reporte_puestos.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reports/staff_list.h"

Tf_reporte_puestos* f_reporte_puestos = nullptr;

Tf_reporte_puestos::Tf_reporte_puestos(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_puestos"), QStringLiteral("Reporte Puestos"),
                 QStringLiteral("   Reporte de Puestos"), parent)
{
    btnSalir->hide();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_puestos::btnImprimirClick);
}

void Tf_reporte_puestos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q =
        run.statement(dm->query_kvr1, QStringLiteral("SELECT descripcion FROM puestos ORDER BY descripcion"));
    q.open();
    // At the end right after opening means there are no rows, so no preview is made.
    if (q.eof()) {
        return;
    }
    run.preview(reports::listLayout(sesion, QStringLiteral("Reporte de Puestos"), q,
                                    {{QStringLiteral("Puesto"), QStringLiteral("descripcion"), 0, 150}}));
}
