#include "platform/ui/fit.h"
#include <QHeaderView>
#include <QTableView>

namespace ui {
namespace {
// QTableView hides the hint that QAbstractItemView offers publicly.
int contentWidth(const QTableView& grid, int col)
{
    return static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(col);
}
} // namespace

void fitColumns(QTableView& grid, int stretch)
{
    QHeaderView* h = grid.horizontalHeader();
    h->setMinimumSectionSize(24);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (stretch >= 0) h->setSectionResizeMode(stretch, QHeaderView::Stretch);
    h->setStretchLastSection(false);
}

void widenToContent(QTableView& grid)
{
    const QHeaderView* h = grid.horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
        const int need = qMax(contentWidth(grid, c), h->sectionSizeHint(c));
        if (need > h->sectionSize(c)) grid.setColumnWidth(c, need);
    }
}

bool showsAllColumns(const QTableView& grid)
{
    const QHeaderView* h = grid.horizontalHeader();
    const int width = grid.viewport()->width();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
        // The stretched column must still be at least as wide as its content.
        if (h->sectionViewportPosition(c) + h->sectionSize(c) > width) return false;
        if (h->sectionResizeMode(c) == QHeaderView::Stretch
            && h->sectionSize(c) < qMax(contentWidth(grid, c), h->sectionSizeHint(c)))
            return false;
    }
    return true;
}

} // namespace ui
