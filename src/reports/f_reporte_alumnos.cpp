/*
 * Previews one set of student counts by status for the session's cycle. Showing the form selects
 * its single option, and the print handler binds the cycle, runs the statement on dm->q1 and hands
 * the figures to the layout.
 */
#include "reports/f_reporte_alumnos.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"

Tf_reporte_alumnos* f_reporte_alumnos = nullptr;

Tf_reporte_alumnos::Tf_reporte_alumnos(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_alumnos"), QStringLiteral("Reporte Alumnos"),
                 QStringLiteral("   Reporte Alumnos"), parent)
{
    rbConteo = new QRadioButton(QStringLiteral("Conteo de alumnos por estatus"));
    rbConteo->setObjectName(QStringLiteral("rbConteo"));
    addFilterRow(rbConteo);
    addWaitingPanel();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_alumnos::btnImprimirClick);
}

void Tf_reporte_alumnos::FormShow() { rbConteo->setChecked(true); }

void Tf_reporte_alumnos::btnImprimirClick()
{
    // Checked before the run is made, so without the option nothing is started.
    if (!rbConteo->isChecked()) return;
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, reports::enrolment::sqlEstatus());
    reports::enrolment::bindEstatus(q, sesion.ciclo_escolar);
    if (!run.open(q)) return;
    run.preview(reports::enrolment::layoutEstatus(reports::readFigures(q), sesion));
}
