#pragma once
// The links of the teaching chain between subject and timetable: a teacher's
// list of subjects (relacion_maestros_asignaturas) and a group's teachers per
// subject in a cycle (relacion_maestros_grupo). Each save replaces its set in
// one transaction and repeats its remove check inside it. Values bound;
// database errors are thrown.
#include "platform/db/query.h"
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace academics::assignments {

// A group as the screens list it: grade description, group and level
// description joined by single blanks, a missing part skipped.
QString groupText(const QString& grade, const QString& group, const QString& level);

struct ActiveGroup {
    QString id;
    QString content;
    QString id_grado;
    QString id_nivel;
};
// Every group whose grade and level both have status 1, in the database's order.
std::vector<ActiveGroup> activeGroups(db::Query& q);

// Whether the teacher teaches the subject to a group in the cycle.
bool assignedToGroup(db::Query& q, const QString& id_maestro, const QString& subjectId, const QString& cycle);
// Whether the group has a slot of that teacher and subject, in any cycle.
bool hasTimetable(db::Query& q, const QString& groupId, const QString& id_maestro, const QString& subjectId);

// NoGroup / NoTeacher: the group, or a teacher the save names, has no row
// (deleted meanwhile); nothing written.
enum class Outcome { Saved, EnUso, Duplicate, NoGroup, NoTeacher };

// Replaces the teacher's list with `ids` (empty: no subjects). Refused (EnUso,
// nothing written) when a subject leaving the list is assigned to a group
// with this teacher in `cycle`.
Outcome saveTeacherList(db::Connection& c, const QString& id_maestro, const QStringList& ids, const QString& cycle);

// Replaces the group's assignments of the cycle with `teacherSubjects` (teacher id,
// subject id). The group row is locked first. Refused (EnUso, nothing written)
// when an assignment leaving the group has a slot of that group in any cycle.
Outcome saveGroup(db::Connection& c, const QString& groupId, const QString& cycle,
                  const std::vector<std::pair<QString, QString>>& teacherSubjects);

} // namespace academics::assignments
