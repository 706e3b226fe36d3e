#pragma once
// The grade list of the report filters: one item per grade, its description
// and its level's description joined by one blank, in the server's order; a
// chosen item is turned back into the id of the first grade of that label.
#include "platform/db/query.h"
#include <QComboBox>
#include <QString>

namespace reports {

// Refills the list from `q` (closed afterwards); nothing is chosen.
void fillGradeList(QComboBox* list, db::Query& q);
// The idgrados of the first grade labelled as the chosen item; "" without a choice.
QString chosenGradeId(const QComboBox* list);
// Refills the list with the `descripcion` of every level (closed afterwards).
void fillLevelList(QComboBox* list, db::Query& q);

} // namespace reports
