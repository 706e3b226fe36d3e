/*
 * Sets up the search of non-working days, which filters by a chosen date instead of typed text. A
 * record becomes four cells, of which the first and last have zero width and serve the code that
 * takes the row. The constructor then adjusts the two widgets that the base dialog has built.
 */
#include "academics/frm_busqueda_fechas_inhabiles.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/input_rules.h"
#include <QDateEdit>
#include <QPushButton>

Tf_busqueda_fechas_inhabiles* f_busqueda_fechas_inhabiles = nullptr;

namespace {
// The stored date goes to a hidden column; the shown one is for display only.
QStringList holidaySearchRow(const db::Query& q)
{
    const QDate d = q.field("dia_festivo").date();
    // The order must match the Col enum of the class. A record for 5 March 2024 puts 2024-03-05 in
    // the last cell, whatever form the shown date takes.
    return {q.field("id_fecha").str(), platform::shortDate(d), q.field("descripcion").str(), d.toString(Qt::ISODate)};
}

ui::SearchDescriptor holidaySearchDescriptor()
{
    return {{"f_busqueda_fechas_inhabiles",
             QStringLiteral("Búsqueda de Días Inhábiles"),
             QStringLiteral("   Búsqueda de Días Inhábiles"),
             false,
             {420, 360}},
            {ui::SearchFilter::Date, QStringLiteral("Fecha :"), "dtpFecha", {}, false, "btnSalir"},
            {"gridBusqueda",
             {{QString(), 0}, {QStringLiteral("Fecha"), 80}, {QStringLiteral("Descripción"), 240}, {QString(), 0}},
             0,
             true},
            {QStringLiteral("SELECT id_fecha, dia_festivo, descripcion FROM fechas_inhabiles"),
             {},
             {},
             QStringLiteral("dia_festivo = :d"),
             QStringLiteral("ORDER BY dia_festivo")},
            holidaySearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_fechas_inhabiles::Tf_busqueda_fechas_inhabiles(QWidget* parent)
    : ui::SearchDialog(holidaySearchDescriptor(), parent)
{
    // kDateColumn is 1, the shown date, since 0 is the zero-width id.
    gridBusqueda->setColAlign(kDateColumn, Qt::AlignCenter);
    ui::noLetters(dtpFecha, ui::KeyRefusal{ui::kNoLetters});
}
