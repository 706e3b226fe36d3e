#include "bank/formato_grid.h"
#include <QTableWidgetItem>

namespace bank {

namespace {
QTableWidgetItem* item(ui::Grid* g, int col, int row)
{
    if (row < g->fixedRows()) return nullptr;
    if (!g->item(row - g->fixedRows(), col)) g->setCell(col, row, QString());
    return g->item(row - g->fixedRows(), col);
}
const QTableWidgetItem* item(const ui::Grid* g, int col, int row)
{
    return row < g->fixedRows() ? nullptr : g->item(row - g->fixedRows(), col);
}
} // namespace

void fondoFila(ui::Grid* g, int row, const QColor& c)
{
    for (int col = 0; col < g->cols(); ++col)
        if (auto* it = item(g, col, row)) it->setBackground(c.isValid() ? QBrush(c) : QBrush());
}

void colorFila(ui::Grid* g, int row, const QColor& c)
{
    for (int col = 0; col < g->cols(); ++col)
        if (auto* it = item(g, col, row)) it->setForeground(c.isValid() ? QBrush(c) : QBrush());
}

QColor fondoCelda(const ui::Grid* g, int col, int row)
{
    const auto* it = item(g, col, row);
    return it && it->background().style() != Qt::NoBrush ? it->background().color() : QColor();
}

QColor colorCelda(const ui::Grid* g, int col, int row)
{
    const auto* it = item(g, col, row);
    return it && it->foreground().style() != Qt::NoBrush ? it->foreground().color() : QColor();
}

void alineaDerecha(ui::Grid* g, int col, int row)
{
    if (auto* it = item(g, col, row)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void avisoFila(ui::Grid* g, int row, const QString& tip)
{
    for (int col = 0; col < g->cols(); ++col)
        if (auto* it = item(g, col, row)) it->setToolTip(tip);
}

QString avisoCelda(const ui::Grid* g, int col, int row)
{
    const auto* it = item(g, col, row);
    return it ? it->toolTip() : QString();
}

int columnaActual(const ui::Grid* g)
{
    return g->currentColumn();
}

} // namespace bank
