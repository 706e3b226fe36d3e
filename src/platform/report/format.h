#pragma once
// Number formats of report fields, in the picture syntax the layouts use:
// "#,##0.00", "#,##0.00 " (a trailing blank), "0.00" (no separators),
// "###,###,#0.00", "$#,##0.00". Text before and after the digits is kept;
// a negative amount gets "-" in front. An empty pattern means "#,##0.00".
#include "platform/money.h"
#include "platform/report/row_source.h"
#include <QString>

namespace report {

QString formatMoney(platform::Money amount, const QString& pattern = QString());
// A cell as money: NULL prints empty; text that is not an amount prints as it is.
QString formatMoney(const CellText& cell, const QString& pattern = QString());
// A count in the same syntax (decimals are printed as zeros).
QString formatCount(qint64 n, const QString& pattern = QString());

} // namespace report
