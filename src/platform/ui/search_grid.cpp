/*
 * Puts a catalogue search on a grid: prepareSearch lays out the columns with their captions in row
 * 0, fillSearch writes the result below them, and containsPattern turns typed text into a LIKE
 * pattern.
 */
#include "platform/ui/search_grid.h"

namespace ui {

void prepareSearch(ui::Grid* grid, const std::vector<CatalogueSearchColumn>& columns)
{
    grid->setCols(int(columns.size()));
    for (int c = 0; c < int(columns.size()); ++c) {
        grid->setCell(c, 0, columns[size_t(c)].titleText);
        if (columns[size_t(c)].colWidth == 0)
            grid->hideCol(c);
        else
            grid->setColWidth(c, columns[size_t(c)].colWidth);
    }
}

void fillSearch(ui::Grid* grid, db::Query& q, const std::function<QStringList(const db::Query&)>& row)
{
    grid->clearRows();
    grid->setRows(qMax(2, q.rowCount() + 1));
    for (int r = 1; !q.eof(); q.next(), ++r) {
        const QStringList gridCells = row(q);
        for (int c = 0; c < gridCells.size(); ++c) grid->setCell(c, r, gridCells[c]);
    }
    q.close();
}

QString containsPattern(const QString& content)
{
    QString e = content;
    // The backslash goes first: doubled later, it would also double the ones put before "%" and
    // "_". Thus 5%_a becomes %5\%\_a%.
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    e.replace(QLatin1Char('%'), QLatin1String("\\%"));
    e.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + e + QLatin1Char('%');
}

} // namespace ui
