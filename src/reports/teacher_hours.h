#pragma once
// What the salaried and the fee-paid teachers reports share: the teachers of
// one kind with the weekly hours of the subjects they may teach (one line per
// employee id; a teacher without subjects is not listed), and their layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include <QString>

namespace reports {

// honorarios 0 or 1; status: 0 every one, 1 active, 2 dropped.
QString teacherHoursStatement(int feePaid, int status);
// keyColumn: "clave" or "clave_empleado"; withHours adds "Horas Clase". Under
// the school header of session `s`, dated with its working date.
report::Layout teacherHoursLayout(const core::Session& s, db::Query& q, const QString& keyColumn, bool withHours);

} // namespace reports
