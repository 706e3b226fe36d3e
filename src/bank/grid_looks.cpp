/*
 * Wraps the grid's look settings so that the heading rows, those numbered below fixedRows(), are
 * left alone by the setters and read back as an invalid colour or an empty tip. With one fixed
 * row, row 0 is skipped and row 1 is styled.
 */
#include "bank/grid_looks.h"

namespace bank {

void rowBackground(ui::Grid* g, int row, const QColor& c)
{
    if (row >= g->fixedRows()) g->setRowBackground(row, c);
}

void rowColour(ui::Grid* g, int row, const QColor& c)
{
    if (row >= g->fixedRows()) g->setRowColor(row, c);
}

QColor cellBackground(const ui::Grid* g, int col, int row)
{
    return row < g->fixedRows() ? QColor() : g->cellBackground(col, row);
}

QColor cellColour(const ui::Grid* g, int col, int row)
{
    return row < g->fixedRows() ? QColor() : g->cellColor(col, row);
}

void alignRight(ui::Grid* g, int col, int row)
{
    if (row >= g->fixedRows()) g->setCellAlign(col, row, Qt::AlignRight | Qt::AlignVCenter);
}

void rowNotice(ui::Grid* g, int row, const QString& tip)
{
    if (row < g->fixedRows()) return;
    // The tip is stored per cell, so the whole row needs it in each column.
    for (int col = 0; col < g->cols(); ++col) g->setCellToolTip(col, row, tip);
}

QString cellNotice(const ui::Grid* g, int col, int row)
{
    return row < g->fixedRows() ? QString() : g->cellToolTip(col, row);
}

int currentColumn(const ui::Grid* g) { return g->col(); }

} // namespace bank
