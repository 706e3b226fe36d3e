#pragma once
// The staff catalogue list reports: one detail line per row of an open query,
// columns side by side under the common header. A column shows its field, or
// the text its `content` gives for the row (a code turned into a word).
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include <functional>
#include <vector>

namespace reports {

struct ListColumn {
    QString titleText;
    QString field;
    double x;
    double colWidth;
    std::function<QString(const report::BandContext&)> content = {};
};

// Under the common header of session `s`.
report::Layout listLayout(const core::Session& s, const QString& titleText, db::Query& q,
                          const std::vector<ListColumn>& columns);

} // namespace reports
