#pragma once
// Decimal texts as the surcharge summary prints them: exact, in their
// shortest plain form, with no floating point on the way.
#include <QString>

namespace reports {

// A decimal text in its shortest plain form: no trailing zeros, no point
// without decimals ("10.000000000" -> "10", "99.9750" -> "99.975").
QString shortForm(const QString& decimal);
// price x percentage / 100, exact, in the shortest form; "" when either is not a number.
QString exactSurcharge(const QString& price, const QString& percentage);

} // namespace reports
