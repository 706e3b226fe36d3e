/*
 * Supplies the level-specific parts of the catalogue screen in students::StructureScreen. Levels
 * have no parent, so there is no list to fill and no hidden parent key, unlike grades and groups.
 * The constructor builds the description, three radio pairs, the minimum mark and the SEP
 * registration. The overrides then move those values between the form and a row keyed by column
 * name, with validate() guarding the rules between fields.
 */
#include "students/frm_niveles.h"
#include "platform/ui/builders.h"
#include "platform/ui/focus.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/frm_busqueda_nivel.h"
#include <QLineEdit>

Tf_niveles* f_niveles = nullptr;

namespace {
const QString kLevelsTitle = QStringLiteral("Niveles");

students::StructureScreenTexts levelsTexts()
{
    // The entries are matched by position, so a new text must go exactly where its member stands.
    // The deletion texts begin with success and continue with one refusal for each kind of
    // dependent record: students, grades, fees and documents. The search dialog is fetched when
    // the lambda runs, so it need not exist yet.
    return {"f_niveles",
            QStringLiteral("Catálogo de Niveles"),
            QStringLiteral("   Niveles"),
            students::structure::Table::Levels,
            kLevelsTitle,
            QStringLiteral("Catalogo Nivel"),
            QStringLiteral("Ya existe el nivel, favor de corregirlo."),
            false,
            false,
            QStringLiteral("Nivel insertado correctamente !"),
            QStringLiteral("¿Desea modificar el Nivel?"),
            QStringLiteral("Nivel modificado correctamente !"),
            QStringLiteral("¿Desea eliminar el nivel?"),
            {QStringLiteral("Nivel eliminado correctamente !"),
             QStringLiteral("Ya existen alumnos en este nivel, no puedes eliminarlo."),
             QStringLiteral("Ya existen grados en este nivel, no puedes eliminarlo."),
             QStringLiteral("Ya existen cuotas en este nivel, no puedes eliminarlo."),
             QStringLiteral("Ya existen documentos en este nivel, no puedes eliminarlo.")},
            []() -> ui::SearchDialog& { return *f_busqueda_nivel; },
            QStringLiteral("Tf_reporte_nivel")};
}
} // namespace

Tf_niveles::Tf_niveles(QWidget* parent) : students::StructureScreen(levelsTexts(), parent)
{
    QGridLayout* g = fields;
    Edit2 = firstRow(QStringLiteral("Descripción :"), "Edit2");
    // Sets the upper-case rule together with the refusal of digits, so this field needs no
    // separate upperCase call as Edit4 does.
    ui::noDigits(Edit2, ui::Letters::Upper, ui::KeyRefusal{ui::kNoNumbers});
    g->addWidget(new QLabel(QStringLiteral("Status :"), this), 1, 0);
    g->addWidget(ui::radioPair(this, RadioButton1, "RadioButton1", QStringLiteral("Activo"), RadioButton2,
                               "RadioButton2", QStringLiteral("No activo")),
                 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Semestral :"), this), 2, 0);
    g->addWidget(ui::radioPair(this, RadioButton3, "RadioButton3", QStringLiteral("Si"), RadioButton4, "RadioButton4",
                               QStringLiteral("No")),
                 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Cuatrimestral :"), this), 3, 0);
    g->addWidget(ui::radioPair(this, RadioButton5, "RadioButton5", QStringLiteral("Si"), RadioButton6, "RadioButton6",
                               QStringLiteral("No")),
                 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Calificación mínima :"), this), 4, 0);
    Edit1 = ui::lineEdit(this, "Edit1");
    ui::decimalKeys(Edit1, ui::KeyRefusal{ui::kNoLetters});
    g->addWidget(Edit1, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Registro SEP :"), this), 5, 0);
    Edit4 = ui::lineEdit(this, "Edit4");
    ui::upperCase(Edit4);
    g->addWidget(Edit4, 5, 1);
    // Comes after the last field is created, because the three pointers are read at this point.
    ui::fitColumns(QStringLiteral("niveles"), {{Edit2, "descripcion"}, {Edit1, "calf"}, {Edit4, "registro_sep"}});
    finishForm();
    ui::enterMovesTo(Edit2, RadioButton1);
}

void Tf_niveles::clearFields()
{
    for (QLineEdit* e : {Edit2, Edit1, Edit4}) e->clear();
    // Clearing leaves all three pairs without a choice, a state that Qt does not allow through
    // setChecked(false) on an exclusive button; ui::uncheck is used for that reason.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        ui::uncheck(r);
}

void Tf_niveles::showRow(const students::structure::Row& f)
{
    // The three flags are not read alike: status and semestral are compared as numbers,
    // cuatrimestral as text. A stored "01" would therefore select the first button for status but
    // the second for cuatrimestral. Values other than 1 select the second button in each pair.
    Edit2->setText(f.at(QStringLiteral("descripcion")));
    (f.at(QStringLiteral("status")).toInt() == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    (f.at(QStringLiteral("semestral")).toInt() == 1 ? RadioButton3 : RadioButton4)->setChecked(true);
    (f.at(QStringLiteral("cuatrimestral")) == QLatin1String("1") ? RadioButton5 : RadioButton6)->setChecked(true);
    Edit1->setText(f.at(QStringLiteral("calf")));
    Edit4->setText(f.at(QStringLiteral("registro_sep")));
}

bool Tf_niveles::validate(bool adding)
{
    // Additions are tested without surrounding blanks and changes as typed, so a description of
    // blanks alone is refused only when adding.
    auto content = [adding](QLineEdit* e) { return adding ? e->text().trimmed() : e->text(); };
    if (content(Edit2).isEmpty()) {
        ui::error(QStringLiteral("Introducir descripción !"), kLevelsTitle);
        Edit2->setFocus();
        return false;
    }
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ui::error(QStringLiteral("Seleccinar status !"), kLevelsTitle);
        return false;
    }
    if (!RadioButton3->isChecked() && !RadioButton4->isChecked()) {
        ui::error(QStringLiteral("Seleccionar semestre si/no !"), kLevelsTitle);
        return false;
    }
    // A level cannot be both. Semestral Si with cuatrimestral Si is refused, while Si with No, No
    // with Si, and No with No all pass.
    if (RadioButton3->isChecked() && RadioButton5->isChecked()) {
        ui::error(QStringLiteral("No se puede seleccionar semestral y cuatrimestral con SI!"), kLevelsTitle);
        return false;
    }
    // The last required field; the SEP registration in Edit4 is optional and is not checked.
    if (content(Edit1).isEmpty()) {
        ui::error(QStringLiteral("Introducir calificación mínima !"), kLevelsTitle);
        Edit1->setFocus();
        return false;
    }
    return true;
}

students::structure::Row Tf_niveles::fieldsRow() const
{
    // A flag is "1" only if the Si or Activo button is checked, so a pair with no choice is
    // written as "0". The mark and the texts go out exactly as typed.
    return {
        {QStringLiteral("descripcion"), Edit2->text()},
        {QStringLiteral("status"), RadioButton1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("semestral"), RadioButton3->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("cuatrimestral"), RadioButton5->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("calf"), Edit1->text()},
        {QStringLiteral("registro_sep"), Edit4->text()},
    };
}
