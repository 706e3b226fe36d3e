/*
 * Reads the incident codes with one statement when the print button is pressed and previews them
 * as a two-column list, with no filters to set first.
 */
#include "reports/frm_reporte_incidencias.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/messages.h"
#include "reports/staff_list.h"

Tf_reporte_incidencias* f_reporte_incidencias = nullptr;

Tf_reporte_incidencias::Tf_reporte_incidencias(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_incidencias"), QStringLiteral("Reporte de incidencias"),
                 QStringLiteral("Reporte de Incidencias"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_incidencias::btnImprimirClick);
}

void Tf_reporte_incidencias::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q =
        run.statement(dm->q1, QStringLiteral("SELECT clave, incidencia FROM incidencias ORDER BY id_incidencias"));
    q.open();
    // The empty case is handled here, not through run.open, because the message carries its own
    // title; returning now skips the preview.
    if (q.eof()) {
        ui::info(QStringLiteral("No se encontraron datos"), QStringLiteral("Incidencias"));
        return;
    }
    // The numbers are left edge and width: the second column starts at 30 and ends at 180.
    run.preview(reports::listLayout(sesion, QStringLiteral("Reporte de Incidencia"), q,
                                    {{QStringLiteral("Clave"), QStringLiteral("clave"), 0, 25},
                                     {QStringLiteral("Incidencias"), QStringLiteral("incidencia"), 30, 150}}));
}
