/*
 * Prints the students that the shared active_on_date statement finds between two dates. This form
 * supplies just the date pickers and the parameter values; the SQL and the layout both come from
 * active_on_date. FormShow puts both pickers on today, so the range starts as a single day.
 */
#include "reports/frmAlumnoactivoFecha.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

TfrmAlumnoactivoFecha* frmAlumnoactivoFecha = nullptr;

TfrmAlumnoactivoFecha::TfrmAlumnoactivoFecha(QWidget* parent)
    : ReportForm(QStringLiteral("frmAlumnoactivoFecha"), QStringLiteral("Busqueda Alumnos Activos"),
                 QStringLiteral("   Busqueda Alumnos Activos"), parent)
{
    dtpDesde = reports::datePicker(QStringLiteral("dtpDesde"));
    dtpHasta = reports::datePicker(QStringLiteral("dtpHasta"));
    addFilter(QStringLiteral("Desde:"), dtpDesde);
    addFilter(QStringLiteral("Hasta:"), dtpHasta);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TfrmAlumnoactivoFecha::btnImprimirClick);
}

void TfrmAlumnoactivoFecha::FormShow()
{
    reports::today(dtpDesde);
    reports::today(dtpHasta);
}

void TfrmAlumnoactivoFecha::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q2, reports::active_on_date::alumnos());
    // These names must match the placeholders in active_on_date::alumnos(), and all values have to
    // be bound before run.open() executes the statement. bindRange() adds the two dates.
    q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
    q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
    q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
    reports::bindRange(q, dtpDesde->date(), dtpHasta->date());
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No hay datos para mostrar")))) return;
    run.preview(reports::active_on_date::layout(reports::rowsOf(q), sesion));
}
