#pragma once
// The rows of an open db::Query as a report source, read in place: the query
// must not get a new statement while the layout runs (make one QueryRows per
// statement). The engine makes each printed row the query's current row, so
// band callbacks may read the query itself.
#include "platform/db/query.h"
#include "platform/report/row_source.h"

namespace report {

class QueryRows : public RowSource {
public:
    explicit QueryRows(db::Query& q) : q_(&q) { }
    int columnCount() const override { return q_->columnCount(); }
    QString columnName(int i) const override { return q_->columnName(i); }
    int rowCount() const override { return q_->rowCount(); }
    CellText value(int row, int column) const override;
    void moveTo(int row) const override { q_->seek(row); }

private:
    db::Query* q_;
};

// A copy of the query's rows, for rows that must outlive the query's next statement.
std::shared_ptr<Table> copyRows(db::Query& q);

} // namespace report
