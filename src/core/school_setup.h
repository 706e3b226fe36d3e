#pragma once
// The schools of the group (colegios): adding one (the colegios row and the
// starting catalogues of its company database, in one transaction on the
// group connection), changing and deleting one.
#include "platform/db/query.h"
#include "platform/db/value.h"
#include <QString>
#include <utility>
#include <vector>

namespace core {

// The colegios columns an add or a change writes, in order, with their values.
using SchoolColumns = std::vector<std::pair<QString, db::Value>>;

// Inserts the school and seeds `companyDatabase`.conceptos (8 rows) and
// com_movimientos (15 rows) with homo = homoclabe. Returns the new id_colegio.
// Throws db::Error; nothing stays written then.
qint64 addSchool(db::Connection& kvr, const SchoolColumns& columns, const QString& companyDatabase,
                 const QString& homoclabe);

// Writes the columns of the school named `name` (one statement). A second
// school of one name or code is the unique key's db::Error (isDuplicateKey).
void changeSchool(db::Query& q, const SchoolColumns& columns, const QString& name);
void removeSchool(db::Query& q, const QString& name);

// Which message a duplicate-key error of colegios stands for: 20 (name), 21 (code), 0 other.
int duplicateSchoolMessage(const QString& errorMessage);

} // namespace core
