/*
 * Checks the unique columns and then writes, answering Duplicate both when the check finds a row
 * and when the write itself is refused.
 */
#include "students/structure_write.h"

namespace students {

StructureSave addStructure(db::Query& q, structure::Table t, const structure::Row& row)
{
    if (structure::isDuplicate(q, t, row, QString())) return StructureSave::Duplicate;
    return structure::insert(q, t, row) ? StructureSave::Written : StructureSave::Duplicate;
}

StructureSave changeStructure(db::Query& q, structure::Table t, const QString& id, const structure::Row& row)
{
    // Leaving out row id lets a row keep its own unique values.
    if (structure::isDuplicate(q, t, row, id)) return StructureSave::Duplicate;
    return structure::update(q, t, id, row) ? StructureSave::Written : StructureSave::Duplicate;
}

} // namespace students
