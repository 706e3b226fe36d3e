#pragma once
// A fee-paid teacher's classes and pay for a period of at most 16 days: the
// classes the timetable (every cycle stored) schedules per subject and
// weekday, beside the classes given ("TRAB" rows of log_asistencia) per
// period week, and the pay = hourly cost x classes given. The period is laid
// out in calendar weeks (Monday to Saturday) from the week of its start.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace academics::fee_hours {

inline constexpr int kColumns = 32;

// Slots of one subject of the teacher, counted per weekday (0 Monday .. 5 Saturday).
struct ScheduledSubject {
    QString subjectId;
    QString materia;
    QString grupo;
    int perDay[6] = {0, 0, 0, 0, 0, 0};
};

// Classes given in one subject on one date.
struct GivenClasses {
    QString subjectId;
    QString materia;
    QDate fecha;
    int lessons = 0;
};

struct Outcome {
    std::vector<QStringList> rows; // the hours grid's rows, 32 cells each
    platform::Money total;
};

// The refusal of a period (in either order), empty when accepted.
QString checkPeriod(const QDate& a, const QDate& b);
// The grid column of a date in a period starting at `start`: 9..14 week 1,
// 16..21 week 2, 23..28 week 3; a Sunday falls on 15, 22 or 29.
int columna(const QDate& start, const QDate& d);

// The rows and the pay; one row per subject id (subjects with classes given
// and no slot get a row of their own at the end). `since` <= `upTo`.
Outcome calculate(const QDate& since, const QDate& upTo, const std::vector<ScheduledSubject>& scheduled,
                  const std::vector<GivenClasses>& given, platform::Money hourCost);

// Two statements: the teacher's slots (of every cycle stored: a slot of an
// earlier cycle still in the timetable is scheduled), then the classes given
// in the period (dates put in order first).
Outcome fetchHours(db::Connection& c, const QString& idMaestro, QDate a, QDate b, platform::Money hourCost);

} // namespace academics::fee_hours
