/*
 * Keeps the subject catalogue: it loads, checks and saves rows of materias through the
 * CatalogScreen flow and academics::subject_catalog. Two hidden fields carry the state: Edit3
 * holds the key of the loaded subject, and Edit4 the key of its grade. A search puts a key into
 * Edit3, whose change signal makes Edit3Change load the row and switch the buttons from adding to
 * changing and deleting. limpiar switches them back. When saving, checkSubjects validates the form
 * and materia() gathers its values for write.
 */
#include "academics/frm_materias.h"
#include "academics/frm_busqueda_materia.h"
#include "academics/subjects.h"
#include "academics/timetable_rules.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "reportkit/grade_list.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_materias* f_materias = nullptr;

namespace {
const QString kSubjectsTitle = QStringLiteral("Asignaturas");
const QString kSubjectsNotice = QStringLiteral("Materias");
const QString kSubjectsModule = QStringLiteral("Catalogo Asignatura");
// Also serves as a marker: checkSubjects takes this text in ComboBox1 to mean that no grade was
// chosen. Both places must go on using the same constant.
const QString kSubjectsPrompt = QStringLiteral("Seleccione un grado");
const QString kDuplicateSubject = QStringLiteral("Ya existe la materia, favor de corregirlo.");
} // namespace

// The clear callback calls limpiar, which uses the fields and buttons created in the body, so it
// must not be invoked before construction is finished.
Tf_materias::Tf_materias(QWidget* parent)
    : students::CatalogScreen(
        {.clear = [this] { limpiar(); },
         .added = {QStringLiteral("Materia guardada correctamente !"), kSubjectsNotice},
         .changed = {QStringLiteral("Materia modificada correctamente !"), kSubjectsNotice},
         .deleted = {QStringLiteral("Materia eliminada correctamente !"), QStringLiteral("Matereias")},
         .askChange = {QStringLiteral("¿Desea modificar la materia?"), kSubjectsNotice},
         .askDelete = {QStringLiteral("¿Desea eliminar la materia?"), kSubjectsNotice},
         .logModule = kSubjectsModule},
        parent)
{
    setObjectName(QStringLiteral("f_materias"));
    setWindowTitle(QStringLiteral("Catálogo de Asignaturas"));

    auto* v = titled(QStringLiteral("   Asignaturas"));

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Clave :"), this), 0, 0);
    Edit1 = ui::lineEdit(this, "Edit1");
    ui::upperCase(Edit1);
    Edit1->setMaxLength(20);
    g->addWidget(Edit1, 0, 1);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("..."));
    g->addWidget(btnBuscar, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Asignatura :"), this), 1, 0);
    Edit2 = ui::lineEdit(this, "Edit2");
    ui::noDigits(Edit2, ui::Letters::Upper, ui::KeyRefusal{ui::kNoNumbers});
    Edit2->setMaxLength(100);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Grado :"), this), 2, 0);
    ComboBox1 = ui::promptList(this, "ComboBox1");
    g->addWidget(ComboBox1, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Status :"), this), 3, 0);
    g->addWidget(ui::radioPair(this, RadioButton1, "RadioButton1", QStringLiteral("Activo"), RadioButton2,
                               "RadioButton2", QStringLiteral("No activo")),
                 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo :"), this), 4, 0);
    g->addWidget(ui::radioPair(this, RadioButton3, "RadioButton3", QStringLiteral("Oficial"), RadioButton4,
                               "RadioButton4", QStringLiteral("Complementaria")),
                 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Horas a la semana :"), this), 5, 0);
    Edit5 = ui::lineEdit(this, "Edit5");
    ui::decimalKeys(Edit5, ui::KeyRefusal{ui::kNoLetters});
    ui::fitColumn(Edit5, QStringLiteral("materias"), QStringLiteral("horas"));
    g->addWidget(Edit5, 5, 1);
    // Hidden, and used as a trigger as well as a store: putting a key here loads that subject.
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    ui::writesNoColumn(Edit3); // the loaded subject's key
    // Hidden store for clave_grado. Choosing a grade or loading a subject fills it, and it is what
    // gets saved, not the text of the combo box.
    Edit4 = ui::lineEdit(this, "Edit4");
    Edit4->hide();
    ui::fitNumber(Edit4, QStringLiteral("materias"), QStringLiteral("clave_grado"));
    ui::fitColumns(QStringLiteral("materias"), {{Edit1, "clave"}, {Edit2, "materia"}});
    v->addLayout(g);

    // Sets the button pointers through their addresses, so it comes before the connects that use
    // them.
    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&bimprimir, "bimprimir", QStringLiteral("Imprimir")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    // activated is emitted when the user picks an item, not when code sets the index. Selecting
    // the grade of a loaded subject therefore doesn't rewrite Edit4.
    ui::connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &Tf_materias::ComboBox1Change);
    // textChanged, unlike textEdited, is also emitted for setText, which is needed here because a
    // hidden field is filled by code alone.
    ui::connect(Edit3, &QLineEdit::textChanged, this, &Tf_materias::Edit3Change);
    connectFlowButtons();
    setRefusalFocus(Edit1);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_materias::btnLimpiarClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_materias::bimprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_materias::btnSalirClick);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_materias::btnBuscarClick);
}

void Tf_materias::FormShow()
{
    limpiar();
    reports::fillGradeList(ComboBox1, dm->q1);
    // limpiar has already shown the prompt, but filling the list comes after it, so the prompt is
    // put back.
    ui::showText(ComboBox1, kSubjectsPrompt);
}

void Tf_materias::limpiar()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit5, Edit4}) e->clear();
    {
        // Emptying the key must not start a load. Edit3Change also returns on an empty key, so a
        // clear from elsewhere does no harm.
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    ui::showText(ComboBox1, kSubjectsPrompt);
    // Both pairs end with neither button checked, so status and type have to be chosen for each
    // new subject; checkSubjects refuses the save otherwise.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) ui::uncheck(r);
    // Back to adding: with no key in Edit3 there is no row to change or delete.
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    Edit1->setFocus();
}

void Tf_materias::ComboBox1Change(int) { Edit4->setText(reports::chosenGradeId(ComboBox1)); }

void Tf_materias::Edit3Change()
{
    if (Edit3->text().isEmpty()) return;
    db::Query& q = dm->q1;
    // The left joins keep a subject whose grade or level is missing. The label is the grade, a
    // space and the level, so "1" and "PRIMARIA" give "1 PRIMARIA". Without a level it ends in the
    // space, and without a grade CONCAT yields NULL. It has to match the text of the list entries
    // to be found below.
    q.sql(QStringLiteral("SELECT m.*, CONCAT(g.descripcion, ' ', IFNULL(n.descripcion, '')) AS etiqueta "
                         "FROM materias m LEFT JOIN grados g ON g.idgrados = m.clave_grado "
                         "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel WHERE m.idmaterias = :id"));
    q.param(":id", Edit3->text());
    q.open();
    // No such subject: the form and the buttons stay as they are.
    if (q.eof()) {
        q.close();
        return;
    }
    Edit1->setText(q.field("clave").str());
    Edit2->setText(q.field("materia").str());
    Edit4->setText(q.field("clave_grado").str());
    Edit5->setText(q.field("horas").str());
    (q.field("status").str() == QLatin1String("1") ? RadioButton1 : RadioButton2)->setChecked(true);
    (q.field("tipo").str() == QLatin1String("1") ? RadioButton3 : RadioButton4)->setChecked(true);
    // Copied out before the query closes, as it is needed for the search in the list.
    const QString label = q.field("etiqueta").str();
    q.close();
    const int i = ComboBox1->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(i);
    } else {
        // The grade is not among the entries, so its label is shown as plain text. Edit4 already
        // holds its key, so saving keeps the grade.
        ui::showText(ComboBox1, label);
    }
    // The form now stands for an existing row: Altas is turned off so that it isn't added a second
    // time.
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

namespace {
// The checks both saves make, in order; false after the refusal.
bool checkSubjects(Tf_materias& f, bool trim, const QString& gradeText)
{
    // With trim set, a value of spaces alone counts as blank; without it only a truly empty field
    // does.
    const auto blank = [trim](const QLineEdit* e) { return (trim ? e->text().trimmed() : e->text()).isEmpty(); };
    // Returns false so that each check can show its message, move the focus and leave in a single
    // statement.
    const auto failure = [](const QString& content, QWidget* focus) {
        ui::error(content, kSubjectsTitle);
        if (focus) focus->setFocus();
        return false;
    };
    if (blank(f.Edit1)) return failure(QStringLiteral("Introducir clave !"), f.Edit1);
    if (blank(f.Edit2)) return failure(QStringLiteral("Introducir materia !"), f.Edit2);
    // Both conditions are needed. A loaded subject whose grade is not in the list may have no
    // index, but it shows its own label instead of the prompt and so passes.
    if (f.ComboBox1->currentIndex() < 0 && f.ComboBox1->currentText() == kSubjectsPrompt)
        return failure(gradeText, f.ComboBox1);
    if (!f.RadioButton1->isChecked() && !f.RadioButton2->isChecked())
        return failure(QStringLiteral("Seleccionar status !"), f.RadioButton1);
    if (!f.RadioButton3->isChecked() && !f.RadioButton4->isChecked())
        return failure(QStringLiteral("Seleccionar tipo !"), f.RadioButton3);
    // Hours are whole weekly class slots.
    if (!academics::timetable::validHours(f.Edit5->text().trimmed()))
        return failure(QStringLiteral("Introducir horas a la semana !"), f.Edit5);
    return true;
}

// The values are positional and must follow the order of the members of Subject. The first button
// of each pair is saved as "1" and the second as "0"; Edit3Change reads "1" back as the first
// button and anything else as the second.
academics::subject_catalog::Subject materia(const Tf_materias& f)
{
    return {f.Edit1->text(),
            f.Edit2->text(),
            f.Edit4->text(),
            f.RadioButton1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
            f.RadioButton3->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
            f.Edit5->text().trimmed()};
}
} // namespace

bool Tf_materias::checks(bool adding)
{
    // adding decides two things: whether blanks are trimmed before the test, and which wording is
    // used when the grade is missing.
    return checkSubjects(*this, adding,
                         adding ? QStringLiteral("Seleccione un grado !") : QStringLiteral("Seleccionar grado !"));
}

// Returns the subject's name after a successful write. nullopt means that nothing was written and,
// except for a subject already gone, that the user has been told why.
std::optional<QString> Tf_materias::write(students::CatalogWrite w)
{
    switch (w) {
    case students::CatalogWrite::Add: {
        // A false result is treated as a duplicate: the form stays filled and the focus goes to
        // the key field for correction.
        if (academics::subject_catalog::insert(dm->q1, materia(*this))) return Edit2->text();
        ui::error(kDuplicateSubject, QStringLiteral("Atención"));
        Edit1->setFocus();
        return std::nullopt;
    }
    case students::CatalogWrite::Change: {
        // The row is found by the key in Edit3, not by the visible clave, so clave itself can be
        // changed too.
        if (academics::subject_catalog::update(dm->q1, Edit3->text(), materia(*this))) return Edit2->text();
        ui::error(kDuplicateSubject, QStringLiteral("Atención"));
        Edit1->setFocus();
        return std::nullopt;
    }
    case students::CatalogWrite::Delete: {
        // Three outcomes: a deleted subject returns its name, an assigned one is refused with a
        // message, and a missing one ends silently. The breaks leave just the inner switch, so the
        // last two reach the nullopt after it.
        switch (academics::subject_catalog::remove(dm->q1, Edit3->text())) {
        case academics::subject_catalog::Removal::Deleted: return Edit2->text();
        case academics::subject_catalog::Removal::Assigned:
            ui::error(QStringLiteral("La materia esta asignada a un maestro, no se puede eliminar."),
                      QStringLiteral("Atención"));
            break;
        case academics::subject_catalog::Removal::Missing: break;
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

void Tf_materias::btnLimpiarClick() { limpiar(); }

// Nothing is printed here: the main menu opens the report screen by its class name.
void Tf_materias::bimprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_materia")); }

void Tf_materias::btnSalirClick() { close(); }

void Tf_materias::btnBuscarClick()
{
    // Emptied before the dialog opens, so that a value left there by an earlier use doesn't apply
    // to this search.
    f_busqueda_materia->modulo.clear();
    ui::showModal(*f_busqueda_materia);
    // The chosen key goes into Edit3, and its change signal does the loading, so nothing more is
    // needed here.
    ui::loadChosen(*f_busqueda_materia, Edit3);
}
