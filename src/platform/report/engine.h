#pragma once
// Runs layouts into a Document, once: rows are read, callbacks run and
// aggregates are summed here, never again by the preview or the printer.
// Errors of the layout (unknown column, item or aggregate, two aggregates of
// one name) throw report::Error; what a callback throws passes through.
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include <functional>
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

} // namespace report
