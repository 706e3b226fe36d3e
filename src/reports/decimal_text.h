#pragma once
// Decimal texts as the surcharge summary prints them.
#include <QString>

namespace reports {

// A decimal text in its shortest plain form: no trailing zeros, no point
// without decimals ("10.000000000" -> "10", "99.9750" -> "99.975").
QString shortForm(const QString& decimal);
// percentage / 100 x price in floating point, in that order, as its shortest
// plain decimal text of at most 15 significant digits (no exponent); "" when
// either is not a plain decimal.
QString surchargeText(const QString& price, const QString& percentage);

} // namespace reports
