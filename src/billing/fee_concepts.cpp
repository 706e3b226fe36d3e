/*
 * Adds, changes and deletes fee concepts through the caller's query object, whose SQL and
 * parameters each function replaces. Adding and changing return false when the name is already
 * taken.
 */
#include "billing/fee_concepts.h"
#include "platform/db/query.h"

namespace billing {

bool addFeeConcept(db::Query& q, const QString& feeConcept, const QString& frequency)
{
    q.sql(QStringLiteral("SELECT id FROM cuotas_concepto WHERE concepto = :c"));
    q.param(":c", feeConcept);
    q.open();
    const bool exists = !q.eof();
    q.close();
    if (exists) return false;
    q.sql(QStringLiteral("INSERT INTO cuotas_concepto (concepto, frecuencia_de_pago) VALUES (:c, :f)"));
    q.param(":c", feeConcept);
    q.param(":f", frequency);
    // The SELECT above does not reserve the name: another session can insert it in between, and
    // then this call answers false too.
    return db::execUnlessDuplicate(q);
}

bool changeFeeConcept(db::Query& q, const QString& id, const QString& feeConcept, const QString& frequency)
{
    q.sql(QStringLiteral("UPDATE cuotas_concepto SET concepto = :c, frecuencia_de_pago = :f WHERE id = :id"));
    q.param(":c", feeConcept);
    q.param(":f", frequency);
    q.param(":id", id);
    // Two concepts of one name: the unique key refuses as the creation does.
    return db::execUnlessDuplicate(q);
}

void removeFeeConcept(db::Query& q, const QString& id)
{
    // An id that matches no row deletes nothing, and the caller is not told.
    q.sql(QStringLiteral("DELETE FROM cuotas_concepto WHERE id = :id"));
    q.param(":id", id);
    q.exec();
}

} // namespace billing
