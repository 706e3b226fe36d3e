/*
 * Previews the inscription figures of a chosen cycle. The cycle list belongs to the base form, and
 * the handler here takes its text, binds it to one statement on dm->q1 and lays out the figures
 * that come back.
 */
#include "reports/f_reporte_comparativo_inscripciones.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/previous_cycle.h"

Tf_reporte_comparativo_inscripciones* f_reporte_comparativo_inscripciones = nullptr;

Tf_reporte_comparativo_inscripciones::Tf_reporte_comparativo_inscripciones(QWidget* parent)
    : CycleFiguresForm(QStringLiteral("f_reporte_comparativo_inscripciones"),
                       QStringLiteral("Reporte Comparativo de Inscripciones"),
                       QStringLiteral("   Reporte Comparativo de Inscripciones"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_comparativo_inscripciones::btnImprimirClick);
}

void Tf_reporte_comparativo_inscripciones::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // Needs an index of 1 or more, since row 0 is not accepted as a cycle.
    if (!run.check(cmbCiclo->currentIndex() > 0, cmbCiclo, reports::kNoCycleChosen,
                   QStringLiteral("Reporte Comparativo Inscripcion Intra-Interciclos")))
        return;
    const QString cycle = cmbCiclo->currentText();
    db::Query& q = run.statement(dm->q1, reports::enrolment::sqlEnrolments());
    reports::enrolment::bindEnrolments(q, cycle);
    q.open();
    // Stops before readFigures when there is no row, so no page of blanks is shown.
    if (q.isEmpty()) return;
    run.preview(reports::enrolment::enrolmentsLayout(reports::readFigures(q), cycle, sesion));
}
