#pragma once
// A list that can grow with the years, fed to a Grid a page at a time: the
// first page at once, the next one each time the user scrolls to the end of
// what is there, so the first screen does not wait for the whole list.
// rows() of the grid counts the rows fetched so far.
//
// A feed by key holds a bounded window of pages: pages scrolled far out of
// sight lose their cells (the rows stay, empty, so the scroll bar, the
// selection and the current row keep their places) and are fetched again by
// their key when they come back into view. The page of the current row is
// always held, so what a screen reads of it on a double click is there. A walk
// over every row (a print, an export) goes through the feed (walk()), never
// through the grid; a total is a statement of its own.
#include "platform/ui/grid.h"
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace ui {

// Given to GridModel::setData with any value, frees the cells of the index's
// row: the row stays, blank (the view is not told; the caller tells it).
inline constexpr int kReleaseRowRole = Qt::UserRole + 0x6e0;

// One row of a page: its cells and, when valid, its text and background colours.
struct FetchedRow {
    QStringList cells;
    QColor color;
    QColor background;
};

// Appends the next page to `out`; returns false once nothing follows. What it
// throws (a db::Error) ends the feed and goes on to the caller.
using Fetcher = std::function<bool(std::vector<FetchedRow>& out)>;

// Appends to `out` the page that starts at key `from` (invalid: the first
// page), whose first row is the list's row `first` (0 for the first), and sets
// `next` to the key of the page after it; returns false once nothing follows.
// Asked again with the same key it gives that page as it is now.
using KeyedFetcher = std::function<bool(const QVariant& from, int first, std::vector<FetchedRow>& out, QVariant& next)>;

class GridPages : public QObject {
    Q_OBJECT
public:
    // Pages a feed by key holds by default.
    static constexpr int kWindow = 8;

    // Empties `grid` and feeds it from `fetch`, its first page at once. The
    // feed belongs to the grid and replaces the one it had; filling the grid
    // anew (clearing or resetting its rows) ends it. A feed of this kind
    // cannot fetch a page again, so it keeps every page it fetched.
    static GridPages* feed(Grid& grid, Fetcher fetch);
    // The same, by key, holding at most `window` pages (0: every page).
    static GridPages* feed(Grid& grid, KeyedFetcher fetch, int window = kWindow);
    // The grid's feed while it has rows to come, else nullptr.
    static GridPages* of(const Grid& grid);
    // The grid's feed by key while the grid shows its rows (it can walk
    // them), else nullptr.
    static GridPages* keyed(const Grid& grid);

    bool canFetchMore() const { return more_; }
    // The next page, and more while the grid's view is not full.
    void fetchMore();
    // Fetches every page still to come and holds them all, whatever the window.
    void fetchAll();
    // Every row of the list from its first, in order, through the feed (a
    // statement per page); the grid is not touched. `row` counts from 0.
    void walk(const std::function<void(int row, const FetchedRow&)>& each);

    // Pages fetched so far and how many of them hold their cells.
    int pages() const { return int(pages_.size()); }
    int heldPages() const;

private:
    static GridPages* start(Grid& grid, KeyedFetcher fetch, int window, bool keyed);
    struct Page {
        QVariant from;
        int first = 0;
        int count = 0;
        bool held = false;
    };

    GridPages(Grid& grid, KeyedFetcher fetch, int window, bool keyed);
    void stop() { more_ = false; live_ = false; }
    void put(int first, const std::vector<FetchedRow>& rows);
    void fetchPage();
    // Tells the view that rows first .. last changed.
    void tell(int first, int last);
    // Fetches on while the view shows space below the last row.
    void fillEnd();
    bool viewNotFull() const;
    // Fetches again the pages in view that lost their cells, then keeps the window.
    void fillView();
    void keepWindow();
    int pageOf(int dataRow) const;

    Grid& grid_;
    KeyedFetcher fetch_;
    std::vector<Page> pages_;
    QVariant next_;
    int window_;
    bool keyed_;
    bool more_ = true;
    bool live_ = true;
    bool all_ = false;
    bool changing_ = false;
};

} // namespace ui
