/*
 * Supplies ui::CatalogSearch with what is particular to fee concepts: window texts, filter, grid
 * columns, statements and the function that turns a record into cells. The dialog's running is
 * left to the base class, and its query is dm->q1.
 */
#include "billing/frm_busqueda_cuotas.h"
#include "core/conexiones.h"

Tf_busqueda_cuotas* f_busqueda_cuotas = nullptr;

namespace {
QStringList feeSearchRow(const db::Query& q)
{
    // The six cells must stay in the order of the descriptor's columns. The first is an empty
    // filler and the last carries the id; both columns have width 0.
    return {QString(),
            q.field("concepto").str(),
            q.field("dia_aplicar").str(),
            q.field("frecuencia_de_pago").str(),
            q.field("mes_aplicar").str(),
            q.field("id").str()};
}

ui::SearchDescriptor feeSearchDescriptor()
{
    // The filter text reaches the LIKE condition as the parameter :t, and both orderings are by
    // concept.
    return {{"f_busqueda_cuotas",
             QStringLiteral("Catálogo de Cuotas"),
             QStringLiteral("   Búsqueda de Cuotas"),
             true,
             {560, 420}},
            {ui::SearchFilter::Changed,
             QStringLiteral("Concepto :"),
             "Edit1",
             {QStringLiteral("cuotas_concepto.concepto")},
             true,
             "btnSalir"},
            {"gridBusqueda",
             {{QString(), 0},
              {QStringLiteral("Concepto"), 160},
              {QStringLiteral("Día aplicación"), 100},
              {QStringLiteral("Pago"), 100},
              {QStringLiteral("Mes"), 65},
              {QString(), 0}},
             5,
             true},
            {QStringLiteral("SELECT id, concepto, dia_aplicar, frecuencia_de_pago, mes_aplicar FROM cuotas_concepto"),
             {},
             QStringLiteral("ORDER BY concepto"),
             QStringLiteral("concepto LIKE :t"),
             QStringLiteral("ORDER BY concepto")},
            feeSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_cuotas::Tf_busqueda_cuotas(QWidget* parent) : ui::CatalogSearch(feeSearchDescriptor(), parent) { }
