#pragma once
// Runs layouts into a Document, once: rows are read, callbacks run and
// aggregates are summed here, never again by the preview or the printer.
// Errors of the layout (unknown column, item or aggregate, two aggregates of
// one name) throw report::Error; what a callback throws passes through.
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace report {

struct RunOptions {
    // Called as each page is finished (the page count is filled in after the
    // last page).
    std::function<void(const Document&, int pageIndex)> pageDone;
};

Document layOut(const Layout& layout, const RunOptions& options = {});

// A composite document: the layouts one after another, each from a new page,
// page numbers running on through the whole document.
Document layOut(const std::vector<const Layout*>& layouts, const RunOptions& options = {});

// A layout run in steps, for a preview that shows the first pages while the
// rest is laid out: each step lays out rows on the calling thread, and the
// pages finished so far can be read between steps. The document it ends with
// is the one layOut() returns. The layouts (and their rows) must outlive the
// run. What a step throws (as layOut() would) leaves the run broken: every
// later step throws it again.
class LayoutRun {
public:
    explicit LayoutRun(std::vector<const Layout*> layouts, RunOptions options = {});
    ~LayoutRun();
    LayoutRun(const LayoutRun&) = delete;
    LayoutRun& operator=(const LayoutRun&) = delete;

    // Lays out until at least `pages` pages are ready, or to the end.
    void runUntilReady(int pages);
    // Lays out for about `slice` (at least one row), or to the end.
    void runFor(std::chrono::steady_clock::duration slice);
    void runToEnd();

    bool finished() const;
    // The first readyPages() pages of document() are laid out; until the run
    // is finished their page-count texts show only their prefix.
    int readyPages() const;
    const Document& document() const;
    // The whole document (laid out to its end first); the run is spent.
    Document takeDocument();

private:
    struct State;
    bool advance(); // one layout begun, one row, or one layout ended; false at the end
    bool step();
    std::unique_ptr<State> s_;
};

} // namespace report
