/*
 * Loads a group's attendance for one month as a grid of check boxes and writes the ticks back. A
 * load first asks asistencia_mes whether the list is stored: if not, students come from alumnos
 * with unticked boxes and guardar is enabled; if so, the stored marks appear and btnActualizar is
 * enabled instead. The load keeps its keys in loaded, and both saves refuse to run without it. A
 * grade has to be chosen before a group, because the group lookup uses id_grado, and mes decides
 * which cells get a box. The queries share dm->q1, so one result is finished with before the next
 * statement is set.
 */
#include "academics/frm_asistencia_alumnos_mes.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include "platform/ui/span_header.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_asistencia_alumnos_mes* f_asistencia_alumnos_mes = nullptr;

namespace {
const QString kMonthlyAttendanceTitle = QStringLiteral("Asistencia de Alumnos");
const QString kMonthlyAttendanceGradePrompt = QStringLiteral("Seleccione un grado");
// NULLIF turns an empty part into NULL and CONCAT_WS skips NULLs, so a missing surname leaves no
// doubled space: 'X', '' and 'Y' give 'X Y'. A query that takes this text must give alumnos the
// alias a.
const QString kNameC =
    QStringLiteral("CONCAT_WS(' ', NULLIF(a.apellidop, ''), NULLIF(a.apellidom, ''), NULLIF(a.nombres, ''))");
} // namespace

Tf_asistencia_alumnos_mes::Tf_asistencia_alumnos_mes(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_asistencia_alumnos_mes"));
    setWindowTitle(QStringLiteral("Asistencia de alumnos por mes"));
    setModal(true);
    resize(860, 560);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Asistencia de alumnos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* filters = new QHBoxLayout;
    ComboBox1 = ui::promptList(this, "ComboBox1");
    ComboBox2 = ui::promptList(this, "ComboBox2");
    ComboBox3 = ui::promptList(this, "ComboBox3");
    ComboBox3->addItems(academics::attendance::monthList());
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3}) c->setMinimumWidth(170);
    filters->addWidget(new QLabel(QStringLiteral("Grado"), this));
    filters->addWidget(ComboBox1);
    filters->addWidget(new QLabel(QStringLiteral("Grupo"), this));
    filters->addWidget(ComboBox2);
    filters->addWidget(new QLabel(QStringLiteral("Mes"), this));
    filters->addWidget(ComboBox3);
    btnAltas = ui::button(this, "btnAltas", QStringLiteral("Buscar lista de Asistencia"));
    filters->addWidget(btnAltas);
    filters->addStretch();
    v->addLayout(filters);

    gridBusqueda = new ui::Grid(this);
    gridBusqueda->setObjectName(QStringLiteral("gridBusqueda"));
    gridBusqueda->verticalHeader()->hide();
    spanHeader = ui::SpanHeader::install(gridBusqueda);
    spanHeader->show();
    // The default minimum section size follows the style and can exceed the 20-wide cells and the
    // zero widths that cuadros sets, so it is lowered to 0.
    spanHeader->setMinimumSectionSize(0);
    // The weekday letters above each week, each letter over its day's column.
    auto* days = new ui::ColumnCaptions(gridBusqueda, this);
    // Week w covers five columns from 2 + 5 * w: w = 0 spans columns 2 to 6 and w = 4 spans 22 to
    // 26, right before kLevelColumn at 27. cuadros repeats this arithmetic for the Semana
    // captions, so change both together.
    for (int w = 0; w < 5; ++w)
        days->addCaption(kFirstCellColumn + 5 * w, kFirstCellColumn + 5 * w + 4, QStringLiteral("L   M   M   J   V"));
    v->addWidget(days);
    v->addWidget(gridBusqueda, 1);

    v->addLayout(ui::buttonRow(this, {{&AdvSmoothButton4, "AdvSmoothButton4", QStringLiteral("Seleccionar todos")},
                                      {&AdvSmoothButton1, "AdvSmoothButton1", QStringLiteral("Quitar todo")},
                                      {&guardar, "guardar", QStringLiteral("Guardar")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&AdvSmoothButton2, "AdvSmoothButton2", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    // QComboBox emits activated when the user picks an item, not when code moves the index. Code
    // that changes a list therefore has to update id_grado, id_grupo and mes itself.
    ui::connect(ComboBox1, &QComboBox::activated, this, &Tf_asistencia_alumnos_mes::ComboBox1Change);
    ui::connect(ComboBox2, &QComboBox::activated, this, &Tf_asistencia_alumnos_mes::ComboBox2Change);
    ui::connect(ComboBox3, &QComboBox::activated, this, &Tf_asistencia_alumnos_mes::ComboBox3Change);
    ui::connect(btnAltas, &QPushButton::clicked, this, &Tf_asistencia_alumnos_mes::btnAltasClick);
    ui::connect(AdvSmoothButton4, &QPushButton::clicked, this, &Tf_asistencia_alumnos_mes::AdvSmoothButton4Click);
    ui::connect(AdvSmoothButton1, &QPushButton::clicked, this, &Tf_asistencia_alumnos_mes::AdvSmoothButton1Click);
    ui::connect(guardar, &QPushButton::clicked, this, &Tf_asistencia_alumnos_mes::guardarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_asistencia_alumnos_mes::btnActualizarClick);
    ui::connect(AdvSmoothButton2, &QPushButton::clicked, this, &Tf_asistencia_alumnos_mes::AdvSmoothButton2Click);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_asistencia_alumnos_mes::btnSalirClick);
    limpiarGrid();
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored. Running FormShow then would throw away ticks that are not saved yet.
void Tf_asistencia_alumnos_mes::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

// Blanks the choices and the grid, then refills the grades from levels with status 1. The label
// built here is also the key by which ComboBox1Change finds the grade's id, so both queries must
// build it the same way. The prompt goes back last because refilling the list replaces what the
// box showed.
void Tf_asistencia_alumnos_mes::FormShow()
{
    limpiar();
    limpiarGrid();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT CONCAT_WS(' ', g.descripcion, n.descripcion) AS loko FROM grados g "
                         "JOIN niveles n ON n.idniveles = g.clave_nivel WHERE n.status = 1"));
    q.open();
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    for (; !q.eof(); q.next()) ComboBox1->addItem(q.field("loko").str());
    q.close();
    ui::showText(ComboBox1, kMonthlyAttendanceGradePrompt);
}

// Resets the choices and the two save buttons but leaves the grid and loaded alone; callers that
// want those emptied too also call limpiarGrid.
void Tf_asistencia_alumnos_mes::limpiar()
{
    ui::showText(ComboBox1, kMonthlyAttendanceGradePrompt);
    {
        const QSignalBlocker block(ComboBox2);
        ComboBox2->clear();
    }
    id_grado.clear();
    id_grupo.clear();
    {
        const QSignalBlocker block(ComboBox3);
        ComboBox3->setCurrentIndex(0);
    }
    mes.reset();
    guardar->setEnabled(true);
    btnActualizar->setEnabled(false);
}

// Sets the columns up again after a clear. Widths start at 0, then the name gets 160 and the 25
// cells 20 apiece, 500 together. The hidden columns still carry the enrolment and ids that
// gridRows reads back, so they cannot be dropped.
void Tf_asistencia_alumnos_mes::cuadros()
{
    gridBusqueda->setCols(kColumnCount);
    QStringList t(kColumnCount, QString());
    t[kNameColumn] = QStringLiteral("Nombre del Alumno");
    gridBusqueda->setHeaders(t);
    for (int c = 0; c < kColumnCount; ++c) gridBusqueda->setColWidth(c, 0);
    gridBusqueda->setColWidth(kNameColumn, 160);
    for (int k = 0; k < academics::attendance::kCells; ++k) gridBusqueda->setColWidth(kFirstCellColumn + k, 20);
    for (int c : {int(kEnrolmentColumn), int(kLevelColumn), int(kGradeColumn), int(kGroupColumn), int(kIdColumn)})
        gridBusqueda->hideCol(c);
    for (int c : {int(kEnrolmentColumn), int(kNameColumn), int(kLevelColumn), int(kGradeColumn), int(kGroupColumn),
                  int(kIdColumn)})
        gridBusqueda->setColAlign(c, Qt::AlignCenter);
    for (int w = 0; w < 5; ++w)
        spanHeader->setSpan(kFirstCellColumn + 5 * w, kFirstCellColumn + 5 * w + 4,
                            QStringLiteral(" Semana %1 ").arg(w + 1));
}

// Leaves the header and one blank row, which is why hasData looks at the name in row 1 and
// gridRows skips rows without an enrolment. Dropping loaded stops both saves until another load
// succeeds.
void Tf_asistencia_alumnos_mes::limpiarGrid()
{
    gridBusqueda->clearRows();
    gridBusqueda->setRows(2);
    cuadros();
    loaded.reset();
    loadedGrade_.clear();
}

// Gives the row an unticked box where the chosen month has a cell and removes the box elsewhere;
// with no month, the row ends up without boxes. k counts from 1, so cell 1 lands in column 2 and
// cell 25 in column 26.
void Tf_asistencia_alumnos_mes::asistencia(int row)
{
    for (int k = 1; k <= academics::attendance::kCells; ++k) {
        const int col = kFirstCellColumn + k - 1;
        if (mes && mes->hasCell(k))
            gridBusqueda->setCheckCell(col, row, false);
        else
            gridBusqueda->clearCheckCell(col, row);
    }
}

void Tf_asistencia_alumnos_mes::ComboBox1Change()
{
    // Both ids are emptied before the lookup, so a text without a match leaves id_grado empty and
    // the previous group's id cannot be paired with the new grade.
    id_grado.clear();
    id_grupo.clear();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT g.idgrados FROM grados g JOIN niveles n ON n.idniveles = g.clave_nivel "
                         "WHERE CONCAT_WS(' ', g.descripcion, n.descripcion) = :t LIMIT 1"));
    q.param(":t", ComboBox1->currentText()).open();
    if (!q.eof()) id_grado = q.field("idgrados").str();
    const QSignalBlocker block(ComboBox2);
    ComboBox2->clear();
    q.sql(QStringLiteral("SELECT grupo FROM grupos WHERE clave_grado = :g"));
    q.param(":g", id_grado).open();
    for (; !q.eof(); q.next()) ComboBox2->addItem(q.field("grupo").str());
    q.close();
    // Adding the first item to an empty combo box selects it. Without this line chosenLists would
    // accept a group that the user never picked, while id_grupo is still empty.
    ComboBox2->setCurrentIndex(-1);
}

// Looks the name up inside the chosen grade, since the same group name can stand under several
// grades. No match leaves id_grupo empty.
void Tf_asistencia_alumnos_mes::ComboBox2Change()
{
    id_grupo.clear();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT idgrupos FROM grupos WHERE clave_grado = :g AND grupo = :t LIMIT 1"));
    q.param(":g", id_grado).param(":t", ComboBox2->currentText()).open();
    if (!q.eof()) id_grupo = q.field("idgrupos").str();
    q.close();
}

void Tf_asistencia_alumnos_mes::ComboBox3Change()
{
    // The layout depends on the school cycle as well as the list position, and it is worked out at
    // the moment of the choice. If the session's cycle changes later, mes keeps the old layout
    // until a month is picked again.
    mes = academics::attendance::monthAt(sesion.ciclo_escolar, ComboBox3->currentIndex());
}

// Checks grade, group and month in that order, stops at the first one missing and puts the focus
// there. The month is judged by mes, not by the text of its box, because the load goes on to
// dereference mes.
bool Tf_asistencia_alumnos_mes::chosenLists(const QString& sinMes)
{
    if (ComboBox1->currentIndex() < 0) {
        ui::error(QStringLiteral("Seleccionar un grado !"), kMonthlyAttendanceTitle);
        ComboBox1->setFocus();
        return false;
    }
    if (ComboBox2->count() == 0 || ComboBox2->currentText().isEmpty()) {
        ui::error(QStringLiteral("Seleccionar un grupo !"), kMonthlyAttendanceTitle);
        ComboBox2->setFocus();
        return false;
    }
    if (!mes) {
        ui::error(sinMes, kMonthlyAttendanceTitle);
        ComboBox3->setFocus();
        return false;
    }
    return true;
}

void Tf_asistencia_alumnos_mes::btnAltasClick()
{
    if (!chosenLists(QStringLiteral("Seleccionar un mes !"))) return;
    // The keys are copied here and stored in loaded at the end, so moving the combo boxes
    // afterwards does not change what a save writes.
    const academics::attendance::List list{id_grado, id_grupo, ComboBox3->currentText(), sesion.ciclo_escolar};
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT 1 FROM asistencia_mes WHERE id_grado = :g AND id_grupo = :r AND mes = :m "
                         "AND ciclo = :c LIMIT 1"));
    q.param(":g", list.id_grado).param(":r", list.id_grupo).param(":m", list.mes).param(":c", list.ciclo).open();
    // Taken before q is reused. It picks the query, the enabled button and whether marks are
    // copied into the boxes.
    const bool saved = !q.eof();
    // Cleared ahead of the queries below, so a load that finds no rows leaves a blank grid and no
    // loaded keys.
    limpiarGrid();
    if (!saved) {
        // Both queries return matricula, nombreC, id_nivel, id_grado and id_grupo under the same
        // names, which lets one loop fill the grid from either.
        q.sql(QStringLiteral("SELECT a.matricula, a.id_nivel, a.id_grado, a.id_grupo, %1 AS nombreC FROM alumnos a "
                             "WHERE a.id_grado = :g AND a.id_grupo = :r ORDER BY nombreC")
                  .arg(kNameC));
        q.param(":g", list.id_grado).param(":r", list.id_grupo).open();
        guardar->setEnabled(true);
        btnActualizar->setEnabled(false);
        if (q.eof()) {
            q.close();
            ui::error(QStringLiteral("No existen alumnos en el grupo."), QStringLiteral("Atención"));
            limpiar();
            return;
        }
    } else {
        // Each name brings its own trailing comma, so the text fits straight before am.id_nivel.
        // Level, grade and group are read from the stored row, not from alumnos, so a student who
        // has since changed group still appears in the list as saved.
        QString marks;
        for (const QString& c : academics::attendance::columns())
            marks += QStringLiteral("am.") + c + QStringLiteral(", ");
        q.sql(QStringLiteral("SELECT a.matricula, %1 AS nombreC, %2 am.id_nivel, am.id_grado, am.id_grupo, "
                             "am.idasistencia_mes, am.mes FROM asistencia_mes am "
                             "JOIN alumnos a ON a.matricula = am.id_alumno "
                             "WHERE am.id_grado = :g AND am.id_grupo = :r AND am.mes = :m AND am.ciclo = :c "
                             "ORDER BY nombreC")
                  .arg(kNameC, marks));
        q.param(":g", list.id_grado).param(":r", list.id_grupo).param(":m", list.mes).param(":c", list.ciclo);
        q.open();
        if (q.eof()) {
            q.close();
            ui::error(QStringLiteral("Registro no encontrado."), QStringLiteral("Atención"));
            limpiar();
            return;
        }
        guardar->setEnabled(false);
        btnActualizar->setEnabled(true);
    }
    {
        const ui::Grid::Batch batch(*gridBusqueda);
        // Row 0 is the header: 30 students need 31 rows and fill rows 1 to 30.
        gridBusqueda->setRows(1 + q.rowCount());
        for (int row = 1; !q.eof(); q.next(), ++row) {
            // Has to run before the stored marks are applied, because it resets the row's boxes to
            // unticked.
            asistencia(row);
            gridBusqueda->setCell(kEnrolmentColumn, row, q.field("matricula").str());
            gridBusqueda->setCell(kNameColumn, row, q.field("nombreC").str());
            if (saved) {
                // Cells count from 1 and columns() from 0, so cell 7 reads columns()[6] and ticks
                // grid column 8. A cell the month does not have is skipped even if a 1 is stored,
                // as it has no box.
                for (int k = 1; k <= academics::attendance::kCells; ++k)
                    if (mes->hasCell(k) && q.field(academics::attendance::columns()[k - 1]).integer() == 1)
                        gridBusqueda->setCheckCell(kFirstCellColumn + k - 1, row, true);
                gridBusqueda->setCell(kIdColumn, row, q.field("idasistencia_mes").str());
            }
            gridBusqueda->setCell(kLevelColumn, row, q.field("id_nivel").str());
            gridBusqueda->setCell(kGradeColumn, row, q.field("id_grado").str());
            gridBusqueda->setCell(kGroupColumn, row, q.field("id_grupo").str());
        }
    }
    q.close();
    // Set once the rows are in, so loaded describes what the grid really holds.
    loaded = list;
    loadedGrade_ = ComboBox1->currentText();
}

bool Tf_asistencia_alumnos_mes::hasData()
{
    if (gridBusqueda->rows() > 1 && !gridBusqueda->cell(kNameColumn, 1).isEmpty()) return true;
    ui::error(QStringLiteral("No existen datos !"), kMonthlyAttendanceTitle);
    return false;
}

// Asks hasCheck first, because setting a cell outside the month would give it a box it should not
// have.
void Tf_asistencia_alumnos_mes::markAll(bool checked)
{
    if (!hasData()) return;
    const ui::Grid::Batch batch(*gridBusqueda);
    for (int row = 1; row < gridBusqueda->rows(); ++row)
        for (int k = 0; k < academics::attendance::kCells; ++k)
            if (gridBusqueda->hasCheck(kFirstCellColumn + k, row))
                gridBusqueda->setCheckCell(kFirstCellColumn + k, row, checked);
}

void Tf_asistencia_alumnos_mes::AdvSmoothButton4Click() { markAll(true); }

void Tf_asistencia_alumnos_mes::AdvSmoothButton1Click() { markAll(false); }

// Turns the grid back into rows for saving. Marks come from the boxes and not from mes, so picking
// another month after the load does not alter them; a cell without a box gives 0. On a new list
// idasistencia_mes stays empty, since the load fills that column just for stored lists.
std::vector<academics::attendance::Row> Tf_asistencia_alumnos_mes::gridRows() const
{
    std::vector<academics::attendance::Row> l;
    for (int row = 1; row < gridBusqueda->rows(); ++row) {
        academics::attendance::Row f;
        f.matricula = gridBusqueda->cell(kEnrolmentColumn, row);
        if (f.matricula.isEmpty()) continue;
        for (int k = 0; k < academics::attendance::kCells; ++k) {
            const int col = kFirstCellColumn + k;
            f.marks[size_t(k)] = gridBusqueda->hasCheck(col, row) && gridBusqueda->isChecked(col, row) ? 1 : 0;
        }
        f.id_nivel = gridBusqueda->cell(kLevelColumn, row);
        f.id_grado = gridBusqueda->cell(kGradeColumn, row);
        f.id_grupo = gridBusqueda->cell(kGroupColumn, row);
        f.idasistencia_mes = gridBusqueda->cell(kIdColumn, row);
        l.push_back(std::move(f));
    }
    return l;
}

// Stores a new list under the keys in loaded, whatever the combo boxes show by now. When the list
// turns out to be stored already, the method returns without clearing, so the ticks stay on
// screen.
void Tf_asistencia_alumnos_mes::guardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!chosenLists(QStringLiteral("Seleccionar día !"))) return;
    const std::vector<academics::attendance::Row> l = gridRows();
    if (!loaded || l.empty()) {
        ui::error(QStringLiteral("No existen datos !"), kMonthlyAttendanceTitle);
        return;
    }
    if (academics::attendance::saveList(dm->CONEXION_COLEGIO, *loaded, l)
        == academics::attendance::Saved::AlreadySaved) {
        ui::error(QStringLiteral("La lista de asistencia de ese grupo y mes ya fue guardada."),
                  kMonthlyAttendanceTitle);
        return;
    }
    ui::info(QStringLiteral("Lista de asistencia guardada !"), QStringLiteral("Asistencia de alumnos"));
    // Logged before limpiarGrid, which empties loadedGrade_.
    dm->log(QStringLiteral("Catalogo Asistencia Alumnos por mes"), loadedGrade_, QStringLiteral("ALTAS"));
    limpiar();
    limpiarGrid();
}

// Rewrites a stored list after confirmation. The rows carry the idasistencia_mes they were loaded
// with and no list keys are passed, so the combo boxes are not checked as they are in
// guardarClick.
void Tf_asistencia_alumnos_mes::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea modificar la lista de asistencia?"), QStringLiteral("Asistencia"))) return;
    const std::vector<academics::attendance::Row> l = gridRows();
    if (!loaded || l.empty()) {
        ui::error(QStringLiteral("No existen datos !"), kMonthlyAttendanceTitle);
        return;
    }
    academics::attendance::refreshList(dm->CONEXION_COLEGIO, l);
    ui::info(QStringLiteral("Lista de asistencia guardada !"), QStringLiteral("Asistencia de alumnos"));
    dm->log(QStringLiteral("Catalogo Asistencia Alumnos por mes"), loadedGrade_, QStringLiteral("CAMBIOS"));
    limpiar();
    limpiarGrid();
}

void Tf_asistencia_alumnos_mes::AdvSmoothButton2Click()
{
    limpiar();
    limpiarGrid();
}

void Tf_asistencia_alumnos_mes::btnSalirClick() { close(); }
