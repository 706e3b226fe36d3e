/*
 * Prints teachers with their hours, narrowed by status, through the statement and layout of
 * reports/teacher_hours.h. The type choice shows or hides the two dates and has no part in the
 * statement.
 */
#include "reports/frm_reporte_maestros_honorarios.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "platform/ui/modal.h"
#include "reports/teacher_hours.h"

Tf_reporte_maestros_honorarios* f_reporte_maestros_honorarios = nullptr;

// A member of the main window defined beside the form it shows. The pointer starts null and is
// dereferenced here, so the form must have been created first.
void Tf_menu_principal::showFeePaidTeachersReport() { ui::showModal(*f_reporte_maestros_honorarios); }

Tf_reporte_maestros_honorarios::Tf_reporte_maestros_honorarios(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_maestros_honorarios"), QStringLiteral("REPORTES"),
                 QStringLiteral("   Reporte de maestros  Honorarios"), parent)
{
    rgstatus =
        new reports::RadioGroup(QStringLiteral("rgstatus"), QStringLiteral("Status"),
                                {QStringLiteral("Todos"), QStringLiteral("Activos"), QStringLiteral("No Activos")});
    rgstatus->setItemIndex(0);
    addFilterRow(rgstatus);
    Rgtipo = new reports::RadioGroup(QStringLiteral("Rgtipo"), QStringLiteral("Tipo"),
                                     {QStringLiteral("Semanal"), QStringLiteral("Mensual")});
    Rgtipo->setItemIndex(0);
    addFilterRow(Rgtipo);
    Date1 = reports::datePicker(QStringLiteral("Date1"));
    lblDesde = addFilter(QStringLiteral("Desde"), Date1);
    Date2 = reports::datePicker(QStringLiteral("Date2"));
    lblHasta = addFilter(QStringLiteral("Hasta"), Date2);
    addWaitingPanel();
    ui::connect(Rgtipo, &reports::RadioGroup::clicked, this, &Tf_reporte_maestros_honorarios::RgtipoClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_maestros_honorarios::btnImprimirClick);
    // Selecting index 0 above came before the connection, so this call gives the dates their
    // hidden starting state.
    RgtipoClick(0);
}

void Tf_reporte_maestros_honorarios::RgtipoClick(int index)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Date1, Date2, lblDesde, lblHasta}) w->setVisible(index == 1);
}

void Tf_reporte_maestros_honorarios::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, reports::teacherHoursStatement(1, rgstatus->itemIndex()));
    if (!run.open(q)) return;
    run.preview(reports::teacherHoursLayout(sesion, q, QStringLiteral("clave_empleado"), true));
}
