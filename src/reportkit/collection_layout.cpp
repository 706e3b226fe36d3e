/*
 * Builds a list report's layout from column descriptions, plus the small functions that turn a
 * row's field into cell text. collectionList() places headings and empty detail items first; the
 * texts come later, when the detail band's beforePrint runs each column's CellMaker on the current
 * row. A column's name ties the two stages together, so it has to be the same in both.
 */
#include "reportkit/collection_layout.h"
#include "core/sesion.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"

namespace reports {

CellMaker content(const QString& column)
{
    return [column](const report::Row& r) { return r.field(column).str(); };
}

CellMaker monto(const QString& column, const QString& pattern)
{
    return [column, pattern](const report::Row& r) { return amountValue(r.field(column), pattern); };
}

CellMaker dateOf(const QString& column, const QString& missing)
{
    return [column, missing](const report::Row& r) { return fecha(r.field(column), missing); };
}

CellMaker dateTime(const QString& column, const QString& missing)
{
    return [column, missing](const report::Row& r) {
        const report::Cell c = r.field(column);
        const QDateTime t = QDateTime::fromString(c.str().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A text that does not parse prints as `missing`, just as NULL does. left(19) first drops
        // what follows the seconds, such as a fraction.
        if (c.isNull() || !t.isValid()) return missing;
        return platform::shortDate(t.date()) + t.toString(QStringLiteral(" HH:mm:ss"));
    };
}

report::Layout collectionList(const report::CommonHeader& header, const std::vector<Column>& columns,
                              std::shared_ptr<const report::RowSource> rows, Headings where, double extraTitle,
                              const QString& footer, QPageLayout::Orientation orientation)
{
    report::Layout l;
    l.page.orientation = orientation;
    l.name = header.title;
    l.rows = std::move(rows);
    report::CommonHeader h = header;
    // The headings are drawn below from `columns`, so the copy given to frame() carries none of
    // its own.
    h.columns.clear();
    frame(l, h, footer);

    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font fb = report::font(QStringLiteral("Arial"), 9, true);
    int lines = 1;
    for (const Column& c : columns) lines = std::max(lines, int(c.heading.size()));
    report::Band& b = where == Headings::EveryPage ? l.columnHeader : l.title;
    // extraTitle counts only for headings printed once; with EveryPage the headings start at the
    // top of their band.
    const double top = where == Headings::Once ? extraTitle : 0;
    for (const Column& c : columns)
        for (int i = 0; i < c.heading.size(); ++i)
            b.text(QStringLiteral("h_%1_%2").arg(c.name).arg(i), QRectF(c.x, top + 0.5 + 4.2 * i, c.width, 4.2),
                   c.heading[i], fb, c.align);
    // The rule goes under the tallest heading: from top 0, one line puts it at 5.2 mm and two
    // lines at 9.4 mm.
    const double bottom = top + 1 + 4.2 * lines;
    b.line(QStringLiteral("headingRule"), QPointF(0, bottom), QPointF(l.page.bodyWidth(), bottom), 0.3);
    b.height = bottom + 0.8;

    l.detail.height = 4.6;
    for (const Column& c : columns)
        l.detail.text(c.name, QRectF(c.x, 0.3, c.width, 4), QString(), f, c.align).setWrap();
    // The columns are captured by copy because this runs while printing, after collectionList()
    // has returned.
    l.detail.beforePrint = [columns](report::BandContext& ctx) {
        for (const Column& c : columns) ctx.item(c.name).setText(c.text(ctx.row()));
    };
    return l;
}

} // namespace reports
