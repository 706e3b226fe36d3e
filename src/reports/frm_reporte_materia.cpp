/*
 * Prints the list of subjects with their grade and level, complete or narrowed by one of three
 * filters. The index chosen in rgTipo drives the form: rgTipoClick enables the matching filter
 * control, and btnImprimirClick picks the WHERE clause for the same index. The result goes through
 * subjectsLayout to the preview, and the filters are then cleared. FormShow fills the two combo
 * boxes through dm->q1, the same query object that printing uses later.
 */
#include "reports/frm_reporte_materia.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "reportkit/grade_list.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_materia* f_reporte_materia = nullptr;

namespace {

const QString kSubjectReportTitle = QStringLiteral("Reporte de Asignaturas");
// The inner joins leave out a subject whose grade or level does not exist. The WHERE clauses added
// in btnImprimirClick rely on the aliases m and n, and subjectsLayout reads the result by the
// names grado, nivel and materia.
const QString kSubjectReportSubjects = QStringLiteral(
    "SELECT m.idmaterias, m.materia, g.descripcion AS grado, n.descripcion AS nivel "
    "FROM materias m JOIN grados g ON m.clave_grado = g.idgrados JOIN niveles n ON g.clave_nivel = n.idniveles");

report::Layout subjectsLayout(db::Query& q)
{
    report::Layout l;
    l.name = kSubjectReportTitle;
    l.rows = reports::rowsOf(q);
    // Each heading's position and width is repeated in the detail field below it: 0 to 50, 55 to
    // 105 and 110 to 190. Change both places together, or the values drift from their headings.
    reports::frame(l, reports::commonHeader(sesion, kSubjectReportTitle,
                                            {{QStringLiteral("GRADO"), 0, 50},
                                             {QStringLiteral("NIVEL"), 55, 50},
                                             {QStringLiteral("ASIGNATURA"), 110, 80}}));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    l.detail.field(QStringLiteral("grado"), QRectF(0, 0.5, 50, 4.5), QStringLiteral("grado"), f).setWrap();
    l.detail.field(QStringLiteral("nivel"), QRectF(55, 0.5, 50, 4.5), QStringLiteral("nivel"), f).setWrap();
    l.detail.field(QStringLiteral("materia"), QRectF(110, 0.5, 80, 4.5), QStringLiteral("materia"), f).setWrap();
    return l;
}

} // namespace

Tf_reporte_materia::Tf_reporte_materia(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_materia"), kSubjectReportTitle, QStringLiteral("   Reporte de Asignatura"),
                 parent)
{
    // The order of the captions sets the indexes 0 to 3 that rgTipoClick and btnImprimirClick
    // test.
    rgTipo = new reports::RadioGroup(
        QStringLiteral("rgTipo"), QStringLiteral("Tipo"),
        {QStringLiteral("Todas"), QStringLiteral("Asignatura"), QStringLiteral("Grupo"), QStringLiteral("Nivel")});
    addFilterRow(rgTipo);
    txtAsignatura = new QLineEdit;
    txtAsignatura->setObjectName(QStringLiteral("txtAsignatura"));
    ui::writesNoColumn(txtAsignatura);
    lblAsignatura = addFilter(QStringLiteral("Asignatura :"), txtAsignatura);
    cmbGrupo = new QComboBox;
    cmbGrupo->setObjectName(QStringLiteral("cmbGrupo"));
    reports::pickOnly(cmbGrupo, QStringLiteral("Selecciona un grupo"));
    lblGrupo = addFilter(QStringLiteral("Grupo :"), cmbGrupo);
    cmbNivel = new QComboBox;
    cmbNivel->setObjectName(QStringLiteral("cmbNivel"));
    reports::pickOnly(cmbNivel, QStringLiteral("Selecciona un nivel"));
    lblNivel = addFilter(QStringLiteral("Nivel :"), cmbNivel);
    txtIdGrado = new QLineEdit(this);
    txtIdGrado->setObjectName(QStringLiteral("txtIdGrado"));
    ui::writesNoColumn(txtIdGrado);
    txtIdGrado->hide();
    ui::connect(rgTipo, &reports::RadioGroup::clicked, this, &Tf_reporte_materia::rgTipoClick);
    ui::connect(cmbGrupo, &QComboBox::activated, this, &Tf_reporte_materia::cmbGrupoChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_materia::btnImprimirClick);
    resetFilters();
}

// The reset comes after the fills, so the form opens with no choice whatever the fills leave
// selected.
void Tf_reporte_materia::FormShow()
{
    reports::fillGradeList(cmbGrupo, dm->q1);
    reports::fillLevelList(cmbNivel, dm->q1);
    resetFilters();
}

// Passing -1 to rgTipoClick matches no kind and so disables all three filters. The hidden id is
// cleared along with cmbGrupo, so that it cannot outlive the choice it came from.
void Tf_reporte_materia::resetFilters()
{
    rgTipo->setItemIndex(-1);
    txtAsignatura->clear();
    txtIdGrado->clear();
    reports::clearChoice(cmbGrupo);
    reports::clearChoice(cmbNivel);
    rgTipoClick(-1);
}

// Index 0 ("Todas") leaves the three filters disabled, just as -1 does. A disabled filter keeps
// its value, but printing reads only the control of the chosen kind.
void Tf_reporte_materia::rgTipoClick(int index)
{
    lblAsignatura->setEnabled(index == 1);
    txtAsignatura->setEnabled(index == 1);
    lblGrupo->setEnabled(index == 2);
    cmbGrupo->setEnabled(index == 2);
    lblNivel->setEnabled(index == 3);
    cmbNivel->setEnabled(index == 3);
}

// Connected to activated, which Qt emits only for a choice by the user; changes made in code have
// to set or clear txtIdGrado themselves.
void Tf_reporte_materia::cmbGrupoChange(int) { txtIdGrado->setText(reports::chosenGradeId(cmbGrupo)); }

void Tf_reporte_materia::btnImprimirClick()
{
    const int kind = rgTipo->itemIndex();
    if (kind < 0) return; // no kind chosen: nothing happens
    reports::PrintRun run(*this);
    db::Query& q = run.use(dm->q1);
    switch (kind) {
    // The typed name is compared with =, not LIKE, so part of a name does not find the subject.
    case 1:
        q.sql(kSubjectReportSubjects + QStringLiteral(" WHERE m.materia = :materia"));
        q.param(QStringLiteral(":materia"), txtAsignatura->text());
        break;
    case 2:
        q.sql(kSubjectReportSubjects + QStringLiteral(" WHERE m.clave_grado = :grado"));
        // Without a chosen grade a default db::Value is bound in place of empty text. The
        // condition stays in the statement, so a missing choice does not widen the report to all
        // grades.
        q.param(QStringLiteral(":grado"), txtIdGrado->text().isEmpty() ? db::Value() : db::Value(txtIdGrado->text()));
        break;
    case 3:
        // Levels are matched by description, not by id, because the combo box text is all that is
        // kept of the choice.
        q.sql(kSubjectReportSubjects + QStringLiteral(" WHERE n.descripcion = :nivel"));
        q.param(QStringLiteral(":nivel"),
                cmbNivel->currentIndex() < 0 ? db::Value() : db::Value(cmbNivel->currentText()));
        break;
    default: q.sql(kSubjectReportSubjects); break;
    }
    // The layout is built only if open succeeds, but the filters are cleared either way, so the
    // next report starts with choosing a kind.
    if (run.open(q)) run.preview(subjectsLayout(q));
    resetFilters();
}
