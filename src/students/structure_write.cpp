#include "students/structure_write.h"

namespace students {

StructureSave saveStructure(db::Query& q, structure::Table t, const structure::Row& row, const QString& id)
{
    if (structure::isDuplicate(q, t, row, id)) return StructureSave::Duplicate;
    const bool written = id.isEmpty() ? structure::insert(q, t, row) : structure::update(q, t, id, row);
    return written ? StructureSave::Written : StructureSave::Duplicate;
}

} // namespace students
