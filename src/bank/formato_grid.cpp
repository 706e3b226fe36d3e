/*
 * Passes looks on to the grid only for rows past the fixed heading rows: a setter given a heading
 * row does nothing, and a reader returns an invalid colour or an empty string.
 */
#include "bank/formato_grid.h"

namespace bank {

void fondoFila(ui::Grid* g, int row, const QColor& c)
{
    if (row >= g->fixedRows()) g->setRowBackground(row, c);
}

void colorFila(ui::Grid* g, int row, const QColor& c)
{
    if (row >= g->fixedRows()) g->setRowColor(row, c);
}

QColor fondoCelda(const ui::Grid* g, int col, int row)
{
    return row < g->fixedRows() ? QColor() : g->cellBackground(col, row);
}

QColor colorCelda(const ui::Grid* g, int col, int row)
{
    return row < g->fixedRows() ? QColor() : g->cellColor(col, row);
}

void alineaDerecha(ui::Grid* g, int col, int row)
{
    if (row >= g->fixedRows()) g->setCellAlign(col, row, Qt::AlignRight | Qt::AlignVCenter);
}

void avisoFila(ui::Grid* g, int row, const QString& tip)
{
    if (row < g->fixedRows()) return;
    // The tip goes on each column's cell, so avisoCelda finds it whichever column of the row it is
    // asked about.
    for (int col = 0; col < g->cols(); ++col) g->setCellToolTip(col, row, tip);
}

QString avisoCelda(const ui::Grid* g, int col, int row)
{
    return row < g->fixedRows() ? QString() : g->cellToolTip(col, row);
}

int columnaActual(const ui::Grid* g)
{
    return g->col();
}

} // namespace bank
