#pragma once
// A student's clinical history: one row of historial_clinico per matricula,
// its 46 answers as text. The questionnaire's controls, their columns and the
// rules of each kind of answer live in one table so that the page, its load
// and its save cannot drift apart.
#include "platform/db/query.h"
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace students::clinic {

enum class Kind {
    Text,      // edit: kept as it is when the column is null
    EmptyText, // edit or memo: emptied when the column is null
    Slot,      // check box: "1" ticked, "0" not
    SiNo,      // two radios "SI"/"NO"
    Frequency, // pick-only list of frequencies(), "" when none is chosen
};

struct Field {
    const char* columna;
    const char* control;   // objectName; for SiNo the "SI" radio
    const char* noControl; // SiNo: the "NO" radio
    Kind tipo;
    bool memo; // a multi-line memo instead of an edit
    bool upperCase;
    const char* label; // caption on the page
    int currentPage;   // 0 "Página 1", 1 "Página 2"
};

// The 46 answers in column order.
const std::vector<Field>& campos();
const QStringList& frequencies();

// Column -> value (nullopt for null); nullopt when the student has no row.
using Row = std::map<QString, std::optional<QString>>;
std::optional<Row> lee(db::Query& q, const QString& enrolment);

// Writes the 46 values (column order) as the student's one row, created or
// replaced by one statement.
void guarda(db::Query& q, const QString& enrolment, const QStringList& values);

} // namespace students::clinic
