#pragma once
// The printed grades of one student and cycle ("Reporte de Calificaciones"):
// the saved rows in their order, the bimester scale's fourth and fifth
// bimesters or the semester scale's extra exams, and the averages on screen.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include <QDate>
#include <QStringList>

namespace academics {

struct GradesHeader {
    QString grupo;  // the group text on screen
    QString alumno; // the name on screen
    QString matricula;
    QString ciclo; // the chosen cycle
    bool semestral = false;
    QStringList termAverages; // I BIM .. V BIM on screen
    QString overallAverage;
};

// Selects the saved rows into `q`, ordered; false when there are none.
bool openGrades(db::Query& q, const QString& enrolment, const QString& cycle);
// Lays out the rows `q` holds (openGrades) with the session's school.
report::Document gradesDocument(db::Query& q, const core::Session& s, const GradesHeader& e,
                                const QDate& today = QDate::currentDate());

} // namespace academics
