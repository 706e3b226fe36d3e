#pragma once
// The SEP report of one level: the statements of the level's inscription due
// date and of its groups' counts (zeros kept), their binds, and the layout
// with the totals.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"
#include <QDate>

namespace reports::active_by_level {
// The "INSCRIPCIÓN" due date of the level (:nivel) in the cycle (:ciclo).
QString enrolmentDate();
// The groups and their counts (:nivel, :ciclo, :tarde, :pre, :PRE, :baja).
QString grupos();
void bind(db::Query& q, const QString& level, const QString& cycle, const QDate& late);
report::Layout layout(std::shared_ptr<const report::RowSource> groups, const QString& level, const core::Session& s);
} // namespace reports::active_by_level
