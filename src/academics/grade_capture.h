#pragma once
// The grade capture's reads and its save: the student with his grade, group
// and level; his saved grades of a cycle; the subjects of his group; and the
// save of one set of grades, which replaces the cycle's rows as a whole inside
// one transaction. Grid rows are the 13 cell texts of grade_rules.h.
// Database errors are thrown (db::Error).
#include "platform/db/query.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace academics::grading {

struct StudentGrades {
    QString matricula;
    QString nombre; // apellidop apellidom nombres
    QString grado, grupo, nivel;
    QString gradeId, groupId, levelId;
    QString semestral; // niveles.semestral
    QString calf;      // niveles.calf
    QString status;    // alumnos.status
};

// The student joined to his grade, group and level; nullopt when any is missing.
std::optional<StudentGrades> readStudent(db::Query& q, const QString& enrolment);

struct Rows {
    std::vector<QStringList> official;
    std::vector<QStringList> supplementary;
    bool isBlank() const { return official.empty() && supplementary.empty(); }
};

// The saved rows of a student and cycle in their order: official rows with the
// grades shown with two decimals, complementary rows as stored with an empty average.
Rows readSavedGrades(db::Query& q, const QString& enrolment, const QString& cycle);

// The subjects assigned to the group in the cycle, each once, official first:
// new rows ("0.00" official, "--" complementary).
Rows subjectList(db::Query& q, const QString& groupId, const QString& cycle);

enum class Saved { Saved, Withdrawn, NoStudent };
// Locks the student's row and re-reads his status ("Withdrawn" and a student no
// longer there write nothing), deletes his rows of the cycle and inserts every
// row whose subject is not empty, official first, `orden` 1, 2, 3 ... in one
// statement. One transaction: a failure keeps the previous rows, and two saves
// of one student leave one complete set.
Saved saveGrades(db::Connection& c, const StudentGrades& a, const QString& cycle, const Rows& r);

} // namespace academics::grading
