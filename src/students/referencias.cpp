/*
 * Composes the bank references of a student and writes them to alumnos. One overload of
 * referencias_alumno takes a known bank and needs no database; the other looks the bank up by
 * cycle and then calls the first.
 */
#include "students/referencias.h"
#include "core/check_digits.h"

namespace students {

QString base_referencia(const QString& homoclave, const QString& matricula)
{
    bool ok = false;
    const qint64 m = matricula.trimmed().toLongLong(&ok);
    // Converting to a number removes leading zeros, so "ab" with "0045" gives "AB45"; a matricula
    // with letters stays as typed, only trimmed.
    return homoclave.trimmed().toUpper() + (ok ? QString::number(m) : matricula.trimmed());
}

ReferenciasAlumno referencias_alumno(const QString& banco, const QString& homoclave, const QString& matricula)
{
    const QString base = base_referencia(homoclave, matricula);
    // The letter is added before the completion, so the check-digit rule covers it as well.
    return {core::bankReference(banco, base), core::bankReference(banco, base + QLatin1Char('L')),
            core::bankReference(banco, base + QLatin1Char('U'))};
}

std::optional<QString> banco_del_ciclo(db::Query& q, const QString& ciclo)
{
    // The ordering makes the choice repeatable: among several rows of one cycle the lowest id
    // counts.
    q.sql(QStringLiteral("SELECT banco FROM configuracion_sistema WHERE ciclo = :c ORDER BY id LIMIT 1"));
    q.param(":c", ciclo);
    q.open();
    std::optional<QString> r;
    if (!q.eof()) r = q.field("banco").str();
    q.close();
    return r;
}

std::optional<QString> completa_referencia(db::Query& q, const QString& ciclo, const QString& texto)
{
    const auto banco = banco_del_ciclo(q, ciclo);
    // Without a bank there is no rule to apply, so the caller gets nothing rather than a partial
    // text.
    if (!banco) return std::nullopt;
    return core::bankReference(*banco, texto);
}

std::optional<ReferenciasAlumno> referencias_alumno(db::Query& q, const QString& ciclo, const QString& homoclave,
                                                    const QString& matricula)
{
    const auto banco = banco_del_ciclo(q, ciclo);
    if (!banco) return std::nullopt;
    return referencias_alumno(*banco, homoclave, matricula);
}

void guarda_referencias(db::Query& q, const QString& matricula, const ReferenciasAlumno& r)
{
    // All three columns are replaced together, so r must be filled completely.
    q.sql(QStringLiteral("UPDATE alumnos SET referencia = :r, referencia_libros = :l, referencia_uniformes = :u "
                         "WHERE matricula = :m"));
    q.param(":r", r.referencia);
    q.param(":l", r.libros);
    q.param(":u", r.uniformes);
    q.param(":m", matricula);
    q.exec();
}

} // namespace students
