#pragma once
// How the report screens print amounts and dates in their bands. Amounts are
// whole cents (Money); a database NULL prints as an empty cell. Dates print in
// the workstation's short date format (display only, never parsed back).
#include "platform/money.h"
#include "platform/report/row_source.h"
#include <QDate>
#include <QString>

namespace reports {

// Thousands separators and two decimals; the second picture adds one blank.
inline const QString kAmountFormat = QStringLiteral("#,##0.00");
inline const QString kAmountBlankFormat = QStringLiteral("#,##0.00 ");
// What a report prints for a missing date where its layout says so.
inline const QString kNoDate = QStringLiteral("         -");

// An amount in a picture of report::formatMoney; "" for NULL, and text that
// is not an amount prints as it stands.
QString amountValue(const report::Cell& cell, const QString& pattern = kAmountFormat);
QString amountValue(platform::Money amount, const QString& pattern = kAmountFormat);

// A date in the short date format; `missing` for NULL, a zero date or text
// that is not a date.
QString fecha(const report::Cell& cell, const QString& missing = QString());
QString fecha(const QDate& d, const QString& missing = QString());

} // namespace reports
