/*
 * Builds a group's weekly timetable for one school cycle and prints it. FormShow fills the lists
 * and empties the user's scratch rows; a pick in either list calls construye, which fills the grid
 * from the database and hands its rows to the scratch table under the user's id. Printing reads
 * that table and not the grid, so construye must have run for the current choice. The hidden
 * cmbGruposID runs parallel to cmbGrupos and supplies the group's id.
 */
#include "reports/frm_reporte_grupo_horarios.h"
#include "academics/assignments.h"
#include "academics/timetable_rules.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include "reportkit/header_lines.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include "reports/group_timetable_scratch.h"
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

Tf_reporte_grupo_horarios* f_reporte_grupo_horarios = nullptr;

namespace {
const QString kGroupTimetableReportFirst = QStringLiteral(".::SELECCIONE::.");
const QString kGroupTimetableReportTitle = QStringLiteral("Reporte de Grupos con sus Horarios");
// This order is shared by the grid, the scratch rows and the printed columns. In upper case the
// names are headings; as written they are also the field names of the print statement, so both
// must change together. Weekdays begin at index 2.
const QStringList kGroupTimetableReportColumns = {
    QStringLiteral("entrada"),   QStringLiteral("salida"), QStringLiteral("lunes"),   QStringLiteral("martes"),
    QStringLiteral("miercoles"), QStringLiteral("jueves"), QStringLiteral("viernes"), QStringLiteral("sabado")};

} // namespace

Tf_reporte_grupo_horarios::Tf_reporte_grupo_horarios(QWidget* parent)
    : ReportForm(QStringLiteral("f_reporte_grupo_horarios"), QStringLiteral("Reporte de grupos y sus horarios"),
                 QStringLiteral("Reporte de Grupos y sus Horarios"), parent)
{
    cmbCiclo = ui::pickList(nullptr, "cmbCiclo");
    addFilter(QStringLiteral("Ciclo escolar:"), cmbCiclo);
    cmbGrupos = ui::pickList(nullptr, "cmbGrupos");
    cmbGrupos->setMinimumWidth(260);
    addFilter(QStringLiteral("Grupo:"), cmbGrupos);
    cmbGruposID = ui::pickList(nullptr, "cmbGruposID");
    // The list sits in no filter row, so the form is made its parent and deletes it.
    cmbGruposID->setParent(this);
    cmbGruposID->hide();
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(8);
    for (int c = 0; c < 8; ++c) g->setColWidth(c, 100);
    body()->addWidget(g, 1);
    resize(880, 560);
    resetGrid();
    ui::connect(cmbCiclo, qOverload<int>(&QComboBox::activated), this, &Tf_reporte_grupo_horarios::cmbCicloChange);
    ui::connect(cmbGrupos, qOverload<int>(&QComboBox::activated), this, &Tf_reporte_grupo_horarios::cmbGruposChange);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_reporte_grupo_horarios::btnImprimirClick);
}

// Data starts at row 1 throughout, so two rows leave one blank data row. That makes cell(0, 1)
// readable at once as the test for an empty timetable.
void Tf_reporte_grupo_horarios::resetGrid()
{
    g->clearRows();
    g->setRows(2);
    QStringList titleTexts;
    for (const QString& c : kGroupTimetableReportColumns) titleTexts << c.toUpper();
    g->setHeaders(titleTexts);
}

void Tf_reporte_grupo_horarios::FormShow()
{
    {
        const QSignalBlocker b(cmbCiclo);
        cmbCiclo->clear();
        cmbCiclo->addItem(kGroupTimetableReportFirst);
        db::Query& q = dm->q4;
        q.sql(QStringLiteral("SELECT ciclo FROM cat_ciclos ORDER BY ciclo DESC"));
        q.open();
        for (; !q.eof(); q.next()) cmbCiclo->addItem(q.field("ciclo").str());
        q.close();
        cmbCiclo->setCurrentIndex(0);
    }
    {
        // A group's name and its id are linked by position alone, so both lists must receive the
        // same entries in the same order, the prompt at index 0 included.
        const QSignalBlocker b1(cmbGrupos), b2(cmbGruposID);
        cmbGrupos->clear();
        cmbGruposID->clear();
        cmbGrupos->addItem(kGroupTimetableReportFirst);
        cmbGruposID->addItem(kGroupTimetableReportFirst);
        for (const auto& gr : academics::assignments::activeGroups(dm->q1)) {
            cmbGrupos->addItem(gr.content);
            cmbGruposID->addItem(gr.id);
        }
        cmbGrupos->setCurrentIndex(0);
        cmbGruposID->setCurrentIndex(0);
    }
    resetGrid();
    // The user's stored timetable goes too, to match the grid that was just emptied.
    reports::clearGroupTimetablesTmp(dm->q1, sesion.id_usuario);
    cmbCiclo->setFocus();
}

void Tf_reporte_grupo_horarios::cmbCicloChange(int) { construye(); }
void Tf_reporte_grupo_horarios::cmbGruposChange(int) { construye(); }

// Rebuilds the grid and the scratch rows from the two choices. Until both lists have a real choice
// it just empties the grid and leaves the scratch rows alone; btnImprimirClick makes the same two
// tests, so those rows are not printed in that state.
void Tf_reporte_grupo_horarios::construye()
{
    if (cmbCiclo->currentIndex() <= 0 || cmbGrupos->currentIndex() <= 0) {
        resetGrid();
        return;
    }
    {
        const QSignalBlocker b(cmbGruposID);
        cmbGruposID->setCurrentIndex(cmbGrupos->currentIndex());
    }
    resetGrid();
    const QString group = cmbGruposID->currentText(), cycle = cmbCiclo->currentText();
    db::Query& q = dm->q1;
    // Grouping folds entries with the same start time into one line, and MIN picks a single end
    // time for it. Three distinct start times fill grid rows 1 to 3.
    q.sql(QStringLiteral("SELECT CONCAT(hora_entrada, ':', minutos_entrada) AS entrada, "
                         "MIN(CONCAT(hora_salida, ':', minutos_salida)) AS salida FROM relacion_grupo_horarios "
                         "WHERE id_grupo = :g AND ciclo_escolar = :c GROUP BY entrada ORDER BY entrada"));
    q.param(":g", group);
    q.param(":c", cycle);
    q.open();
    for (int r = 1; !q.eof(); q.next(), ++r) {
        g->setCell(0, r, q.field("entrada").str());
        g->setCell(1, r, q.field("salida").str());
    }
    q.close();
    // Row 1 without a start time means that the first statement found nothing, so there are no
    // lines to put subjects in.
    const bool any = !g->cell(0, 1).isEmpty();
    if (any) {
        // The join with empleados supplies no column but drops entries whose teacher is not found.
        // The first statement has no such join, so the times of such an entry can still appear,
        // without its subject.
        q.sql(QStringLiteral("SELECT h.nombre_tab, CONCAT(h.hora_entrada, ':', h.minutos_entrada) AS entrada, m.clave "
                             "FROM relacion_grupo_horarios h JOIN materias m ON m.idmaterias = h.id_materia "
                             "JOIN empleados e ON e.id = h.id_maestro "
                             "WHERE h.id_grupo = :g AND h.ciclo_escolar = :c ORDER BY h.nombre_tab, entrada"));
        q.param(":g", group);
        q.param(":c", cycle);
        q.open();
        for (; !q.eof(); q.next()) {
            // A negative position means that nombre_tab is not one of the known days, and the
            // entry is skipped. Adding 2 steps over entrada and salida: position 2 lands in column
            // 4, "miercoles".
            const int col = academics::timetable::dayPosition(q.field("nombre_tab").str());
            if (col < 0) continue;
            // The start time text is the key between the two statements, so both must build it
            // with the same CONCAT. When two entries share day and start time, the later one
            // replaces the earlier in the cell.
            for (int r = 1; r < g->rows(); ++r)
                if (g->cell(0, r) == q.field("entrada").str()) g->setCell(col + 2, r, q.field("clave").str());
        }
        q.close();
    }
    // The user's own rows, rebuilt; no transaction, so two users building
    // the report at once never wait on each other.
    std::vector<reports::GroupTimetableRow> timetables;
    if (any)
        for (int r = 1; r < g->rows(); ++r) {
            reports::GroupTimetableRow f;
            for (int c = 0; c < 8; ++c) f[size_t(c)] = g->cell(c, r);
            timetables.push_back(f);
        }
    // The call is made with an empty vector too, when the choice has no timetable.
    reports::writeGroupTimetablesTmp(dm->CONEXION_COLEGIO, sesion.id_usuario, timetables);
}

void Tf_reporte_grupo_horarios::btnImprimirClick()
{
    if (cmbCiclo->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Seleccione el ciclo escolar."));
        cmbCiclo->setFocus();
        return;
    }
    if (cmbGrupos->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Seleccione el grupo."));
        cmbGrupos->setFocus();
        return;
    }
    // The legend is a member and would grow with each print if it were not emptied first.
    qrMemo.clear();
    {
        const QSignalBlocker b(cmbGruposID);
        // The legend statement below takes the group's id from the hidden list, so it is lined up
        // with the visible one again.
        cmbGruposID->setCurrentIndex(cmbGrupos->currentIndex());
    }
    reports::PrintRun run(*this);
    db::Query& q = run.statement(dm->q1, QStringLiteral("SELECT entrada, salida, lunes, martes, miercoles, jueves, "
                                                        "viernes, sabado FROM grupo_horarios_tmp "
                                                        "WHERE id_usuario = :u ORDER BY entrada"));
    q.param(":u", sesion.id_usuario);
    if (!run.open(q, reports::EmptyResult::notice(QStringLiteral("No se encontraron registros.")))) return;
    // The legend runs on dm->q2 because q, on dm->q1, still holds the timetable rows that rowsOf
    // takes further down.
    db::Query& law = run.use(dm->q2);
    // Grouping by subject id gives one legend line to a subject taught on several days; MIN lets
    // its key and name be selected beside the grouped id.
    law.sql(
        QStringLiteral("SELECT h.id_materia, MIN(m.clave) AS clave, MIN(m.materia) AS materia "
                       "FROM relacion_grupo_horarios h JOIN materias m ON m.idmaterias = h.id_materia "
                       "WHERE h.id_grupo = :g AND h.ciclo_escolar = :c GROUP BY h.id_materia ORDER BY h.id_materia"));
    law.param(":g", cmbGruposID->currentText());
    law.param(":c", cmbCiclo->currentText());
    law.open();
    for (; !law.eof(); law.next())
        qrMemo << law.field("clave").str() + QStringLiteral(": ") + law.field("materia").str();
    law.close();

    report::Layout l;
    l.name = kGroupTimetableReportTitle;
    l.page.orientation = QPageLayout::Landscape;
    l.rows = reports::rowsOf(q);
    std::vector<report::Column> cols;
    // Columns are 32 wide and start every 33, so the last one starts at 7 * 33 = 231 and ends at
    // 263, hence the landscape page. The detail fields use the same formula to stay under their
    // headings.
    for (int c = 0; c < 8; ++c) cols.push_back({kGroupTimetableReportColumns[c].toUpper(), c * 33.0, 32});
    report::CommonHeader h = reports::commonHeader(sesion, kGroupTimetableReportTitle, cols);
    // The cycle and its label have to be set before frame receives the header.
    h.cycle = cmbCiclo->currentText();
    h.cycleLabel = QStringLiteral("CICLO:");
    reports::frame(l, h);
    reports::headerLine(l, QStringLiteral("grupo"), QStringLiteral("GRUPO: ") + cmbGrupos->currentText());
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    for (int c = 0; c < 8; ++c)
        l.detail.field(kGroupTimetableReportColumns[c], QRectF(c * 33.0, 0.5, 32, 4.5), kGroupTimetableReportColumns[c],
                       f);
    // The legend belongs to the summary and not to the detail, so it is not repeated for each
    // start time.
    l.summary.memo(QStringLiteral("qrMemo"), QRectF(0, 3, 180, 5), qrMemo.join(QLatin1Char('\n')), f);
    run.preview(l);
}
