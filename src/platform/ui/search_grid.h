#pragma once
// What the search grids share: the grid's columns and its filling, and the
// LIKE pattern of a typed piece of text.
#include "platform/db/query.h"
#include "platform/ui/grid.h"
#include <functional>
#include <vector>

namespace ui {

struct CatalogueSearchColumn {
    QString titleText;
    int colWidth; // 0: the column is there but not seen
};

void prepareSearch(ui::Grid* grid, const std::vector<CatalogueSearchColumn>& columns);
// Writes one row per result from row 1 and closes the query; an empty result
// leaves one blank data row.
void fillSearch(ui::Grid* grid, db::Query& q, const std::function<QStringList(const db::Query&)>& row);
// A LIKE pattern that finds the text anywhere, its own "%" and "_" taken literally.
QString containsPattern(const QString& content);

} // namespace ui
