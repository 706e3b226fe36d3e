#pragma once
// What the billing tests share: statements on the test school (TST) and the
// rows of a query as "a|b|c" texts.
#include "platform/db/query.h"
#include "support/test_server.h"
#include <QStringList>

namespace billingtest {

inline void sqlEscuela(const QString& text)
{
    testsupport::TestServer::instance().sql(QStringLiteral("SET NAMES utf8mb4;\n") + text, QStringLiteral("aulario_TST"));
}

inline db::ConnectionParams escuela() { return testsupport::TestServer::instance().params(QStringLiteral("aulario_TST")); }

// Each row's columns joined by "|" (NULL as "").
inline QStringList filas(db::Connection& c, const QString& sql)
{
    db::Query q(c);
    q.sql(sql).open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList r;
        for (int i = 0; i < q.columnCount(); ++i) r << q.field(i).str();
        out << r.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace billingtest
