/*
 * Adds, changes and deletes rows of calificaciones through the caller's query, with values bound
 * as parameters. Add and change share one binder, so both statements must keep the same five
 * placeholder names. An add runs inside db::insertOnce under the caller's token.
 */
#include "academics/grade_scales.h"
#include <QStringList>

namespace academics::grade_scale {

namespace {
void gradeScaleValues(db::Query& q, const GradeScale& g)
{
    q.param(":calificacion", g.calificacion)
        .param(":tipo", g.tipo)
        .param(":bajo", g.bajo)
        .param(":alto", g.alto)
        .param(":asesoria", g.asesoria);
}
} // namespace

QString content(const GradeScale& g)
{
    // The separator 0x1f keeps field borders visible: "1" then "23" and "12" then "3" give
    // different texts, where plain joining would give "123" twice.
    return QStringList{g.calificacion, g.tipo, g.bajo, g.alto, QString::number(g.asesoria)}.join(QChar(0x1f));
}

void addGradeScale(db::Query& q, const GradeScale& g, const QString& token)
{
    db::insertOnce(q.connection(), token, QStringLiteral("calificacion"), [&](db::Connection&) -> qint64 {
        q.sql(QStringLiteral("INSERT INTO calificaciones (calificacion, tipo, porBajo, porAlto, asesoria) "
                             "VALUES (:calificacion, :tipo, :bajo, :alto, :asesoria)"));
        gradeScaleValues(q, g);
        q.exec();
        return qint64(q.lastInsertId());
    });
}

void changeGradeScale(db::Query& q, const QString& id, const GradeScale& g)
{
    q.sql(QStringLiteral("UPDATE calificaciones SET calificacion = :calificacion, tipo = :tipo, porBajo = :bajo, "
                         "porAlto = :alto, asesoria = :asesoria WHERE idcalificaciones = :id"));
    gradeScaleValues(q, g);
    // The key is bound apart because the shared binder also serves the insert, which has no :id.
    q.param(":id", id);
    q.exec();
}

void removeGradeScale(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM calificaciones WHERE idcalificaciones = :id"));
    q.param(":id", id);
    q.exec();
}

} // namespace academics::grade_scale
