/*
 * Maintains the departments catalogue, whose rows have one editable value, the description. A
 * department picked in the search dialog arrives through choose, which keeps its id in the hidden
 * Edit3; changing and deleting then address the row by that id. The base class gets its messages
 * and clearing callback in the constructor and relies on checks and write for the department's own
 * rules. Clearing the form drops the id and leaves Altas as the only one of the three write
 * buttons enabled.
 */
#include "academics/frm_crear_departamentos.h"
#include "academics/frm_busqueda_departamentos.h"
#include "academics/staff_catalogs.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tf_crear_departamentos* f_crear_departamentos = nullptr;

namespace {
const QString kDepartmentsTitle = QStringLiteral("Altas de departamentos");
const QString kDepartmentsModule = QStringLiteral("Catalogo Departamentos");
} // namespace

Tf_crear_departamentos::Tf_crear_departamentos(QWidget* parent)
    : students::CatalogScreen({.clear = [this] { limpiar(); },
                               .added = {QStringLiteral("Descripcion capturada correctamente !"), kDepartmentsTitle},
                               .changed = {QStringLiteral("Registro modificado correctamente !"), kDepartmentsTitle},
                               .deleted = {QStringLiteral("Departamento eliminado correctamente !"), kDepartmentsTitle},
                               .askChange = {QStringLiteral("¿Desea modificar el Departamento?"), kDepartmentsTitle},
                               .askDelete = {QStringLiteral("¿Desea eliminar el Departamento?"), kDepartmentsTitle},
                               .logModule = kDepartmentsModule,
                               .askChangeFirst = false},
                              parent)
{
    setObjectName(QStringLiteral("f_crear_departamentos"));
    setWindowTitle(QStringLiteral("Altas de Departamentos"));
    auto* v = titled(kDepartmentsTitle);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Descripción:"), this), 0, 0);
    edDescripcion = ui::lineEdit(this, "edDescripcion");
    // Set up before the user can type; the description goes through this rule first and is trimmed
    // later, in write.
    ui::upperCase(edDescripcion);
    ui::fitColumn(edDescripcion, QStringLiteral("departamentos"), QStringLiteral("descripcion"));
    g->addWidget(edDescripcion, 0, 1);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("..."));
    g->addWidget(btnBuscar, 0, 2);
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    ui::writesNoColumn(Edit3); // the loaded row's key
    v->addLayout(g);
    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                                      {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                                      {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                                      {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                                      {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")},
                                      {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));
    // The buttons are created through the pointers handed to buttonRow above, so connecting them
    // has to wait until here.
    connectFlowButtons();
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_crear_departamentos::limpiar);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_crear_departamentos::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_crear_departamentos::btnBuscarClick);
}

void Tf_crear_departamentos::FormShow() { limpiar(); }

void Tf_crear_departamentos::limpiar()
{
    edDescripcion->clear();
    // Nothing in this class listens to Edit3, so emptying it needs no signal block.
    Edit3->clear();
    btnAltas->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnBajas->setEnabled(false);
    edDescripcion->setFocus();
}

// Puts a found department on screen from the values passed in, without a query. The id and the
// description must belong to the same row, because a later change writes the description to the
// row with that id.
void Tf_crear_departamentos::choose(const QString& id, const QString& description)
{
    Edit3->setText(id);
    edDescripcion->setText(description);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
    btnAltas->setEnabled(false);
}

// Blanks alone are refused in both modes, since the text is trimmed before the test; adding only
// selects the wording of the message.
bool Tf_crear_departamentos::checks(bool adding)
{
    if (!edDescripcion->text().trimmed().isEmpty()) return true;
    ui::error(adding ? QStringLiteral("Introducir una Descripcion!") : QStringLiteral("Introducir una Descripcion !"),
              kDepartmentsTitle);
    edDescripcion->setFocus();
    return false;
}

// Adds and changes store the trimmed description, so "  VENTAS " is saved as "VENTAS". The
// returned text is the description concerned, and an empty optional means that no write took
// place.
std::optional<QString> Tf_crear_departamentos::write(students::CatalogWrite w)
{
    const QString d = edDescripcion->text().trimmed();
    switch (w) {
    case students::CatalogWrite::Add: {
        const auto& c = academics::personal::kDepartmentsCatalogue;
        // The same list feeds both the token and the insert, so the two cannot describe different
        // descriptions.
        const std::vector<db::Value> values{d};
        if (!academics::personal::insert(dm->query_kvr1, c, values,
                                         addToken(academics::personal::content(c, values)))) {
            // insert returning false is treated as an existing department: the entry is cleared
            // for another try and the empty result keeps this from counting as an added row.
            ui::error(QStringLiteral("Este Departamento ya esta dado de alta!"), kDepartmentsTitle);
            edDescripcion->clear();
            edDescripcion->setFocus();
            return std::nullopt;
        }
        return d;
    }
    case students::CatalogWrite::Change: {
        // Edit3 must still hold the id set by choose; limpiar empties it and disables Actualizar
        // and Bajas together, which keeps the buttons in step with the key.
        academics::personal::update(dm->query_kvr1, academics::personal::kDepartmentsCatalogue, Edit3->text(), {d});
        return d;
    }
    case students::CatalogWrite::Delete: {
        academics::personal::remove(dm->query_kvr1, academics::personal::kDepartmentsCatalogue, Edit3->text());
        // Here the text is returned as displayed, untrimmed, because it only names the deleted row
        // and is not stored.
        return edDescripcion->text();
    }
    }
    return std::nullopt;
}

void Tf_crear_departamentos::btnImprimirClick()
{
    // The report is opened by its class name as text, so renaming that class means changing this
    // string too; the compiler will not notice a mismatch.
    f_menu_principal->openScreen(QStringLiteral("Tf_reporte_departamentos"));
}

void Tf_crear_departamentos::btnBuscarClick()
{
    ui::showModal(*f_busqueda_departamentos);
    // Closing the search without a choice leaves the current entry and the button states
    // untouched.
    if (f_busqueda_departamentos->choice) {
        const QStringList& row = f_busqueda_departamentos->chosenRow();
        // Column 0 of the search row is the id and column 1 the description, so the search's
        // column order matters here. value() gives an empty string for a column that the row
        // lacks, where indexing would be out of range.
        choose(row.value(0), row.value(1));
    }
}
