/*
 * Connects queries to report layouts, as row sources for master and child bands or as totals and
 * figures read at once. The caller keeps ownership of every query.
 */
#include "reports/report_rows.h"
#include "platform/report/query_rows.h"

namespace reports {

std::shared_ptr<const report::RowSource> rowsOf(db::Query& q)
{
    return std::make_shared<report::QueryRows>(q);
}

report::ChildRows childrenByKey(db::Query& q, const QString& childKey, const QString& masterKey)
{
    return report::byKey(rowsOf(q), childKey, masterKey);
}

// Reruns the statement for each master row. The returned function holds a pointer to q, so q must
// outlive it, and every call hands back the same row source, so one master's children must be used
// before the next call.
report::ChildRows childrenPerMaster(db::Query& q, const QString& sql, const QString& param,
                                    const QString& masterKey, Binds binds)
{
    db::Query* query = &q;
    auto rows = std::make_shared<report::QueryRows>(q);
    return [query, rows, sql, param, masterKey, binds = std::move(binds)](const report::Row& master)
               -> std::shared_ptr<const report::RowSource> {
        const report::Cell key = master.field(masterKey);
        query->sql(sql);
        // A null key is bound as null and not as an empty text.
        query->param(param, key.isNull() ? db::Value() : db::Value(key.str()));
        for (const auto& [name, value] : binds) query->param(name, value);
        query->open();
        return rows;
    };
}

void bindRange(db::Query& q, const QDate& desde, const QDate& hasta)
{
    q.param(QStringLiteral(":Fecha1"), desde);
    q.param(QStringLiteral(":Fecha2"), hasta);
}

Money totalOf(db::Query& q, const QString& sql, const QDate& desde, const QDate& hasta)
{
    q.sql(sql);
    bindRange(q, desde, hasta);
    q.open();
    if (q.eof()) return Money();
    return q.field(QStringLiteral("total")).money();
}

Figures readFigures(db::Query& q)
{
    Figures f;
    if (q.isEmpty()) return f;
    q.first();
    // Takes the first row alone and stores names in lower case: PreInicio becomes preinicio.
    for (int i = 0; i < q.columnCount(); ++i) f.v_.insert(q.columnName(i).toLower(), q.field(i).integer());
    return f;
}

} // namespace reports
