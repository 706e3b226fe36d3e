#pragma once
// Matching a user's privilege rows against the main menu's captions.
#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// captions: every item of the menu in depth-first menu order (without the "&"
// accelerator mark). rows: the user's privilege rows in stored order.
// Returns, per item, whether a row enabled it. A cursor walks the rows; each
// walk of the menu enables the items equal to the row under the cursor and
// advances it; a walk that ends with the cursor on a row no later item bore
// skips that row, and the next walk starts at the top. At most rows.size() walks.
std::vector<bool> menuWalk(const std::vector<QString>& captions, const QStringList& rows);

} // namespace core
