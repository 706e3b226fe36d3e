/*
 * Lists the deposits with estatus 'NC' together with the student each reference belongs to, and
 * reports through salir whether one was chosen. The base dialog runs the list; this class gives it
 * the statement, selects the first row after filling and keeps salir in step with the choice. tipo
 * must be set before the list is shown, because the statement is built from it.
 */
#include "billing/frm_busqueda_pagos_libros_uniformes.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"

Tf_busqueda_pagos_libros_uniformes* f_busqueda_pagos_libros_uniformes = nullptr;

namespace {
QStringList bookPaymentSearchRow(const db::Query& q)
{
    // One cell for each column of the descriptor, in its order; id and matricula go into the two
    // columns of width 0.
    return {q.field("id").str(),
            q.field("referencia_alumno").str(),
            q.field("alumno").str(),
            q.field("referencia_deposito").str(),
            platform::shortDate(q.field("fecha").dateTime().date()),
            q.field("total_deposito").money().format(),
            q.field("matricula").str()};
}

ui::SearchDescriptor bookPaymentSearchDescriptor()
{
    // The statements are left empty here because listStatement builds the text for the kind in
    // tipo.
    return {{"f_busqueda_pagos_libros_uniformes",
             QStringLiteral("f_busqueda_pagos_libros_uniformes"),
             QStringLiteral("   Búsqueda Pagos Pendientes Libros y Uniformes"),
             true,
             {760, 400}},
            {ui::SearchFilter::None, {}, "Edit1", {}, false, "btnsalir"},
            {"g",
             {{QString(), 0},
              {QStringLiteral("Ref. Alumno"), 150},
              {QStringLiteral("Alumno"), 250},
              {QStringLiteral("Ref. Banco"), 110},
              {QStringLiteral("Fecha"), 85},
              {QStringLiteral("Total"), 90},
              {QString(), 0}},
             0,
             false},
            {{}, {}, {}, {}, {}},
            bookPaymentSearchRow,
            []() -> db::Query& { return dm->q1; }};
}
} // namespace

Tf_busqueda_pagos_libros_uniformes::Tf_busqueda_pagos_libros_uniformes(QWidget* parent)
    : ui::SearchDialog(bookPaymentSearchDescriptor(), parent)
{ }

QString Tf_busqueda_pagos_libros_uniformes::listStatement() const
{
    // The column compared is fixed by the kind chosen, never typed.
    const QString col = tipo == QLatin1String("Uniformes") ? QStringLiteral("referencia_uniformes")
                                                           : QStringLiteral("referencia_libros");
    // The inner join leaves out a deposit whose reference matches no student in the chosen column.
    // A tipo other than "Uniformes" compares referencia_libros.
    return QStringLiteral("SELECT c.id, c.referencia_alumno, c.referencia_deposito, c.fecha, c.total_deposito, "
                          "a.matricula, CONCAT_WS(' ', a.apellidop, a.apellidom, a.nombres) AS alumno "
                          "FROM conciliacion_libros_uniformes c JOIN alumnos a ON a.%1 = c.referencia_alumno "
                          "WHERE c.estatus = 'NC' ORDER BY c.id")
        .arg(col);
}

void Tf_busqueda_pagos_libros_uniformes::fill(db::Query& q, bool filtered)
{
    ui::SearchDialog::fill(q, filtered);
    // An empty list has header rows only, and then there is no row to select.
    if (g->rows() > g->fixedRows()) g->setRow(1);
}

void Tf_busqueda_pagos_libros_uniformes::chosen(const QStringList& row)
{
    Q_UNUSED(row);
    salir = true;
}

void Tf_busqueda_pagos_libros_uniformes::done(int r)
{
    ui::guarded([&] {
        // Clears a true left by an earlier use, so closing without a choice reports false.
        if (!choice) salir = false;
        ui::SearchDialog::done(r);
    });
}
