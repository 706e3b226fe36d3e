/*
 * Sets up the time-clock search from a descriptor over the table reloj_checador. The row function
 * and the column list belong together: the first cell is the id under a zero-width column, and the
 * four visible ones follow. The constructor adds nothing to the base class, so the listing is
 * changed in the descriptor.
 */
#include "academics/frm_busqueda_reloj_checador.h"
#include "core/conexiones.h"

Tf_busqueda_reloj_checador* f_busqueda_reloj_checador = nullptr;

namespace {
QStringList timeClockSearchRow(const db::Query& q)
{
    // Zero in tipoReloj reads Alumnos and any other value Empleados, so a value of 2 is shown as
    // Empleados as well.
    return {q.field("id").str(), q.field("nombre").str(),
            q.field("tipoReloj").integer() != 0 ? QStringLiteral("Empleados") : QStringLiteral("Alumnos"),
            q.field("ip").str(), q.field("puerto").str()};
}

ui::SearchDescriptor timeClockSearchDescriptor()
{
    return {{"f_busqueda_reloj_checador",
             QStringLiteral("Busqueda reloj  checador"),
             QStringLiteral("   Reloj"),
             false,
             {500, 360}},
            {ui::SearchFilter::Changed,
             QStringLiteral("Nombre del reloj"),
             "Edit1",
             {QStringLiteral("reloj_checador.nombre")},
             false,
             "btnSalir"},
            {"gridBusqueda",
             {{QString(), 0},
              {QStringLiteral("Nombre del reloj"), 150},
              {QStringLiteral("Tipo"), 100},
              {QStringLiteral("IP"), 100},
              {QStringLiteral("Puerto"), 100}},
             0,
             true},
            {QStringLiteral("SELECT id, nombre, tipoReloj, ip, puerto FROM reloj_checador"),
             {},
             {},
             QStringLiteral("nombre LIKE :t"),
             {}},
            timeClockSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_reloj_checador::Tf_busqueda_reloj_checador(QWidget* parent)
    : ui::CatalogSearch(timeClockSearchDescriptor(), parent)
{ }
