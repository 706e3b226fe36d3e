#include "reportkit/report_formats.h"
#include "core/sesion.h"
#include "platform/report/format.h"

namespace reports {

QString importe(const report::Cell& cell, const QString& pattern)
{
    return report::formatMoney(cell.text(), pattern);
}

QString importe(Money amount, const QString& pattern)
{
    return report::formatMoney(amount, pattern);
}

QString fecha(const report::Cell& cell, const QString& missing)
{
    return fecha(cell.date(), missing);
}

QString fecha(const QDate& d, const QString& missing)
{
    return d.isValid() ? platform::fechaCorta(d) : missing;
}

} // namespace reports
