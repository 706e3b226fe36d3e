/*
 * Prints matricula and name of the students in the chosen group whose tipo_insc is
 * 'Preinscripción' in the session's cycle. The cascade supplies both the SQL condition for the
 * group and its values, and preLayout() builds the page from the resulting rows.
 */
#include "reports/frmReporteAlumnosPre.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

TfrmReporteAlumnosPre* frmReporteAlumnosPre = nullptr;

namespace {

report::Layout preLayout(std::shared_ptr<const report::RowSource> students, const core::Session& s)
{
    const QString title = QStringLiteral("Reporte de Alumnos Preinscritos");
    report::Layout l;
    l.name = title;
    l.rows = std::move(students);
    // The heading positions, 0 with width 25 and 30 with width 160, are repeated by the detail
    // boxes below; they must agree for the values to sit under their headings.
    report::CommonHeader h =
        reports::commonHeader(s, title, {{QStringLiteral("Matricula"), 0, 25}, {QStringLiteral("ALUMNO"), 30, 160}});
    // Set before frame(), which receives the header and puts it on the layout.
    h.cycleLabel = QStringLiteral("CICLO:");
    reports::frame(l, h);
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    l.detail.field(QStringLiteral("matricula"), QRectF(0, 0.5, 25, 4.5), QStringLiteral("matricula"), f);
    l.detail.field(QStringLiteral("alumno"), QRectF(30, 0.5, 160, 4.5), QStringLiteral("alumno"), f).setWrap();
    return l;
}

} // namespace

TfrmReporteAlumnosPre::TfrmReporteAlumnosPre(QWidget* parent)
    : CascadeReportForm(QStringLiteral("frmReporteAlumnosPre"), QStringLiteral("Reporte Alumnos Preinscritos"),
                        QStringLiteral("   Reporte Alumnos Preinscritos"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &TfrmReporteAlumnosPre::btnImprimirClick);
}

void TfrmReporteAlumnosPre::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // CONCAT gives NULL, an empty name, when a part is missing.
    db::Query& q = run.statement(
        dm->q1, QStringLiteral(
                    "SELECT matricula, CONCAT(nombres, ' ', apellidop, ' ', apellidom) AS alumno FROM alumnos WHERE ")
                    + reports::GroupCascade::groupCondition()
                    + QStringLiteral(" AND ciclo_escolar = :ciclo AND tipo_insc = :pre"));
    // Fills the placeholders that groupCondition() put in the statement, so the two calls belong
    // together.
    cascade->bindGroup(q);
    q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
    q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
    if (!run.open(q, reports::EmptyResult::focusing(cmbNiveles))) return;
    run.preview(preLayout(reports::rowsOf(q), sesion));
    // Runs after a preview; the early return above leaves the user's choice in place.
    cascade->clearChoices();
}
