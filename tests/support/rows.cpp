/*
 * Runs a select on the caller's connection and walks its rows forward, giving texts or a sum.
 */
#include "support/rows.h"
#include "platform/db/query.h"

namespace testsupport {

QStringList queryRows(db::Connection& c, const QString& select, QChar separator, const QString& nullAs)
{
    db::Query q(c);
    q.sql(select).open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) cells << (q.field(i).isNull() ? nullAs : q.field(i).str());
        out << cells.join(separator);
    }
    return out;
}

QString queryValue(db::Connection& c, const QString& select, const QString& none)
{
    db::Query q(c);
    q.sql(select).open();
    // Only a missing row gives none; a NULL in the first column still goes through str().
    return q.eof() ? none : q.field(0).str();
}

qint64 handlerReads(db::Connection& c)
{
    db::Query q(c);
    q.sql(QStringLiteral("SHOW SESSION STATUS LIKE 'Handler_read%'")).open();
    qint64 n = 0;
    // Column 1 is the counter's value; counters add up over the session, so compare two readings.
    for (; !q.eof(); q.next()) n += q.field(1).integer();
    return n;
}

} // namespace testsupport
