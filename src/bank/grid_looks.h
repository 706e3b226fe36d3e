#pragma once
// Cell looks the bank screens give their grids: colour, alignment and tool tip
// of cells and rows, in grid coordinates.
#include "platform/ui/grid.h"
#include <QColor>

namespace bank {

void rowBackground(ui::Grid* g, int row, const QColor& c); // invalid colour: the default
void rowColour(ui::Grid* g, int row, const QColor& c);     // font colour
QColor cellBackground(const ui::Grid* g, int col, int row);
QColor cellColour(const ui::Grid* g, int col, int row);
void alignRight(ui::Grid* g, int col, int row);
void rowNotice(ui::Grid* g, int row, const QString& tip);
QString cellNotice(const ui::Grid* g, int col, int row);
// The current cell's column, -1 when none.
int currentColumn(const ui::Grid* g);

} // namespace bank
