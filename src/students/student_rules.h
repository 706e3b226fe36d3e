#pragma once
// Rules of the student record that need no window: the age rule of the group
// pick (checked again by the saves), the birth date from its three lists, the
// proposed matricula, the group look-up, the scholarship authorisers and the
// digit passwords the form proposes. Database errors are thrown (db::Error).
#include "platform/db/query.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace students {

// Whole years from D1 to D2: the difference of the years, one less when D1 is
// before D2 and D2's month * 31 + day is smaller than D1's, one more when D1 is
// after D2 and it is larger. Invalid dates count as 0 years.
int DiffYears(const QDate& D1, const QDate& D2);

// texto repeated count times; empty for count <= 0.
QString RepetirCadena(const QString& content, int count);

// Levels 4 and 5 (by idniveles) take no student older than 17 on the working
// date; any other level takes any age. False means the student is refused.
bool allowedAge(const QDate& birth, const QDate& today, int levelId);

// The birth date of the day ("01"-"31"), month ("01"-"12") and year texts of the
// three lists; an invalid QDate when a text is missing or the day does not exist
// in that month (31 February).
QDate listsDate(const QString& day, const QString& month, const QString& year);

// The birth years offered, "1960" up to the working date's year.
QStringList birthYears(const QDate& today);

// n decimal digits (2 to 9; others are clamped), the first never 0, from the
// operating system's cryptographic source.
QString GenerarClave(int n);

// The matricula the next student would get: the largest stored + 1, "1" for an
// empty table. Only a proposal: the insert takes the database's own number.
QString nextEnrolment(db::Query& q);

// A group with its grade and level.
struct StudentGroup {
    QString idgrupo, grupo, idgrado, grado, idnivel, nivel;
};

// Nothing when the group, its grade or its level is missing.
std::optional<StudentGroup> readGroup(db::Query& q, const QString& groupId);

// The codes of the scholarship authorisers in display order, after an empty
// first entry.
QStringList autorizadores_beca(db::Query& q);

} // namespace students
