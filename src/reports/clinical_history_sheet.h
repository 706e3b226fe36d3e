#pragma once
// The clinical record sheet of one student: historial_clinico's answers with
// their check boxes, under the common header, on one page when its texts fit
// it (on more when they do not: no medical text is cut).
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"

namespace reports {

// The sheet of one row of the clinical statement (historial_clinico joined
// with the student as nombre_alumno, Grado, grupo, status).
report::Layout clinicalHistoryLayout(const db::Query& row, const core::Session& s);

} // namespace reports
