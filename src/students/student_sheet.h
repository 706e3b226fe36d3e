#pragma once
// The printed student sheet: one A4 portrait page of the student's record in
// three blocks, under the school's header, with "Página:" in the footer.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include <QDate>
#include <optional>

namespace students::student_sheet {

// The sheet of the student, read on q's connection; nullopt when there is no
// such student. Null columns print empty.
std::optional<report::Layout> layout(db::Query& q, const QString& enrolment, const core::Session& s,
                                     const QDate& today = QDate::currentDate());

} // namespace students::student_sheet
