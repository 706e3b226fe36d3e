#pragma once
// The rows of a statement as "a|b|c" texts, for the tests of this folder.
#include "platform/db/query.h"
#include <QStringList>

inline QStringList filasDe(db::Connection& conn, const QString& sql)
{
    db::Query q(conn);
    q.sql(sql).open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList c;
        for (int i = 0; i < q.columnCount(); ++i) c << q.field(i).str();
        out << c.join(QLatin1Char('|'));
    }
    return out;
}
