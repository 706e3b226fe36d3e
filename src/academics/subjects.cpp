/*
 * Checks, stores and deletes subjects in materias through a query object that the caller supplies
 * and each function loads with its own SQL. insert and update first ask exists whether the grade
 * already has the name, then bind the same values and leave a duplicate stored in between to
 * execUnlessDuplicate. An empty grade code becomes NULL both when stored and when compared.
 */
#include "academics/subjects.h"
#include "platform/db/query.h"

namespace academics::subject_catalog {

namespace {
void bindSubjects(db::Query& q, const Subject& m)
{
    q.param(":clave", m.clave);
    q.param(":materia", m.materia);
    q.param(":grado", m.clave_grado.isEmpty() ? db::Value() : db::Value(m.clave_grado));
    q.param(":status", m.status);
    q.param(":tipo", m.tipo);
    q.param(":horas", m.horas);
}
} // namespace

bool exists(db::Query& q, const QString& subject, const QString& gradeCode, const QString& salvo)
{
    // <=> matches NULL with NULL, so two subjects without a grade and with the same name count as
    // duplicates; a plain = would not find them.
    q.sql(QStringLiteral("SELECT idmaterias FROM materias WHERE materia = :materia AND clave_grado <=> :grado "
                         "AND idmaterias <> :salvo LIMIT 1"));
    q.param(":materia", subject);
    q.param(":grado", gradeCode.isEmpty() ? db::Value() : db::Value(gradeCode));
    q.param(":salvo", salvo.isEmpty() ? qint64(0) : salvo.toLongLong());
    q.open();
    const bool r = !q.eof();
    q.close();
    return r;
}

bool insert(db::Query& q, const Subject& m)
{
    if (exists(q, m.materia, m.clave_grado)) return false;
    q.sql(QStringLiteral("INSERT INTO materias (clave, materia, clave_grado, status, tipo, horas) "
                         "VALUES (:clave, :materia, :grado, :status, :tipo, :horas)"));
    bindSubjects(q, m);
    return db::execUnlessDuplicate(q);
}

bool update(db::Query& q, const QString& id, const Subject& m)
{
    // Passing the id lets a subject keep its own name while its other values change.
    if (exists(q, m.materia, m.clave_grado, id)) return false;
    q.sql(QStringLiteral("UPDATE materias SET clave = :clave, materia = :materia, clave_grado = :grado, "
                         "status = :status, tipo = :tipo, horas = :horas WHERE idmaterias = :id"));
    bindSubjects(q, m);
    q.param(":id", id);
    return db::execUnlessDuplicate(q);
}

Removal remove(db::Query& q, const QString& id)
{
    q.sql(QStringLiteral("DELETE FROM materias WHERE idmaterias = :id AND NOT EXISTS "
                         "(SELECT 1 FROM relacion_maestros_asignaturas r WHERE r.id_asignatura = :id2)"));
    q.param(":id", id);
    q.param(":id2", id);
    if (q.exec() > 0) return Removal::Deleted;
    // No row deleted can mean two things, so this read tells a subject still assigned from one
    // that does not exist.
    q.sql(QStringLiteral("SELECT idmaterias FROM materias WHERE idmaterias = :id"));
    q.param(":id", id);
    q.open();
    const bool any = !q.eof();
    q.close();
    return any ? Removal::Assigned : Removal::Missing;
}

} // namespace academics::subject_catalog
