/*
 * Builds a plain list report from a column description that drives both the headings and the
 * detail items, so the two stay aligned. Columns either show a query field or compute their text
 * for each row.
 */
#include "reports/staff_list.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"

namespace reports {

report::Layout listLayout(const core::Session& s, const QString& titleText, db::Query& q,
                          const std::vector<ListColumn>& columns)
{
    report::Layout l;
    l.name = titleText;
    l.rows = rowsOf(q);
    std::vector<report::Column> head;
    for (const ListColumn& c : columns) head.push_back({c.titleText, c.x, c.colWidth});
    frame(l, commonHeader(s, titleText, head));
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    std::vector<std::pair<QString, std::function<QString(const report::BandContext&)>>> computed;
    for (const ListColumn& c : columns) {
        // A name or a description wraps in its row rather than lose a letter.
        const QRectF r(c.x, 0.5, c.colWidth, 4.5);
        // A computed column starts empty and uses `field` as its item name, by which the hook
        // below finds it again.
        if (c.content) {
            l.detail.text(c.field, r, QString(), f).setWrap();
            computed.emplace_back(c.field, c.content);
        } else {
            l.detail.field(c.field, r, c.field, f).setWrap();
        }
    }
    // The list is captured by copy because the hook runs after this function has returned.
    if (!computed.empty())
        l.detail.beforePrint = [computed](report::BandContext& ctx) {
            for (const auto& [nombre, content] : computed) ctx.item(nombre).setText(content(ctx));
        };
    return l;
}

} // namespace reports
