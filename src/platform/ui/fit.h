#pragma once
// Grids that fit their texts: each column as wide as its title and cells, one
// column taking what is left, so every column shows and the grid grows with its form.
class QTableView;

namespace ui {

// Sizes every column to its content; `stretch` (a text column, -1 for none)
// takes the remaining width. Hidden columns stay hidden.
void fitColumns(QTableView& grid, int stretch);

// Widens each visible column that its title or cells do not fit (set widths
// are the least a column gets), for grids whose widths are given in pixels.
void widenToContent(QTableView& grid);

// Whether every visible column lies wholly inside the grid's viewport.
bool showsAllColumns(const QTableView& grid);

} // namespace ui
