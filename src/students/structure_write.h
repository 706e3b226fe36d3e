#pragma once
// The write the level, grade and group catalogue screens share: the duplicate
// check, then the insert or update, whose unique key refuses a row another
// workstation stored since the check. The screens show the outcome and log it.
#include "platform/db/query.h"
#include "students/structure.h"

namespace students {

enum class StructureSave { Written, Duplicate };

// Adds row to `t`, or writes it over row id (a change adds nothing, whatever
// id holds), on the school database's query `q`; Duplicate, with nothing
// written, when another row holds its unique columns.
StructureSave addStructure(db::Query& q, structure::Table t, const structure::Row& row);
StructureSave changeStructure(db::Query& q, structure::Table t, const QString& id, const structure::Row& row);

} // namespace students
