/*
 * Prints the student counts of each group in one level for the session's cycle. It takes two
 * queries in order: the first finds the level's payment date, and the second counts the groups
 * with a limit date derived from it. The level's description is the key throughout, from the list
 * to both queries and the layout.
 */
#include "reports/f_reporte_activos_nivel.h"
#include "core/conexiones.h"
#include "platform/report/fonts.h"
#include "platform/report/header.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <algorithm>

Tf_reporte_activos_nivel* f_reporte_activos_nivel = nullptr;

Tf_reporte_activos_nivel::Tf_reporte_activos_nivel(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_activos_nivel"), QStringLiteral(" Reporte Alumnos por Nivel"),
                 QStringLiteral("     Reporte de Alumnos por Nivel"), parent)
{
    cmbNivel = new QComboBox;
    cmbNivel->setObjectName(QStringLiteral("cmbNivel"));
    reports::pickOnly(cmbNivel, QStringLiteral("Seleccione un nivel"));
    addFilter(QStringLiteral("Nivel "), cmbNivel);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_activos_nivel::btnImprimirClick);
}

void Tf_reporte_activos_nivel::FormShow()
{
    // Filled at each show, so the list follows the levels that have status 1 at that moment.
    reports::setItems(cmbNivel,
                      reports::columnTexts(dm->q1, QStringLiteral("SELECT descripcion FROM niveles WHERE status = 1"),
                                           QStringLiteral("descripcion")));
}

void Tf_reporte_activos_nivel::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // Row 0 is a real level here, hence >= 0; only an empty selection, -1, is refused.
    if (!run.check(cmbNivel->currentIndex() >= 0, cmbNivel, QStringLiteral("Seleccionar nivel !"),
                   QStringLiteral("Reportes SEP")))
        return;
    const QString level = cmbNivel->currentText();
    db::Query& fp = run.statement(dm->q2, reports::active_by_level::enrolmentDate());
    fp.param(QStringLiteral(":nivel"), level);
    fp.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
    fp.open();
    // Without the level's inscription fee row in the cycle nothing happens.
    if (fp.eof() || !fp.field(QStringLiteral("fecha_pago")).date().isValid()) return;
    // One calendar month later, cut to the month's end where needed: 15 August gives 15 September,
    // 31 January gives the last day of February.
    const QDate late = fp.field(QStringLiteral("fecha_pago")).date().addMonths(1);
    db::Query& q = run.statement(dm->q1, reports::active_by_level::grupos());
    reports::active_by_level::bind(q, level, sesion.ciclo_escolar, late);
    if (!run.open(q)) return;
    run.preview(reports::active_by_level::layout(reports::rowsOf(q), level, sesion));
}
