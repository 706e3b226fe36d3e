/*
 * Assigns teachers, each with a subject, to a group for the session's school cycle. Picking a
 * group lists the teachers of its level and loads the stored assignments into the grid; picking a
 * teacher lists the subjects to choose from. Adding and removing alter the grid alone, and
 * btnGuardarClick hands its whole content to saveGroup. Visible lists have hidden companions
 * holding ids at the same index, so they have to be filled and cleared together. grupo is the
 * index of the chosen group, or -1, and the later steps take their group, grade and level ids from
 * it.
 */
#include "academics/frm_asignacion_maestros_grupos.h"
#include "academics/assignments.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include "reportkit/header_lines.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_asignacion_maestros_grupos* f_asignacion_maestros_grupos = nullptr;

namespace {
const QString kGroupTeachersHeading = QStringLiteral("MAESTROS DEL GRUPO: ");
const QString kNoGroup = QStringLiteral("Seleccione el grupo.");

// Signals are blocked so that moving the row from code notifies no listener. An index of -1 leaves
// the list without a current row.
void alignTo(QListWidget* l, int i)
{
    const QSignalBlocker block(l);
    l->setCurrentRow(i);
}

// An index of -1, as from a list with nothing chosen, gives an empty string; item() would return
// null for it.
QString teacherGroupAssignmentText(const QListWidget* l, int i)
{
    return i >= 0 && i < l->count() ? l->item(i)->text() : QString();
}

// The current row of a visible list, the first one when none is.
int chosen(QListWidget* l)
{
    // The callers take -1 as nothing to choose and stop there.
    if (l->count() == 0) return -1;
    if (l->currentRow() < 0) alignTo(l, 0);
    return l->currentRow();
}
} // namespace

Tf_asignacion_maestros_grupos::Tf_asignacion_maestros_grupos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_asignacion_maestros_grupos"));
    setWindowTitle(QStringLiteral("Asignación de grupo a los maestros"));
    setModal(true);
    resize(1000, 600);
    auto* v = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Grupos disponibles:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Maestros con capacidad para enseñar en el nivel:"), this), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Asignaturas del maestro seleccionado:"), this), 0, 2);
    // Companions by index: lstNivelesID, lstGruposID and lstGradosID go with lstGrupos,
    // lstMaestrosID with lstMaestros, and lstMaterias (short names) and lstMateriasID with
    // lstMateriasAsignadas. The hidden ones are not placed in the layout.
    lstGrupos = ui::shown(ui::listWidget(this, "lstGrupos"), true);
    lstNivelesID = ui::shown(ui::listWidget(this, "lstNivelesID"), false);
    lstGruposID = ui::shown(ui::listWidget(this, "lstGruposID"), false);
    lstGradosID = ui::shown(ui::listWidget(this, "lstGradosID"), false);
    lstMaestros = ui::shown(ui::listWidget(this, "lstMaestros"), true);
    lstMaestrosID = ui::shown(ui::listWidget(this, "lstMaestrosID"), false);
    lstMateriasAsignadas = ui::shown(ui::listWidget(this, "lstMateriasAsignadas"), true);
    lstMaterias = ui::shown(ui::listWidget(this, "lstMaterias"), false);
    lstMateriasID = ui::shown(ui::listWidget(this, "lstMateriasID"), false);
    lists->addWidget(lstGrupos, 1, 0);
    lists->addWidget(lstMaestros, 1, 1);
    lists->addWidget(lstMateriasAsignadas, 1, 2);
    v->addLayout(lists, 1);
    lblGrupo = new QLabel(this);
    lblGrupo->setObjectName(QStringLiteral("lblGrupo"));
    v->addWidget(lblGrupo);
    auto* middle = new QHBoxLayout;
    btnAgregar = ui::button(this, "btnAgregar", QStringLiteral("Agregar maestro al grupo"));
    btnQuitar = ui::button(this, "btnQuitar", QStringLiteral("Quitar maestro del grupo"));
    middle->addWidget(btnAgregar);
    middle->addWidget(btnQuitar);
    middle->addStretch();
    v->addLayout(middle);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    // Column 0 holds the teacher id and column 3 the subject id, both hidden; 1 and 2 show the
    // names. Row 0 is the heading, so assignments start at row 1.
    g->setCols(4);
    g->setHeaders({QString(), kGroupTeachersHeading, QStringLiteral("ASIGNATURA"), QString()});
    g->hideCol(0);
    g->hideCol(3);
    g->setColWidth(1, 370);
    g->setColWidth(2, 265);
    v->addWidget(g, 1);
    v->addLayout(ui::buttonRow(this, {{&btnGuardar, "btnGuardar", QStringLiteral("Guardar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    // itemClicked answers the user's mouse and not a row moved by code, so alignTo cannot set off
    // these handlers.
    ui::connect(lstGrupos, &QListWidget::itemClicked, this, &Tf_asignacion_maestros_grupos::lstGruposClick);
    ui::connect(lstMaestros, &QListWidget::itemClicked, this, &Tf_asignacion_maestros_grupos::lstMaestrosClick);
    ui::connect(lstMateriasAsignadas, &QListWidget::itemClicked, this,
                &Tf_asignacion_maestros_grupos::lstMateriasAsignadasClick);
    // A double click chooses the subject and adds it in one go. The button's state is tested
    // because the choice may have been refused, for instance with no group chosen.
    ui::connect(lstMateriasAsignadas, &QListWidget::itemDoubleClicked, this, [this] {
        lstMateriasAsignadasClick();
        if (btnAgregar->isEnabled()) btnAgregarClick();
    });
    ui::connect(btnAgregar, &QPushButton::clicked, this, &Tf_asignacion_maestros_grupos::btnAgregarClick);
    ui::connect(btnQuitar, &QPushButton::clicked, this, &Tf_asignacion_maestros_grupos::btnQuitarClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_asignacion_maestros_grupos::btnGuardarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_asignacion_maestros_grupos::btnLimpiarClick);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_asignacion_maestros_grupos::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
}

void Tf_asignacion_maestros_grupos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show comes from the window system, as when a minimised window is restored;
        // reloading then would throw away unsaved grid rows.
        if (!e->spontaneous()) FormShow();
    });
}

// The group lists are emptied here rather than in limpiar, so the Limpiar button keeps the groups
// on offer.
void Tf_asignacion_maestros_grupos::FormShow()
{
    limpiar();
    for (QListWidget* l : {lstGrupos, lstNivelesID, lstGruposID, lstGradosID}) l->clear();
    // The four lists grow by one entry per group, which keeps a single index valid for the text
    // and its three ids.
    for (const auto& gr : academics::assignments::activeGroups(dm->q1)) {
        lstGrupos->addItem(gr.content);
        lstNivelesID->addItem(gr.id_nivel);
        lstGruposID->addItem(gr.id);
        lstGradosID->addItem(gr.id_grado);
    }
}

// Drops the teacher, the subjects, the grid and the chosen group, but not the list of groups.
// Stored assignments are not touched.
void Tf_asignacion_maestros_grupos::limpiar()
{
    for (QListWidget* l : {lstMaestros, lstMaestrosID, lstMateriasAsignadas, lstMaterias, lstMateriasID}) l->clear();
    g->clearRows();
    // The heading plus one blank row. That blank row stands for an empty grid throughout, and an
    // empty cell in column 0 is what marks it.
    g->setRows(2);
    g->setCell(1, 0, kGroupTeachersHeading);
    lblGrupo->clear();
    btnGuardar->setEnabled(true);
    btnQuitar->setEnabled(true);
    // Adding needs a subject, and no subject is left to choose from after this.
    btnAgregar->setEnabled(false);
    btnImprimir->setEnabled(false);
    // The group is dropped too, so that a save after clearing cannot empty it.
    grupo = -1;
    lstGrupos->clearSelection();
    alignTo(lstGrupos, -1);
}

// Tells the user when no group is chosen, so callers just return on false.
bool Tf_asignacion_maestros_grupos::hasGroup()
{
    if (grupo >= 0) return true;
    ui::notice(kNoGroup);
    return false;
}

// Empty when no group is chosen, since grupo is then -1.
QString Tf_asignacion_maestros_grupos::groupId() const { return teacherGroupAssignmentText(lstGruposID, grupo); }

// Starts over for the clicked group: the teacher list is rebuilt, the subjects are emptied and the
// grid is reloaded. Rows added for the previous group and not saved are lost with the reload.
void Tf_asignacion_maestros_grupos::lstGruposClick()
{
    const int i = chosen(lstGrupos);
    if (i < 0) return;
    // Set before cargar_grid runs, which gets the group's id through this index.
    grupo = i;
    for (QListWidget* l : {lstNivelesID, lstGruposID, lstGradosID}) alignTo(l, i);
    lstMaestros->clear();
    lstMaestrosID->clear();
    db::Query& q = dm->q1;
    // One entry per employee id (employees without a key are not merged).
    q.sql(QStringLiteral("SELECT e.id, MIN(CONCAT(e.ap_paterno, ' ', e.ap_materno, ' ', e.nombre)) AS nombre, "
                         "MIN(e.ap_paterno) AS ap FROM relacion_maestros_asignaturas r "
                         "JOIN empleados e ON e.id = r.id_maestro "
                         "JOIN materias m ON m.idmaterias = r.id_asignatura "
                         "JOIN grados g ON g.idgrados = m.clave_grado "
                         "JOIN niveles n ON n.idniveles = g.clave_nivel "
                         "WHERE n.idniveles = :n GROUP BY e.id ORDER BY ap, e.id"));
    // The list goes by level alone. A teacher whose subjects are all in another grade of the level
    // is listed too, and lstMaestrosClick then shows no subject for him.
    q.param(":n", teacherGroupAssignmentText(lstNivelesID, i));
    q.open();
    for (; !q.eof(); q.next()) {
        lstMaestros->addItem(q.field("nombre").str());
        lstMaestrosID->addItem(q.field("id").str());
    }
    q.close();
    // These subjects belonged to the teacher chosen before, who may not be in the new list.
    lstMateriasAsignadas->clear();
    lstMaterias->clear();
    lstMateriasID->clear();
    btnAgregar->setEnabled(false);
    // cargar_grid copies this label into the grid's heading, so it has to be set first.
    lblGrupo->setText(lstGrupos->item(i)->text());
    cargar_grid();
}

// Replaces the grid with the assignments stored for the group in the session's cycle; those of
// other cycles are neither shown nor printed.
void Tf_asignacion_maestros_grupos::cargar_grid()
{
    g->clearRows();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT r.id_maestro, CONCAT(e.ap_paterno, ' ', e.ap_materno, ' ', e.nombre) AS maestro, "
                         "CONCAT(g.descripcion, ' - ', m.materia) AS asignatura, r.id_materia "
                         "FROM relacion_maestros_grupo r JOIN empleados e ON e.id = r.id_maestro "
                         "JOIN grupos gr ON gr.idgrupos = r.id_grupo "
                         "JOIN materias m ON m.idmaterias = r.id_materia "
                         "JOIN grados g ON g.idgrados = m.clave_grado "
                         "WHERE r.id_grupo = :g AND r.ciclo_escolar = :c"));
    q.param(":g", groupId());
    q.param(":c", sesion.ciclo_escolar);
    q.open();
    // The order follows the grid's columns, with the two ids at the hidden ends.
    for (; !q.eof(); q.next())
        g->addRow({q.field("id_maestro").str(), q.field("maestro").str(), q.field("asignatura").str(),
                   q.field("id_materia").str()});
    q.close();
    // Tested before the blank row is put back: after that the count would be 2 even for a group
    // without teachers.
    btnImprimir->setEnabled(g->rows() > 1);
    if (g->rows() < 2) g->setRows(2);
    g->setCell(1, 0, kGroupTeachersHeading + lblGrupo->text());
}

// Lists the subjects the teacher can give in the grade and level of the chosen group, which is
// narrower than the level used for the teacher list.
void Tf_asignacion_maestros_grupos::lstMaestrosClick()
{
    if (!hasGroup()) return;
    const int i = chosen(lstMaestros);
    if (i < 0) return;
    alignTo(lstMaestrosID, i);
    lstMateriasAsignadas->clear();
    lstMaterias->clear();
    lstMateriasID->clear();
    db::Query& q = dm->q1;
    // The long text, with the level, is for choosing; the short one goes to the grid and has the
    // same form as the text cargar_grid builds, so added and loaded rows look alike.
    q.sql(QStringLiteral("SELECT m.idmaterias, CONCAT(g.descripcion, ' - ', n.descripcion, ' - ', m.materia) AS largo, "
                         "CONCAT(g.descripcion, ' - ', m.materia) AS corto FROM relacion_maestros_asignaturas r "
                         "JOIN materias m ON m.idmaterias = r.id_asignatura "
                         "JOIN grados g ON g.idgrados = m.clave_grado "
                         "JOIN niveles n ON n.idniveles = g.clave_nivel "
                         "WHERE r.id_maestro = :t AND g.idgrados = :gr AND n.idniveles = :n ORDER BY m.idmaterias"));
    q.param(":t", teacherGroupAssignmentText(lstMaestrosID, i));
    // Grade and level are taken at grupo, the group accepted by lstGruposClick, not at the current
    // row of the visible list.
    q.param(":gr", teacherGroupAssignmentText(lstGradosID, grupo));
    q.param(":n", teacherGroupAssignmentText(lstNivelesID, grupo));
    q.open();
    for (; !q.eof(); q.next()) {
        lstMateriasAsignadas->addItem(q.field("largo").str());
        lstMaterias->addItem(q.field("corto").str());
        lstMateriasID->addItem(q.field("idmaterias").str());
    }
    q.close();
    // The subjects are new and none is chosen yet.
    btnAgregar->setEnabled(false);
}

void Tf_asignacion_maestros_grupos::lstMateriasAsignadasClick()
{
    if (!hasGroup()) return;
    const int i = chosen(lstMateriasAsignadas);
    // Set before the early return, so an empty list also switches the button off.
    btnAgregar->setEnabled(i >= 0);
    if (i < 0) return;
    // Keeps the short name and the id on the same row as the visible subject.
    alignTo(lstMaterias, i);
    alignTo(lstMateriasID, i);
}

// Puts the chosen teacher and subject in the grid; nothing is stored until btnGuardarClick.
void Tf_asignacion_maestros_grupos::btnAgregarClick()
{
    const int t = lstMaestros->currentRow();
    const int m = lstMateriasAsignadas->currentRow();
    // Either list may have been refilled since the last choice, which leaves it without a current
    // row.
    if (t < 0 || m < 0) return;
    const QString idMaestro = teacherGroupAssignmentText(lstMaestrosID, t);
    const QString subjectId = teacherGroupAssignmentText(lstMateriasID, m);
    // The pair has to be new, not its halves: one teacher may stand in the grid with two subjects,
    // and one subject with two teachers.
    for (int r = 1; r < g->rows(); ++r)
        if (g->cell(0, r) == idMaestro && g->cell(3, r) == subjectId) {
            ui::notice(QStringLiteral("Ya se encuentra asignado el maestro con esta asignatura."));
            return;
        }
    const QStringList row{idMaestro, teacherGroupAssignmentText(lstMaestros, t),
                          teacherGroupAssignmentText(lstMaterias, m), subjectId};
    // An empty grid still has its blank row, which is filled in place; adding a row instead would
    // leave a gap above the first assignment.
    if (g->rows() == 2 && g->cell(0, 1).isEmpty()) {
        for (int c = 0; c < 4; ++c) g->setCell(c, 1, row[c]);
    } else {
        g->addRow(row);
    }
}

// Takes the current row out of the grid after asking whether the teacher has timetable hours with
// that subject in the group. The stored assignment stays until the grid is saved.
void Tf_asignacion_maestros_grupos::btnQuitarClick()
{
    if (g->rows() <= 2 && g->cell(0, 1).isEmpty()) {
        ui::notice(QStringLiteral("No hay registro."));
        return;
    }
    const int r = g->row();
    // Covers the heading row, no current row and a row without a teacher.
    if (r < 1 || g->cell(0, r).isEmpty()) return;
    // Asked of the database at the moment of removal, so the user learns of the hours before
    // saving.
    if (academics::assignments::hasTimetable(dm->q1, groupId(), g->cell(0, r), g->cell(3, r))) {
        ui::notice(QStringLiteral("El maestro ya tiene horario asignado. Primero quite las horas que ya le fueron "
                                  "asignada y después quite al maestro del grupo."));
        return;
    }
    g->removeGridRow(r);
    // Puts the blank row back after the last assignment has gone, which btnAgregarClick expects to
    // find.
    if (g->rows() < 2) g->setRows(2);
}

// Hands the group's complete list of pairs to saveGroup, not the single additions and removals. A
// refusal leaves the grid as it is, so the user can correct it and save again.
void Tf_asignacion_maestros_grupos::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!hasGroup()) return;
    std::vector<std::pair<QString, QString>> teacherSubjects;
    // Skips the blank row. A grid with nothing else gives an empty list, which is a valid save: it
    // reports the group as updated.
    for (int r = 1; r < g->rows(); ++r)
        if (!g->cell(0, r).isEmpty()) teacherSubjects.emplace_back(g->cell(0, r), g->cell(3, r));
    // EnUso can still come back although btnQuitarClick asks about the timetable, since hours may
    // be assigned between the removal and the save. Each refusal returns, so only Saved goes on to
    // the lines below.
    switch (academics::assignments::saveGroup(dm->CONEXION_COLEGIO, groupId(), sesion.ciclo_escolar, teacherSubjects)) {
    case academics::assignments::Outcome::EnUso:
        ui::notice(QStringLiteral("El maestro ya tiene horario asignado. Primero quite las horas que ya le fueron "
                                  "asignada y después quite al maestro del grupo."));
        return;
    case academics::assignments::Outcome::Duplicate:
        ui::notice(QStringLiteral("Ya se encuentra asignado el maestro con esta asignatura."));
        return;
    case academics::assignments::Outcome::NoGroup: ui::notice(kGroupGone); return;
    case academics::assignments::Outcome::NoTeacher: ui::notice(kTeacherGone); return;
    case academics::assignments::Outcome::Saved: break;
    }
    ui::notice(teacherSubjects.empty() ? QStringLiteral("Grupo actualizado.")
                                       : QStringLiteral("Información guardada."));
    // The report reads stored rows, so it opens once a save has left some and closes after an
    // empty one.
    btnImprimir->setEnabled(!teacherSubjects.empty());
}

void Tf_asignacion_maestros_grupos::btnLimpiarClick() { limpiar(); }

// Prints the assignments stored for the group and cycle, not the grid, so additions and removals
// not yet saved do not show in it.
void Tf_asignacion_maestros_grupos::btnImprimirClick()
{
    if (!hasGroup()) return;
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT CONCAT(e.ap_paterno, ' ', e.ap_materno, ' ', e.nombre) AS maestro, m.materia "
                         "FROM relacion_maestros_grupo r JOIN empleados e ON e.id = r.id_maestro "
                         "JOIN materias m ON m.idmaterias = r.id_materia "
                         "WHERE r.id_grupo = :g AND r.ciclo_escolar = :c"));
    q.param(":g", groupId());
    q.param(":c", sesion.ciclo_escolar);
    q.open();
    // The grid may hold only unsaved rows, or the stored ones may have been removed elsewhere
    // since it was loaded.
    if (q.eof()) {
        q.close();
        ui::notice(QStringLiteral("No se encontraron registros."));
        return;
    }
    report::Layout l;
    const QString titleText = QStringLiteral("Reporte de maestros - grupo - asignaturas");
    l.name = titleText;
    l.rows = reports::rowsOf(q);
    // The positions match the two detail fields below: the teacher from 0, 100 wide, and the
    // subject from 105, 85 wide. A width changed here has to change there too.
    report::CommonHeader h = reports::commonHeader(
        sesion, titleText, {{QStringLiteral("MAESTRO:"), 0, 100}, {QStringLiteral("ASIGNATURA:"), 105, 85}});
    h.cycleLabel = QStringLiteral("CICLO:");
    reports::frame(l, h);
    reports::headerLine(l, QStringLiteral("grupo"), QStringLiteral("GRUPO: ") + lblGrupo->text());
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    // The teacher's whole name and the subject keep every letter, on further lines when they must.
    l.detail.field(QStringLiteral("maestro"), QRectF(0, 0.5, 100, 4.5), QStringLiteral("maestro"), f).setWrap();
    l.detail.field(QStringLiteral("materia"), QRectF(105, 0.5, 85, 4.5), QStringLiteral("materia"), f).setWrap();
    const report::Document doc = report::layOut(l);
    // Closed only after layOut has run, because l.rows was built from this query.
    q.close();
    report::preview(doc);
}
