/*
 * Runs the screen that adds, changes, deletes and loads rows of calificaciones. The hidden Edit4
 * holds the key of the loaded row: a change of its text triggers the query that fills the visible
 * fields, and the change and delete writes use it to find their row. The base class is given the
 * messages and a clearing callback, while checks and write supply the parts specific to this
 * table. The enabled buttons follow the same state: a cleared form offers Altas, a loaded one
 * offers Bajas and Actualizar.
 */
#include "academics/frm_catalogo_calificaciones.h"
#include "academics/frm_busqueda_calificaciones.h"
#include "academics/grade_scales.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_catalogo_calificaciones* f_catalogo_calificaciones = nullptr;

namespace {
const QString kGradeScaleCatalogueTitle = QStringLiteral("Calificaciones");
const QString kChooseType = QStringLiteral("Seleccionar Tipo");
} // namespace

// The main window's routine for the one form that no menu item carries.
void Tf_menu_principal::showGradeScaleCatalogue() { ui::showModal(*f_catalogo_calificaciones); }

Tf_catalogo_calificaciones::Tf_catalogo_calificaciones(QWidget* parent)
    : students::CatalogScreen(
        {.clear = [this] { limpiar(); },
         .added = {QStringLiteral("Calificación insertada correctamente !"), kGradeScaleCatalogueTitle},
         .changed = {QStringLiteral("Calificación modificada correctamente !"), kGradeScaleCatalogueTitle},
         .deleted = {QStringLiteral("Calificación eliminada correctamente !"), kGradeScaleCatalogueTitle},
         .askChange = {QStringLiteral("¿Desea modificar la calificación?"), kGradeScaleCatalogueTitle},
         .askDelete = {QStringLiteral("¿Desea eliminar la calificación?"), kGradeScaleCatalogueTitle}},
        parent)
{
    setObjectName(QStringLiteral("f_catalogo_calificaciones"));
    setWindowTitle(QStringLiteral("Catálogo de Calificaciones"));

    auto* v = titled(QStringLiteral("  Calificaciones"));

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Calificación "), this), 0, 0);
    Edit1 = ui::lineEdit(this, "Edit1");
    g->addWidget(Edit1, 0, 1);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("..."));
    g->addWidget(btnBuscar, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Tipo"), this), 1, 0);
    ComboBox1 = ui::promptList(this, "ComboBox1");
    // These texts are what gradeScale saves as tipo and what Edit4Change looks up again on
    // loading. After rewording one, rows saved with the old text would no longer match an item.
    ComboBox1->addItems({QStringLiteral("Aprobatoria"), QStringLiteral("Reprobatoria")});
    g->addWidget(ComboBox1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Porcentaje Bajo"), this), 2, 0);
    Edit2 = ui::lineEdit(this, "Edit2");
    ui::decimalKeys(Edit2, ui::KeyRefusal{ui::kNoLetters});
    g->addWidget(Edit2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Porcentaje Alto"), this), 3, 0);
    Edit3 = ui::lineEdit(this, "Edit3");
    ui::decimalKeys(Edit3, ui::KeyRefusal{ui::kNoLetters});
    g->addWidget(Edit3, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Asesoria"), this), 4, 0);
    g->addWidget(ui::radioPair(this, RadioButton1, "RadioButton1", QStringLiteral("Si"), RadioButton2, "RadioButton2",
                               QStringLiteral("No")),
                 4, 1);
    Edit4 = ui::lineEdit(this, "Edit4");
    Edit4->hide();
    ui::writesNoColumn(Edit4); // the loaded row's key
    ui::fitColumns(QStringLiteral("calificaciones"), {{Edit1, "calificacion"}, {Edit2, "porBajo"}, {Edit3, "porAlto"}});
    v->addLayout(g);

    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    // This connection makes Edit4 the loading trigger, so code that empties it without wanting a
    // query has to block its signals, as limpiar does.
    ui::connect(Edit4, &QLineEdit::textChanged, this, &Tf_catalogo_calificaciones::Edit4Change);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_catalogo_calificaciones::btnBuscarClick);
    // buttonRow receives the addresses of the button pointers, so the connections that use those
    // buttons have to come after it.
    connectFlowButtons();
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_catalogo_calificaciones::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_catalogo_calificaciones::btnSalirClick);
}

void Tf_catalogo_calificaciones::FormShow() { limpiar(); }

void Tf_catalogo_calificaciones::limpiar()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->clear();
    {
        // Emptying a filled Edit4 would emit textChanged and run Edit4Change with an empty id; the
        // block keeps clearing free of database work.
        const QSignalBlocker block(Edit4);
        Edit4->clear();
    }
    ui::showText(ComboBox1, kChooseType);
    ui::uncheck(RadioButton1);
    ui::uncheck(RadioButton2);
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    Edit1->setFocus();
}

// Loads the row whose key is in Edit4 and switches the buttons from adding to changing and
// deleting. An asesoria of 0 checks RadioButton2 and another number checks RadioButton1, the
// reverse of the 1 or 0 that gradeScale writes. The shared query dm->q1 is closed on both the
// found and the not-found path.
void Tf_catalogo_calificaciones::Edit4Change()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT calificacion, tipo, porBajo, porAlto, asesoria FROM calificaciones "
                         "WHERE idcalificaciones = :id"));
    q.param(":id", Edit4->text()).open();
    // With no matching row, the fields and buttons stay as they were.
    if (q.eof()) {
        q.close();
        return;
    }
    Edit1->setText(q.field("calificacion").str());
    // findText gives -1 for a stored type that is not in the list; its text is then shown as it
    // is, so the user still sees what the row holds.
    const int i = ComboBox1->findText(q.field("tipo").str());
    if (i >= 0) {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(i);
    } else {
        ui::showText(ComboBox1, q.field("tipo").str());
    }
    Edit2->setText(q.field("porBajo").str());
    Edit3->setText(q.field("porAlto").str());
    (q.field("asesoria").integer() == 0 ? RadioButton2 : RadioButton1)->setChecked(true);
    q.close();
    // limpiar sets the opposite states, so a loaded grade cannot be added again through Altas
    // until the form is cleared.
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

// The search hands its answer over through Edit4, so the fields are filled by Edit4Change and not
// here.
void Tf_catalogo_calificaciones::btnBuscarClick()
{
    ui::showModal(*f_busqueda_calificaciones);
    ui::loadChosen(*f_busqueda_calificaciones, Edit4);
}

// Stops at the first missing entry, in the order of the fields on screen, shows its message and
// puts the focus there. Only a true result means that every field has been filled in or chosen.
bool Tf_catalogo_calificaciones::checks(bool adding)
{
    // Two blanks, for example, count as empty when adding, since they trim to nothing, but as
    // content when changing.
    auto content = [adding](QLineEdit* e) { return adding ? e->text().trimmed() : e->text(); };
    auto missing = [](const QString& messageText, QWidget* focus) {
        ui::error(messageText, kGradeScaleCatalogueTitle);
        focus->setFocus();
        return false;
    };
    if (content(Edit1).isEmpty()) return missing(QStringLiteral("Introducir calificación !"), Edit1);
    // An index below zero means that no list item is selected, whatever text the box displays.
    if (ComboBox1->currentIndex() < 0) return missing(QStringLiteral("Seleccionar Tipo !"), ComboBox1);
    if (content(Edit2).isEmpty()) return missing(QStringLiteral("Introducir Porcentaje Bajo !"), Edit2);
    if (content(Edit3).isEmpty()) return missing(QStringLiteral("Introducir Porcentaje Alto !"), Edit3);
    // limpiar leaves both buttons unchecked, so a new grade needs an explicit choice; without this
    // test gradeScale would save an unanswered question as 0.
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked())
        return missing(QStringLiteral("Seleccionar asesoria !"), RadioButton1);
    return true;
}

namespace {
academics::grade_scale::GradeScale gradeScale(const Tf_catalogo_calificaciones& f)
{
    // The values are matched to the GradeScale members by position, so their order here must
    // follow that struct. The texts go in untrimmed.
    return {f.Edit1->text(), f.ComboBox1->currentText(), f.Edit2->text(), f.Edit3->text(),
            f.RadioButton1->isChecked() ? 1 : 0};
}
} // namespace

// Carries out the requested write and returns the grade's text as it stands in Edit1.
std::optional<QString> Tf_catalogo_calificaciones::write(students::CatalogWrite w)
{
    switch (w) {
    case students::CatalogWrite::Add: {
        // Built once, so the token and the inserted row come from the same field values.
        const academics::grade_scale::GradeScale g = gradeScale(*this);
        academics::grade_scale::addGradeScale(dm->q1, g, addToken(academics::grade_scale::content(g)));
    }
        return Edit1->text();
    case students::CatalogWrite::Change:
        // The row is found by the key in Edit4, not by the grade's text, so that text can itself
        // be changed.
        academics::grade_scale::changeGradeScale(dm->q1, Edit4->text(), gradeScale(*this));
        return Edit1->text();
    case students::CatalogWrite::Delete:
        academics::grade_scale::removeGradeScale(dm->q1, Edit4->text());
        return Edit1->text();
    }
    return std::nullopt;
}

void Tf_catalogo_calificaciones::btnLimpiarClick() { limpiar(); }

void Tf_catalogo_calificaciones::btnSalirClick() { close(); }
