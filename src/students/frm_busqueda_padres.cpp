#include "students/frm_busqueda_padres.h"
#include "core/conexiones.h"

Tf_busqueda_padres* f_busqueda_padres = nullptr;

namespace {
QStringList parentsSearchRow(const db::Query& q)
{
    return {q.field("id").str(), q.field("pa_nombre").str(), q.field("ma_nombre").str()};
}

ui::SearchDescriptor parentsSearchDescriptor()
{
    return {{"f_busqueda_padres",
             QStringLiteral("Padres de Familia"),
             QStringLiteral("   Búsqueda de Padres de Familia"),
             true,
             {720, 460}},
            {ui::SearchFilter::KeyUp,
             QStringLiteral("Descripción"),
             "tbusqueda",
             {QStringLiteral("datos_padres.pa_nombre"), QStringLiteral("datos_padres.ma_nombre")},
             true,
             "bsalir"},
            {"grid_padres",
             {{QStringLiteral("Id"), 60}, {QStringLiteral("Padre"), 300}, {QStringLiteral("Madre"), 300}},
             0,
             true},
            {QStringLiteral("SELECT id, pa_nombre, ma_nombre FROM datos_padres"),
             {},
             QStringLiteral("ORDER BY id"),
             QStringLiteral("pa_nombre LIKE :t OR ma_nombre LIKE :t"),
             QStringLiteral("ORDER BY id")},
            parentsSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_padres::Tf_busqueda_padres(QWidget* parent) : ui::SearchDialog(parentsSearchDescriptor(), parent) { }

void Tf_busqueda_padres::FormShow() { showList(); }
void Tf_busqueda_padres::tbusquedaKeyUp() { applyFilter(); }
void Tf_busqueda_padres::bsalirClick() { leave(); }
void Tf_busqueda_padres::grid_padresDblClick() { chooseRow(); }
