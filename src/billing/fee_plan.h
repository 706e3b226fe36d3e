#pragma once
// The fee plan (relacion_nivel_cuotas_concepto) rules that are not the screen's:
// one row's save and delete, and cloning one cycle's whole plan into a later
// cycle. Database errors are thrown (db::Error).
#include "platform/db/query.h"
#include "platform/money.h"
#include <QDate>
#include <QString>

namespace billing {

enum class ClonePlanResult {
    Cloned,        // every row of the source cycle copied
    SourceEmpty,   // the source cycle has no rows: nothing written
    TargetHasRows, // the target cycle already has rows (also when another workstation
                   // cloned into it a moment before): nothing written
};

// Copies every plan row of cycle `source` into cycle `target` in one INSERT:
// concept, level, kind, price, due day and month, surcharge flag, day,
// percentage and mes1 as they are; the due date recomputed in the target cycle
// from the month and day by the plan screen's rule (none when the target's
// month lacks that day, or the row has no due month). rows: how many rows were copied.
ClonePlanResult clonePlan(db::Connection& school, const QString& source, const QString& target, int* rows = nullptr);

// One plan row as the screen holds it: the concept's and the active level's
// names (looked up in the statement), and the values stored as they are.
struct PlanRow {
    QString concepto, nivel;
    QString isFee; // "SI" or "NO"
    platform::Money precio;
    QString applyDay, applyMonth;
    QDate paymentDate; // invalid: NULL
    QString recargo, surchargePercent, dia, ciclo;
};
// Adds the row (id empty) or replaces row `id`, in one statement. A second row
// of one cycle, level and concept is the unique key's db::Error (isDuplicateKey).
void savePlanRow(db::Query& q, const QString& id, const PlanRow& r);
void removePlanRow(db::Query& q, const QString& id);

} // namespace billing
