/*
 * Reads the cells of an open query by moving its cursor to the wanted row, and copies whole
 * results into a Table through that same reader.
 */
#include "platform/report/query_rows.h"

namespace report {

CellText QueryRows::value(int row, int column) const
{
    // Query::field reads the current row only; seeking is cheap (an index).
    q_->seek(row);
    const db::Field f = q_->field(column);
    if (f.isNull()) return std::nullopt;
    return f.str();
}

std::shared_ptr<Table> copyRows(db::Query& q)
{
    QStringList cols;
    for (int i = 0; i < q.columnCount(); ++i) cols << q.columnName(i);
    auto t = std::make_shared<Table>(cols);
    t->reserve(q.rowCount());
    const QueryRows src(q);
    // Reading through src moves the query's cursor, so the current row is noted here and sought
    // again after the copy.
    const int keep = q.recNo();
    for (int r = 0; r < q.rowCount(); ++r) {
        std::vector<CellText> cells;
        cells.reserve(size_t(cols.size()));
        for (int c = 0; c < cols.size(); ++c) cells.push_back(src.value(r, c));
        t->add(std::move(cells));
    }
    q.seek(keep);
    return t;
}

} // namespace report
