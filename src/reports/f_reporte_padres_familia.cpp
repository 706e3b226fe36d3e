/*
 * Prints the families of the session's cycle, as a plain list or with the children under each
 * family. The radio button decides both the statement and the layout, and both statements take
 * their parameters from the same bind call.
 */
#include "reports/f_reporte_padres_familia.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"

Tf_reporte_padres_familia* f_reporte_padres_familia = nullptr;

Tf_reporte_padres_familia::Tf_reporte_padres_familia(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_padres_familia"), QStringLiteral("Reporte de Padres de Familia"),
                 QStringLiteral("   Reporte de Padres de Familia"), parent)
{
    rbGeneral = new QRadioButton(QStringLiteral("Todos los padres de familia activos"));
    rbGeneral->setObjectName(QStringLiteral("rbGeneral"));
    rbDetalle = new QRadioButton(QStringLiteral("A detalle con hijos"));
    rbDetalle->setObjectName(QStringLiteral("rbDetalle"));
    addFilterRow(rbGeneral);
    addFilterRow(rbDetalle);
    addWaitingPanel();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_padres_familia::btnImprimirClick);
}

void Tf_reporte_padres_familia::FormShow() { rbGeneral->setChecked(true); }

void Tf_reporte_padres_familia::btnImprimirClick()
{
    reports::PrintRun run(*this);
    const bool detail = rbDetalle->isChecked();
    db::Query& q = run.statement(dm->q1, detail ? reports::parents_report::familiesWithChildren()
                                                : reports::parents_report::families());
    reports::parents_report::bind(q, sesion.ciclo_escolar);
    if (!run.open(q)) return;
    // Comes after the query has opened, so a run that stops above never raises the waiting panel.
    setWaiting(true);
    if (!detail) {
        run.preview(reports::parents_report::general(reports::rowsOf(q), sesion));
        return;
    }
    // Splits the joined rows on the family id: a family with two children arrives as two rows and
    // becomes one master with two child rows. Both halves are moved into the layout, so families
    // must not be read afterwards.
    reports::MastersWithChildren families = reports::mastersWithChildren(q, QStringLiteral("id"));
    run.preview(reports::parents_report::detail(std::move(families.masters), std::move(families.children), sesion));
}
