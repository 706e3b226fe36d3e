/*
 * Prints the grades with their level, either all of them or those of one status. The type list
 * decides whether the status radio group is visible, and the print handler turns both choices into
 * a WHERE clause. Once the statement has been tried, with or without rows, FormShow puts the
 * filters back to unset; the earlier returns leave them as they are.
 */
#include "reports/frm_reporte_grado.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

Tf_reporte_grado* f_reporte_grado = nullptr;

namespace {

const QString kGradeReportTitle = QStringLiteral("Reporte de Grados");

report::Layout gradesLayout(db::Query& q)
{
    report::Layout l;
    l.name = kGradeReportTitle;
    l.rows = reports::rowsOf(q);
    reports::frame(l, reports::commonHeader(sesion, kGradeReportTitle,
                                            {{QStringLiteral("GRADO"), 0, 70},
                                             {QStringLiteral("NIVEL"), 75, 70},
                                             {QStringLiteral("STATUS"), 150, 40}}));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    l.detail.field(QStringLiteral("grado"), QRectF(0, 0.5, 70, 4.5), QStringLiteral("grado"), f).setWrap();
    l.detail.field(QStringLiteral("nivel"), QRectF(75, 0.5, 70, 4.5), QStringLiteral("nivel"), f).setWrap();
    l.detail.text(QStringLiteral("status"), QRectF(150, 0.5, 40, 4.5), QString(), f);
    // The status item starts empty and gets its word here for each row: 1 prints "Activo", every
    // other value "No activo".
    l.detail.beforePrint = [](report::BandContext& c) {
        c.item(QStringLiteral("status"))
            .setText(c.field(QStringLiteral("status")).integer() == 1 ? QStringLiteral("Activo")
                                                                      : QStringLiteral("No activo"));
    };
    return l;
}

} // namespace

Tf_reporte_grado::Tf_reporte_grado(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_grado"), kGradeReportTitle, QStringLiteral("   ") + kGradeReportTitle,
                 parent)
{
    cmbTipo = new QComboBox;
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    cmbTipo->addItems({QStringLiteral("Todos"), QStringLiteral("Status")});
    reports::pickOnly(cmbTipo, QStringLiteral("Seleccione una opción"));
    addFilter(QString(), cmbTipo);
    rgStatus = new reports::RadioGroup(QStringLiteral("rgStatus"), QStringLiteral("Status"),
                                       {QStringLiteral("Activo"), QStringLiteral("No activo")});
    addFilterRow(rgStatus);
    ui::connect(cmbTipo, &QComboBox::activated, this, &Tf_reporte_grado::cmbTipoChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_grado::btnImprimirClick);
    // Must stay after the creation of cmbTipo and rgStatus, since FormShow uses both. A virtual
    // call inside a constructor runs this class's version, even when a derived object is being
    // built.
    FormShow(); // the radio group hidden from the start, as after every showing
}

void Tf_reporte_grado::FormShow()
{
    reports::clearChoice(cmbTipo);
    // The choice is cleared as well as hidden, so picking "Status" again after a print starts
    // without an old answer.
    rgStatus->setItemIndex(-1);
    rgStatus->hide();
    cmbTipo->setFocus(Qt::OtherFocusReason);
}

void Tf_reporte_grado::cmbTipoChange(int index) { rgStatus->setVisible(index == 1); }

void Tf_reporte_grado::btnImprimirClick()
{
    reports::PrintRun run(*this);
    if (!run.check(cmbTipo->currentIndex() >= 0, cmbTipo, QStringLiteral("Seleccione una opción !"),
                   QStringLiteral("Reportes por Nivel")))
        return;
    QString where;
    if (cmbTipo->currentIndex() == 1) {
        // "Status" without its radio choice prints nothing and says nothing.
        if (rgStatus->itemIndex() < 0) return;
        where =
            rgStatus->itemIndex() == 0 ? QStringLiteral(" WHERE g.status = 1") : QStringLiteral(" WHERE g.status = 0");
    }
    db::Query& q = run.statement(
        dm->q1, QStringLiteral("SELECT g.idgrados, g.descripcion AS grado, n.descripcion AS nivel, g.status "
                               "FROM grados g JOIN niveles n ON g.clave_nivel = n.idniveles")
                    + where);
    if (run.open(q)) run.preview(gradesLayout(q));
    FormShow();
}
