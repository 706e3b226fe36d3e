/*
 * Lists the active groups and replaces two sets of links: a teacher's subjects, and a group's
 * teacher and subject pairs in one cycle. Both saves take the same path inside a transaction:
 * claim the parent rows, read the stored set under lock, refuse if a link about to go is still
 * used further down the chain, delete the set and insert the new one. Every refusal returns before
 * the commit. The helpers work on the caller's query object, so any result being read from it must
 * be finished with first.
 */
#include "academics/assignments.h"
#include "core/lookups.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <functional>
#include <set>

namespace academics::assignments {

QString groupText(const QString& grade, const QString& group, const QString& level)
{
    QStringList parts;
    // An empty part adds no blank: "PRIMERO", "" and "PRIMARIA" give "PRIMERO PRIMARIA".
    for (const QString& p : {grade, group, level})
        if (!p.isEmpty()) parts << p;
    return parts.join(QLatin1Char(' '));
}

std::vector<ActiveGroup> activeGroups(db::Query& q)
{
    // The inner joins also drop a group whose grade or level row does not exist.
    q.sql(QStringLiteral("SELECT gr.idgrupos, gr.grupo, g.idgrados, g.descripcion AS grado, n.idniveles, "
                         "n.descripcion AS nivel FROM grupos gr "
                         "JOIN grados g ON gr.clave_grado = g.idgrados "
                         "JOIN niveles n ON g.clave_nivel = n.idniveles "
                         "WHERE g.status = '1' AND n.status = '1'"));
    q.open();
    std::vector<ActiveGroup> v;
    for (; !q.eof(); q.next())
        v.push_back({q.field("idgrupos").str(),
                     groupText(q.field("grado").str(), q.field("grupo").str(), q.field("nivel").str()),
                     q.field("idgrados").str(), q.field("idniveles").str()});
    q.close();
    return v;
}

// Asks only whether a row exists, so one is enough. It replaces the statement held by q.
bool assignedToGroup(db::Query& q, const QString& id_maestro, const QString& subjectId, const QString& cycle)
{
    q.sql(QStringLiteral("SELECT 1 FROM relacion_maestros_grupo WHERE id_maestro = :t AND id_materia = :m "
                         "AND ciclo_escolar = :c LIMIT 1"));
    q.param(":t", id_maestro);
    q.param(":m", subjectId);
    q.param(":c", cycle);
    q.open();
    const bool r = !q.eof();
    q.close();
    return r;
}

// The statement has no cycle condition, so a slot left from an earlier cycle also keeps a pair
// from being removed.
bool hasTimetable(db::Query& q, const QString& groupId, const QString& id_maestro, const QString& subjectId)
{
    q.sql(QStringLiteral("SELECT 1 FROM relacion_grupo_horarios WHERE id_grupo = :g AND id_maestro = :t "
                         "AND id_materia = :m LIMIT 1"));
    q.param(":g", groupId);
    q.param(":t", id_maestro);
    q.param(":m", subjectId);
    q.open();
    const bool r = !q.eof();
    q.close();
    return r;
}

namespace {
// One insert of every row; a duplicate pair answers false.
bool insert(db::Query& q, const QString& head, const QStringList& values, const std::function<void()>& link)
{
    // With no rows the statement would end at VALUES, which is not valid SQL. An empty set
    // therefore counts as success, and the save only deletes.
    if (values.isEmpty()) return true;
    q.sql(head + values.join(QStringLiteral(", ")));
    // Runs after the text is set, because the parameters it binds belong to that statement.
    link();
    return db::execUnlessDuplicate(q);
}
} // namespace

Outcome saveTeacherList(db::Connection& c, const QString& id_maestro, const QStringList& ids, const QString& cycle)
{
    return db::inTransaction(c, [&](db::Transaction& tx) -> Outcome {
        db::Query q(c);
        // The teacher's row, written, keeps this save apart from another one
        // of the teacher's list and from a group save assigning the teacher.
        if (!core::takeTurn(c, core::TurnOf::Employee, id_maestro.toLongLong())) return Outcome::NoTeacher;
        // FOR UPDATE holds the teacher's current links until the transaction ends, so the set
        // compared here is the one deleted below.
        q.sql(
            QStringLiteral("SELECT id_asignatura FROM relacion_maestros_asignaturas WHERE id_maestro = :t FOR UPDATE"));
        q.param(":t", id_maestro);
        q.open();
        // Gathered in full before any check, since assignedToGroup reuses q. With 3, 5 and 8
        // stored and 5 and 9 requested, 3 and 8 are removed and need the check.
        QStringList removed;
        for (; !q.eof(); q.next())
            if (!ids.contains(q.field("id_asignatura").str())) removed << q.field("id_asignatura").str();
        for (const QString& m : removed)
            if (assignedToGroup(q, id_maestro, m, cycle)) return Outcome::EnUso;
        // Deletes the whole list, kept subjects included; the insert below puts those back.
        q.sql(QStringLiteral("DELETE FROM relacion_maestros_asignaturas WHERE id_maestro = :t"));
        q.param(":t", id_maestro);
        q.exec();
        QStringList values;
        // Three subjects give (:t, :a0), (:t, :a1), (:t, :a2): the teacher is bound once and each
        // subject under its own number.
        for (int i = 0; i < ids.size(); ++i) values << QStringLiteral("(:t, :a%1)").arg(i);
        if (!insert(q, QStringLiteral("INSERT INTO relacion_maestros_asignaturas (id_maestro, id_asignatura) VALUES "),
                    values, [&] {
                        q.param(":t", id_maestro);
                        for (int i = 0; i < ids.size(); ++i) q.param(QStringLiteral(":a%1").arg(i), ids[i]);
                    }))
            return Outcome::Duplicate;
        // Reached only when every step succeeded. A duplicate subject returns earlier, with the
        // delete uncommitted.
        tx.commit();
        return Outcome::Saved;
    });
}

Outcome saveGroup(db::Connection& c, const QString& groupId, const QString& cycle,
                  const std::vector<std::pair<QString, QString>>& teacherSubjects)
{
    // The group's row, written, serialises every writer of its assignments and slots;
    // read committed keeps the delete and insert from taking gap locks that
    // would tie two groups' saves together.
    return db::inTransaction(
        c,
        [&](db::Transaction& tx) -> Outcome {
            db::Query q(c);
            // The group's row, then the rows of the teachers it is given, written
            // (as the timetable save does), in that order.
            if (!core::takeTurn(c, core::TurnOf::Group, groupId.toLongLong())) return Outcome::NoGroup;
            // A teacher with several subjects appears here once for each pair.
            std::vector<qint64> teacherIds;
            for (const auto& f : teacherSubjects) teacherIds.push_back(f.first.toLongLong());
            // A non-empty answer means that at least one teacher could not be claimed, which stops
            // the save before any link is touched.
            if (!core::takeTurns(c, core::TurnOf::Employee, teacherIds).empty()) return Outcome::NoTeacher;
            // Limited to this cycle, like the delete below, so the group's assignments in other
            // cycles stay as they are.
            q.sql(QStringLiteral("SELECT id_maestro, id_materia FROM relacion_maestros_grupo "
                                 "WHERE id_grupo = :g AND ciclo_escolar = :c FOR UPDATE"));
            q.param(":g", groupId);
            q.param(":c", cycle);
            q.open();
            // Pairs are compared whole and as text. With (4,10) and (4,11) stored and (4,11) and
            // (6,10) requested, (4,10) counts as removed: giving a subject to another teacher
            // needs the old teacher's slots gone first.
            const std::set<std::pair<QString, QString>> kept(teacherSubjects.begin(), teacherSubjects.end());
            std::vector<std::pair<QString, QString>> removed;
            for (; !q.eof(); q.next()) {
                std::pair<QString, QString> p{q.field("id_maestro").str(), q.field("id_materia").str()};
                if (!kept.count(p)) removed.push_back(p);
            }
            // Runs once the result has been read to its end, because hasTimetable puts its own
            // statement into q.
            for (const auto& [t, m] : removed)
                if (hasTimetable(q, groupId, t, m)) return Outcome::EnUso;
            q.sql(QStringLiteral("DELETE FROM relacion_maestros_grupo WHERE id_grupo = :g AND ciclo_escolar = :c"));
            q.param(":g", groupId);
            q.param(":c", cycle);
            q.exec();
            QStringList values;
            // Both %1 marks take the same number, so two pairs give (:t0, :g, :m0, :c), (:t1, :g,
            // :m1, :c), with group and cycle shared by all rows.
            for (size_t i = 0; i < teacherSubjects.size(); ++i) values << QStringLiteral("(:t%1, :g, :m%1, :c)").arg(i);
            if (!insert(
                    q,
                    QStringLiteral(
                        "INSERT INTO relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar) VALUES "),
                    values, [&] {
                        q.param(":g", groupId);
                        q.param(":c", cycle);
                        // The numbering must match the one used to build the values above, or a
                        // teacher would be bound to another pair's subject.
                        for (size_t i = 0; i < teacherSubjects.size(); ++i) {
                            q.param(QStringLiteral(":t%1").arg(i), teacherSubjects[i].first);
                            q.param(QStringLiteral(":m%1").arg(i), teacherSubjects[i].second);
                        }
                    }))
                return Outcome::Duplicate;
            // Makes the delete and the insert visible together; until here other sessions reading
            // committed data see the old assignments.
            tx.commit();
            return Outcome::Saved;
        },
        db::Isolation::ReadCommitted);
}

} // namespace academics::assignments
