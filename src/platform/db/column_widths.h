#pragma once
// Widths of the schema's text columns, read from schema/*.sql at build time,
// so an edit can take at most what its column holds.
#include <QString>

namespace db {

// Characters a CHAR/VARCHAR column holds; 0 for an unknown table or column
// (or one that is not CHAR/VARCHAR). Names compare case-insensitively.
int columnWidth(const QString& table, const QString& column);

} // namespace db
