#pragma once
// The school savings report's layouts: the frame every variant shares (the
// common header, the cycle and what the report is by) and the "Detallado"
// layout with each master row's deposits under it.
#include "core/sesion.h"
#include "platform/report/header.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"
#include <QString>
#include <memory>
#include <vector>

namespace bank::savings_query {

// The report's lines and its bold headings.
extern const report::Font kSavingsLineFont;
extern const report::Font kSavingsBoldFont;

// The layout every variant starts from: title, common header with `columns`,
// "CICLO:" ciclo, and "REPORTE POR: " by.
report::Layout frame(const core::Session& s, const QString& cycle, const QString& by,
                     std::vector<report::Column> columns = {});
// The "Detallado" layout by level, group or student: each master row (id,
// concepto) with its deposits (clave, fecha, cantidad) under it and the
// block's total; a master without deposits prints one empty line.
report::Layout detailed(const core::Session& s, const QString& cycle, const QString& by,
                        std::shared_ptr<const report::RowSource> maestros, report::ChildRows deposits);

} // namespace bank::savings_query
