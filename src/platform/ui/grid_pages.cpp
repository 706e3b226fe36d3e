#include "platform/ui/grid_pages.h"
#include "platform/ui/guard.h"
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

namespace ui {

GridPages::GridPages(Grid& grid, KeyedFetcher fetch, int window, bool keyed)
    : QObject(&grid), grid_(grid), fetch_(std::move(fetch)), window_(std::max(0, window)), keyed_(keyed)
{
    setObjectName(QStringLiteral("gridPages"));
    QAbstractItemModel* m = grid.model();
    // A fill that is not ours (clearRows, a batch, a removal) ends the feed.
    ui::connect(m, &QAbstractItemModel::modelReset, this, &GridPages::stop);
    const auto notOurs = [this] {
        if (!changing_) stop();
    };
    ui::connect(m, &QAbstractItemModel::rowsRemoved, this, notOurs);
    ui::connect(m, &QAbstractItemModel::rowsInserted, this, notOurs);
    ui::connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!live_) return;
        if (more_ && v == grid_.verticalScrollBar()->maximum()) fetchMore();
        fillView();
    });
    // A view taller than what is there (small pages, a window made larger) asks for more.
    ui::connect(grid.verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (live_ && more_ && max == 0) QMetaObject::invokeMethod(this, [this] { guarded([this] { fillEnd(); }); }, Qt::QueuedConnection);
    });
    ui::connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (!live_ || !i.isValid()) return;
        const int p = pageOf(i.row());
        if (p >= 0 && !pages_[size_t(p)].held) fillView();
    });
}

GridPages* GridPages::feed(Grid& grid, Fetcher fetch)
{
    auto once = [fetch = std::move(fetch)](const QVariant&, int, std::vector<FetchedRow>& out, QVariant&) { return fetch(out); };
    return start(grid, std::move(once), 0, false);
}

GridPages* GridPages::feed(Grid& grid, KeyedFetcher fetch, int window)
{
    return start(grid, std::move(fetch), window, true);
}

GridPages* GridPages::start(Grid& grid, KeyedFetcher fetch, int window, bool keyed)
{
    for (GridPages* old : grid.findChildren<GridPages*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    grid.clearRows();
    auto* p = new GridPages(grid, std::move(fetch), window, keyed);
    p->fetchMore();
    return p;
}

GridPages* GridPages::of(const Grid& grid)
{
    for (GridPages* p : grid.findChildren<GridPages*>(QString(), Qt::FindDirectChildrenOnly))
        if (p->more_) return p;
    return nullptr;
}

GridPages* GridPages::keyed(const Grid& grid)
{
    for (GridPages* p : grid.findChildren<GridPages*>(QString(), Qt::FindDirectChildrenOnly))
        if (p->live_ && p->keyed_) return p;
    return nullptr;
}

int GridPages::heldPages() const
{
    return int(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.held; }));
}

int GridPages::pageOf(int dataRow) const
{
    auto it = std::upper_bound(pages_.begin(), pages_.end(), dataRow, [](int r, const Page& p) { return r < p.first; });
    if (it == pages_.begin()) return -1;
    --it;
    return dataRow < it->first + it->count ? int(it - pages_.begin()) : -1;
}

void GridPages::put(int first, const std::vector<FetchedRow>& rows)
{
    GridModel* m = grid_.gridModel();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = first + int(i);
        const QStringList& cells = rows[i].cells;
        for (int c = 0; c < cells.size(); ++c) m->cellAt(c, r).text = cells[c];
        if (rows[i].color.isValid())
            for (int c = 0; c < m->columnCount(); ++c) m->cellAt(c, r).fmt().foreground = rows[i].color;
        if (rows[i].background.isValid())
            for (int c = 0; c < m->columnCount(); ++c) m->cellAt(c, r).fmt().background = rows[i].background;
    }
    if (!rows.empty()) tell(first, first + int(rows.size()) - 1);
}

void GridPages::tell(int first, int last)
{
    const GridModel* m = grid_.gridModel();
    if (m->columnCount() > 0) emit grid_.gridModel()->dataChanged(m->index(first, 0), m->index(last, m->columnCount() - 1));
}

bool GridPages::viewNotFull() const
{
    // The rows' full height, whatever the scroll position.
    return grid_.isVisible() && grid_.verticalHeader()->length() < grid_.viewport()->height();
}

void GridPages::fillEnd()
{
    while (live_ && more_ && viewNotFull()) fetchPage();
}

void GridPages::fetchMore()
{
    fetchPage();
    fillEnd();
}

void GridPages::fetchPage()
{
    if (!more_) return;
    std::vector<FetchedRow> page;
    QVariant next;
    more_ = false;   // a fetcher that throws is not asked again
    const int first = grid_.gridModel()->rowCount();
    const bool more = fetch_(next_, first, page, next);
    if (!page.empty()) {
        changing_ = true;
        grid_.setRows(grid_.fixedRows() + first + int(page.size()));
        put(first, page);
        changing_ = false;
        pages_.push_back({next_, first, int(page.size()), true});
    }
    next_ = next;
    more_ = more && !page.empty();   // a page that brings nothing ends the list
    keepWindow();
}

void GridPages::fetchAll()
{
    all_ = true;
    fillView();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (!pages_[i].held) {
            std::vector<FetchedRow> rows;
            QVariant next;
            fetch_(pages_[i].from, pages_[i].first, rows, next);
            if (int(rows.size()) > pages_[i].count) rows.resize(size_t(pages_[i].count));
            put(pages_[i].first, rows);
            pages_[i].held = true;
        }
    while (more_) fetchPage();
}

void GridPages::walk(const std::function<void(int row, const FetchedRow&)>& each)
{
    if (!keyed_) {
        fetchAll();
        const GridModel* m = grid_.gridModel();
        for (int r = 0; r < m->rowCount(); ++r) {
            FetchedRow f;
            for (int c = 0; c < m->columnCount(); ++c) f.cells << m->at(c, r)->text;
            f.color = m->at(0, r) && m->at(0, r)->format ? m->at(0, r)->format->foreground : QColor();
            each(r, f);
        }
        return;
    }
    QVariant from;
    int row = 0;
    for (bool more = true; more;) {
        std::vector<FetchedRow> page;
        QVariant next;
        more = fetch_(from, row, page, next);
        for (const FetchedRow& f : page) each(row++, f);
        more = more && !page.empty();
        from = next;
    }
}

void GridPages::fillView()
{
    if (pages_.empty()) return;
    const int top = grid_.rowAt(0);
    if (top < 0) return;
    int bottom = grid_.rowAt(grid_.viewport()->height() - 1);
    if (bottom < 0) bottom = grid_.gridModel()->rowCount() - 1;
    const QModelIndex cur = grid_.currentIndex();
    std::vector<int> want;
    for (int p = std::max(0, pageOf(top)); p < int(pages_.size()) && pages_[size_t(p)].first <= bottom; ++p) want.push_back(p);
    if (cur.isValid() && pageOf(cur.row()) >= 0) want.push_back(pageOf(cur.row()));
    for (int p : want) {
        Page& pg = pages_[size_t(p)];
        if (pg.held) continue;
        std::vector<FetchedRow> rows;
        QVariant next;
        fetch_(pg.from, pg.first, rows, next);
        // Fetched again, a page shows its rows as they are now, in the place it had.
        if (int(rows.size()) > pg.count) rows.resize(size_t(pg.count));
        put(pg.first, rows);
        pg.held = true;
    }
    keepWindow();
}

void GridPages::keepWindow()
{
    if (!keyed_ || all_ || window_ == 0) return;
    int held = heldPages();
    if (held <= window_) return;
    const int top = std::max(0, grid_.rowAt(0));
    int bottom = grid_.rowAt(grid_.viewport()->height() - 1);
    if (bottom < 0) bottom = grid_.gridModel()->rowCount() - 1;
    const QModelIndex cur = grid_.currentIndex();
    const int curPage = cur.isValid() ? pageOf(cur.row()) : -1;
    const int mid = std::max(0, pageOf((top + bottom) / 2));
    // The held pages farthest from the view go first; those in view and the
    // current row's page stay.
    std::vector<int> order;
    for (int p = 0; p < int(pages_.size()); ++p) {
        const Page& pg = pages_[size_t(p)];
        const bool inView = pg.first <= bottom && pg.first + pg.count > top;
        if (pg.held && !inView && p != curPage) order.push_back(p);
    }
    std::sort(order.begin(), order.end(), [mid](int a, int b) { return std::abs(a - mid) > std::abs(b - mid); });
    GridModel* m = grid_.gridModel();
    for (int p : order) {
        if (held <= window_) break;
        const Page& pg = pages_[size_t(p)];
        for (int r = pg.first; r < pg.first + pg.count; ++r) m->setData(m->index(r, 0), {}, kReleaseRowRole);
        tell(pg.first, pg.first + pg.count - 1);
        pages_[size_t(p)].held = false;
        --held;
    }
}

} // namespace ui
