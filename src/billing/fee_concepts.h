#pragma once
// The fee concept catalogue (cuotas_concepto): a concept and how often it is
// paid, its name unique. Values are bound; database errors are thrown
// (db::Error), except the duplicates named below.
#include "platform/db/query.h"
#include <QString>

namespace billing {

// False when a concept of that name exists (looked up first, and the unique
// key for one added meanwhile on another workstation): nothing written.
bool addFeeConcept(db::Query& q, const QString& feeConcept, const QString& frequency);
// False when another concept has that name (the unique key): nothing written.
bool changeFeeConcept(db::Query& q, const QString& id, const QString& feeConcept, const QString& frequency);
void removeFeeConcept(db::Query& q, const QString& id);

} // namespace billing
