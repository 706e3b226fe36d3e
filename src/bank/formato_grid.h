#pragma once
// Cell looks the bank screens give their grids: colour, alignment and tool tip
// of cells and rows, in grid coordinates.
#include "platform/ui/grid.h"
#include <QColor>

namespace bank {

void fondoFila(ui::Grid* g, int row, const QColor& c);     // invalid colour: the default
void colorFila(ui::Grid* g, int row, const QColor& c);     // font colour
QColor fondoCelda(const ui::Grid* g, int col, int row);
QColor colorCelda(const ui::Grid* g, int col, int row);
void alineaDerecha(ui::Grid* g, int col, int row);
void avisoFila(ui::Grid* g, int row, const QString& tip);
QString avisoCelda(const ui::Grid* g, int col, int row);
// The current cell's column, -1 when none.
int columnaActual(const ui::Grid* g);

} // namespace bank
