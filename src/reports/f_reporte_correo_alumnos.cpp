/*
 * Lists the students of a chosen group with their mail accounts, on screen and in print. Choosing
 * a group fills the grid; the print button runs the same statement again and does not read the
 * grid. Both go through groupStudents on dm->q1, so each use replaces the statement of the one
 * before.
 */
#include "reports/f_reporte_correo_alumnos.h"
#include "core/conexiones.h"
#include "platform/ui/guard.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QHeaderView>

Tf_reporte_correo_alumnos* f_reporte_correo_alumnos = nullptr;

Tf_reporte_correo_alumnos::Tf_reporte_correo_alumnos(QWidget* parent)
    : CascadeReportForm(QStringLiteral("f_reporte_correo_alumnos"), QStringLiteral("Reporte de Correo de Alumnos"),
                        QStringLiteral("   Reporte de Correo de Alumnos"), parent)
{
    gridAlumnos = new ui::Grid(this);
    gridAlumnos->setObjectName(QStringLiteral("gridAlumnos"));
    gridAlumnos->setCols(5);
    gridAlumnos->setHeaders({QStringLiteral("Código"), QStringLiteral("Apellidos"), QStringLiteral("Nombres"),
                             QStringLiteral("Email"), QStringLiteral("Password")});
    // The matricula column is hidden but still filled, so each row keeps its student's key.
    gridAlumnos->hideCol(0);
    gridAlumnos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridAlumnos->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(gridAlumnos);
    addWaitingPanel();
    // After the cascade's own handler, which keeps the group's id.
    ui::connect(cmbGrupos, &QComboBox::activated, this, &Tf_reporte_correo_alumnos::cmbGruposChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_correo_alumnos::btnImprimirClick);
}

void Tf_reporte_correo_alumnos::FormShow()
{
    CascadeReportForm::FormShow();
    // Rows of the group chosen last time would otherwise stay under the reset lists.
    gridAlumnos->clearRows();
}

// Prepares the statement but leaves opening it to the caller, as the grid and the print open it
// differently. The text is set first because the parameters belong to it. A change here affects
// both uses.
void Tf_reporte_correo_alumnos::groupStudents(db::Query& q)
{
    q.sql(reports::student_mail::alumnos());
    cascade->bindGroup(q);
    q.param(QStringLiteral(":ciclo"), sesion.ciclo_escolar);
    q.param(QStringLiteral(":pre"), QStringLiteral("Preinscripción"));
}

void Tf_reporte_correo_alumnos::cmbGruposChange(int)
{
    db::Query& q = dm->q1;
    groupStudents(q);
    q.open();
    // Cleared before filling, so an empty group leaves an empty grid and rows do not pile up from
    // one choice to the next.
    gridAlumnos->clearRows();
    for (; !q.eof(); q.next())
        gridAlumnos->addRow({q.field(QStringLiteral("matricula")).str(), q.field(QStringLiteral("apellidos")).str(),
                             q.field(QStringLiteral("nombres")).str(), q.field(QStringLiteral("correo_sistema")).str(),
                             q.field(QStringLiteral("password")).str()});
    // Closed once the rows are copied, as the print uses the same query object.
    q.close();
}

void Tf_reporte_correo_alumnos::btnImprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q = run.use(dm->q1);
    groupStudents(q);
    // With no students the run ends here and the level list is named as the place for the focus.
    if (!run.open(q, reports::EmptyResult::focusing(cmbNiveles))) return;
    // Uses dm->q3 because dm->q1 still holds the students, whose rows are read only at the
    // preview.
    db::Query& n = run.statement(
        dm->q3,
        QStringLiteral("SELECT n.descripcion AS nivel, g.descripcion AS grado, gr.grupo FROM grupos gr "
                       "LEFT JOIN grados g ON g.idgrados = :id_grado LEFT JOIN niveles n ON n.idniveles = :id_nivel "
                       "WHERE gr.idgrupos = :id_grupo"));
    cascade->bindGroup(n);
    n.open();
    // Without a group row the three names are empty texts and the report is still previewed.
    const auto name = [&n](const char* c) { return n.eof() ? QString() : n.field(QString::fromLatin1(c)).str(); };
    run.preview(reports::student_mail::layout(reports::rowsOf(q), name("nivel"), name("grado"), name("grupo"), sesion));
}
