/*
 * Prints the student figures by grade for a cycle that is picked from the list or typed in.
 * FormShow() puts a prompt in the edit field, and the print handler treats that same text as no
 * choice made.
 */
#include "reports/f_reporte_por_grado.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"

Tf_reporte_por_grado* f_reporte_por_grado = nullptr;

namespace {
// Shown in the combo and compared on printing, so both places must use this constant.
const QString kByGradeReportPrompt = QStringLiteral("SELECCIONA UN CICLO ESCOLAR");
}

Tf_reporte_por_grado::Tf_reporte_por_grado(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_por_grado"), QStringLiteral("Reporte Población por grado, nivel y ciclo"),
                 QStringLiteral("   Reporte Población por grado, nivel y ciclo"), parent)
{
    cmbCiclo = new QComboBox;
    cmbCiclo->setObjectName(QStringLiteral("cmbCiclo"));
    cmbCiclo->setEditable(true);
    // Typed text is not added to the list when Enter is pressed.
    cmbCiclo->setInsertPolicy(QComboBox::NoInsert);
    addFilter(QStringLiteral("Ciclo escolar:"), cmbCiclo);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_por_grado::btnImprimirClick);
}

void Tf_reporte_por_grado::FormShow()
{
    reports::setItems(cmbCiclo,
                      reports::columnTexts(dm->q4, QStringLiteral("select * from cat_ciclos order by ciclo DESC"),
                                           QStringLiteral("ciclo")));
    // Holds back the combo's signals until the method ends, while the prompt replaces the edit
    // text.
    const QSignalBlocker block(cmbCiclo);
    cmbCiclo->setEditText(kByGradeReportPrompt);
    cmbCiclo->setFocus(Qt::OtherFocusReason);
}

void Tf_reporte_por_grado::btnImprimirClick()
{
    reports::PrintRun run(*this);
    // Only the untouched prompt is refused; other text, even an unknown cycle, goes on to the
    // query.
    if (!run.check(cmbCiclo->currentText() != kByGradeReportPrompt, cmbCiclo,
                   QStringLiteral("Seleccione un ciclo escolar !"), QStringLiteral("Reportes por población por grado")))
        return;
    db::Query& q = run.statement(dm->q1, reports::enrolment::sqlByGrade());
    q.param(QStringLiteral(":ciclo"), cmbCiclo->currentText());
    if (!run.open(q)) return;
    run.preview(reports::enrolment::byGradeLayout(reports::readFigures(q), sesion));
}
