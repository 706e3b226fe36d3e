/*
 * Supplies report layouts with master and child rows, and reads single totals and figures.
 * Children come grouped in memory, or from a statement run again for each master, where the shared
 * query holds one master's children at a time.
 */
#include "reportkit/report_rows.h"
#include "platform/report/error.h"
#include "platform/report/query_rows.h"

namespace reports {

std::shared_ptr<const report::RowSource> rowsOf(db::Query& q) { return std::make_shared<report::QueryRows>(q); }

report::ChildRows childrenByKey(db::Query& q, const QString& childKey, const QString& masterKey)
{
    return report::byKey(rowsOf(q), childKey, masterKey);
}

MastersWithChildren mastersWithChildren(db::Query& q, const QString& key)
{
    // Every cell is read through two subsets of rows; from a copy that costs
    // less than seeking the query for each (and the query is free afterwards).
    return mastersWithChildren(report::copyRows(q), key);
}

// Rows must arrive ordered by `key`: a key that came back later would add a second master and
// replace the first group. With keys A, A, B the masters are rows 0 and 2, and the groups are A
// with rows 0 and 1, B with row 2.
MastersWithChildren mastersWithChildren(std::shared_ptr<const report::RowSource> all, const QString& key)
{
    const int col = all->columnIndex(key);
    if (col < 0) throw report::Error(QStringLiteral("The rows have no column \"%1\"").arg(key));
    std::vector<int> firsts;
    auto groups = std::make_shared<QHash<QString, std::shared_ptr<const report::RowSource>>>();
    std::vector<int> rows;
    report::CellText current;
    const auto close = [&] {
        if (!rows.empty()) groups->insert(current.value_or(QString()), std::make_shared<report::RowSubset>(all, rows));
        rows.clear();
    };
    for (int r = 0; r < all->rowCount(); ++r) {
        report::CellText k = all->value(r, col);
        // The test for row 0 matters when the first key is NULL: it equals the initial `current`
        // and would otherwise start no master.
        if (r == 0 || k != current) {
            close();
            firsts.push_back(r);
            current = std::move(k);
        }
        rows.push_back(r);
    }
    // The loop closes a group only when the next key appears, so the last one is closed here.
    close();
    report::ChildRows children = [groups, key](const report::Row& master) -> std::shared_ptr<const report::RowSource> {
        const report::Cell k = master.field(key);
        if (k.isNull()) return nullptr;
        return groups->value(k.str());
    };
    return {std::make_shared<report::RowSubset>(all, std::move(firsts)), std::move(children)};
}

report::ChildRows childrenPerMaster(db::Query& q, const QString& sql, const QString& param, const QString& masterKey,
                                    Binds binds)
{
    // The callback keeps a pointer to the query, which must outlive it. Every call returns the
    // same row source, so one master's children must be read before the next master is asked for.
    db::Query* query = &q;
    auto rows = std::make_shared<report::QueryRows>(q);
    return [query, rows, sql, param, masterKey,
            binds = std::move(binds)](const report::Row& master) -> std::shared_ptr<const report::RowSource> {
        const report::Cell key = master.field(masterKey);
        query->sql(sql);
        query->param(param, key.isNull() ? db::Value() : db::Value(key.str()));
        for (const auto& [name, value] : binds) query->param(name, value);
        query->open();
        return rows;
    };
}

void bindRange(db::Query& q, const QDate& since, const QDate& upTo)
{
    q.param(QStringLiteral(":Fecha1"), since);
    q.param(QStringLiteral(":Fecha2"), upTo);
}

platform::Money totalOf(db::Query& q, const QString& sql, const QDate& since, const QDate& upTo)
{
    q.sql(sql);
    bindRange(q, since, upTo);
    q.open();
    if (q.eof()) return platform::Money();
    return q.field(QStringLiteral("total")).money();
}

Figures readFigures(db::Query& q)
{
    Figures f;
    // With no row the result stays empty: has() is false and each lookup gives 0.
    if (q.isEmpty()) return f;
    q.first();
    for (int i = 0; i < q.columnCount(); ++i) f.v_.insert(q.columnName(i).toLower(), q.field(i).integer());
    return f;
}

} // namespace reports
