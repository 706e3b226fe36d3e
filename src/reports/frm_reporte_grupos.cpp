/*
 * Prints the groups with their grade and level, either all of them or those of one grade. The
 * radio group switches the grade list on and off, and picking a grade copies its id into the
 * hidden txtIdGrado, which is the value the print statement binds. Both ways of printing extend
 * kGroups and share groupsLayout, and after a preview the radio group goes back to unset.
 */
#include "reports/frm_reporte_grupos.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "reportkit/grade_list.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_grupos* f_reporte_grupos = nullptr;

namespace {

const QString kGroupsReportTitle = QStringLiteral("Reporte de Grupos");
// Ends without a space, so whatever is appended must begin with one, and it relies on the aliases
// gr and g. The inner joins leave out a group whose grade or level is not found.
const QString kGroups = QStringLiteral(
    "SELECT gr.idgrupos, gr.grupo, g.descripcion AS grado, n.descripcion AS nivel "
    "FROM grupos gr JOIN grados g ON gr.clave_grado = g.idgrados JOIN niveles n ON g.clave_nivel = n.idniveles");

report::Layout groupsLayout(db::Query& q)
{
    report::Layout l;
    l.name = kGroupsReportTitle;
    l.rows = reports::rowsOf(q);
    reports::frame(l, reports::commonHeader(sesion, kGroupsReportTitle,
                                            {{QStringLiteral("GRADO"), 0, 70},
                                             {QStringLiteral("NIVEL"), 75, 70},
                                             {QStringLiteral("GRUPO"), 150, 40}}));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    l.detail.field(QStringLiteral("grado"), QRectF(0, 0.5, 70, 4.5), QStringLiteral("grado"), f).setWrap();
    l.detail.field(QStringLiteral("nivel"), QRectF(75, 0.5, 70, 4.5), QStringLiteral("nivel"), f).setWrap();
    l.detail.field(QStringLiteral("grupo"), QRectF(150, 0.5, 40, 4.5), QStringLiteral("grupo"), f).setWrap();
    return l;
}

} // namespace

Tf_reporte_grupos::Tf_reporte_grupos(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_grupos"), kGroupsReportTitle, QStringLiteral("   ") + kGroupsReportTitle,
                 parent)
{
    rgTipo = new reports::RadioGroup(QStringLiteral("rgTipo"), QStringLiteral("Tipo "),
                                     {QStringLiteral("Todos"), QStringLiteral("Grado")});
    addFilterRow(rgTipo);
    cmbGrado = new QComboBox;
    cmbGrado->setObjectName(QStringLiteral("cmbGrado"));
    reports::pickOnly(cmbGrado, QStringLiteral("Seleccione un grado"));
    addFilter(QStringLiteral("Grado :"), cmbGrado);
    // Keeps the chosen grade's id between the pick and the print. It is never shown, and the form
    // deletes it as its parent.
    txtIdGrado = new QLineEdit(this);
    txtIdGrado->setObjectName(QStringLiteral("txtIdGrado"));
    ui::writesNoColumn(txtIdGrado);
    txtIdGrado->hide();
    ui::connect(rgTipo, &reports::RadioGroup::clicked, this, &Tf_reporte_grupos::rgTipoClick);
    ui::connect(cmbGrado, &QComboBox::activated, this, &Tf_reporte_grupos::cmbGradoChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_grupos::btnImprimirClick);
    cmbGrado->setEnabled(false);
}

void Tf_reporte_grupos::FormShow()
{
    rgTipo->setItemIndex(-1);
    cmbGrado->setEnabled(false);
    txtIdGrado->clear();
    reports::fillGradeList(cmbGrado, dm->q1);
}

void Tf_reporte_grupos::rgTipoClick(int index) { cmbGrado->setEnabled(index == 1); }

// The activated signal comes from user picks alone, so code that resets the list must also clear
// the id, as FormShow and gradeBackToPlaceholder do.
void Tf_reporte_grupos::cmbGradoChange(int) { txtIdGrado->setText(reports::chosenGradeId(cmbGrado)); }

void Tf_reporte_grupos::gradeBackToPlaceholder()
{
    // The kept id follows the list, so that a later print cannot use a grade
    // the list no longer shows.
    reports::clearChoice(cmbGrado);
    txtIdGrado->clear();
}

void Tf_reporte_grupos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    if (rgTipo->itemIndex() == 0) {
        // Groups of one grade name keep one order from print to print.
        db::Query& q = run.statement(dm->q1, kGroups + QStringLiteral(" ORDER BY g.descripcion, gr.idgrupos"));
        if (!run.open(q)) return;
        run.preview(groupsLayout(q));
        rgTipo->setItemIndex(-1);
        return;
    }
    db::Query& q = run.statement(dm->q1, kGroups + QStringLiteral(" WHERE gr.clave_grado = :grado"));
    const QString id = txtIdGrado->text();
    // Without a grade the id is bound as null, and a comparison with null matches no row, so the
    // result is empty.
    q.param(QStringLiteral(":grado"), id.isEmpty() ? db::Value() : db::Value(id));
    if (!run.open(q)) {
        // With nothing found, the radio choice and the enabled list stay, so another grade can be
        // picked at once.
        gradeBackToPlaceholder();
        return;
    }
    run.preview(groupsLayout(q));
    gradeBackToPlaceholder();
    rgTipo->setItemIndex(-1);
    cmbGrado->setEnabled(false);
}
