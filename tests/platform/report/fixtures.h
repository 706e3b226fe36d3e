#pragma once
// Layouts and rows shared by the report tests.
#include "platform/report/engine.h"
#include "platform/report/header.h"
#include <memory>

namespace reporttest {

using report::CellText;

inline std::shared_ptr<report::Table> table(const QStringList& columns, const std::vector<std::vector<CellText>>& rows)
{
    auto t = std::make_shared<report::Table>(columns);
    for (const auto& r : rows) t->add(r);
    return t;
}

// Rows "line 1".."line n" with amount n.00 each.
inline std::shared_ptr<report::Table> numberedRows(int n)
{
    auto t = std::make_shared<report::Table>(QStringList{"concepto", "importe"});
    for (int i = 1; i <= n; ++i) t->add({QStringLiteral("line %1").arg(i), QStringLiteral("%1.00").arg(i)});
    return t;
}

// A4 portrait, 10 mm margins: 277 mm of body. Page header 21, title 12,
// column header 6, page footer 10, detail lines 6, summary 6: the first page
// holds exactly 38 lines, every later page exactly 40.
inline report::Layout pagedList(std::shared_ptr<const report::RowSource> rows)
{
    using namespace report;
    Layout l;
    l.name = QStringLiteral("Paged list");
    l.rows = std::move(rows);
    l.pageHeader.height = 21;
    l.pageHeader.text("header", QRectF(0, 0, 100, 6), "HEADER");
    l.title.height = 12;
    l.title.text("title", QRectF(0, 0, 100, 6), "TITLE");
    l.columnHeader.height = 6;
    l.columnHeader.text("columns", QRectF(0, 0, 100, 5), "COLUMNS");
    l.detail.height = 6;
    l.detail.field("concepto", QRectF(0, 0, 100, 5), "concepto");
    l.detail.field("importe", QRectF(120, 0, 40, 5), "importe", Font(), Qt::AlignRight, "#,##0.00");
    l.summary.height = 6;
    l.summary.aggregate("total", QRectF(120, 0, 40, 5), "total").setPrefix("TOTAL ");
    l.sum("total", "importe");
    setPageNumberFooter(l);
    l.pageFooter.height = 10;
    return l;
}

} // namespace reporttest
