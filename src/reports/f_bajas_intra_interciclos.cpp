/*
 * Prints the drop figures of a chosen cycle beside those of the cycle before it. The button's
 * handler first settles both cycle names, then runs one statement on dm->q1 and reads its result
 * into figures looked up by name. The same two cycle names go to the statement and to the printed
 * layout.
 */
#include "reports/f_bajas_intra_interciclos.h"
#include "core/conexiones.h"
#include "platform/ui/messages.h"

Tf_bajas_intra_interciclos* f_bajas_intra_interciclos = nullptr;

Tf_bajas_intra_interciclos::Tf_bajas_intra_interciclos(QWidget* parent)
    : CycleFiguresForm(QStringLiteral("f_bajas_intra_interciclos"),
                       QStringLiteral("Reporte de Bajas Intraciclos-Interciclos"),
                       QStringLiteral("   Reporte de Bajas Intraciclos-Interciclos"), parent)
{
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_bajas_intra_interciclos::btnImprimirClick);
}

void Tf_bajas_intra_interciclos::btnImprimirClick()
{
    QString cycle, anterior;
    if (!reports::cycleAndPrevious(cmbCiclo, QStringLiteral("Reporte Bajas Intra-Interciclos"), &cycle, &anterior))
        return;
    // Made only after both cycles are known, so a refused choice never starts a run.
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, reports::enrolment::sqlWithdrawals());
    reports::enrolment::bindWithdrawals(q, cycle, anterior);
    if (!run.open(q)) return;
    const reports::Figures f = reports::readFigures(q);
    // One zero among the four is enough to stop: 120, 95, 8 and 0 shows the message and no
    // preview.
    for (const char* k : {"seleccionado", "anterior", "bseleccionado", "banterior"})
        if (f[QString::fromLatin1(k)] == 0) {
            ui::error(QStringLiteral("Algunos de los datos estan en 0."), reports::kAttention);
            return;
        }
    run.preview(reports::enrolment::withdrawalsLayout(f, cycle, anterior, sesion));
}
