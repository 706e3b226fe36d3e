/*
 * Builds a student's three bank references and stores them. The base text comes from
 * referenceBase, the bank from cycleBank, and core::bankReference completes the one by the rule of
 * the other.
 */
#include "students/references.h"
#include "core/check_digits.h"

namespace students {

QString referenceBase(const QString& homoclave, const QString& enrolment)
{
    bool ok = false;
    const qint64 m = enrolment.trimmed().toLongLong(&ok);
    // The number drops leading zeros: " ab " and "00123" give "AB123". A matricula that is not a
    // number, such as "12A", is kept as trimmed text.
    return homoclave.trimmed().toUpper() + (ok ? QString::number(m) : enrolment.trimmed());
}

StudentReferences studentReferences(const QString& bank, const QString& homoclave, const QString& enrolment)
{
    const QString base = referenceBase(homoclave, enrolment);
    // For the base AB123 the completed texts are AB123, AB123L and AB123U.
    return {core::bankReference(bank, base), core::bankReference(bank, base + QLatin1Char('L')),
            core::bankReference(bank, base + QLatin1Char('U'))};
}

std::optional<QString> cycleBank(db::Query& q, const QString& cycle)
{
    // If a cycle has several rows, the one with the lowest id decides.
    q.sql(QStringLiteral("SELECT banco FROM configuracion_sistema WHERE ciclo = :c ORDER BY id LIMIT 1"));
    q.param(":c", cycle);
    q.open();
    std::optional<QString> r;
    if (!q.eof()) r = q.field("banco").str();
    q.close();
    return r;
}

std::optional<QString> completeReference(db::Query& q, const QString& cycle, const QString& content)
{
    const auto bank = cycleBank(q, cycle);
    if (!bank) return std::nullopt;
    return core::bankReference(*bank, content);
}

void saveReferences(db::Query& q, const QString& enrolment, const StudentReferences& r)
{
    q.sql(QStringLiteral("UPDATE alumnos SET referencia = :r, referencia_libros = :l, referencia_uniformes = :u "
                         "WHERE matricula = :m"));
    q.param(":r", r.referencia);
    q.param(":l", r.books);
    q.param(":u", r.uniformes);
    q.param(":m", enrolment);
    q.exec();
}

} // namespace students
