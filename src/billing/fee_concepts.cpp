#include "billing/fee_concepts.h"
#include "platform/db/error.h"

namespace billing {

bool addFeeConcept(db::Query& q, const QString& feeConcept, const QString& frequency)
{
    q.sql(QStringLiteral("SELECT id FROM cuotas_concepto WHERE concepto = :c"));
    q.param(":c", feeConcept);
    q.open();
    const bool exists = !q.eof();
    q.close();
    if (exists) return false;
    try {
        q.sql(QStringLiteral("INSERT INTO cuotas_concepto (concepto, frecuencia_de_pago) VALUES (:c, :f)"));
        q.param(":c", feeConcept);
        q.param(":f", frequency);
        q.exec();
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey()) throw;
        return false;
    }
    return true;
}

bool changeFeeConcept(db::Query& q, const QString& id, const QString& feeConcept, const QString& frequency)
{
    try {
        q.sql(QStringLiteral("UPDATE cuotas_concepto SET concepto = :c, frecuencia_de_pago = :f WHERE id = :id"));
        q.param(":c", feeConcept);
        q.param(":f", frequency);
        q.param(":id", id);
        q.exec();
    } catch (const db::Error& e) {
        // Two concepts of one name: the unique key refuses as the creation does.
        if (!e.isDuplicateKey()) throw;
        return false;
    }
    return true;
}

void removeFeeConcept(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM cuotas_concepto WHERE id = :id"));
    q.param(":id", id);
    q.exec();
}

} // namespace billing
