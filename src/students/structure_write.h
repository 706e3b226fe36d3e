#pragma once
// The save and delete steps the level, grade and group catalogue screens share:
// the duplicate check (again on the unique key), the write, the result box and
// the audit entry.
#include "students/structure.h"
#include <functional>

namespace students {

struct StructureWrite {
    students::structure::Table table;
    QString titleText;                 // title of the result boxes
    QString modulo;                    // audit-log module
    QString duplicateText;             // box text when the row exists already
    std::function<void()> onDuplicate; // what the screen does after that box
};

// Inserts row. Returns true when written, after the box doneText and the
// audit entry "ALTAS" of document.
bool addStructure(const StructureWrite& e, const structure::Row& row, const QString& doneText, const QString& document);
// Updates row id with row; the same, with the audit entry "CAMBIOS".
bool changeStructure(const StructureWrite& e, const structure::Row& row, const QString& id, const QString& doneText,
                     const QString& document);

struct RemovalTexts {
    QString deletedText;     // the row was deleted
    QString withStudents;    // students refer to it
    QString withChildren;    // rows of the next table refer to it; empty: the table has none
    QString withFees{};      // fee-plan rows refer to it (levels only)
    QString withDocuments{}; // documents refer to it (levels only)
};

// Deletes row id unless something refers to it, with the box of what happened
// and, when deleted, the audit entry of document.
void deleteStructure(const StructureWrite& e, const QString& id, const RemovalTexts& texts, const QString& document);

} // namespace students
