#pragma once
// The students active between two dates: the statement and the layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"

namespace reports::active_on_date {
QString alumnos(); // :ciclo, :baja, :pre, :Fecha1, :Fecha2
report::Layout layout(std::shared_ptr<const report::RowSource> students, const core::Session& s);
} // namespace reports::active_on_date
