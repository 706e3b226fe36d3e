#pragma once
// The write the level, grade and group catalogue screens share: the duplicate
// check, then the insert or update, whose unique key refuses a row another
// workstation stored since the check. The screens show the outcome and log it.
#include "platform/db/query.h"
#include "students/structure.h"

namespace students {

enum class StructureSave { Written, Duplicate };

// Writes row as a new row of `t` (empty id) or over row id, on the school
// database's query `q`; Duplicate, with nothing written, when another row
// holds its unique columns.
StructureSave saveStructure(db::Query& q, structure::Table t, const structure::Row& row, const QString& id = {});

} // namespace students
