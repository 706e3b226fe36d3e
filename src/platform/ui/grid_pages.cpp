#include "platform/ui/grid_pages.h"
#include "platform/ui/guard.h"
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ui {

namespace {

// What a page brought, to tell whether it brings the same when fetched again.
size_t pageDigest(const std::vector<FetchedRow>& rows)
{
    size_t h = qHash(rows.size());
    for (const FetchedRow& r : rows) {
        h = qHashMulti(h, r.color.isValid() ? r.color.rgba() : 0u, r.background.isValid() ? r.background.rgba() : 0u);
        for (const QString& c : r.cells) h = qHashMulti(h, c);
    }
    return h;
}

} // namespace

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
        if (live_ && more_ && max == 0)
            QMetaObject::invokeMethod(
                this, [this] { guarded([this] { fillEnd(); }); }, Qt::QueuedConnection);
    });
    ui::connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (!live_ || !i.isValid()) return;
        const int p = pageOf(i.row());
        if (p >= 0 && !pages_[size_t(p)].held) fillView();
    });
}

GridPages* GridPages::feed(Grid& grid, Fetcher fetch)
{
    auto once = [fetch = std::move(fetch)](const QVariant&, const QVariant&, int, std::vector<FetchedRow>& out,
                                           QVariant&) { return fetch(out); };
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
    if (m->columnCount() > 0)
        emit grid_.gridModel()->dataChanged(m->index(first, 0), m->index(last, m->columnCount() - 1));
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
    if (filling_) {
        // Asked while pages are being fetched again (their rows moving): after them.
        moreAsked_ = true;
        return;
    }
    fetchPage();
    fillEnd();
}

void GridPages::fetchPage()
{
    if (!more_) return;
    std::vector<FetchedRow> page;
    QVariant next;
    more_ = false; // a fetcher that throws is not asked again
    const int first = grid_.gridModel()->rowCount();
    const bool more = fetch_(next_, QVariant(), first, page, next);
    if (!page.empty()) {
        changing_ = true;
        grid_.setRows(grid_.fixedRows() + first + int(page.size()));
        put(first, page);
        changing_ = false;
        pages_.push_back({next_, first, int(page.size()), true, pageDigest(page), pass_});
        next_ = next; // where the last page ends, so it can be asked again up to there
    }
    more_ = more && !page.empty(); // a page that brings nothing ends the list
    keepWindow();
}

void GridPages::fetchAll()
{
    all_ = true;
    bool changed = false;
    {
        const QScopedValueRollback<bool> filling(filling_, true);
        ++pass_;
        for (size_t p = 0; p < pages_.size();) {
            const size_t n = pages_.size();
            if (!pages_[p].held && !fetchAgain(p) && !changed) {
                changed = true;
                dropStale();
            }
            if (pages_.size() == n) ++p; // a page that came back empty is gone
        }
    }
    moreAsked_ = false;
    while (more_) fetchPage();
    if (changed && onChanged_) onChanged_();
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
        more = fetch_(from, QVariant(), row, page, next);
        for (const FetchedRow& f : page) each(row++, f);
        more = more && !page.empty();
        from = next;
    }
}

int GridPages::releasedInView() const
{
    const int top = grid_.rowAt(0);
    if (top < 0 || pages_.empty()) return -1;
    int bottom = grid_.rowAt(grid_.viewport()->height() - 1);
    if (bottom < 0) bottom = grid_.gridModel()->rowCount() - 1;
    for (int p = std::max(0, pageOf(top)); p < int(pages_.size()) && pages_[size_t(p)].first <= bottom; ++p)
        if (!pages_[size_t(p)].held && pages_[size_t(p)].count > 0) return p;
    const QModelIndex cur = grid_.currentIndex();
    const int c = cur.isValid() ? pageOf(cur.row()) : -1;
    return c >= 0 && !pages_[size_t(c)].held ? c : -1;
}

bool GridPages::fetchAgain(size_t p)
{
    // A page runs to where the next one starts; the last one to where it ended,
    // or, with nothing known after it, as far as a page goes now.
    const bool last = p + 1 == pages_.size();
    const QVariant until = !last ? pages_[p + 1].from : more_ ? next_ : QVariant();
    std::vector<FetchedRow> rows;
    QVariant next;
    const bool more = fetch_(pages_[p].from, until, pages_[p].first, rows, next);
    const size_t digest = pageDigest(rows);
    const bool same = int(rows.size()) == pages_[p].count && digest == pages_[p].digest;
    if (!until.isValid()) {
        // Fetched as the first time, the last page tells anew whether rows follow it.
        if (!rows.empty()) next_ = next;
        more_ = more && !rows.empty();
    }
    resizePage(p, int(rows.size()));
    if (pages_[p].held) {
        // What a held row showed (its colours) goes before the row it holds now is put.
        GridModel* m = grid_.gridModel();
        for (int r = pages_[p].first; r < pages_[p].first + pages_[p].count; ++r)
            m->setData(m->index(r, 0), {}, kReleaseRowRole);
    }
    put(pages_[p].first, rows);
    pages_[p].digest = digest;
    pages_[p].held = true;
    pages_[p].pass = pass_;
    if (rows.empty() && pages_.size() > 1) {
        // Nothing left between its keys: the page before it takes them (the
        // page after it, when it was the first).
        if (p == 0) pages_[1].from = pages_[0].from;
        pages_.erase(pages_.begin() + std::ptrdiff_t(p));
    }
    return same;
}

void GridPages::resizePage(size_t p, int n)
{
    const int d = n - pages_[p].count;
    if (d == 0) return;
    GridModel* m = grid_.gridModel();
    const int end = pages_[p].first + pages_[p].count;
    changing_ = true;
    if (d > 0)
        m->insertDataRows(end, d);
    else
        m->removeDataRows(end + d, -d);
    changing_ = false;
    pages_[p].count = n;
    for (size_t i = p + 1; i < pages_.size(); ++i) pages_[i].first += d;
}

void GridPages::release(size_t p)
{
    Page& pg = pages_[p];
    GridModel* m = grid_.gridModel();
    for (int r = pg.first; r < pg.first + pg.count; ++r) m->setData(m->index(r, 0), {}, kReleaseRowRole);
    if (pg.count > 0) tell(pg.first, pg.first + pg.count - 1);
    pg.held = false;
}

void GridPages::dropStale()
{
    for (size_t p = 0; p < pages_.size();) {
        const size_t n = pages_.size();
        if (pages_[p].held && pages_[p].pass != pass_) {
            if (all_)
                fetchAgain(p);
            else
                release(p);
        }
        if (pages_.size() == n) ++p;
    }
}

void GridPages::fillView()
{
    if (pages_.empty() || filling_) return;
    bool changed = false;
    {
        const QScopedValueRollback<bool> filling(filling_, true);
        ++pass_;
        for (int p = releasedInView(); p >= 0; p = releasedInView()) {
            if (fetchAgain(size_t(p)) || changed) continue;
            // The list changed since this page was fetched: what the other
            // pages hold is let go, and those in view come again as it is now.
            changed = true;
            dropStale();
        }
    }
    keepWindow();
    if (std::exchange(moreAsked_, false)) fetchMore();
    if (changed && onChanged_) onChanged_();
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
    for (int p : order) {
        if (held <= window_) break;
        release(size_t(p));
        --held;
    }
}

} // namespace ui
