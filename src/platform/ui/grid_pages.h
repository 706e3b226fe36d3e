#pragma once
// A list that can grow with the years, fed to a Grid a page at a time: the
// first page at once, the next one each time the user scrolls to the end of
// what is there, so the first screen does not wait for the whole list and
// only the rows looked at are held. rows() of the grid counts the rows
// fetched so far; fetchAll() completes the list for a walk over every row.
#include "platform/ui/grid.h"
#include <QColor>
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

namespace ui {

// One row of a page: its cells and, when valid, its text colour.
struct FetchedRow {
    QStringList cells;
    QColor color;
};

// Appends the next page to `out`; returns false once nothing follows. What it
// throws (a db::Error) ends the feed and goes on to the caller.
using Fetcher = std::function<bool(std::vector<FetchedRow>& out)>;

class GridPages : public QObject {
    Q_OBJECT
public:
    // Empties `grid` and feeds it from `fetch`, its first page at once. The
    // feed belongs to the grid and replaces the one it had; filling the grid
    // anew (clearing or resetting its rows) ends it.
    static GridPages* feed(Grid& grid, Fetcher fetch);
    // The grid's feed while it has rows to come, else nullptr.
    static GridPages* of(const Grid& grid);

    bool canFetchMore() const { return more_; }
    void fetchMore();
    void fetchAll();

private:
    GridPages(Grid& grid, Fetcher fetch);
    void stop() { more_ = false; }

    Grid& grid_;
    Fetcher fetch_;
    bool more_ = true;
    bool appending_ = false;
};

} // namespace ui
