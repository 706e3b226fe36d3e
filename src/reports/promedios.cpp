/*
 * Handles averages as whole hundredths, from reading a text to writing the result with two
 * decimals or in a short form.
 */
#include "reports/promedios.h"
#include "platform/money.h"

namespace reports::promedios {

qint64 centesimas(const QString& texto)
{
    // Text that cannot be parsed counts as 0.
    const auto m = Money::parse(texto.trimmed());
    return m ? m->cents() : 0;
}

qint64 media(qint64 suma, qint64 n)
{
    if (n == 0) return 0;
    qint64 q = suma / n;
    const qint64 r = suma % n;
    // Rounds half away from zero for a positive n: 1705 over 2 is 852 remainder 1, hence 853.
    if (2 * (r < 0 ? -r : r) >= n) q += suma < 0 ? -1 : 1;
    return q;
}

QString dos_decimales(qint64 c)
{
    const qint64 a = c < 0 ? -c : c;
    return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString forma_corta(qint64 c)
{
    // 850 gives 8.5 and 800 gives 8; the point stops the loop, so 1000 keeps its zeros as 10.
    QString s = dos_decimales(c);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

} // namespace reports::promedios
