/*
 * Edits which subjects a teacher can teach. Choosing a row in the teacher grid sets id_maestro and
 * loads the stored subjects into the right-hand lists; choosing a level fills the left-hand lists,
 * and the arrow buttons add to or take from the right-hand side in memory only. Guardar and
 * Actualizar then hand that whole id list to saveTeacherList. Visible lists have a hidden twin
 * with the ids, matched purely by row number, so a change to one must be made to the other. The
 * lookups share dm->q1, so a result must be read out before the next query opens.
 */
#include "academics/frm_relacion_asignaturas_maestros.h"
#include "academics/assignments.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_relacion_asignaturas_maestros* f_relacion_asignaturas_maestros = nullptr;

namespace {
const QString kSubjectTeacherFirst = QStringLiteral(".::SELECCIONAR::.");
// SQL fragment shared by both subject queries so that a subject reads the same in either list:
// grade, level, subject, as in "1 - PRIMARIA - ESPAÑOL". It relies on the table aliases g, n and
// m, which a query using it has to define.
const QString kSubjectText = QStringLiteral("CONCAT(g.descripcion, ' - ', n.descripcion, ' - ', m.materia)");

// Sets the current row from code while the list's own signals are held back, so the move does not
// look like a user's choice to anything connected.
void selectSubjectTeacher(QListWidget* l, int i)
{
    const QSignalBlocker block(l);
    l->setCurrentRow(i);
}
} // namespace

Tf_relacion_asignaturas_maestros::Tf_relacion_asignaturas_maestros(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_relacion_asignaturas_maestros"));
    setWindowTitle(QStringLiteral("Asignaturas por maestro"));
    setModal(true);
    resize(900, 560);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Datos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* above = new QHBoxLayout;
    auto* izq = new QVBoxLayout;
    tMaestro = ui::lineEdit(this, "tMaestro");
    tMaestro->setMaxLength(100);
    ui::writesNoColumn(tMaestro);
    izq->addWidget(new QLabel(QStringLiteral("Maestro:"), this));
    izq->addWidget(tMaestro);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    ui::prepareSearch(g, {{QString(), 0}, {QStringLiteral("Clave"), 80}, {QStringLiteral("Nombre"), 280}});
    izq->addWidget(g, 1);
    above->addLayout(izq, 1);

    auto* der = new QVBoxLayout;
    lblMaestro = new QLabel(this);
    lblMaestro->setObjectName(QStringLiteral("lblMaestro"));
    lblNota = new QLabel(this);
    lblNota->setObjectName(QStringLiteral("lblNota"));
    der->addWidget(lblMaestro);
    der->addWidget(lblNota);
    cmbNivel = new QComboBox(this);
    cmbNivel->setObjectName(QStringLiteral("cmbNivel"));
    ui::pickOnly(cmbNivel);
    der->addWidget(new QLabel(QStringLiteral("Nivel:"), this));
    der->addWidget(cmbNivel);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("ASIGNATURAS EN EL SISTEMA:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("ASIGNATURAS PROGRAMADAS:"), this), 0, 2);
    lstMaterias = ui::shown(ui::listWidget(this, "lstMaterias"), true);
    lstMateriasID = ui::shown(ui::listWidget(this, "lstMateriasID"), false);
    lstMateriasAsignadas = ui::shown(ui::listWidget(this, "lstMateriasAsignadas"), true);
    lstMateriasAsignadasID = ui::shown(ui::listWidget(this, "lstMateriasAsignadasID"), false);
    lists->addWidget(lstMaterias, 1, 0);
    auto* buttons = new QVBoxLayout;
    btnMas = ui::button(this, "btnMas", QStringLiteral(">"));
    btnMenos = ui::button(this, "btnMenos", QStringLiteral("<"));
    buttons->addStretch();
    buttons->addWidget(btnMas);
    buttons->addWidget(btnMenos);
    buttons->addStretch();
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(lstMateriasAsignadas, 1, 2);
    der->addLayout(lists, 1);
    above->addLayout(der, 2);
    v->addLayout(above, 1);

    v->addLayout(ui::buttonRow(this, {{&btnGuardar, "btnGuardar", QStringLiteral("Guardar")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    // textEdited reports typing only, so clearing the box from limpiar() does not start another
    // search.
    ui::connect(tMaestro, &QLineEdit::textEdited, this, &Tf_relacion_asignaturas_maestros::tMaestroChange);
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_relacion_asignaturas_maestros::gDblClick);
    ui::connect(cmbNivel, qOverload<int>(&QComboBox::activated), this,
                &Tf_relacion_asignaturas_maestros::cmbNivelChange);
    ui::connect(lstMaterias, &QListWidget::itemClicked, this, &Tf_relacion_asignaturas_maestros::lstMateriasClick);
    ui::connect(lstMateriasAsignadas, &QListWidget::itemClicked, this,
                &Tf_relacion_asignaturas_maestros::lstMateriasAsignadasClick);
    // A double click first does the work of a single click, which makes sure a row is current, and
    // then adds it. The slot is called directly, so it does not depend on btnMas being enabled.
    ui::connect(lstMaterias, &QListWidget::itemDoubleClicked, this, [this] {
        lstMateriasClick();
        btnMasClick();
    });
    ui::connect(lstMateriasAsignadas, &QListWidget::itemDoubleClicked, this, [this] {
        lstMateriasAsignadasClick();
        btnMenosClick();
    });
    ui::connect(btnMas, &QPushButton::clicked, this, &Tf_relacion_asignaturas_maestros::btnMasClick);
    ui::connect(btnMenos, &QPushButton::clicked, this, &Tf_relacion_asignaturas_maestros::btnMenosClick);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_relacion_asignaturas_maestros::btnGuardarClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_relacion_asignaturas_maestros::btnActualizarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_relacion_asignaturas_maestros::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored, and must leave unsaved work alone. Only the other shows reset the form.
void Tf_relacion_asignaturas_maestros::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

// Reloads the levels and the full teacher grid, then empties the rest. The prompt takes index 0,
// so the first level sits at index 1; cmbNivelChange() relies on that.
void Tf_relacion_asignaturas_maestros::FormShow()
{
    tMaestro->setFocus();
    {
        const QSignalBlocker block(cmbNivel);
        cmbNivel->clear();
        cmbNivel->addItem(kSubjectTeacherFirst);
        db::Query& q = dm->q1;
        q.sql(QStringLiteral("SELECT descripcion FROM niveles WHERE status = '1' ORDER BY idniveles"));
        q.open();
        for (; !q.eof(); q.next()) cmbNivel->addItem(q.field("descripcion").str());
        q.close();
        cmbNivel->setCurrentIndex(0);
    }
    fillTeachers(QString());
    limpiar();
}

// Lists employees with status 1 whose tipo_empleado is not 1, narrowed by the typed text if there
// is any. The columns go id, clave, name, the order gDblClick() reads back; the id column has
// width 0.
void Tf_relacion_asignaturas_maestros::fillTeachers(const QString& filter)
{
    db::Query& q = dm->q1;
    QString sql = QStringLiteral("SELECT id, clave, CONCAT(nombre, ' ', ap_paterno, ' ', ap_materno) AS nombre "
                                 "FROM empleados WHERE status = 1 AND tipo_empleado <> 1");
    // In WHERE, nombre is the table column and not the alias above, so the text must occur inside
    // one of the three name parts. Without the parentheses the OR terms would let in employees
    // that the first two conditions exclude.
    if (!filter.isEmpty()) sql += QStringLiteral(" AND (nombre LIKE :t OR ap_paterno LIKE :t2 OR ap_materno LIKE :t3)");
    q.sql(sql + QStringLiteral(" ORDER BY nombre"));
    if (!filter.isEmpty()) {
        const QString p = ui::containsPattern(filter);
        q.param(":t", p);
        q.param(":t2", p);
        q.param(":t3", p);
    }
    q.open();
    ui::fillSearch(g, q, [](const db::Query& r) {
        return QStringList{r.field("id").str(), r.field("clave").str(), r.field("nombre").str()};
    });
}

// Returns to the state with no teacher chosen. The save buttons stay disabled until loadList()
// decides which one applies, and the arrow buttons until a list is clicked.
void Tf_relacion_asignaturas_maestros::limpiar()
{
    {
        const QSignalBlocker block(tMaestro);
        tMaestro->clear();
    }
    {
        const QSignalBlocker block(cmbNivel);
        cmbNivel->setCurrentIndex(0);
    }
    for (QListWidget* l : {lstMaterias, lstMateriasID, lstMateriasAsignadas, lstMateriasAsignadasID}) l->clear();
    lblMaestro->clear();
    lblNota->clear();
    id_maestro.clear();
    clave_maestro.clear();
    nombre_maestro.clear();
    for (QPushButton* b : {btnMas, btnMenos, btnGuardar, btnActualizar}) b->setEnabled(false);
}

void Tf_relacion_asignaturas_maestros::tMaestroChange() { fillTeachers(tMaestro->text()); }

// Row 0 holds the headings and a row with an empty id is blank, so neither counts as a teacher.
// Unsaved changes to the previous teacher's list are replaced by loadList().
void Tf_relacion_asignaturas_maestros::gDblClick()
{
    const int r = g->row();
    if (r < 1 || g->cell(0, r).isEmpty()) {
        ui::notice(QStringLiteral("Seleccione un registro"));
        return;
    }
    id_maestro = g->cell(0, r);
    clave_maestro = g->cell(1, r);
    nombre_maestro = g->cell(2, r);
    lblMaestro->setText(nombre_maestro);
    loadList();
}

// Reads the stored subjects of id_maestro and decides which save button applies: none stored
// enables Guardar, one or more enables Actualizar. That choice rests on what the database holds
// and does not change as the lists are edited. Level status is not tested, so subjects of an
// inactive level still appear.
void Tf_relacion_asignaturas_maestros::loadList()
{
    lstMateriasAsignadas->clear();
    lstMateriasAsignadasID->clear();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT r.id_asignatura, ") + kSubjectText
          + QStringLiteral(" AS texto FROM relacion_maestros_asignaturas r "
                           "JOIN materias m ON m.idmaterias = r.id_asignatura "
                           "JOIN grados g ON g.idgrados = m.clave_grado "
                           "JOIN niveles n ON n.idniveles = g.clave_nivel WHERE r.id_maestro = :t"));
    q.param(":t", id_maestro);
    q.open();
    for (; !q.eof(); q.next()) {
        lstMateriasAsignadas->addItem(q.field("texto").str());
        lstMateriasAsignadasID->addItem(q.field("id_asignatura").str());
    }
    q.close();
    const bool sin = lstMateriasAsignadas->count() == 0;
    lblNota->setText(sin ? QStringLiteral("MAESTRO SIN ASIGNATURAS") : QStringLiteral("MAESTRO CON ASIGNATURAS."));
    lblNota->setStyleSheet(sin ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
    btnGuardar->setEnabled(sin);
    btnActualizar->setEnabled(!sin);
}

// Lists the subjects of the chosen level. The combo keeps only the description, so the query
// matches on that text; index 0, the prompt, just leaves both lists empty.
void Tf_relacion_asignaturas_maestros::cmbNivelChange(int index)
{
    lstMaterias->clear();
    lstMateriasID->clear();
    if (index > 0) {
        db::Query& q = dm->q1;
        q.sql(QStringLiteral("SELECT m.idmaterias, ") + kSubjectText
              + QStringLiteral(" AS texto FROM materias m JOIN grados g ON g.idgrados = m.clave_grado "
                               "JOIN niveles n ON n.idniveles = g.clave_nivel "
                               "WHERE n.descripcion = :n AND n.status = '1'"));
        q.param(":n", cmbNivel->itemText(index));
        q.open();
        for (; !q.eof(); q.next()) {
            lstMaterias->addItem(q.field("texto").str());
            lstMateriasID->addItem(q.field("idmaterias").str());
        }
        q.close();
    }
    btnMas->setEnabled(false);
}

// Makes this the list that acts, by enabling btnMas and disabling btnMenos. clearSelection()
// removes the other list's highlight but not its current row, so the button states are what show
// which list is in use.
void Tf_relacion_asignaturas_maestros::lstMateriasClick()
{
    lstMateriasAsignadas->clearSelection();
    if (lstMaterias->count() == 0) return;
    if (lstMaterias->currentRow() < 0) selectSubjectTeacher(lstMaterias, 0);
    selectSubjectTeacher(lstMateriasID, lstMaterias->currentRow());
    btnMas->setEnabled(true);
    btnMenos->setEnabled(false);
}

void Tf_relacion_asignaturas_maestros::lstMateriasAsignadasClick()
{
    lstMaterias->clearSelection();
    if (lstMateriasAsignadas->count() == 0) return;
    if (lstMateriasAsignadas->currentRow() < 0) selectSubjectTeacher(lstMateriasAsignadas, 0);
    selectSubjectTeacher(lstMateriasAsignadasID, lstMateriasAsignadas->currentRow());
    btnMenos->setEnabled(true);
    btnMas->setEnabled(false);
}

// Copies the current subject to the programmed lists after checking by id that it is not there
// already. It then steps to the next row, so repeated presses walk down the list: with 3 rows,
// adding row 0 selects row 1, while after row 2 the selection stays put and a further press gives
// the notice.
void Tf_relacion_asignaturas_maestros::btnMasClick()
{
    const int i = lstMaterias->currentRow();
    if (i < 0 || i >= lstMateriasID->count()) return;
    const QString id = lstMateriasID->item(i)->text();
    for (int k = 0; k < lstMateriasAsignadasID->count(); ++k)
        if (lstMateriasAsignadasID->item(k)->text() == id) {
            ui::notice(QStringLiteral("La asignatura seleccionada ya se encuentra en el listado de asignadas."));
            return;
        }
    lstMateriasAsignadas->addItem(lstMaterias->item(i)->text());
    lstMateriasAsignadasID->addItem(id);
    if (i + 1 < lstMaterias->count()) {
        selectSubjectTeacher(lstMaterias, i + 1);
        selectSubjectTeacher(lstMateriasID, i + 1);
    }
}

// Takes the current subject off the programmed lists unless assignedToGroup() reports it for this
// teacher and the session's ciclo_escolar. The question is asked before anything is removed, so a
// refusal leaves both lists intact.
void Tf_relacion_asignaturas_maestros::btnMenosClick()
{
    const int i = lstMateriasAsignadas->currentRow();
    if (i < 0 || i >= lstMateriasAsignadasID->count()) return;
    if (academics::assignments::assignedToGroup(dm->q1, id_maestro, lstMateriasAsignadasID->item(i)->text(),
                                                sesion.ciclo_escolar)) {
        ui::notice(QStringLiteral("Esta materia ya fue asignada a un grupo con este maestro, favor de ir al modulo de "
                                  "\"Asignación grupo al maestro\" y removerla."));
        return;
    }
    // takeItem() hands over ownership, so each item must be deleted here. The same row goes from
    // both lists to keep them aligned.
    delete lstMateriasAsignadas->takeItem(i);
    delete lstMateriasAsignadasID->takeItem(i);
    if (lstMateriasAsignadas->count() > 0) {
        selectSubjectTeacher(lstMateriasAsignadas, 0);
        selectSubjectTeacher(lstMateriasAsignadasID, 0);
    }
}

namespace {
QStringList ids(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    return r;
}
} // namespace

// First save for a teacher with nothing stored, so an empty list is refused. Each refusal returns
// before limpiar(), leaving the lists on screen to be corrected.
void Tf_relacion_asignaturas_maestros::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (id_maestro.isEmpty()) {
        ui::notice(QStringLiteral("Imposible guardar información. Favor de seleccionar al maestro"));
        return;
    }
    if (lstMateriasAsignadasID->count() == 0) {
        ui::notice(QStringLiteral("Imposible guardar información. Favor de seleccionar asignaturas"));
        return;
    }
    // The complete list is passed, not the differences. Outcomes other than the three handled
    // below are taken as success.
    const auto r = academics::assignments::saveTeacherList(dm->CONEXION_COLEGIO, id_maestro,
                                                           ids(lstMateriasAsignadasID), sesion.ciclo_escolar);
    if (r == academics::assignments::Outcome::Duplicate) {
        ui::notice(QStringLiteral("La asignatura seleccionada ya se encuentra en el listado de asignadas."));
        return;
    }
    if (r == academics::assignments::Outcome::EnUso) {
        ui::notice(QStringLiteral("Esta materia ya fue asignada a un grupo con este maestro, favor de ir al modulo de "
                                  "\"Asignación grupo al maestro\" y removerla."));
        return;
    }
    if (r == academics::assignments::Outcome::NoTeacher) {
        ui::notice(kTeacherGone);
        return;
    }
    limpiar();
    ui::notice(QStringLiteral("Información Guardada."));
}

// Differs from btnGuardarClick() in the permission it asks for and in accepting an empty list once
// the user confirms it. id_maestro needs no test: the button is enabled only by loadList(), which
// runs after a teacher is chosen, and limpiar() disables it again.
void Tf_relacion_asignaturas_maestros::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (lstMateriasAsignadasID->count() == 0
        && !ui::ask(QStringLiteral("¿Desea dejar al maestro sin ninguna asignatura?"),
                    QStringLiteral("Quitando asignaturas")))
        return;
    const auto r = academics::assignments::saveTeacherList(dm->CONEXION_COLEGIO, id_maestro,
                                                           ids(lstMateriasAsignadasID), sesion.ciclo_escolar);
    if (r == academics::assignments::Outcome::Duplicate) {
        ui::notice(QStringLiteral("La asignatura seleccionada ya se encuentra en el listado de asignadas."));
        return;
    }
    if (r == academics::assignments::Outcome::EnUso) {
        ui::notice(QStringLiteral("Esta materia ya fue asignada a un grupo con este maestro, favor de ir al modulo de "
                                  "\"Asignación grupo al maestro\" y removerla."));
        return;
    }
    if (r == academics::assignments::Outcome::NoTeacher) {
        ui::notice(kTeacherGone);
        return;
    }
    limpiar();
    ui::notice(QStringLiteral("Información Actualizada."));
}

void Tf_relacion_asignaturas_maestros::btnLimpiarClick()
{
    limpiar();
    tMaestro->setFocus();
}
