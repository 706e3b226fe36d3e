/*
 * Previews start, finish and drop figures for one chosen cycle. The base form supplies the cycle
 * list; this class adds the print handler, which checks the choice, binds the cycle to one
 * statement and passes the figures to the layout.
 */
#include "reports/f_reporte_comparativo_inicio_termino_y_bajas.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/previous_cycle.h"

Tf_reporte_comparativo_inicio_termino_y_bajas* f_reporte_comparativo_inicio_termino_y_bajas = nullptr;

Tf_reporte_comparativo_inicio_termino_y_bajas::Tf_reporte_comparativo_inicio_termino_y_bajas(QWidget* parent)
    : CycleFiguresForm(QStringLiteral("f_reporte_comparativo_inicio_termino_y_bajas"),
                       QStringLiteral("Reporte Comparativo Inicio-Termino y Bajas"),
                       QStringLiteral("   Reporte Comparativo Inicio-Termino y Bajas"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this,
                &Tf_reporte_comparativo_inicio_termino_y_bajas::btnImprimirClick);
}

void Tf_reporte_comparativo_inicio_termino_y_bajas::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // The first row does not count as a cycle: indexes -1 and 0 are refused, 1 is accepted.
    if (!run.check(cmbCiclo->currentIndex() > 0, cmbCiclo, reports::kNoCycleChosen,
                   QStringLiteral("Reporte Comparativo Inicio-Termino y Bajas ")))
        return;
    const QString cycle = cmbCiclo->currentText();
    db::Query& q = run.statement(dm->q1, reports::enrolment::sqlStartEnd());
    reports::enrolment::bindStartEnd(q, cycle);
    q.open();
    // An empty result leaves here without a preview, before any figure is read.
    if (q.isEmpty()) return;
    run.preview(reports::enrolment::startEndLayout(reports::readFigures(q), cycle, sesion));
}
