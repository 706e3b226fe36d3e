#pragma once
// The staff catalogues' writes, one flow driven by a table per catalogue:
// which table, its key, the columns a save writes and the column tested on
// add. Column names come from these tables only; values are bound. Database
// errors are thrown.
#include "platform/db/query.h"
#include "platform/db/save_token.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace academics::personal {

struct Catalogue {
    QString table;
    QString id;          // key column
    QStringList columns; // columns written, in the order of the values
    QString unique;      // column that must not repeat when a row is added; empty: none
};

extern const Catalogue kDepartmentsCatalogue; // group database
extern const Catalogue kPositionsCatalogue;   // group database
extern const Catalogue kIncidentsCatalogue;
extern const Catalogue kHolidaysCatalogue;
extern const Catalogue kTimetablesCatalogue;
extern const Catalogue kClocksCatalogue;

// Whether a row has `value` in the catalogue's unique column.
bool exists(db::Query& q, const Catalogue& c, const db::Value& value);
// Adds a row and returns its key; nothing when a row has its value in the
// unique column already (exists). Runs under the press's save token
// (db::insertOnce), checked before that value: a press after an unknown
// outcome that meets its own earlier save answers that row's key, and a
// catalogue with no unique column still stores one row per press.
std::optional<qint64> insert(db::Query& q, const Catalogue& c, const std::vector<db::Value>& values,
                             const QString& token);
// What identifies one added row for its token: the catalogue and its values.
QString content(const Catalogue& c, const std::vector<db::Value>& values);
void update(db::Query& q, const Catalogue& c, const QString& id, const std::vector<db::Value>& values);
void remove(db::Query& q, const Catalogue& c, const QString& id);

// The schedule hour rule: hours alone, as whole numbers; "00" is not chosen.
// Returns the refusal's message, empty when accepted.
QString timetableRule(int entryTime, int exitTime);
// "07", "30" -> "07:30:00".
QString timetableHour(const QString& hour, const QString& minutes);

// Whether an employee names the schedule in clave_hr.
bool assignedTimetable(db::Query& q, const QString& name);
// Deletes the schedules of that name in one statement, only while no
// employee names it; false when one does (nothing deleted).
bool deleteTimetable(db::Query& q, const QString& name);

} // namespace academics::personal
