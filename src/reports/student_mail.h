#pragma once
// The students' system mail addresses of one group: the statement and the layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"

namespace reports::student_mail {
// The students of the kept group (:id_nivel, :id_grado, :id_grupo, :ciclo, :pre).
QString alumnos();
report::Layout layout(std::shared_ptr<const report::RowSource> students, const QString& level, const QString& grade,
                      const QString& group, const core::Session& s);
} // namespace reports::student_mail
