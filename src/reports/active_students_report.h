#pragma once
// The active and dropped students of a group: the students statement and the
// three layouts of the printout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"
#include "reportkit/grade_list.h"

namespace reports::active_students_report {
// The students of the group (:grado, :grupo, :ciclo, :pre, :baja): the active
// ones, or the dropped ones.
QString alumnos(bool withdrawn);
// The three layouts, in printing order.
std::vector<report::Layout> layouts(std::shared_ptr<const report::RowSource> active,
                                    std::shared_ptr<const report::RowSource> withdrawn, const QString& grade,
                                    const QString& group, const core::Session& s);
} // namespace reports::active_students_report
