/*
 * Prints a group's active students, its dropped students and its figures as one document. The
 * grade and group lists put the chosen ids into two hidden fields, which the handler reads for its
 * queries, while the visible texts go into the layouts. Two variants of one statement run on
 * separate query objects, so both results are at hand when the layouts are built.
 */
#include "reports/f_reporte_alumnos_activos.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_alumnos_activos* f_reporte_alumnos_activos = nullptr;

namespace {
const QString kActiveStudentsReportTitle = QStringLiteral("Reportes SEP");
} // namespace

Tf_reporte_alumnos_activos::Tf_reporte_alumnos_activos(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_alumnos_activos"), QStringLiteral("Reportes SEP"),
                 QStringLiteral("Reporte de Alumnos Activos"), parent)
{
    // The lists get a function instead of a query, so dm->q1 is looked up when the function is
    // called.
    lists = reports::GradeGroupLists::addTo(
        *this, []() -> db::Query& { return dm->q1; }, false);
    cmbGrado = lists->grados();
    cmbGrupo = lists->grupos();
    txtIdGrado = lists->gradeId();
    txtIdGrupo = lists->groupId();
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_alumnos_activos::btnImprimirClick);
}

void Tf_reporte_alumnos_activos::FormShow() { lists->reset(QStringLiteral("Seleccione un grado")); }

void Tf_reporte_alumnos_activos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // The checks stop at the first refusal, so a missing grade is reported before a missing group.
    if (!run.check(!lists->gradeShowsPrompt(), cmbGrado, QStringLiteral("Seleccionar grado !"),
                   kActiveStudentsReportTitle)
        || !run.check(!cmbGrupo->currentText().isEmpty(), cmbGrupo, QStringLiteral("Seleccionar grupo !"),
                      kActiveStudentsReportTitle))
        return;
    // Shared by both statements so that they cover the same group, grade and cycle.
    const auto bind = [this](db::Query& q) {
        q.param(QStringLiteral(":baja"), QStringLiteral("Baja"));
        q.param(QStringLiteral(":grupo"), txtIdGrupo->text().toInt());
        q.param(QStringLiteral(":grado"), txtIdGrado->text().toInt());
        q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
        q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
    };
    db::Query& a = run.statement(dm->q1, reports::active_students_report::alumnos(false));
    bind(a);
    // Without active students the lists are reset and the dropped students are not queried at all.
    if (!run.open(a)) {
        lists->clear(QStringLiteral("Seleccionar un grado"));
        return;
    }
    db::Query& b = run.statement(dm->q2, reports::active_students_report::alumnos(true));
    bind(b);
    // Opened directly, with no test for emptiness: a group without drops still prints.
    b.open();
    const std::vector<report::Layout> ls = reports::active_students_report::layouts(
        reports::rowsOf(a), reports::rowsOf(b), cmbGrado->currentText(), cmbGrupo->currentText(), sesion);
    // Needs at least three layouts in the result; their order here is the order in the document.
    run.preview({&ls[0], &ls[1], &ls[2]});
}
