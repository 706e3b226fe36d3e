#include "students/frm_busqueda_grado.h"
#include "core/conexiones.h"
#include "platform/ui/input_rules.h"

Tf_busqueda_grado* f_busqueda_grado = nullptr;

namespace {
QStringList gradeSearchRow(const db::Query& q)
{
    return {QString(), q.field("grado").str(), q.field("nivel").str(),
            q.field("status").integer() == 1 ? QStringLiteral("Activo") : QStringLiteral("No activo"),
            q.field("idgrados").str()};
}

ui::SearchDescriptor gradeSearchDescriptor()
{
    // A grade whose level row is missing is not listed.
    return {{"f_busqueda_grado",
             QStringLiteral("Catálogo de Grados"),
             QStringLiteral("   Búsqueda de Grados"),
             true,
             {700, 420}},
            {ui::SearchFilter::Changed,
             QStringLiteral("Nivel :"),
             "Edit1",
             {QStringLiteral("niveles.descripcion")},
             false,
             "AdvSmoothButton7"},
            {"gridBusqueda",
             {{QString(), 0},
              {QStringLiteral("Descripción"), 120},
              {QStringLiteral("Nivel"), 200},
              {QStringLiteral("Status"), 100},
              {QString(), 0}},
             4,
             true},
            {QStringLiteral("SELECT g.idgrados, g.descripcion AS grado, n.descripcion AS nivel, g.status "
                            "FROM grados g JOIN niveles n ON g.clave_nivel = n.idniveles"),
             {},
             QStringLiteral("ORDER BY g.idgrados"),
             QStringLiteral("n.descripcion LIKE :t"),
             QStringLiteral("ORDER BY g.idgrados")},
            gradeSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_grado::Tf_busqueda_grado(QWidget* parent) : students::StructureSearch(gradeSearchDescriptor(), parent)
{
    ui::noDigits(Edit1, ui::Letters::Upper, ui::KeyRefusal{ui::kNoNumbers});
}
