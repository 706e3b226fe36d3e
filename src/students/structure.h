#pragma once
// Reads and writes of the school structure: levels (niveles), grades (grados)
// and groups (grupos). Every value is a text as the screens hold it ("1"/"0"
// for the flags) and enters SQL as a bound parameter. Database errors are thrown.
#include "platform/db/query.h"
#include <QString>
#include <map>
#include <optional>

namespace students::structure {

enum class Table { Levels, Grades, Groups };

// Column name -> text, without the key column.
using Row = std::map<QString, QString>;

// Whether a row other than `except` (empty: any row) has the same values in the
// table's unique columns: niveles descripcion; grados descripcion and
// clave_nivel; grupos grupo and clave_grado.
bool isDuplicate(db::Query& q, Table t, const Row& f, const QString& except = {});

// The row with that key, every column but the key; nothing when there is none.
std::optional<Row> read(db::Query& q, Table t, const QString& id);

// Insert and update write every column of the table but the key. A duplicate
// of the unique columns writes nothing and answers false.
bool insert(db::Query& q, Table t, const Row& f);
bool update(db::Query& q, Table t, const QString& id, const Row& f);

// What still refers to a row: students (alumnos), grades of a level, groups of
// a grade, fee-plan rows and documents of a level.
enum class Usage { NoUse, Students, Grades, Groups, Fees, Documents, Missing };
Usage inUse(db::Query& q, Table t, const QString& id);

// Deletes the row only while nothing refers to it, in one statement; returns
// Usage::NoUse when it was deleted, what refers to it when it was kept, and
// Usage::Missing when there was no such row.
Usage remove(db::Query& q, Table t, const QString& id);

} // namespace students::structure
