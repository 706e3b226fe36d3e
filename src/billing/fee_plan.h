#pragma once
// The fee plan (relacion_nivel_cuotas_concepto) rules that are not the screen's:
// cloning one cycle's whole plan into a later cycle. Database errors are thrown
// (db::Error).
#include "platform/db/connection.h"
#include <QString>

enum class ClonePlanResult {
    Cloned,          // every row of the source cycle copied
    SourceEmpty,     // the source cycle has no rows: nothing written
    TargetHasRows,   // the target cycle already has rows (also when another workstation
                     // cloned into it a moment before): nothing written
};

namespace billing {

// Copies every plan row of cycle `source` into cycle `target` in one INSERT:
// concept, level, kind, price, due day and month, surcharge flag, day,
// percentage and mes1 as they are; the due date recomputed in the target cycle
// from the month and day by the plan screen's rule (none when the target's
// month lacks that day, or the row has no due month). rows: how many rows were copied.
ClonePlanResult clonePlan(db::Connection& school, const QString& source, const QString& target, int* rows = nullptr);

} // namespace billing
