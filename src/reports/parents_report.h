#pragma once
// The parents report: the families' statements, their binds, and the general
// and the detailed (children by family) layouts.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"
#include "reportkit/report_rows.h"

namespace reports::parents_report {
// The families (:ciclo, :baja, :pre); `telefono` is the family phone.
QString families();
// Every child (`matricula`, `nombre`, `grado_grupo`) with its family's columns, by family.
QString familiesWithChildren();
void bind(db::Query& q, const QString& cycle);
report::Layout general(std::shared_ptr<const report::RowSource> families, const core::Session& s);
report::Layout detail(std::shared_ptr<const report::RowSource> families, report::ChildRows childItems,
                      const core::Session& s);
} // namespace reports::parents_report
