#pragma once
// The tutoring writes: students' advising files (asesorias), the tutor and
// adviser pairs of a cycle (maestros_tutorias) and their monthly reports
// (informe_tutorias). Values are bound; column names come from this file only.
// Database errors are thrown (db::Error), except the duplicates named below.
#include "platform/db/query.h"
#include "platform/db/save_token.h"
#include <QDate>
#include <QString>
#include <array>

namespace academics::tutoring {

// One advising file as the screen holds it.
struct AdvisingFile {
    QString matricula, alumno, maestro, problema, canalizacion;
    QDate fecha;
    QString seguimiento, asunto, observacion, grupo;
};
// A new file, under the press's save token (db::insertOnce: no key tells two
// files apart, so a press after an unknown outcome stores it once).
void addAdvising(db::Query& q, const AdvisingFile& a, const QString& token);
// What identifies one file for its token: every field it stores.
QString content(const AdvisingFile& a);
void changeAdvising(db::Query& q, const QString& id, const AdvisingFile& a);
void removeAdvising(db::Query& q, const QString& id);

// One tutor and adviser pair of a cycle with its subject.
struct TutorPair {
    QString ciclo, tutor, asesor, asignatura;
};
// False when that pair is stored already (the unique key): nothing written.
bool addTutorPair(db::Query& q, const TutorPair& t);
bool changeTutorPair(db::Query& q, const QString& id, const TutorPair& t);
void removeTutorPair(db::Query& q, const QString& id);

constexpr int kReportSections = 16;
// The columns of a monthly report's sections, in page order: aspect, then its comments.
const std::array<const char*, kReportSections>& reportColumns();

// One month's report of a tutor pair; sections in the order of reportColumns().
struct MonthlyReport {
    QString tutoringId, mes, studentCount;
    std::array<QString, kReportSections> sections;
};
// False when that month's report is stored already: nothing written.
bool addMonthlyReport(db::Query& q, const MonthlyReport& r);
void changeMonthlyReport(db::Query& q, const MonthlyReport& r);
void removeMonthlyReport(db::Query& q, const QString& tutoringId, const QString& mes);

} // namespace academics::tutoring
