#include "academics/grade_scales.h"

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

void addGradeScale(db::Query& q, const GradeScale& g)
{
    q.sql(QStringLiteral("INSERT INTO calificaciones (calificacion, tipo, porBajo, porAlto, asesoria) "
                         "VALUES (:calificacion, :tipo, :bajo, :alto, :asesoria)"));
    gradeScaleValues(q, g);
    q.exec();
}

void changeGradeScale(db::Query& q, const QString& id, const GradeScale& g)
{
    q.sql(QStringLiteral("UPDATE calificaciones SET calificacion = :calificacion, tipo = :tipo, porBajo = :bajo, "
                         "porAlto = :alto, asesoria = :asesoria WHERE idcalificaciones = :id"));
    gradeScaleValues(q, g);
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
