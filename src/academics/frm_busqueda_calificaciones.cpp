/*
 * Sets up a catalogue search over the table calificaciones purely through data. One descriptor
 * holds the window texts, the filter on the grade, the grid columns and the statement, along with
 * a function that turns a record into cells and another that supplies dm->q1. The form's
 * constructor just hands this descriptor to the base class, so a change to what is listed or
 * filtered belongs in the descriptor.
 */
#include "academics/frm_busqueda_calificaciones.h"
#include "core/conexiones.h"

Tf_busqueda_calificaciones* f_busqueda_calificaciones = nullptr;

namespace {
QStringList gradeScaleSearchRow(const db::Query& q)
{
    // The cells follow the grid columns declared below, with the id under the zero-width first
    // one. asesoria reads Si for 1 and No for any other value.
    return {q.field("idcalificaciones").str(),
            q.field("calificacion").str(),
            q.field("tipo").str(),
            q.field("porBajo").str(),
            q.field("porAlto").str(),
            q.field("asesoria").integer() == 1 ? QStringLiteral("Si") : QStringLiteral("No")};
}

ui::SearchDescriptor gradeScaleSearchDescriptor()
{
    return {{"f_busqueda_calificaciones",
             QStringLiteral("Catálogo de Calificaciones"),
             QStringLiteral("   Búsqueda de Calificaciones"),
             true,
             {520, 400}},
            {ui::SearchFilter::Edited,
             QStringLiteral("Calificación"),
             "Edit1",
             {QStringLiteral("calificaciones.calificacion")},
             false,
             "btnSalir"},
            {"gridBusqueda",
             {{QString(), 0},
              {QStringLiteral("Calificación"), 80},
              {QStringLiteral("Tipo"), 80},
              {QStringLiteral("Porcentaje Bajo"), 100},
              {QStringLiteral("Porcentaje Alto"), 100},
              {QStringLiteral("Asesorias"), 80}},
             0,
             true},
            {QStringLiteral("SELECT idcalificaciones, calificacion, tipo, porBajo, porAlto, asesoria "
                            "FROM calificaciones"),
             {},
             {},
             QStringLiteral("calificacion LIKE :t"),
             {}},
            gradeScaleSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_calificaciones::Tf_busqueda_calificaciones(QWidget* parent)
    : ui::CatalogSearch(gradeScaleSearchDescriptor(), parent)
{ }
