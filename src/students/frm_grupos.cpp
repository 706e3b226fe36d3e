/*
 * Supplies the group-specific parts of the catalogue screen in students::StructureScreen: its
 * texts, two input rows and the overrides that fill, clear, show, check and collect them. A group
 * is a name in Edit1 plus a grade, which ComboBox1 shows as text and Edit2 holds as a key.
 * fieldsRow() saves the key, never the text shown.
 */
#include "students/frm_grupos.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/frm_busqueda_grupo.h"
#include <QLineEdit>

Tf_grupos* f_grupos = nullptr;

namespace {
const QString kGroupsTitle = QStringLiteral("Grupos");
// Doubles as the mark of an unchosen grade: clearFields() shows it and validate() refuses it, so
// no grade may read the same.
const QString kGroupsPrompt = QStringLiteral("Seleccione un grado");
// A grade as the list shows it: its description and its level's, joined by one blank.
const QString kGradeLevel = QStringLiteral("CONCAT(g.descripcion, ' ', IFNULL(n.descripcion, ''))");

students::StructureScreenTexts groupsTexts()
{
    // The order of the entries is their only link to the members they fill. The search dialog is
    // looked up through its global pointer on each call of the lambda, not while this form is
    // being built.
    return {"f_grupos",
            QStringLiteral("Catálogo de Grupos"),
            QStringLiteral("   Grupos"),
            students::structure::Table::Groups,
            kGroupsTitle,
            QStringLiteral("Catalogo Grupos"),
            QStringLiteral("Ya existe el grupo, favor de corregirlo."),
            true,
            false,
            QStringLiteral("Grupo insertado correctamente !"),
            QStringLiteral("¿Desea modificar el grupo?"),
            QStringLiteral("Grupo modificado correctamente !"),
            QStringLiteral("¿Desea eliminar el grupo?"),
            {QStringLiteral("Grupo eliminado correctamente !"),
             QStringLiteral("Ya existen alumnos en este grupo, no puedes eliminarlo."),
             {}},
            []() -> ui::SearchDialog& { return *f_busqueda_grupo; },
            QStringLiteral("Tf_reporte_grupos")};
}
} // namespace

Tf_grupos::Tf_grupos(QWidget* parent) : students::StructureScreen(groupsTexts(), parent)
{
    Edit1 = firstRow(QStringLiteral("Grupo :"), "Edit1");
    ui::fitColumn(Edit1, QStringLiteral("grupos"), QStringLiteral("grupo"));
    ui::upperCase(Edit1);
    // Edit2 is set by this call, so it cannot be used any earlier.
    ComboBox1 = listRow(1, QStringLiteral("Grado :"), Edit2, "Edit2");
    ui::fitNumber(Edit2, QStringLiteral("grupos"), QStringLiteral("clave_grado"));
    finishForm();
    ui::connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &Tf_grupos::ComboBox1Change);
}

void Tf_grupos::fillGrades()
{
    // The LEFT JOIN keeps grades that have no matching level. Their level name is NULL, which
    // would make the whole CONCAT NULL in MySQL; IFNULL turns it into empty text, so such a grade
    // "PRIMERO" reads "PRIMERO " with a trailing blank.
    fillList(QStringLiteral("SELECT g.idgrados AS clave, %1 AS texto FROM grados g "
                            "LEFT JOIN niveles n ON g.clave_nivel = n.idniveles ORDER BY g.idgrados")
                 .arg(kGradeLevel),
             kGroupsPrompt);
}

void Tf_grupos::clearFields()
{
    Edit1->clear();
    ui::showText(ComboBox1, kGroupsPrompt);
}

void Tf_grupos::ComboBox1Change(int index) { takeParent(index); }

void Tf_grupos::showRow(const students::structure::Row& f)
{
    Edit1->setText(f.at(QStringLiteral("grupo")));
    // Builds the text with the same kGradeLevel expression as the list, so a stored grade reads
    // exactly like its entry there.
    showParent(QStringLiteral("SELECT %1 AS texto FROM grados g LEFT JOIN niveles n ON g.clave_nivel = n.idniveles "
                              "WHERE g.idgrados = :id")
                   .arg(kGradeLevel),
               f.at(QStringLiteral("clave_grado")));
}

// Altas checks the trimmed name and takes the focus to an unchosen grade;
// Actualizar checks the name as typed.
bool Tf_grupos::validate(bool adding)
{
    // Trimming affects the test alone: for an addition, three blanks count as empty, while " A"
    // passes and fieldsRow() hands it over with its blank.
    if ((adding ? Edit1->text().trimmed() : Edit1->text()).isEmpty()) {
        ui::error(QStringLiteral("Introducir grupo !"), kGroupsTitle);
        return false;
    }
    if (ComboBox1->currentText() == kGroupsPrompt) {
        ui::error(QStringLiteral("Seleccionar un grado !"), kGroupsTitle);
        if (adding) ComboBox1->setFocus();
        return false;
    }
    return true;
}

students::structure::Row Tf_grupos::fieldsRow() const
{
    // Both column names match those showRow() reads, so a loaded group goes back under the same
    // keys.
    return {{QStringLiteral("grupo"), Edit1->text()}, {QStringLiteral("clave_grado"), Edit2->text()}};
}
