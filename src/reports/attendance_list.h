#pragma once
// A group's attendance list: the students and total statements and the layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"

namespace reports::attendance_list {
QString alumnos(); // the group's binds, :ciclo, :pre, :baja
// The total of the summary: counts students whose cycle or re-enrolment cycle is :ciclo.
QString total();
report::Layout layout(std::shared_ptr<const report::RowSource> students, const QString& group, qint64 total,
                      const core::Session& s);
} // namespace reports::attendance_list
