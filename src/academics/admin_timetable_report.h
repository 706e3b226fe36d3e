#pragma once
// The printed list of the administrative schedules.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"

namespace academics {

// The schedule list over an open query of cat_hr_admin rows.
report::Layout adminTimetableLayout(db::Query& q, const core::Session& s);

} // namespace academics
