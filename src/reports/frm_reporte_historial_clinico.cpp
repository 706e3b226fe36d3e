/*
 * Lists students in a grid, narrows them as a name is typed, and previews the clinical sheet of
 * the chosen one. FormShow and txtDescripcionChange both go through fillStudents, which copies the
 * query rows into gridAlumnos. btnImprimirClick then reads the key from column 0 of the current
 * row, so that column must stay the matricula. Filling and printing use the same dm->q1, one after
 * the other.
 */
#include "reports/frm_reporte_historial_clinico.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/search_grid.h"
#include "reportkit/report_header.h"

Tf_reporte_historial_clinico* f_reporte_historial_clinico = nullptr;

namespace {
const QString kClinicalHistoryReportTitle = QStringLiteral("Reporte Historial Clinico");
} // namespace

Tf_reporte_historial_clinico::Tf_reporte_historial_clinico(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_historial_clinico"), kClinicalHistoryReportTitle,
                 kClinicalHistoryReportTitle, parent)
{
    txtDescripcion = new QLineEdit;
    txtDescripcion->setObjectName(QStringLiteral("txtDescripcion"));
    ui::writesNoColumn(txtDescripcion);
    addFilter(QStringLiteral("Nombre Del Alumno: "), txtDescripcion);
    gridAlumnos = new ui::Grid(this);
    gridAlumnos->setObjectName(QStringLiteral("gridAlumnos"));
    gridAlumnos->setCols(6);
    gridAlumnos->setHeaders({QStringLiteral("Matricula"), QStringLiteral("Apellidos"), QStringLiteral("Nombre"),
                             QStringLiteral("Estatus"), QStringLiteral("Grado"), QStringLiteral("Grupo")});
    const int widths[] = {80, 200, 160, 80, 120, 60};
    for (int c = 0; c < 6; ++c) gridAlumnos->setColWidth(c, widths[c]);
    gridAlumnos->setSelectionBehavior(QAbstractItemView::SelectRows);
    body()->addWidget(gridAlumnos, 1);
    resize(760, 560);
    // The list follows the text as it stands after each change.
    ui::connect(txtDescripcion, &QLineEdit::textEdited, this, &Tf_reporte_historial_clinico::txtDescripcionChange);
    // Choosing a row and pressing the button run the same slot, which takes the student from the
    // grid's current row.
    ui::connect(gridAlumnos, &ui::Grid::rowChosen, this, &Tf_reporte_historial_clinico::btnImprimirClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_historial_clinico::btnImprimirClick);
}

void Tf_reporte_historial_clinico::FormShow()
{
    txtDescripcion->clear();
    // Clearing the box by code does not emit textEdited, so the full list has to be asked for
    // here.
    fillStudents(QString());
    txtDescripcion->setFocus(Qt::OtherFocusReason);
}

void Tf_reporte_historial_clinico::txtDescripcionChange() { fillStudents(txtDescripcion->text()); }

void Tf_reporte_historial_clinico::fillStudents(const QString& content)
{
    db::Query& q = dm->q1;
    // The LEFT JOINs keep students without a grade or group, and CONCAT_WS skips a NULL surname
    // instead of turning the whole text NULL. :t stands in three LIKE tests but is bound once, and
    // only when the WHERE clause is added.
    QString sql =
        QStringLiteral("SELECT a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom) AS apellidos, a.nombres, a.status,"
                       " g.descripcion AS grado, gr.grupo FROM alumnos a LEFT JOIN grados g ON g.idgrados = a.id_grado"
                       " LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo");
    if (!content.isEmpty())
        sql += QStringLiteral(" WHERE a.apellidop LIKE :t OR a.apellidom LIKE :t OR a.nombres LIKE :t");
    q.sql(sql + QStringLiteral(" ORDER BY a.matricula"));
    // "%" and "_" typed by the user are letters of the name, not wildcards.
    if (!content.isEmpty()) q.param(":t", ui::containsPattern(content));
    q.open();
    const ui::Grid::Batch batch(*gridAlumnos);
    // Row 0 holds the headings: 3 students give 4 rows, filled from r = 1 to r = 3.
    gridAlumnos->setRows(1 + q.rowCount());
    int r = 1;
    for (; !q.eof(); q.next(), ++r) {
        const QString gridCells[] = {q.field("matricula").str(), q.field("apellidos").str(), q.field("nombres").str(),
                                     q.field("status").str(),    q.field("grado").str(),     q.field("grupo").str()};
        for (int c = 0; c < 6; ++c) gridAlumnos->setCell(c, r, gridCells[c]);
        // Black is set explicitly because the same row number may have held a dropped student in
        // the previous fill.
        gridAlumnos->setRowColor(r, gridCells[3] == QLatin1String("Baja") ? QColor(Qt::red) : QColor(Qt::black));
    }
    q.close();
}

void Tf_reporte_historial_clinico::btnImprimirClick()
{
    const int r = gridAlumnos->row();
    // With no student row current the key stays empty; the statement still runs, and its result
    // decides between the notice and the sheet.
    const QString enrolment = r >= 1 ? gridAlumnos->cell(0, r) : QString();
    reports::PrintRun run(*this);
    db::Query& q = run.statement(
        dm->q1,
        QStringLiteral(
            "SELECT h.*, CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres) AS nombre_alumno, g.descripcion AS Grado,"
            " gr.grupo, a.status FROM historial_clinico h JOIN alumnos a ON a.matricula = h.matricula"
            " LEFT JOIN grados g ON g.idgrados = a.id_grado LEFT JOIN grupos gr ON gr.idgrupos = a.id_grupo"
            " WHERE h.matricula = :m"));
    q.param(":m", enrolment);
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No Existen Registros.")))) return;
    run.preview(reports::clinicalHistoryLayout(q, sesion));
}
