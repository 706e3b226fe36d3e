#pragma once
// The student's bank references: tuition and dining (referencia), books
// (referencia_libros, "L") and uniforms (referencia_uniformes, "U"). Each is the
// school code in capitals + the matricula in decimal (+ the letter) completed by
// the check-digit rule of the school's bank: "SANTANDER" appends its digit, any
// other bank gives exactly 20 characters, blank-padded (core/check_digits.h).
// The bank is the one of the configuration row of the session's cycle; without
// that row no reference is built. Database errors are thrown (db::Error); a
// school code with a character the rule cannot weigh throws CheckDigitError.
#include "platform/db/query.h"
#include <QString>
#include <optional>

namespace students {

struct StudentReferences {
    QString referencia, books, uniformes;
};

// The base of a student's references: homoclave in capitals + matricula
// without leading zeros.
QString referenceBase(const QString& homoclave, const QString& enrolment);

// The three references under a bank, without the database.
StudentReferences studentReferences(const QString& bank, const QString& homoclave, const QString& enrolment);

// The bank of the configuration row whose ciclo is the given cycle; nothing
// when there is no such row.
std::optional<QString> cycleBank(db::Query& q, const QString& cycle);

// The text (a base, or a base and its letter) completed under the cycle's bank;
// nothing without a configuration row for the cycle.
std::optional<QString> completeReference(db::Query& q, const QString& cycle, const QString& content);

// Writes the three texts into the student's row in one statement.
void saveReferences(db::Query& q, const QString& enrolment, const StudentReferences& r);

} // namespace students
