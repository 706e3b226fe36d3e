/*
 * Does grade arithmetic on whole hundredths, so no binary fraction can creep in between parsing,
 * averaging and printing.
 */
#include "reports/averages.h"
#include "platform/money.h"

namespace reports::averages {

qint64 hundredths(const QString& content)
{
    const auto m = platform::Money::parse(content.trimmed());
    return m ? m->cents() : 0;
}

qint64 media(qint64 sum, qint64 n)
{
    if (n == 0) return 0;
    qint64 q = sum / n;
    const qint64 r = sum % n;
    // Division truncates toward zero, so a remainder of at least half moves the result outward: -5
    // / 2 gives -2, then -3. Expects n positive.
    if (2 * (r < 0 ? -r : r) >= n) q += sum < 0 ? -1 : 1;
    return q;
}

QString twoDecimals(qint64 c)
{
    const qint64 a = c < 0 ? -c : c;
    return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString shortFormat(qint64 c)
{
    QString s = twoDecimals(c);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

} // namespace reports::averages
