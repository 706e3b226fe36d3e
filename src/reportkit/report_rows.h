#pragma once
// Where the rows of each kind of report come from, over the shared queries of
// the data module. Sources read their query in place: a query that feeds a
// layout gets no new statement until the layout has run.
//
//  list           rowsOf(q1) after the master statement
//  master-detail  rowsOf(q1) for the masters and, for their children, either
//                 childrenByKey (one child statement for every master, grouped
//                 in memory: two statements in all) or childrenPerMaster (one
//                 child statement per master row) where the child statement
//                 cannot be written for every master at once; or, where
//                 every master has children, mastersWithChildren (one
//                 statement of the children joined to their master's columns)
//  dated list     bindRange (":Fecha1", ":Fecha2" as dates) and totalOf
//  figures        readFigures (one statement of COUNT(*) sub-selects)
//  grid-fed       gridRows (report_form.h) over an on-screen grid
#include "platform/db/query.h"
#include "platform/report/row_source.h"
#include <QDate>
#include <QHash>
#include <memory>
#include <utility>
#include <vector>

namespace reports {

using Binds = std::vector<std::pair<QString, db::Value>>;

// The rows of an open query.
std::shared_ptr<const report::RowSource> rowsOf(db::Query& q);

// Children from one statement that returns the children of every master row:
// `q` is open on it; a child belongs to the master whose `masterKey` column has
// the text of the child's `childKey` column (both sides should be columns of
// one type, as in the join they stand for). The children keep the order of
// the statement, so it should order them as the per-master statement would.
report::ChildRows childrenByKey(db::Query& q, const QString& childKey, const QString& masterKey);

// Masters and their children from one statement: `q` is open on the rows of
// every child joined to its master's columns, ordered by the master key
// `key`; the first row of each key stands for the master, and every row of
// that key is one of its children. One statement instead of the two of
// childrenByKey where each master has at least one child. The rows are copied:
// band callbacks read them, not the query.
struct MastersWithChildren {
    std::shared_ptr<const report::RowSource> masters;
    report::ChildRows children;
};
MastersWithChildren mastersWithChildren(db::Query& q, const QString& key);
MastersWithChildren mastersWithChildren(std::shared_ptr<const report::RowSource> rows, const QString& key);

// Children from one statement per master row: `sql` runs on `q` with `param`
// bound to the master row's `masterKey` column (a NULL key binds NULL, which
// matches nothing) and with the further `binds`.
report::ChildRows childrenPerMaster(db::Query& q, const QString& sql, const QString& param, const QString& masterKey,
                                    Binds binds = {});

// Binds the date range of a dated list as dates.
void bindRange(db::Query& q, const QDate& since, const QDate& upTo);

// Runs `sql` (a sum named `total` under ":Fecha1" and ":Fecha2") on `q` and
// returns the total; 0.00 when it is NULL. The query keeps its row.
platform::Money totalOf(db::Query& q, const QString& sql, const QDate& since, const QDate& upTo);

// The figures of a figures report: the first row's columns as whole numbers
// (NULL as 0), by column name in lower case. Empty when there is no row.
class Figures {
public:
    qint64 operator[](const QString& name) const { return v_.value(name.toLower(), 0); }
    bool has(const QString& name) const { return v_.contains(name.toLower()); }

private:
    friend Figures readFigures(db::Query& q);
    QHash<QString, qint64> v_;
};
Figures readFigures(db::Query& q);

} // namespace reports
