#pragma once
// The fiscal customers report's address line.
#include "platform/report/row_source.h"
#include <QString>

namespace reports {

// The address line of a customer's row: calle, the exterior part, the
// interior part and colonia joined by blanks ("# EXT. n", " # INT. n", each
// empty when its number is).
QString fiscalAddress(const report::Row& row);

} // namespace reports
