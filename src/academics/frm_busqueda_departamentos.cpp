/*
 * Sets up the department search from a descriptor and adds one typing rule to the filter. The
 * slots pass straight on to the base dialog, which shows the list and takes the chosen row.
 */
#include "academics/frm_busqueda_departamentos.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"
#include <QLineEdit>
#include <QPushButton>

Tf_busqueda_departamentos* f_busqueda_departamentos = nullptr;

namespace {
// Two cells for two grid columns: the id lies under the zero-width one. A further column needs a
// change here, in the SELECT and in the grid's column list.
QStringList departmentSearchRow(const db::Query& q) { return {q.field("id").str(), q.field("descripcion").str()}; }

ui::SearchDescriptor departmentSearchDescriptor()
{
    return {{"f_busqueda_departamentos",
             QStringLiteral("Búsqueda de Departamentos"),
             QStringLiteral("Búsqueda de Departamentos"),
             false,
             {420, 360}},
            {ui::SearchFilter::Changed,
             QStringLiteral("Descripción"),
             "edBuscar",
             {QStringLiteral("departamentos.descripcion")},
             false,
             "btnSalir"},
            {"gridBusqueda", {{QString(), 0}, {QStringLiteral("Descripción"), 300}}, 0, true},
            {QStringLiteral("SELECT id, descripcion FROM departamentos"),
             {},
             QStringLiteral("ORDER BY descripcion"),
             QStringLiteral("descripcion LIKE :t"),
             {}},
            departmentSearchRow,
            []() -> db::Query& { return dm->query_kvr1; }};
}
} // namespace

Tf_busqueda_departamentos::Tf_busqueda_departamentos(QWidget* parent)
    : ui::SearchDialog(departmentSearchDescriptor(), parent)
{
    // edBuscar is already set at this point, because the base class and then the in-class member
    // initialisers run before this body.
    ui::noDigits(edBuscar, ui::Letters::Upper, ui::KeyRefusal{QStringLiteral("No puedes escribir numeros !")});
}

void Tf_busqueda_departamentos::FormShow() { showList(); }
void Tf_busqueda_departamentos::gridBusquedaDblClick() { chooseRow(); }
