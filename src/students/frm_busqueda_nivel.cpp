#include "students/frm_busqueda_nivel.h"
#include "core/conexiones.h"

Tf_busqueda_nivel* f_busqueda_nivel = nullptr;

namespace {
QStringList levelSearchRow(const db::Query& q)
{
    return {QString(),
            q.field("descripcion").str(),
            q.field("status").integer() == 1 ? QStringLiteral("Activo") : QStringLiteral("No activo"),
            q.field("semestral").integer() == 1 ? QStringLiteral("Si") : QStringLiteral("No"),
            q.field("idniveles").str(),
            q.field("calf").str(),
            q.field("registro_sep").str()};
}

ui::SearchDescriptor levelSearchDescriptor()
{
    return {{"f_busqueda_nivel",
             QStringLiteral("Catálogo de Niveles"),
             QStringLiteral("   Búsqueda de Niveles"),
             true,
             {700, 420}},
            {ui::SearchFilter::Changed,
             QStringLiteral("Nivel :"),
             "Edit1",
             {QStringLiteral("niveles.descripcion")},
             true,
             "AdvSmoothButton7"},
            {"gridBusqueda",
             {{QString(), 0},
              {QStringLiteral("Descripción"), 200},
              {QStringLiteral("Status"), 120},
              {QStringLiteral("Semestre"), 120},
              {QString(), 0},
              {QStringLiteral("Calificación"), 100},
              {QString(), 0}},
             4,
             true},
            {QStringLiteral("SELECT idniveles, descripcion, status, semestral, calf, registro_sep FROM niveles"),
             {},
             QStringLiteral("ORDER BY idniveles"),
             QStringLiteral("descripcion LIKE :t"),
             QStringLiteral("ORDER BY idniveles")},
            levelSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_nivel::Tf_busqueda_nivel(QWidget* parent) : students::StructureSearch(levelSearchDescriptor(), parent) { }
