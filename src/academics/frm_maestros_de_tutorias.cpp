/*
 * Edits the rows of maestros_tutorias through the add, change and delete flow of CatalogScreen,
 * for which it supplies checks, write and afterWrite. The tutor and the adviser are picked in a
 * search and kept as names in two labels, the cycle comes from a list and the subject is typed.
 * bbuscarClick loads an existing row, keeps its key in id_tutores and enables Actualizar and
 * Bajas; btnlimpiarClick disables them again. FormShow has to fill the cycle list before a cycle
 * can be selected in it.
 */
#include "academics/frm_maestros_de_tutorias.h"
#include "academics/frm_busqueda_maestros_de_tutorias.h"
#include "academics/tutoring.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_maestros_de_tutorias* f_maestros_de_tutorias = nullptr;

namespace {
const QString kTutorTeachersTitle = QStringLiteral("Tutorías");
} // namespace

// The clear callback captures this while the base is still being constructed. The widgets it
// touches are created in the body below, so it must not run before the constructor ends.
Tf_maestros_de_tutorias::Tf_maestros_de_tutorias(QWidget* parent)
    : students::CatalogScreen({.clear = [this] { btnlimpiarClick(); },
                               .added = {QStringLiteral("Guardado con Éxito"), kTutorTeachersTitle},
                               .changed = {QStringLiteral("Guardado con Éxito"), kTutorTeachersTitle},
                               .deleted = {QStringLiteral("Registro Eliminado con Éxito"), kTutorTeachersTitle},
                               .askDelete = {QStringLiteral("¿Desea Eliminar el Registro?"), kTutorTeachersTitle},
                               .clearOnNo = false},
                              parent)
{
    setObjectName(QStringLiteral("f_maestros_de_tutorias"));
    setWindowTitle(QStringLiteral("Maestros de tutorías"));
    resize(520, 260);
    auto* v = titled(QStringLiteral("Asignacion de Maestros de Tutorías"));

    auto* g = new QGridLayout;
    // Framed labels rather than edit fields: the names can't be typed and come from a search
    // button or a loaded row. checks therefore only has to test that they are not empty.
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(280);
        return l;
    };
    g->addWidget(new QLabel(QStringLiteral("Tutor"), this), 0, 0);
    ltutor = label("ltutor");
    g->addWidget(ltutor, 0, 1);
    btutor = ui::button(this, "btutor", QStringLiteral("..."));
    g->addWidget(btutor, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Maestro o Asesor"), this), 1, 0);
    lasesor = label("lasesor");
    g->addWidget(lasesor, 1, 1);
    basesor = ui::button(this, "basesor", QStringLiteral("..."));
    g->addWidget(basesor, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Ciclo escolar"), this), 2, 0);
    Combociclo_escolar = ui::promptList(this, "Combociclo_escolar");
    g->addWidget(Combociclo_escolar, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Asignatura"), this), 3, 0);
    tasignatura = ui::lineEdit(this, "tasignatura");
    ui::fitColumn(tasignatura, QStringLiteral("maestros_tutorias"), QStringLiteral("asignatura"));
    ui::upperCase(tasignatura);
    g->addWidget(tasignatura, 3, 1);
    bbuscar = ui::button(this, "bbuscar", QStringLiteral("Busqueda"));
    g->addWidget(bbuscar, 3, 2);
    v->addLayout(g);

    // The addresses of the button pointers are passed so that buttonRow can set them. It has to
    // run before connectFlowButtons and the connects below, which use those pointers.
    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnlimpiar, "btnlimpiar", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    ui::connect(btutor, &QPushButton::clicked, this, &Tf_maestros_de_tutorias::btutorClick);
    ui::connect(basesor, &QPushButton::clicked, this, &Tf_maestros_de_tutorias::basesorClick);
    ui::connect(bbuscar, &QPushButton::clicked, this, &Tf_maestros_de_tutorias::bbuscarClick);
    connectFlowButtons();
    ui::connect(btnlimpiar, &QPushButton::clicked, this, &Tf_maestros_de_tutorias::btnlimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_maestros_de_tutorias::btnSalirClick);
}

void Tf_maestros_de_tutorias::FormShow()
{
    // On the first showing the cycle list is still empty, so this leaves the cycle alone; it is
    // selected at the end, once the list is filled.
    btnlimpiarClick();
    db::Query& q = dm->q4;
    q.sql(QStringLiteral("SELECT ciclo FROM cat_ciclos")).open();
    {
        const QSignalBlocker block(Combociclo_escolar);
        Combociclo_escolar->clear();
        for (; !q.eof(); q.next()) Combociclo_escolar->addItem(q.field("ciclo").str());
        // Qt selects the first item added to an empty combo box. Going back to -1 means that no
        // cycle is shown as chosen if carga_ciclo_actual finds no match.
        Combociclo_escolar->setCurrentIndex(-1);
    }
    q.close();
    carga_ciclo_actual();
}

// Selects the cycle named in the first row of configuracion_sistema by id. If there is no such
// row, or its cycle is not in the list, the selection stays as it was, so the list must be loaded
// beforehand.
void Tf_maestros_de_tutorias::carga_ciclo_actual()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT ciclo FROM configuracion_sistema ORDER BY id LIMIT 1")).open();
    if (!q.eof()) {
        const int i = Combociclo_escolar->findText(q.field("ciclo").str(), Qt::MatchExactly);
        if (i >= 0) {
            const QSignalBlocker block(Combociclo_escolar);
            Combociclo_escolar->setCurrentIndex(i);
        }
    }
    q.close();
}

void Tf_maestros_de_tutorias::btutorClick()
{
    // An empty id means that nobody was picked, and the earlier name stays. The id is used just to
    // look up the name, since write saves the label's text and not the id.
    const QString id = core::busca_maestro(0, {QStringLiteral("3")});
    if (!id.isEmpty()) ltutor->setText(core::nombre_empleado(id));
}

void Tf_maestros_de_tutorias::basesorClick()
{
    // Works like btutorClick, with a different code in the search and lasesor as the target.
    const QString id = core::busca_maestro(0, {QStringLiteral("2")});
    if (!id.isEmpty()) lasesor->setText(core::nombre_empleado(id));
}

void Tf_maestros_de_tutorias::bbuscarClick()
{
    ui::showModal(*f_busqueda_maestros_de_tutorias);
    // The key is replaced only when the dialog reports a choice. With no key at all there is
    // nothing to load.
    if (f_busqueda_maestros_de_tutorias->choice) id_tutores = f_busqueda_maestros_de_tutorias->chosenId();
    if (id_tutores.isEmpty()) return;
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT ciclo_escolar, tutor, asesor, asignatura FROM maestros_tutorias "
                         "WHERE idtutorias = :id"));
    q.param(":id", id_tutores).open();
    // The row no longer exists: the fields and the buttons keep their state.
    if (q.eof()) {
        q.close();
        return;
    }
    // A null column leaves what the field shows, whereas an empty string would blank it.
    if (!q.field("tutor").isNull()) ltutor->setText(q.field("tutor").str());
    if (!q.field("asesor").isNull()) lasesor->setText(q.field("asesor").str());
    // The cycle is matched by its exact text, and one that is not in the list leaves the selection
    // unchanged.
    const int i = Combociclo_escolar->findText(q.field("ciclo_escolar").str(), Qt::MatchExactly);
    if (i >= 0) {
        const QSignalBlocker block(Combociclo_escolar);
        Combociclo_escolar->setCurrentIndex(i);
    }
    if (!q.field("asignatura").isNull()) tasignatura->setText(q.field("asignatura").str());
    q.close();
    // Enabled only after the row was read, because change and delete both act on id_tutores.
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

// Adding and changing need the same fields, so the argument is ignored. The first missing field
// ends the check, and the focus goes to the control that can fill it: for the two names that is
// the search button, as a label takes no typing.
bool Tf_maestros_de_tutorias::checks(bool)
{
    auto missing = [](const QString& messageText, QWidget* focus) {
        ui::error(messageText, kTutorTeachersTitle);
        focus->setFocus();
        return false;
    };
    if (ltutor->text().isEmpty()) return missing(QStringLiteral("El tutor no puede estar vacío"), btutor);
    if (lasesor->text().isEmpty()) return missing(QStringLiteral("El Asesor no puede estar vacío"), basesor);
    // Trimmed for the test, so a subject made up of spaces counts as empty.
    if (tasignatura->text().trimmed().isEmpty())
        return missing(QStringLiteral("La asignatura no puede estar vacía"), tasignatura);
    return true;
}

// Returns the subject's text when the write went through and nullopt when it was refused, so the
// caller can tell the two apart. The fields are read into pair before anything is cleared.
std::optional<QString> Tf_maestros_de_tutorias::write(students::CatalogWrite w)
{
    const academics::tutoring::TutorPair pair{Combociclo_escolar->currentText(), ltutor->text(), lasesor->text(),
                                              tasignatura->text()};
    switch (w) {
    case students::CatalogWrite::Add:
    case students::CatalogWrite::Change: {
        const bool written = w == students::CatalogWrite::Add
                                 ? academics::tutoring::addTutorPair(dm->q1, pair)
                                 : academics::tutoring::changeTutorPair(dm->q1, id_tutores, pair);
        // False from either call is reported as a duplicate assignment. The fields are left filled
        // so that the user can correct them and save again.
        if (!written) {
            ui::error(QStringLiteral("La asignacion ya esta registrada"), kTutorTeachersTitle);
            return std::nullopt;
        }
        return tasignatura->text();
    }
    case students::CatalogWrite::Delete:
        academics::tutoring::removeTutorPair(dm->q1, id_tutores);
        return tasignatura->text();
    }
    return std::nullopt;
}

// A delete also reloads the cycles.
void Tf_maestros_de_tutorias::afterWrite(students::CatalogWrite w)
{
    // Runs after each kind of write and disables Actualizar and Bajas, so a further change starts
    // from a new search.
    btnlimpiarClick();
    if (w == students::CatalogWrite::Delete) FormShow();
}

void Tf_maestros_de_tutorias::btnlimpiarClick()
{
    // An empty list has no cycle to select, so the query is skipped. Otherwise clearing goes back
    // to the configured cycle instead of a blank one.
    if (Combociclo_escolar->count()) carga_ciclo_actual();
    ltutor->clear();
    lasesor->clear();
    tasignatura->clear();
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
}

void Tf_maestros_de_tutorias::btnSalirClick() { close(); }
