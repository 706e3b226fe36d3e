/*
 * Matches stored rows to menu items with a single forward cursor, so row order decides the result.
 */
#include "core/menu_walk.h"

namespace core {

std::vector<bool> menuWalk(const std::vector<QString>& captions, const QStringList& rows)
{
    std::vector<bool> enabled(captions.size(), false);
    const qsizetype n = rows.size();
    qsizetype cursor = 0;
    for (qsizetype walk = 0; walk < n && cursor < n; ++walk) {
        for (size_t i = 0; i < captions.size() && cursor < n; ++i) {
            // Captions A, B, C with rows B, A, C: walk one enables B and skips A, walk two enables
            // C.
            if (captions[i] == rows[cursor]) {
                enabled[i] = true;
                ++cursor;
            }
        }
        if (cursor < n) ++cursor; // the row no item after the last match bore
    }
    return enabled;
}

} // namespace core
