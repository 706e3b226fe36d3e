#pragma once
// The documents each level asks for: the levels' and the documents' statements
// and the master-detail layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"

namespace reports::documents_by_level {

// The master statement (the active levels; with `one`, the one of :nivel).
QString niveles(bool one);
// The children of every master row in one statement (same :nivel), in the
// order the per-level statement gives them; keyed by id_nivel.
QString documentsOfLevels(bool one);
// The children of one master row (":idniveles").
QString documentsOfLevel();
// The layout over the levels and their documents.
report::Layout layout(std::shared_ptr<const report::RowSource> levels, report::ChildRows documents,
                      const core::Session& s);

} // namespace reports::documents_by_level
