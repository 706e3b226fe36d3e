/*
 * Prints the teacher hours report for the payroll form, narrowed by status. It shares its
 * statement and layout with the fee-paid form but passes 0, the "clave" column and false where
 * that one passes 1, "clave_empleado" and true.
 */
#include "reports/frm_reporte_maestros_nominas.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reports/teacher_hours.h"

Tf_reporte_maestros_nominas* f_reporte_maestros_nominas = nullptr;

Tf_reporte_maestros_nominas::Tf_reporte_maestros_nominas(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_maestros_nominas"), QStringLiteral("REPORTES"),
                 QStringLiteral("   Reporte de maestros  Nómina"), parent)
{
    rgstatus =
        new reports::RadioGroup(QStringLiteral("rgstatus"), QStringLiteral("Status"),
                                {QStringLiteral("Todos"), QStringLiteral("Activos"), QStringLiteral("No Activos")});
    rgstatus->setItemIndex(0);
    addFilterRow(rgstatus);
    addWaitingPanel();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_maestros_nominas::btnImprimirClick);
}

void Tf_reporte_maestros_nominas::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, reports::teacherHoursStatement(0, rgstatus->itemIndex()));
    // A false result ends the print here, so the layout is built only after a successful open.
    if (!run.open(q)) return;
    run.preview(reports::teacherHoursLayout(sesion, q, QStringLiteral("clave"), false));
}
