#pragma once
// The save and delete steps the level, grade and group catalogue screens share:
// the duplicate check (again on the unique key), the write, the result box and
// the audit entry.
#include "students/structure.h"
#include <functional>

namespace students {

struct StructureWrite {
    students::structure::Table table;
    QString titleText;                     // title of the result boxes
    QString modulo;                     // audit-log module
    QString duplicado;                  // box text when the row exists already
    std::function<void()> onDuplicate;   // what the screen does after that box
};

// Inserts fila. Returns true when written, after the box textoHecho and the
// audit entry "ALTAS" of documento.
bool addStructure(const StructureWrite& e, const structure::Row& fila, const QString& doneText,
                     const QString& documento);
// Updates row id with fila; the same, with the audit entry "CAMBIOS".
bool changeStructure(const StructureWrite& e, const structure::Row& fila, const QString& id,
                       const QString& doneText, const QString& documento);

struct RemovalTexts {
    QString eliminado;    // the row was deleted
    QString withStudents;   // students refer to it
    QString withChildren;     // rows of the next table refer to it; empty: the table has none
    QString withFees{};       // fee-plan rows refer to it (levels only)
    QString withDocuments{};   // documents refer to it (levels only)
};

// Deletes row id unless something refers to it, with the box of what happened
// and, when deleted, the audit entry of documento.
void deleteStructure(const StructureWrite& e, const QString& id, const RemovalTexts& texts,
                      const QString& documento);

} // namespace students
