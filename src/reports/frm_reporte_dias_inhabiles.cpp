/*
 * Lists the rows of fechas_inhabiles in date order. The print button runs one statement on the
 * shared dm->q1, and the open query goes through listLayout into the preview. An empty table ends
 * the click before a layout is built.
 */
#include "reports/frm_reporte_dias_inhabiles.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/header_lines.h"
#include "reports/staff_list.h"

Tf_reporte_dias_inhabiles* f_reporte_dias_inhabiles = nullptr;

Tf_reporte_dias_inhabiles::Tf_reporte_dias_inhabiles(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_dias_inhabiles"), QStringLiteral("Reporte de dias inhabiles"),
                 QStringLiteral("   Reporte de Días Inhábiles"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_dias_inhabiles::btnImprimirClick);
}

void Tf_reporte_dias_inhabiles::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(
        dm->q1, QStringLiteral("SELECT dia_festivo, descripcion FROM fechas_inhabiles ORDER BY dia_festivo"));
    q.open();
    if (q.eof()) {
        return;
    }
    // The two numbers of a column are its left edge and its width: the date runs from 0 to 30, so
    // the description can start at 35. The function on the date column supplies the printed text
    // in place of the raw field.
    report::Layout l =
        reports::listLayout(sesion, QStringLiteral("REPORTE DE DÍAS INHÁBILES"), q,
                            {{QStringLiteral("Fecha"), QStringLiteral("dia_festivo"), 0, 30,
                              [](const report::BandContext& c) {
                                  return platform::shortDate(c.field(QStringLiteral("dia_festivo")).date());
                              }},
                             {QStringLiteral("Descripción"), QStringLiteral("descripcion"), 35, 150}});
    reports::headerSubtitle(l, QStringLiteral("Reporte de días inhábiles"));
    run.preview(l);
}
