#pragma once
// The group timetable report's scratch rows (grupo_horarios_tmp), one set per
// user. Database errors throw db::Error.
#include "platform/db/query.h"
#include <QString>
#include <array>
#include <vector>

namespace reports {

// One printed line: entry and exit times, then the subject keys of Monday to Saturday.
using GroupTimetableRow = std::array<QString, 8>;

// Replaces the user's rows by filas. Each statement commits by itself: the
// rows are the user's own, and two users building the report at once must
// never wait on each other (in one transaction, the deletes of two users
// without rows took the same gap lock, and their inserts deadlocked).
void writeGroupTimetablesTmp(db::Connection& school, const QString& user,
                             const std::vector<GroupTimetableRow>& timetables);
// Empties the user's rows (one statement).
void clearGroupTimetablesTmp(db::Query& q, const QString& user);

} // namespace reports
