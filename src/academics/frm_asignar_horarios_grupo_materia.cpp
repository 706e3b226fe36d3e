/*
 * Builds a group's weekly timetable on six day grids, one for each of days() positions 0 to 5.
 * Choosing a group fills g with its teacher-subject assignments and the day grids with its stored
 * slots, then takes those slots off the hours left in g. Choosing a row of g copies it to the
 * labels and loads that teacher's week into the hidden g2, so this must happen before a slot can
 * be added. Adding or removing a slot changes the day grid of the open tab and the hours left in
 * g. The grids hold the working data: cells() and assignments() read them back for the checks and
 * for saving, so column positions must agree wherever rows are written and read.
 */
#include "academics/frm_asignar_horarios_grupo_materia.h"
#include "academics/assignments.h"
#include "academics/timetables.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include "platform/ui/span_header.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_asignar_horarios_grupo_materia* f_asignar_horarios_grupo_materia = nullptr;

using academics::timetable::Assignment;
using academics::timetable::Slot;

namespace {
// Sits at position 0 of both group lists, which is why an index of 0 or less is treated as no
// group chosen throughout the form.
const QString kChooseGroupSubjectTimetable = QStringLiteral("SELECCIONE");

// Puts the placeholder at index 0 and then the two-digit numbers from since to upTo: "MM", 0, 50,
// 10 gives MM, 00, 10, 20, 30, 40, 50. The zero padding matters because calculo_salida looks the
// proposed exit up by its text. The step must be positive, or the loop would not advance.
QStringList groupSubjectTimetableNumbers(const QString& firstValue, int since, int upTo, int step)
{
    QStringList l{firstValue};
    for (int i = since; i <= upTo; i += step) l << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
}

// Header and one empty row.
void clearGroupSubjectTimetable(ui::Grid* grid)
{
    // Row 0 is the header, so two rows mean an empty grid that still shows one blank line. Code
    // that walks a grid starts at row 1 and recognises the blank line by its empty column 0.
    grid->clearRows();
    grid->setRows(2);
}

// Gives the visible time of a slot, for example "08" and "30" become "08:30". The two parts are
// also kept in hidden columns, so the joined text never has to be split again.
QString hora(const QString& h, const QString& m) { return h + QLatin1Char(':') + m; }
} // namespace

Tf_asignar_horarios_grupo_materia::Tf_asignar_horarios_grupo_materia(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_asignar_horarios_grupo_materia"));
    setWindowTitle(QStringLiteral("Asignación de horarios"));
    setModal(true);
    resize(1100, 720);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Asignación de horarios"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* above = new QHBoxLayout;
    above->addWidget(new QLabel(QStringLiteral("Grupo:"), this));
    cmbGrupos = ui::pickList(this, "cmbGrupos", {});
    cmbGrupos->setMinimumWidth(260);
    above->addWidget(cmbGrupos);
    cmbGruposID = ui::pickList(this, "cmbGruposID", {});
    cmbGruposID->hide();
    btnAgregar = ui::button(this, "btnAgregar", QStringLiteral("Agregar"));
    btnQuitar = ui::button(this, "btnQuitar", QStringLiteral("Eliminar"));
    above->addWidget(btnAgregar);
    above->addWidget(btnQuitar);
    above->addStretch();
    v->addLayout(above);

    auto* middle = new QHBoxLayout;
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    middle->addWidget(g, 3);
    auto* choice = new QGridLayout;
    lblRow = ui::shown(ui::label(this, "lblRow"), false);
    lblIDMaestro = ui::shown(ui::label(this, "lblIDMaestro"), false);
    lblIDMateria = ui::shown(ui::label(this, "lblIDMateria"), false);
    lblMaestro = ui::label(this, "lblMaestro");
    lblMateria = ui::label(this, "lblMateria");
    lblHoras = ui::label(this, "lblHoras");
    choice->addWidget(new QLabel(QStringLiteral("Maestro:"), this), 0, 0);
    choice->addWidget(lblMaestro, 0, 1, 1, 3);
    choice->addWidget(new QLabel(QStringLiteral("Materia:"), this), 1, 0);
    choice->addWidget(lblMateria, 1, 1, 1, 3);
    choice->addWidget(new QLabel(QStringLiteral("Horas:"), this), 2, 0);
    choice->addWidget(lblHoras, 2, 1, 1, 3);
    hora_entrada = ui::pickList(this, "hora_entrada", groupSubjectTimetableNumbers(QStringLiteral("HH"), 1, 24, 1));
    min_entrada = ui::pickList(this, "min_entrada", groupSubjectTimetableNumbers(QStringLiteral("MM"), 0, 50, 10));
    hora_salida = ui::pickList(this, "hora_salida", groupSubjectTimetableNumbers(QStringLiteral("HH"), 1, 24, 1));
    min_salida = ui::pickList(this, "min_salida", groupSubjectTimetableNumbers(QStringLiteral("MM"), 0, 50, 10));
    choice->addWidget(new QLabel(QStringLiteral("Entrada:"), this), 3, 0);
    choice->addWidget(hora_entrada, 3, 1);
    choice->addWidget(min_entrada, 3, 2);
    choice->addWidget(new QLabel(QStringLiteral("Salida:"), this), 4, 0);
    choice->addWidget(hora_salida, 4, 1);
    choice->addWidget(min_salida, 4, 2);
    choice->setRowStretch(5, 1);
    middle->addLayout(choice, 1);
    v->addLayout(middle, 2);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    const QStringList names = {QStringLiteral("gLunes"),  QStringLiteral("gMartes"),  QStringLiteral("gMiercoles"),
                               QStringLiteral("gJueves"), QStringLiteral("gViernes"), QStringLiteral("gSabado")};
    // The position p ties together the tab, the grid in days_ and the name in days(). cells() and
    // agregar_horario turn a position back into a day name, so the tabs must stay in the order of
    // days().
    for (int p = 0; p < 6; ++p) {
        auto* currentPage = new QWidget(tabs);
        currentPage->setObjectName(academics::timetable::days()[p]);
        auto* l = new QVBoxLayout(currentPage);
        auto* grid = new ui::Grid(currentPage);
        grid->setObjectName(names[p]);
        l->addWidget(grid);
        days_[size_t(p)] = grid;
        tabs->addTab(currentPage, academics::timetable::days()[p].toUpper());
    }
    // The named pointers are aliases of the same six grids; loops go through days_.
    gLunes = days_[0];
    gMartes = days_[1];
    gMiercoles = days_[2];
    gJueves = days_[3];
    gViernes = days_[4];
    gSabado = days_[5];
    v->addWidget(tabs, 3);
    g2 = new ui::Grid(this);
    g2->setObjectName(QStringLiteral("g2"));
    g2->hide();

    auto* b = new QHBoxLayout;
    btnGuardar = ui::button(this, "btnGuardar", QStringLiteral("Guardar"));
    btnLimpiar = ui::button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    b->addStretch();
    for (QPushButton* x : {btnGuardar, btnLimpiar, btnSalir}) b->addWidget(x);
    v->addLayout(b);

    cabeceras();
    for (ui::Grid* d : days_) dayHeader(d);
    g2->setCols(10);
    g2->setHeaders({QStringLiteral("id_maestro"), QStringLiteral("hora_entrada"), QStringLiteral("minutos_entrada"),
                    QStringLiteral("hora_salida"), QStringLiteral("minutos_salida"), QStringLiteral("entrada"),
                    QStringLiteral("salida"), QStringLiteral("nombre_tab"), QStringLiteral("materia"),
                    QStringLiteral("id_materia")});

    // The activated signal comes from a user's choice and not from setCurrentIndex, so resetting
    // or filling these lists from code does not start a reload or a new exit proposal.
    ui::connect(cmbGrupos, qOverload<int>(&QComboBox::activated), this,
                &Tf_asignar_horarios_grupo_materia::cmbGruposChange);
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_asignar_horarios_grupo_materia::gDblClickCell);
    ui::connect(hora_entrada, qOverload<int>(&QComboBox::activated), this,
                &Tf_asignar_horarios_grupo_materia::hora_entradaChange);
    ui::connect(min_entrada, qOverload<int>(&QComboBox::activated), this,
                &Tf_asignar_horarios_grupo_materia::min_entradaChange);
    ui::connect(btnAgregar, &QPushButton::clicked, this, &Tf_asignar_horarios_grupo_materia::btnAgregarClick);
    ui::connect(btnQuitar, &QPushButton::clicked, this, &Tf_asignar_horarios_grupo_materia::btnQuitarClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_asignar_horarios_grupo_materia::btnGuardarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_asignar_horarios_grupo_materia::limpiar);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
}

// A spontaneous show event comes from the window system, such as restoring a minimised window.
// Running FormShow then would wipe slots not yet saved, so the form is reset just when the program
// itself shows it.
void Tf_asignar_horarios_grupo_materia::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_asignar_horarios_grupo_materia::cabeceras()
{
    g->setCols(7);
    g->setHeaders({QStringLiteral("idmaestro"), QStringLiteral("MAESTROS DEL GRUPO"), QStringLiteral("ASIGNATURA"),
                   QStringLiteral("idmateria"), QStringLiteral("materia"), QStringLiteral("HORAS TOTAL"),
                   QStringLiteral("HORAS FALT.")});
    // A width of 0 hides the column. The hidden ones still carry data: 0 and 3 are the teacher and
    // subject ids used to match slots, and 4 is the subject text copied to lblMateria.
    const int widths[] = {0, 190, 130, 0, 0, 50, 80};
    for (int c = 0; c < 7; ++c) {
        if (widths[c] == 0)
            g->hideCol(c);
        else
            g->setColWidth(c, widths[c]);
    }
    clearGroupSubjectTimetable(g);
}

// Lays out the eleven columns that cells() reads by position. Entry takes columns 1 to 3 and exit
// 4 to 6, each as hour, minutes and joined text, with just the joined text visible under a
// spanning title. Columns 9 and 10 hold the ids that link a slot to its row in g.
void Tf_asignar_horarios_grupo_materia::dayHeader(ui::Grid* grid)
{
    grid->setCols(11);
    grid->setHeaders({QStringLiteral("Maestro"), QString(), QString(), QString(), QString(), QString(), QString(),
                      QStringLiteral("Grupo"), QStringLiteral("Asignatura"), QStringLiteral("id_profe"),
                      QStringLiteral("id_materia")});
    // Reuses a spanning header that is already in place, so calling this again on the same grid
    // does not install a second one.
    auto* h = qobject_cast<ui::SpanHeader*>(grid->horizontalHeader());
    if (!h) h = ui::SpanHeader::install(grid);
    h->setSpan(1, 3, QStringLiteral("Entrada"));
    h->setSpan(4, 6, QStringLiteral("Salida"));
    const int widths[] = {200, 0, 0, 50, 0, 0, 50, 120, 113, 0, 0};
    for (int c = 0; c < 11; ++c) {
        if (widths[c] == 0)
            grid->hideCol(c);
        else
            grid->setColWidth(c, widths[c]);
    }
    clearGroupSubjectTimetable(grid);
}

void Tf_asignar_horarios_grupo_materia::FormShow()
{
    // Written to the shared session each time the form opens; calculo_salida passes it on as the
    // class length when it proposes an exit time.
    sesion.duracion_clase = 50;
    cargar_grupos();
    limpiar();
}

void Tf_asignar_horarios_grupo_materia::cargar_grupos()
{
    // Clearing a list and adding its first item both change the current index. Signals stay
    // blocked until the two lists are filled, since in between their positions do not correspond.
    const QSignalBlocker b1(cmbGrupos), b2(cmbGruposID);
    cmbGrupos->clear();
    cmbGruposID->clear();
    cmbGrupos->addItem(kChooseGroupSubjectTimetable);
    cmbGruposID->addItem(kChooseGroupSubjectTimetable);
    // Text and id are added in step, so the same index in cmbGrupos and cmbGruposID means the same
    // group.
    for (const auto& gr : academics::assignments::activeGroups(dm->q1)) {
        cmbGrupos->addItem(gr.content);
        cmbGruposID->addItem(gr.id);
    }
    cmbGrupos->setCurrentIndex(0);
    cmbGruposID->setCurrentIndex(0);
}

void Tf_asignar_horarios_grupo_materia::clearTeacher() { clearGroupSubjectTimetable(g2); }

// Moves the hidden id list to the same index first, because both load steps read the group id from
// it. Going back to the placeholder empties the whole form through limpiar.
void Tf_asignar_horarios_grupo_materia::cmbGruposChange(int index)
{
    {
        const QSignalBlocker b(cmbGruposID);
        cmbGruposID->setCurrentIndex(index);
    }
    clearTeacher();
    if (index <= 0) {
        for (ui::Grid* d : days_) clearGroupSubjectTimetable(d);
        limpiar();
        return;
    }
    // lblRow is a row number in g, which is about to be refilled. If it were kept, the next slot
    // added could be charged to a different assignment of the new group.
    for (QLabel* l : {lblRow, lblIDMaestro, lblIDMateria, lblMaestro, lblMateria, lblHoras}) l->clear();
    // cargar_grid must run first: it sets the hours left to the full total, and cargar_horarios
    // then subtracts the stored slots from that figure.
    cargar_grid();
    cargar_horarios();
}

void Tf_asignar_horarios_grupo_materia::cargar_grid()
{
    g->clearRows();
    for (const Assignment& a :
         academics::timetable::groupAssignments(dm->q1, cmbGruposID->currentText(), sesion.ciclo_escolar)) {
        // The same figure goes into the total (column 5) and the hours left (column 6); from here
        // on just column 6 changes.
        const QString hours = QString::number(academics::timetable::wholeHours(a.horas));
        g->addRow({a.id_maestro, a.maestro, a.asignatura, a.id_materia, a.materia, hours, hours});
    }
    // Tested before the blank line is put back, so the button is enabled when the group has at
    // least one assignment.
    btnQuitar->setEnabled(g->rows() > 1);
    if (g->rows() < 2) clearGroupSubjectTimetable(g);
}

// Spreads the group's stored slots over the day grids, in the column order set by dayHeader.
void Tf_asignar_horarios_grupo_materia::cargar_horarios()
{
    for (ui::Grid* d : days_) d->clearRows();
    const auto cells = academics::timetable::groupCells(dm->q1, cmbGruposID->currentText(), sesion.ciclo_escolar);
    for (const Slot& c : cells) {
        const int p = academics::timetable::dayPosition(c.dia);
        // A slot whose day has no position among the tabs is not shown, and so cells() will not
        // return it either.
        if (p < 0) continue;
        dia(p)->addRow({c.maestro, c.hora_entrada, c.minutos_entrada, hora(c.hora_entrada, c.minutos_entrada),
                        c.hora_salida, c.minutos_salida, hora(c.hora_salida, c.minutos_salida),
                        cmbGrupos->currentText(), c.materia, c.id_maestro, c.id_materia});
    }
    // Restores the blank line on days that received no slot; the other methods expect at least two
    // rows.
    for (ui::Grid* d : days_)
        if (d->rows() < 2) clearGroupSubjectTimetable(d);
    if (!cells.empty()) calculo_horas_faltantes();
    tabs->setCurrentIndex(0);
}

// Takes the chosen row of g as the assignment to schedule. The header and the blank line are
// refused, the latter by its empty teacher id. The row number is kept in lblRow because
// agregar_horario later updates the hours left in that same row.
void Tf_asignar_horarios_grupo_materia::gDblClickCell()
{
    const int r = g->row();
    if (r < 1 || g->cell(0, r).isEmpty()) {
        ui::notice(QStringLiteral("Seleccione un registro."));
        return;
    }
    lblRow->setText(QString::number(r));
    lblIDMaestro->setText(g->cell(0, r));
    lblIDMateria->setText(g->cell(3, r));
    lblMaestro->setText(g->cell(1, r));
    lblMateria->setText(g->cell(4, r));
    lblHoras->setText(g->cell(5, r));
    cargar_grid_maestro();
}

// Returns the form to its state with no group chosen, dropping any slots not saved. The group
// lists go back to their placeholder but keep their items; reloading them is left to FormShow.
void Tf_asignar_horarios_grupo_materia::limpiar()
{
    rLunes = rMartes = rMiercoles = rJueves = rViernes = rSabado = 1;
    for (ui::Grid* d : days_) clearGroupSubjectTimetable(d);
    for (QLabel* l : {lblRow, lblIDMaestro, lblIDMateria, lblMaestro, lblMateria, lblHoras}) l->clear();
    {
        const QSignalBlocker b1(cmbGrupos), b2(cmbGruposID);
        cmbGrupos->setCurrentIndex(0);
        cmbGruposID->setCurrentIndex(0);
    }
    tabs->setCurrentIndex(0);
    for (QComboBox* c : {hora_entrada, min_entrada, hora_salida, min_salida}) {
        const QSignalBlocker b(c);
        c->setCurrentIndex(0);
    }
    clearGroupSubjectTimetable(g);
    clearTeacher();
    cmbGrupos->setFocus();
    btnQuitar->setEnabled(false);
}

void Tf_asignar_horarios_grupo_materia::hora_entradaChange() { calculo_salida(); }
void Tf_asignar_horarios_grupo_materia::min_entradaChange() { calculo_salida(); }

// Proposes an exit time once both entry lists have a real value. The exit lists stay editable, so
// the user can still change the proposal.
void Tf_asignar_horarios_grupo_materia::calculo_salida()
{
    if (hora_entrada->currentIndex() <= 0 || min_entrada->currentIndex() <= 0) return;
    const academics::timetable::Hour s = academics::timetable::proposeExit(
        hora_entrada->currentText(), min_entrada->currentText(), sesion.duracion_clase);
    // findText gives -1 for a text not in the list, and 0 is the placeholder, so neither is
    // selected. Minutes go in tens: a proposed "55" would leave the minutes list as it was.
    if (const int i = hora_salida->findText(s.hora); i > 0) hora_salida->setCurrentIndex(i);
    if (const int i = min_salida->findText(s.minutes); i > 0) min_salida->setCurrentIndex(i);
}

// Reads the day grids back into slots, Monday's tab first and each day in row order. Blank lines
// are skipped by their empty teacher name. Columns 3 and 6 are left out because they repeat the
// hour and minutes, and the day comes from the grid's position, not from a column.
std::vector<Slot> Tf_asignar_horarios_grupo_materia::cells() const
{
    std::vector<Slot> v;
    for (int p = 0; p < 6; ++p) {
        const ui::Grid* d = days_[size_t(p)];
        for (int r = 1; r < d->rows(); ++r) {
            if (d->cell(0, r).isEmpty()) continue;
            Slot c;
            c.maestro = d->cell(0, r);
            c.hora_entrada = d->cell(1, r);
            c.minutos_entrada = d->cell(2, r);
            c.hora_salida = d->cell(4, r);
            c.minutos_salida = d->cell(5, r);
            c.materia = d->cell(8, r);
            c.id_maestro = d->cell(9, r);
            c.id_materia = d->cell(10, r);
            c.dia = academics::timetable::days()[p];
            v.push_back(c);
        }
    }
    return v;
}

// Reads g back, skipping the blank line. horas is the fixed total and hoursLeft the running
// figure, so the save check sees the effect of slots added or removed on screen.
std::vector<Assignment> Tf_asignar_horarios_grupo_materia::assignments() const
{
    std::vector<Assignment> v;
    for (int r = 1; r < g->rows(); ++r) {
        if (g->cell(0, r).isEmpty()) continue;
        Assignment a;
        a.id_maestro = g->cell(0, r);
        a.maestro = g->cell(1, r);
        a.asignatura = g->cell(2, r);
        a.id_materia = g->cell(3, r);
        a.materia = g->cell(4, r);
        a.horas = g->cell(5, r);
        a.hoursLeft = g->cell(6, r).toInt();
        v.push_back(a);
    }
    return v;
}

// Subtracts from each assignment the number of slots with its teacher and subject ids: 5 hours
// left and 2 slots give 3. A slot counts as one hour whatever its length. The result replaces the
// value it started from, so a second call without cargar_grid in between would subtract the same
// slots twice.
void Tf_asignar_horarios_grupo_materia::calculo_horas_faltantes()
{
    const auto all = cells();
    for (int r = 1; r < g->rows(); ++r) {
        if (g->cell(0, r).isEmpty()) continue;
        const auto n = std::count_if(all.begin(), all.end(), [&](const Slot& c) {
            return c.id_maestro == g->cell(0, r) && c.id_materia == g->cell(3, r);
        });
        g->setCell(6, r, QString::number(g->cell(6, r).toInt() - int(n)));
    }
}

// Loads the chosen teacher's week into g2, where agregar_horario reads it for its check. Columns 5
// and 6 join hour and minutes without a colon, as in "0830".
void Tf_asignar_horarios_grupo_materia::cargar_grid_maestro()
{
    clearGroupSubjectTimetable(g2);
    // Drops the blank line just added, so that the first slot lands in row 1; it is put back below
    // if the week is empty.
    g2->clearRows();
    for (const Slot& c : academics::timetable::teacherWeek(dm->q1, lblIDMaestro->text(), sesion.ciclo_escolar,
                                                           cmbGruposID->currentText()))
        g2->addRow({c.id_maestro, c.hora_entrada, c.minutos_entrada, c.hora_salida, c.minutos_salida,
                    c.hora_entrada + c.minutos_entrada, c.hora_salida + c.minutos_salida, c.dia, c.materia,
                    c.id_materia});
    if (g2->rows() < 2) clearGroupSubjectTimetable(g2);
}

// Checks that every choice has been made before agregar_horario uses it. A filled teacher label
// also means lblRow holds a valid row, since gDblClickCell sets them together and they are cleared
// together.
void Tf_asignar_horarios_grupo_materia::btnAgregarClick()
{
    if (cmbGrupos->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Seleccione el grupo"));
        cmbGrupos->setFocus();
        return;
    }
    if (lblIDMaestro->text().isEmpty()) return ui::notice(QStringLiteral("Seleccione el maestro"));
    if (lblIDMateria->text().isEmpty()) return ui::notice(QStringLiteral("Seleccione la asignatura"));
    if (academics::timetable::wholeHours(lblHoras->text()) == 0)
        return ui::notice(QStringLiteral("La asignatura necesita tener horas para poder ser asignada."));
    if (hora_entrada->currentIndex() <= 0) return ui::notice(QStringLiteral("Seleccione la hora de entrada"));
    if (min_entrada->currentIndex() <= 0) return ui::notice(QStringLiteral("Seleccione los minutos de entrada"));
    if (hora_salida->currentIndex() <= 0) return ui::notice(QStringLiteral("Seleccione la hora de salida"));
    if (min_salida->currentIndex() <= 0) return ui::notice(QStringLiteral("Seleccione los minutos de salida"));
    agregar_horario();
}

// Gives the row counter of a tab by reference, so the caller can update it. The position must be
// from 0 to 5, as nothing checks it here.
int& Tf_asignar_horarios_grupo_materia::next(int currentPage)
{
    int* r[] = {&rLunes, &rMartes, &rMiercoles, &rJueves, &rViernes, &rSabado};
    return *r[currentPage];
}

// Adds the slot to the day of the open tab. Nothing is changed until checkAdd has returned an
// empty text, so a refused slot leaves both the grid and the hours left as they were.
void Tf_asignar_horarios_grupo_materia::agregar_horario()
{
    const int row = lblRow->text().toInt();
    const int currentPage = tabs->currentIndex();
    ui::Grid* d = dia(currentPage);
    Slot fresh;
    fresh.id_maestro = lblIDMaestro->text();
    fresh.id_materia = lblIDMateria->text();
    fresh.hora_entrada = hora_entrada->currentText();
    fresh.minutos_entrada = min_entrada->currentText();
    fresh.hora_salida = hora_salida->currentText();
    fresh.minutos_salida = min_salida->currentText();
    fresh.dia = academics::timetable::days()[currentPage];

    // The teacher's week as loaded when the assignment was picked or after the last save. Rows
    // added to the day grids since then are not in it; those of the open day reach the check
    // through ofTheDay.
    std::vector<Slot> currentWeek;
    for (int r = 1; r < g2->rows(); ++r) {
        if (g2->cell(0, r).isEmpty()) continue;
        // Filled by position, so the values must follow the field order of Slot and not the column
        // order of g2: that is why column 9, the subject id, comes second.
        currentWeek.push_back({g2->cell(0, r),
                               g2->cell(9, r),
                               g2->cell(1, r),
                               g2->cell(2, r),
                               g2->cell(3, r),
                               g2->cell(4, r),
                               g2->cell(7, r),
                               g2->cell(8, r),
                               {}});
    }
    std::vector<Slot> ofTheDay;
    for (const Slot& c : cells())
        if (c.dia == fresh.dia) ofTheDay.push_back(c);
    const QString notice = academics::timetable::checkAdd(g->cell(6, row).toInt(), fresh, currentWeek, ofTheDay);
    if (!notice.isEmpty()) return ui::notice(notice);

    int& free = next(currentPage);
    // Worked out from the grid itself. With two rows and row 1 blank, the blank line is reused and
    // the result is 1; with three slots, rows() is 4 and the new one goes to row 4.
    free = (d->rows() == 2 && d->cell(0, 1).isEmpty()) ? 1 : d->rows();
    // Copied because free refers to the counter, which moves on to the next row further down.
    const int r = free;
    const QStringList gridCells{lblMaestro->text(),
                                fresh.hora_entrada,
                                fresh.minutos_entrada,
                                hora(fresh.hora_entrada, fresh.minutos_entrada),
                                fresh.hora_salida,
                                fresh.minutos_salida,
                                hora(fresh.hora_salida, fresh.minutos_salida),
                                cmbGrupos->currentText(),
                                lblMateria->text(),
                                fresh.id_maestro,
                                fresh.id_materia};
    for (int c = 0; c < gridCells.size(); ++c) d->setCell(c, r, gridCells[c]);
    d->setRows(r + 1);
    ++free;
    // One slot uses up one hour of the assignment; btnQuitarClick gives it back.
    g->setCell(6, row, QString::number(g->cell(6, row).toInt() - 1));
}

// Removes the selected row from the open day and returns its hour to the matching assignment. The
// change stays on screen until btnGuardarClick stores the grids.
void Tf_asignar_horarios_grupo_materia::btnQuitarClick()
{
    ui::Grid* d = dia(tabs->currentIndex());
    const int r = d->row();
    if (r < 1) return;
    // With a single line left, a blank one is added first, so the grid still has its header and
    // one line after the removal.
    if (d->rows() == 2) d->addRow();
    // Read before the row is removed, since afterwards r would point to the next row or past the
    // end.
    const QString teacher = d->cell(9, r), subject = d->cell(10, r);
    const bool withTimetable = !d->cell(0, r).isEmpty();
    d->removeGridRow(r);
    // A blank line never used up an hour, so there is none to return.
    if (!withTimetable) return;
    for (int k = 1; k < g->rows(); ++k)
        if (g->cell(0, k) == teacher && g->cell(3, k) == subject) {
            // The first row with both ids gets the hour back, for example from 3 to 4.
            g->setCell(6, k, QString::number(g->cell(6, k).toInt() + 1));
            break;
        }
}

// Saves the whole timetable of the group, not just the changes: every slot of the six days goes to
// saveTimetable together with the assignments. The permission and the group are checked before any
// data is gathered.
void Tf_asignar_horarios_grupo_materia::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (cmbGrupos->currentIndex() <= 0) return ui::notice(QStringLiteral("Seleccione el grupo."));
    // The screen's own check first: it names what the user sees.
    if (const QString m = academics::timetable::checkSave(assignments()); !m.isEmpty()) return ui::notice(m);
    const auto r = academics::timetable::saveTimetable(dm->CONEXION_COLEGIO, cmbGruposID->currentText(),
                                                       sesion.ciclo_escolar, assignments(), cells());
    // Reloads the teacher's week after a successful save, so that later additions are checked
    // against what is now stored.
    if (r.written && !cells().empty()) cargar_grid_maestro();
    ui::notice(r.notice);
}
