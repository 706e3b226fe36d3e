/*
 * Prints the attendance sheet of the group chosen in the cascade. The student rows stay in dm->q1
 * until the layout is built, while dm->q3 is used twice in turn, first for the student count and
 * then for the group's heading.
 */
#include "reports/f_reporte_lista_asistencia_alumnos.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_lista_asistencia_alumnos* f_reporte_lista_asistencia_alumnos = nullptr;

Tf_reporte_lista_asistencia_alumnos::Tf_reporte_lista_asistencia_alumnos(QWidget* parent)
    : CascadeReportForm(QStringLiteral("f_reporte_lista_asistencia_alumnos"), QStringLiteral("Lista de Asistencia"),
                        QStringLiteral("Reporte de Alumnos"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_lista_asistencia_alumnos::btnImprimirClick);
}

void Tf_reporte_lista_asistencia_alumnos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // Shared by the list and the count, so both are filtered by the same group, cycle and status
    // values.
    const auto bind = [this](db::Query& q) {
        cascade->bindGroup(q);
        q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
        q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
        q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
    };
    db::Query& q = run.statement(dm->q1, reports::attendance_list::alumnos());
    bind(q);
    if (!run.open(q, reports::EmptyResult::focusing(cmbNiveles))) return;
    db::Query& t = run.statement(dm->q3, reports::attendance_list::total());
    bind(t);
    t.open();
    // The count is copied out before dm->q3 gets its next statement, which replaces this result.
    const qint64 total = t.eof() ? 0 : t.field(QStringLiteral("total")).integer();
    db::Query& n = run.statement(
        dm->q3,
        QStringLiteral(
            "SELECT CONCAT(g.descripcion, ' \"', gr.grupo, '\" DE ', n.descripcion) AS nombre FROM grupos gr "
            "JOIN grados g ON g.idgrados = :id_grado JOIN niveles n ON n.idniveles = :id_nivel WHERE gr.idgrupos = :id_grupo"));
    // The heading joins grade, quoted group and level: "Primero", "A" and "Primaria" give Primero
    // "A" DE Primaria.
    cascade->bindGroup(n);
    n.open();
    const QString group = n.eof() ? QString() : n.field(QStringLiteral("nombre")).str();
    run.preview(reports::attendance_list::layout(reports::rowsOf(q), group, total, sesion));
    // Reached only after the preview; when the list fails to open, the choices stay as they were.
    cascade->clearChoices();
}
