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
QString groupText(const QString& grado, const QString& grupo, const QString& nivel);

struct ActiveGroup {
    QString id;
    QString content;
    QString id_grado;
    QString id_nivel;
};
// Every group whose grade and level both have status 1, in the database's order.
std::vector<ActiveGroup> activeGroups(db::Query& q);

// Whether the teacher teaches the subject to a group in the cycle.
bool assignedToGroup(db::Query& q, const QString& id_maestro, const QString& id_materia, const QString& ciclo);
// Whether the group has a slot of that teacher and subject, in any cycle.
bool hasTimetable(db::Query& q, const QString& id_grupo, const QString& id_maestro, const QString& id_materia);

// NoGroup / NoTeacher: the group, or a teacher the save names, has no row
// (deleted meanwhile); nothing written.
enum class Outcome { Saved, EnUso, Duplicate, NoGroup, NoTeacher };

// Replaces the teacher's list with `ids` (empty: no subjects). Refused (EnUso,
// nothing written) when a subject leaving the list is assigned to a group
// with this teacher in `ciclo`.
Outcome saveTeacherList(db::Connection& c, const QString& id_maestro, const QStringList& ids,
                               const QString& ciclo);

// Replaces the group's assignments of the cycle with `filas` (teacher id,
// subject id). The group row is locked first. Refused (EnUso, nothing written)
// when an assignment leaving the group has a slot of that group in any cycle.
Outcome saveGroup(db::Connection& c, const QString& id_grupo, const QString& ciclo,
                       const std::vector<std::pair<QString, QString>>& rowList);

} // namespace academics::asignaciones
