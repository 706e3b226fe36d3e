/*
 * Prints the saved attendance of one group for one month of the session's cycle. Grade and group
 * come from the shared lists, whose ids sit in hidden fields, and the month comes from an editable
 * box as text. The handler checks the three in that order, queries the saved rows and previews
 * them. However it ends after that, the form goes back to its prompts.
 */
#include "reports/f_reporte_asistencia_mes.h"
#include "academics/attendance_rules.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_asistencia_mes* f_reporte_asistencia_mes = nullptr;

namespace {
const QString kMonthlyAttendanceReportTitle = QStringLiteral("Asistencia de Alumnos");
const QString kMonthlyAttendanceReportGradePrompt = QStringLiteral("Seleccione un grado");
// The month list's own first entry is the prompt. The box is filled from the same list, so the
// comparison in the print handler holds even if the wording changes.
const QString kPromptMes = academics::attendance::monthList().first();
} // namespace

Tf_reporte_asistencia_mes::Tf_reporte_asistencia_mes(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_asistencia_mes"), QStringLiteral("Reporte Asistencia por mes"),
                 QStringLiteral("   Asistencia de alumnos por mes"), parent)
{
    lists = reports::GradeGroupLists::addTo(
        *this, []() -> db::Query& { return dm->q1; }, true);
    cmbGrado = lists->grados();
    cmbGrupo = lists->grupos();
    txtIdGrado = lists->gradeId();
    txtIdGrupo = lists->groupId();
    cmbMes = new QComboBox;
    cmbMes->setObjectName(QStringLiteral("cmbMes"));
    cmbMes->setEditable(true);
    // A typed month stays in the edit line and is not added to the list.
    cmbMes->setInsertPolicy(QComboBox::NoInsert);
    cmbMes->addItems(academics::attendance::monthList());
    addFilter(QStringLiteral("Mes :"), cmbMes);
    setMinimumWidth(380); // the whole title strip
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_asistencia_mes::btnImprimirClick);
}

void Tf_reporte_asistencia_mes::FormShow()
{
    lists->reset(kMonthlyAttendanceReportGradePrompt);
    cmbMes->setCurrentIndex(0);
}

// Goes through the lists' clear(), where FormShow uses reset(); the month returns to its prompt in
// both.
void Tf_reporte_asistencia_mes::limpiar()
{
    lists->clear(kMonthlyAttendanceReportGradePrompt);
    cmbMes->setCurrentIndex(0);
}

void Tf_reporte_asistencia_mes::btnImprimirClick()
{
    using namespace reports::monthly_attendance_report;
    reports::PrintRun run(*this);
    // The screen starts clean after a print, an empty result or a refusal.
    struct ClearOnExit {
        Tf_reporte_asistencia_mes* f;
        // Runs on every way out of the handler, early returns included. The object is declared
        // after the run, so it is destroyed first and the form is cleared while the run still
        // exists. The preview call has returned by then, so the texts it reads are still the
        // chosen ones.
        ~ClearOnExit() { f->limpiar(); }
    } limpia{this};
    if (!run.check(!lists->gradeShowsPrompt(), cmbGrado, QStringLiteral("Seleccionar un grado !"),
                   kMonthlyAttendanceReportTitle)
        || !run.check(!cmbGrupo->currentText().isEmpty(), cmbGrupo, QStringLiteral("Seleccionar un grupo !"),
                      kMonthlyAttendanceReportTitle)
        || !run.check(cmbMes->currentText() != kPromptMes, cmbMes, QStringLiteral("Seleccionar un mes !"),
                      kMonthlyAttendanceReportTitle))
        return;
    db::Query& q = run.statement(dm->q1, savedRowsSql());
    q.param(QStringLiteral(":grado"), txtIdGrado->text().toInt());
    q.param(QStringLiteral(":grupo"), txtIdGrupo->text().toInt());
    // The text is bound as it stands, so a typed word that matches no saved month gives no rows
    // and ends in the message below.
    q.param(QStringLiteral(":mes"), cmbMes->currentText());
    q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
    if (!run.open(q, {.text = QStringLiteral("Registro no encontrado.")})) return;
    run.preview(reports::monthly_attendance_report::layout(reports::rowsOf(q), cmbGrado->currentText(),
                                                           cmbGrupo->currentText(), cmbMes->currentText(), sesion));
}
