#include "students/references.h"
#include "core/check_digits.h"

namespace students {

QString referenceBase(const QString& homoclave, const QString& matricula)
{
    bool ok = false;
    const qint64 m = matricula.trimmed().toLongLong(&ok);
    return homoclave.trimmed().toUpper() + (ok ? QString::number(m) : matricula.trimmed());
}

StudentReferences studentReferences(const QString& banco, const QString& homoclave, const QString& matricula)
{
    const QString base = referenceBase(homoclave, matricula);
    return {core::bankReference(banco, base), core::bankReference(banco, base + QLatin1Char('L')),
            core::bankReference(banco, base + QLatin1Char('U'))};
}

std::optional<QString> cycleBank(db::Query& q, const QString& ciclo)
{
    q.sql(QStringLiteral("SELECT banco FROM configuracion_sistema WHERE ciclo = :c ORDER BY id LIMIT 1"));
    q.param(":c", ciclo);
    q.open();
    std::optional<QString> r;
    if (!q.eof()) r = q.field("banco").str();
    q.close();
    return r;
}

std::optional<QString> completeReference(db::Query& q, const QString& ciclo, const QString& content)
{
    const auto banco = cycleBank(q, ciclo);
    if (!banco) return std::nullopt;
    return core::bankReference(*banco, content);
}

void saveReferences(db::Query& q, const QString& matricula, const StudentReferences& r)
{
    q.sql(QStringLiteral("UPDATE alumnos SET referencia = :r, referencia_libros = :l, referencia_uniformes = :u "
                         "WHERE matricula = :m"));
    q.param(":r", r.referencia);
    q.param(":l", r.books);
    q.param(":u", r.uniformes);
    q.param(":m", matricula);
    q.exec();
}

} // namespace students
