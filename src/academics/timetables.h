#pragma once
// Reads and the save of a group's timetable of one cycle (relacion_grupo_horarios).
// Values enter SQL as bound parameters; database errors are thrown (db::Error).
#include "academics/timetable_rules.h"
#include "platform/db/query.h"
#include <vector>

namespace academics::timetable {

// The group's teacher-subject assignments of the cycle with their teacher,
// subject and weekly hours (faltantes = whole weekly hours), database order.
std::vector<Assignment> groupAssignments(db::Query& q, const QString& groupId, const QString& cycle);
// The group's slots of the cycle, ordered by weekday name, entry hour, entry minutes.
std::vector<Slot> groupCells(db::Query& q, const QString& groupId, const QString& cycle);
// The teacher's stored slots of the cycle in the groups other than `exceptGroup`.
std::vector<Slot> teacherWeek(db::Query& q, const QString& id_maestro, const QString& cycle,
                              const QString& exceptGroup);

struct Saved {
    bool written = false; // the stored set now equals `cells`
    QString notice;       // the notice to show (success or refusal)
};

// Replaces the group's slots of the cycle with `cells` in one transaction on
// `c`: the group row, then the teachers' rows (id order) are locked; the
// assignments and their hours are read again and must be those of `screen`
// (screen order); every slot is tested against its teacher's stored slots in
// other groups; then one delete and one multi-row insert. A refusal or an
// error leaves the stored set as it was. The number of statements does not
// depend on the number of slots.
Saved saveTimetable(db::Connection& c, const QString& groupId, const QString& cycle,
                    const std::vector<Assignment>& screen, const std::vector<Slot>& cells);

// The notice a duplicate-key error of the slot table stands for; empty for any other error.
QString duplicateKeyNotice(const QString& errorMessage);

} // namespace academics::timetable
