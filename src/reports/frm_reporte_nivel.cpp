/*
 * Prints the levels as a list, all of them or those with one status or one semestral value. The
 * index of cmbTipo decides which radio group cmbTipoChange shows and which condition
 * btnImprimirClick adds to the query. levelsLayout then turns the numeric columns into words while
 * the rows print. FormShow returns the form to its empty state and is also called by the
 * constructor and after a print.
 */
#include "reports/frm_reporte_nivel.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_nivel* f_reporte_nivel = nullptr;

namespace {

const QString kLevelReportTitle = QStringLiteral("Reporte de Niveles");

// The status and semestral items are created with empty text because the rows hold numbers;
// beforePrint gives them their words row by row. The headings repeat the positions of the items,
// so both must change together.
report::Layout levelsLayout(db::Query& q)
{
    report::Layout l;
    l.name = kLevelReportTitle;
    l.rows = reports::rowsOf(q);
    reports::frame(l, reports::commonHeader(sesion, kLevelReportTitle,
                                            {{QStringLiteral("NIVEL"), 0, 90},
                                             {QStringLiteral("STATUS"), 95, 45},
                                             {QStringLiteral("SEMESTRAL"), 145, 45}}));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    l.detail.field(QStringLiteral("descripcion"), QRectF(0, 0.5, 90, 4.5), QStringLiteral("descripcion"), f);
    l.detail.text(QStringLiteral("status"), QRectF(95, 0.5, 45, 4.5), QString(), f);
    l.detail.text(QStringLiteral("semestral"), QRectF(145, 0.5, 45, 4.5), QString(), f);
    // Only the value 1 counts as yes; anything else takes the second wording. A row with status 1
    // and semestral 0 prints "Activo" and "No". The function captures nothing and takes all it
    // needs from the band context, so it does not depend on locals of levelsLayout.
    l.detail.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("status"))
            .setText(c.field(QStringLiteral("status")).integer() == 1 ? QStringLiteral("Activo")
                                                                      : QStringLiteral("No activo"));
        c.item(QStringLiteral("semestral"))
            .setText(c.field(QStringLiteral("semestral")).integer() == 1 ? QStringLiteral("Si") : QStringLiteral("No"));
    };
    return l;
}

} // namespace

Tf_reporte_nivel::Tf_reporte_nivel(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_nivel"), kLevelReportTitle, QStringLiteral("   ") + kLevelReportTitle,
                 parent)
{
    cmbTipo = new QComboBox;
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    // The positions 0, 1 and 2 are what cmbTipoChange and btnImprimirClick test, so a new entry
    // belongs at the end or both methods must change.
    cmbTipo->addItems({QStringLiteral("Todos"), QStringLiteral("Status"), QStringLiteral("Semestral")});
    reports::pickOnly(cmbTipo, QStringLiteral("Seleccione una opción"));
    addFilter(QString(), cmbTipo);
    rgStatus = new reports::RadioGroup(QStringLiteral("rgStatus"), QStringLiteral("Status"),
                                       {QStringLiteral("Activo"), QStringLiteral("No activo")});
    addFilterRow(rgStatus);
    rgSemestral = new reports::RadioGroup(QStringLiteral("rgSemestral"), QStringLiteral("Semestral"),
                                          {QStringLiteral("Si"), QStringLiteral("No")});
    addFilterRow(rgSemestral);
    ui::connect(cmbTipo, &QComboBox::activated, this, &Tf_reporte_nivel::cmbTipoChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_nivel::btnImprimirClick);
    FormShow(); // hidden radio groups from the start, as after every showing
}

// Clears the radio groups as well as hiding them, so a choice from an earlier report cannot slip
// into the next one. It touches all three controls, which is why the constructor calls it last.
void Tf_reporte_nivel::FormShow()
{
    reports::clearChoice(cmbTipo);
    rgStatus->setItemIndex(-1);
    rgStatus->hide();
    rgSemestral->setItemIndex(-1);
    rgSemestral->hide();
}

void Tf_reporte_nivel::cmbTipoChange(int index)
{
    rgStatus->setVisible(index == 1);
    rgSemestral->setVisible(index == 2);
}

void Tf_reporte_nivel::btnImprimirClick()
{
    reports::PrintRun run(*this);
    if (!run.check(cmbTipo->currentIndex() >= 0, cmbTipo, QStringLiteral("Seleccione una opción !"),
                   QStringLiteral("Reportes por Nivel")))
        return;
    QString where;
    // A radio index is the position of the caption, not the stored value, and the two run in
    // opposite directions: index 0 ("Activo") selects status = 1 and index 1 ("No activo") selects
    // status = 0. The semestral group works the same way.
    switch (cmbTipo->currentIndex()) {
    case 1:
        // A kind without its radio choice prints nothing and says nothing.
        if (rgStatus->itemIndex() < 0) return;
        where = rgStatus->itemIndex() == 0 ? QStringLiteral(" WHERE status = 1") : QStringLiteral(" WHERE status = 0");
        break;
    case 2:
        if (rgSemestral->itemIndex() < 0) return;
        where = rgSemestral->itemIndex() == 0 ? QStringLiteral(" WHERE semestral = 1")
                                              : QStringLiteral(" WHERE semestral = 0");
        break;
    default: break;
    }
    db::Query& q = run.statement(dm->q1, QStringLiteral("SELECT * FROM niveles") + where);
    if (run.open(q)) run.preview(levelsLayout(q));
    // Reached whether or not open succeeded, but not after the early returns above, which leave
    // the choices as they are.
    FormShow();
}
