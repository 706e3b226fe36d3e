/*
 * Turns money and date cells into printed text; the date overload for cells hands over to the
 * QDate one, where an invalid date gives the caller's `missing` text.
 */
#include "reportkit/report_formats.h"
#include "core/sesion.h"
#include "platform/report/format.h"

namespace reports {

QString amountValue(const report::Cell& cell, const QString& pattern)
{
    return report::formatMoney(cell.text(), pattern);
}

QString amountValue(platform::Money amount, const QString& pattern) { return report::formatMoney(amount, pattern); }

QString fecha(const report::Cell& cell, const QString& missing) { return fecha(cell.date(), missing); }

QString fecha(const QDate& d, const QString& missing) { return d.isValid() ? platform::shortDate(d) : missing; }

} // namespace reports
