#pragma once
// A database name pasted into SQL text (`db`.table): the one place that quotes
// it. The name may come from a table a user fills (my_empresas.BD), so it is
// always quoted, never pasted bare.
#include <QString>

namespace db {

// Whether `name` can name a database at all: 1 to 64 characters, no NUL, not
// ending in a space. Says nothing about whether the database exists.
bool isDatabaseName(const QString& name);

// `name` as a quoted identifier: backticks around, each backtick inside doubled,
// so no text can end the identifier early. Throws errors::Refused<std::invalid_argument>
// (Spanish text) for a name isDatabaseName() refuses.
QString quotedName(const QString& name);

} // namespace db
