#pragma once
// School cycles (cat_ciclos of the main database): "NNNN-NNNN", the second year
// the first plus one. Database errors are thrown (db::Error).
#include "platform/db/query.h"
#include <QString>
#include <QStringList>

namespace core {

// Whether the text has the cycle's shape: four digits, "-", the next year.
bool validCycle(const QString& cycle);

// Every stored cycle, ascending or newest first.
QStringList cycleList(db::Query& q, bool recentFirst);

enum class NewCycle { Saved, Duplicate };

// Adds the cycle unless it is already stored (also when another workstation
// stored it a moment before: the unique key answers Duplicado).
NewCycle addCycle(db::Query& q, const QString& cycle);

} // namespace core
