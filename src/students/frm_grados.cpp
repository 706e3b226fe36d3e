/*
 * Supplies the grade-specific parts of a catalogue screen whose common behaviour lives in
 * students::StructureScreen. The constructor hands the base its texts and table, then builds the
 * rows for description, level, status and correo. The overrides are the base's way in: they fill
 * the level list, clear the form, show a stored row, check the input and turn the form back into a
 * row. The level exists twice, as text in ComboBox1 and as a key in Edit4, and the key is what
 * gets saved.
 */
#include "students/frm_grados.h"
#include "platform/ui/builders.h"
#include "platform/ui/focus.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/frm_busqueda_grado.h"
#include <QLineEdit>

Tf_grados* f_grados = nullptr;

namespace {
const QString kGradesCatalogueTitle = QStringLiteral("Grados");
const QString kGradesPrompt = QStringLiteral("Seleccione un nivel");

students::StructureScreenTexts gradesTexts()
{
    // Entries go by position, so swapping two neighbouring texts or the two flags would still
    // compile. The lambda reads f_busqueda_grado only when it is called, so the search dialog may
    // be created after this form.
    return {"f_grados",
            QStringLiteral("Catálogo de Grados"),
            QStringLiteral("   Grados"),
            students::structure::Table::Grades,
            kGradesCatalogueTitle,
            QStringLiteral("Catalogo Grados"),
            QStringLiteral("Ya existe grado, favor de corregirlo."),
            false,
            true,
            QStringLiteral("Grado insertado correctamente !"),
            QStringLiteral("¿Desea modificar el grado?"),
            QStringLiteral("Grado modificado correctamente !"),
            QStringLiteral("¿Desea eliminar el grado?"),
            {QStringLiteral("Grado eliminado correctamente !"),
             QStringLiteral("Ya existen alumnos en este grado, no puedes eliminarlo."),
             QStringLiteral("Ya existen grupos en este grado, no puedes eliminarlo.")},
            []() -> ui::SearchDialog& { return *f_busqueda_grado; },
            QStringLiteral("Tf_reporte_grado")};
}
} // namespace

Tf_grados::Tf_grados(QWidget* parent) : students::StructureScreen(gradesTexts(), parent)
{
    QGridLayout* g = fields;
    Edit2 = firstRow(QStringLiteral("Descripción :"), "Edit2");
    ui::fitColumn(Edit2, QStringLiteral("grados"), QStringLiteral("descripcion"));
    ui::upperCase(Edit2);
    // listRow creates the list and also sets Edit4, which is why Edit4 can be used on the next
    // line.
    ComboBox1 = listRow(1, QStringLiteral("Nivel :"), Edit4, "Edit4");
    ui::fitNumber(Edit4, QStringLiteral("grados"), QStringLiteral("clave_nivel"));
    g->addWidget(new QLabel(QStringLiteral("Status :"), this), 2, 0);
    // The status and correo pairs have to exclude each other only within the pair, since showRow()
    // checks one button in each.
    g->addWidget(ui::radioPair(this, RadioButton1, "RadioButton1", QStringLiteral("Activo"), RadioButton2,
                               "RadioButton2", QStringLiteral("No activo")),
                 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Correo :"), this), 3, 0);
    g->addWidget(ui::radioPair(this, RadioButton3, "RadioButton3", QStringLiteral("Si"), RadioButton4, "RadioButton4",
                               QStringLiteral("No")),
                 3, 1);
    finishForm();
    ui::enterMovesTo(Edit2, ComboBox1);
    ui::enterMovesTo(ComboBox1, RadioButton1);
    ui::connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &Tf_grados::ComboBox1Change);
}

void Tf_grados::fillLevels()
{
    // Offers active levels only, in key order.
    fillList(QStringLiteral("SELECT idniveles AS clave, descripcion AS texto FROM niveles WHERE status = 1 "
                            "ORDER BY idniveles"),
             kGradesPrompt);
}

void Tf_grados::clearFields()
{
    Edit2->clear();
    // Qt ignores a plain setChecked(false) on the checked button of an exclusive group, hence the
    // helper. With none checked, validate() can demand a deliberate choice.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) ui::uncheck(r);
    ui::showText(ComboBox1, kGradesPrompt);
}

// Runs for the user's own choices only, as activated is not emitted when code changes the list.
void Tf_grados::ComboBox1Change(int index) { takeParent(index); }

void Tf_grados::showRow(const students::structure::Row& f)
{
    Edit2->setText(f.at(QStringLiteral("descripcion")));
    // Unlike the query in fillLevels(), this one has no status filter, so a grade whose level has
    // since become inactive still shows that level's name. A stored status or correo other than 1,
    // including empty text, which toInt() reads as 0, selects the second button of its pair.
    showParent(QStringLiteral("SELECT descripcion AS texto FROM niveles WHERE idniveles = :id"),
               f.at(QStringLiteral("clave_nivel")));
    (f.at(QStringLiteral("status")).toInt() == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    (f.at(QStringLiteral("correo")).toInt() == 1 ? RadioButton3 : RadioButton4)->setChecked(true);
}

bool Tf_grados::validate(bool adding)
{
    if (!adding) return true;
    if (Edit2->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Introducir descripción !"), kGradesCatalogueTitle);
        Edit2->setFocus();
        return false;
    }
    // Compares the text shown, so the prompt must never equal the description of a real level.
    if (ComboBox1->currentText() == kGradesPrompt) {
        ui::error(QStringLiteral("Seleccionar nivel !"), kGradesCatalogueTitle);
        ComboBox1->setFocus();
        return false;
    }
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ui::error(QStringLiteral("Seleccionar status !"), kGradesCatalogueTitle);
        return false;
    }
    if (!RadioButton3->isChecked() && !RadioButton4->isChecked()) {
        ui::error(QStringLiteral("Seleccionar correo !"), kGradesCatalogueTitle);
        return false;
    }
    return true;
}

students::structure::Row Tf_grados::fieldsRow() const
{
    // Uses the same column names that showRow() reads. Each flag depends on the first button of
    // its pair alone: "1" when checked, otherwise "0".
    return {
        {QStringLiteral("descripcion"), Edit2->text()},
        {QStringLiteral("clave_nivel"), Edit4->text()},
        {QStringLiteral("status"), RadioButton1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("correo"), RadioButton3->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
    };
}
