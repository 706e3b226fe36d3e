#include "platform/ui/grid_pages.h"
#include <QScrollBar>

namespace ui {

GridPages::GridPages(Grid& grid, Fetcher fetch) : QObject(&grid), grid_(grid), fetch_(std::move(fetch))
{
    setObjectName(QStringLiteral("gridPages"));
    QAbstractItemModel* m = grid.model();
    // A fill that is not ours (clearRows, a batch, a removal) ends the feed.
    connect(m, &QAbstractItemModel::modelReset, this, &GridPages::stop);
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!appending_) stop();
    });
    connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (more_ && v == grid_.verticalScrollBar()->maximum()) fetchMore();
    });
}

GridPages* GridPages::feed(Grid& grid, Fetcher fetch)
{
    for (GridPages* old : grid.findChildren<GridPages*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    grid.clearRows();
    auto* p = new GridPages(grid, std::move(fetch));
    p->fetchMore();
    return p;
}

GridPages* GridPages::of(const Grid& grid)
{
    for (GridPages* p : grid.findChildren<GridPages*>(QString(), Qt::FindDirectChildrenOnly))
        if (p->more_) return p;
    return nullptr;
}

void GridPages::fetchMore()
{
    if (!more_) return;
    std::vector<FetchedRow> page;
    more_ = false;   // a fetcher that throws is not asked again
    const bool more = fetch_(page);
    if (!page.empty()) {
        appending_ = true;
        const int first = grid_.rows();
        grid_.setRows(first + int(page.size()));
        for (size_t i = 0; i < page.size(); ++i) {
            const int r = first + int(i);
            const QStringList& cells = page[i].cells;
            for (int c = 0; c < cells.size(); ++c) grid_.setCell(c, r, cells[c]);
            if (page[i].color.isValid()) grid_.setRowColor(r, page[i].color);
        }
        appending_ = false;
    }
    more_ = more;
}

void GridPages::fetchAll()
{
    while (more_) fetchMore();
}

} // namespace ui
