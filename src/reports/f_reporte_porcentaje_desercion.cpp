/*
 * Prints the dropout figures between the selected cycle and its predecessor. The handler works out
 * the pair of cycles from the combo's own entries, and starts the print run only once that pair is
 * known.
 */
#include "reports/f_reporte_porcentaje_desercion.h"
#include "core/conexiones.h"
#include "platform/ui/messages.h"
#include "reportkit/previous_cycle.h"

Tf_reporte_porcentaje_desercion* f_reporte_porcentaje_desercion = nullptr;

Tf_reporte_porcentaje_desercion::Tf_reporte_porcentaje_desercion(QWidget* parent)
    : CycleFiguresForm(QStringLiteral("f_reporte_porcentaje_desercion"),
                       QStringLiteral("Reporte Porcentaje Dersercion"),
                       QStringLiteral("   Reporte Porcentaje Desercion"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_porcentaje_desercion::btnImprimirClick);
}

void Tf_reporte_porcentaje_desercion::btnImprimirClick()
{
    QStringList items;
    // The entries are copied in display order because previousCycle() gets the choice as an index
    // into this list.
    for (int i = 0; i < cmbCiclo->count(); ++i) items << cmbCiclo->itemText(i);
    const reports::CycleChoice c = reports::previousCycle(items, cmbCiclo->currentIndex());
    // Without a valid pair the user sees the refusal, focus returns to the combo and no query
    // runs.
    if (c.outcome != reports::CycleChoice::Outcome::Chosen) {
        // The two refusals carry titles that differ by a trailing blank.
        ui::error(c.refusal(), c.outcome == reports::CycleChoice::Outcome::NoCycle
                                   ? QStringLiteral("Reporte Porcentaje Desercion")
                                   : QStringLiteral("Reporte Porcentaje Desercion "));
        cmbCiclo->setFocus(Qt::OtherFocusReason);
        return;
    }
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, reports::enrolment::sqlDropout());
    reports::enrolment::bindDropout(q, c.cycle, c.previous);
    q.open();
    // The query is opened directly here, so an empty result ends the handler with no preview and
    // no message of its own.
    if (q.isEmpty()) return;
    run.preview(reports::enrolment::dropoutLayout(reports::readFigures(q), c.cycle, c.previous, sesion));
}
