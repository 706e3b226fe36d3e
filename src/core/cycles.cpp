/*
 * Checks, lists and adds school cycles. Adding does not check the text's shape, so callers run
 * validCycle first when they need it.
 */
#include "core/cycles.h"
#include <QRegularExpression>

namespace core {

bool validCycle(const QString& cycle)
{
    static const QRegularExpression wellFormed(QStringLiteral("^([0-9]{4})-([0-9]{4})$"));
    const QRegularExpressionMatch m = wellFormed.match(cycle);
    // "2014-2015" passes; "2014-2016" has the right shape but fails the year test.
    return m.hasMatch() && m.captured(2).toInt() == m.captured(1).toInt() + 1;
}

QStringList cycleList(db::Query& q, bool recentFirst)
{
    // Ordering by text is also ordering by year, since cycles start with four digits.
    q.sql(recentFirst ? QStringLiteral("SELECT ciclo FROM cat_ciclos ORDER BY ciclo DESC")
                      : QStringLiteral("SELECT ciclo FROM cat_ciclos ORDER BY ciclo"));
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) r << q.field("ciclo").str();
    q.close();
    return r;
}

NewCycle addCycle(db::Query& q, const QString& cycle)
{
    q.sql(QStringLiteral("SELECT 1 FROM cat_ciclos WHERE ciclo = :ciclo"));
    q.param(":ciclo", cycle);
    q.open();
    const bool exists = !q.eof();
    q.close();
    if (exists) return NewCycle::Duplicate;
    q.sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES (:ciclo)"));
    q.param(":ciclo", cycle);
    // The SELECT above can miss a row inserted just after it, so a duplicate at the INSERT is
    // reported the same way.
    return db::execUnlessDuplicate(q) ? NewCycle::Saved : NewCycle::Duplicate;
}

} // namespace core
