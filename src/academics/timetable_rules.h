#pragma once
// The timetable's rules, without widgets or database: the HHMM value of a time,
// the exit proposal, the clash rule, the tests a new slot passes (each answers
// its notice, empty when it passes), the remaining hours and the save checks.
// Hours and minutes are the two-digit texts of the screen's lists.
#include <QString>
#include <QStringList>
#include <vector>

namespace academics::timetable {

// "lunes" .. "sabado", in page order.
const QStringList& days();
// Position of a weekday name in dias(); -1 for any other text.
int dayPosition(const QString& tableName);

// The hour text followed by the minutes text, read as a whole number ("07", "50" -> 750).
int hhmm(const QString& hour, const QString& minutes);

// Proposed exit for an entry: hour and minutes texts, two digits each; the hour
// may be "25", which the hour list does not offer.
struct Hour {
    QString hora;
    QString minutes;
};
Hour proposeExit(const QString& hour, const QString& minutes, int duration);

// Whether slot [e, s] clashes with [f, d]; touching slots do not.
bool clashes(int e, int s, int f, int d);

// One slot: its teacher, subject, times and weekday; `materia` is the subject's
// name (the teacher's week names it in its notices).
struct Slot {
    QString id_maestro;
    QString id_materia;
    QString hora_entrada;
    QString minutos_entrada;
    QString hora_salida;
    QString minutos_salida;
    QString dia;
    QString materia;
    QString maestro; // teacher's name, as the day grids show it
    int entrada() const { return hhmm(hora_entrada, minutos_entrada); }
    int salida() const { return hhmm(hora_salida, minutos_salida); }
};

// Letters A to Z lowered, everything else left as it is.
QString lowercaseAz(const QString& s);

// The teacher's tests over the rows of his week on the slot's weekday: same
// entry, same exit, then the clash rule, each over all rows before the next.
QString checkTeacher(const Slot& fresh, const std::vector<Slot>& currentWeek);
// The group's tests over the slots of the target day.
QString checkGroup(const Slot& fresh, const std::vector<Slot>& day);
// Every test of "Agregar" after the choices, in order: remaining hours, exit
// after entry, the teacher's week, the group's day.
QString checkAdd(int hoursLeft, const Slot& fresh, const std::vector<Slot>& currentWeek, const std::vector<Slot>& day);

// A subject's weekly hours as whole slots: the text read as a whole number
// >= 0, anything else (empty, "2.5", "-1") counts 0.
int wholeHours(const QString& hours);
// What the subject saves accept for hours: a whole number >= 0 (digits only).
bool validHours(const QString& hours);

// One teacher-subject assignment of the group: weekly hours as stored and the
// remaining hours on screen.
struct Assignment {
    QString id_maestro;
    QString id_materia;
    QString maestro;    // ap_paterno, ap_materno, nombre joined by blanks
    QString asignatura; // grade description, " - ", subject name
    QString materia;    // subject name
    QString horas;
    int hoursLeft = 0;
};
// The weekly hours less the slots of that teacher and subject.
int hoursLeft(const Assignment& a, const std::vector<Slot>& cells);
// The save's checks in grid order: the first assignment with hours left, then
// any with hours against; empty when the set may be saved.
QString checkSave(const std::vector<Assignment>& assignments);

} // namespace academics::timetable
