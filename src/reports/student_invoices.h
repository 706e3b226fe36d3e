#pragma once
// The students who take invoices: the statement and the layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"

namespace reports::student_invoices {
QString alumnos();
report::Layout layout(std::shared_ptr<const report::RowSource> students, const core::Session& s);
} // namespace reports::student_invoices
