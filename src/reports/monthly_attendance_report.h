#pragma once
// A group's attendance of one month: the saved rows' statement with the
// students' names and the day marks, and the layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"
#include "reportkit/grade_list.h"

namespace reports::monthly_attendance_report {
// The saved rows of :grado, :grupo, :mes and :ciclo, each with its student's
// name and the columns "marca1" .. "marca25" ("*" for a mark of 1, else "").
QString savedRowsSql();
// The layout; grade, group and mes are the lists' texts.
report::Layout layout(std::shared_ptr<const report::RowSource> rows, const QString& grade, const QString& group,
                      const QString& mes, const core::Session& s);
} // namespace reports::monthly_attendance_report
