#pragma once
// Substitutions: the classes of an absent teacher on a date, from the
// timetable (slots of every cycle stored), and their registration and
// cancellation (suplencias.fecha holds the date as text "yyyy/mm/dd").
// A teacher and a date carry at most one registration that is not cancelled.
// Database errors are thrown.
#include "platform/db/connection.h"
#include <QDate>
#include <QString>
#include <vector>

namespace academics::substitutions {

struct Lesson {
    QString dia;   // as the grid shows it
    QString hora;  // "07:00 - 07:50"
    QString grupo; // grade, group and level joined by blanks
    QString materia;
    QString groupId;
    QString subjectId;
};

// A date as suplencias.fecha holds it, "yyyy/mm/dd"; rows are compared by it.
QString storedDate(const QDate& d);
// "lunes".."sabado" for the timetable; empty for a Sunday.
QString nombre_tab(const QDate& d);
// The day texts of the two views: registered "Miercoles"/"Sabado", classes "Miércoles"/"Sábado".
QString recordedDay(const QDate& d);
QString classDay(const QDate& d);

// The teacher's registered (not cancelled) substitutions of the date.
std::vector<Lesson> registeredLessons(db::Connection& c, const QString& idMaestro, const QDate& date);
// The teacher's slots of the date's weekday, of every cycle, by entry time; none on a Sunday.
std::vector<Lesson> classesOfDay(db::Connection& c, const QString& idMaestro, const QDate& date);

// Inserts one row per class in one transaction that locks the teacher's row.
// Nothing is written when the teacher already has a registration that date
// (AlreadyRegistered) or has no row (NoTeacher: deleted meanwhile).
enum class SubstitutionSave { Saved, AlreadyRegistered, NoTeacher };
SubstitutionSave registerSubstitutions(db::Connection& c, const QString& idMaestro, const QString& substitute, int kind,
                                       const QDate& date, const std::vector<Lesson>& lessons);
// Marks every row of the teacher and date cancelled.
void cancel(db::Connection& c, const QString& idMaestro, const QDate& date);

} // namespace academics::substitutions
