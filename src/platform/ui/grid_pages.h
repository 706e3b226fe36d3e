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
//
// The list may change while it is open (another workstation). A page fetched
// again brings every row between its key and the next page's, however many
// that now are, and the rows after it move up or down, so no row is lost,
// shown twice or left blank. When it brings other than it held, the pages held
// from before are let go (those in view and the current row's are fetched
// again at once) and the screen is told (onChanged), so whatever it shows
// beside the list, a running balance or a total, is read as it now is.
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

// Appends to `out` the page that starts after key `from` (invalid: the first
// page), whose first row is the list's row `first` (0 for the first), and sets
// `next` to the key of its last row; returns false once nothing follows. With
// `until` valid the page is asked again: it is every row after `from` up to and
// including key `until`, however many (the return value is not read). A fetcher
// that cannot bound a page gives a page from `from` as the first time.
using KeyedFetcher = std::function<bool(const QVariant& from, const QVariant& until, int first,
                                        std::vector<FetchedRow>& out, QVariant& next)>;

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

    // Called after a page fetched again found the list changed and the pages
    // shown were brought into line with it.
    void onChanged(std::function<void()> f) { onChanged_ = std::move(f); }

private:
    static GridPages* start(Grid& grid, KeyedFetcher fetch, int window, bool keyed);
    struct Page {
        QVariant from;
        int first = 0;
        int count = 0;
        bool held = false;
        size_t digest = 0; // of the rows it last brought
        unsigned pass = 0; // the fill that last fetched it
    };

    GridPages(Grid& grid, KeyedFetcher fetch, int window, bool keyed);
    void stop()
    {
        more_ = false;
        live_ = false;
    }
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
    // A page in view, or the current row's, without its cells; -1 when none.
    int releasedInView() const;
    // Fetches page p again over its keys; false when it brought other than it held.
    bool fetchAgain(size_t p);
    // Makes page p `n` rows long, the rows after it moved.
    void resizePage(size_t p, int n);
    void release(size_t p);
    // Lets go the held pages not fetched in this fill (all held: fetches them again).
    void dropStale();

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
    bool filling_ = false;
    bool moreAsked_ = false;
    unsigned pass_ = 0;
    std::function<void()> onChanged_;
};

} // namespace ui
