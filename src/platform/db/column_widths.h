#pragma once
// Widths of the schema's text and number columns, read from schema/*.sql at build time,
// so an edit can take at most what its column holds.
#include <QString>

namespace db {

// Characters a CHAR/VARCHAR column holds; 0 for an unknown table or column
// (or one that is not CHAR/VARCHAR). Names compare case-insensitively.
int columnWidth(const QString& table, const QString& column);
// Bytes a TINYTEXT/TEXT/MEDIUMTEXT column holds (LONGTEXT: INT_MAX); 0 otherwise.
int textColumnBytes(const QString& table, const QString& column);
// The whole digits of an integer or DECIMAL column that any number of that
// many digits fits in (INT 9, DECIMAL(12,2) 10); 0 for any other column.
int wholeDigits(const QString& table, const QString& column);
// Whether the column is a DECIMAL with decimals (it takes a point and cents).
bool isDecimalColumn(const QString& table, const QString& column);

} // namespace db
