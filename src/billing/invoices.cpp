/*
 * Gives the Spanish name of a month number and builds the link to an invoice's PDF page, both from
 * their arguments alone.
 */
#include "billing/invoices.h"
#include <QUrlQuery>

namespace billing {

QString invoiceMonthName(int mes)
{
    static const char* const names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                        "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    return mes >= 1 && mes <= 12 ? QString::fromLatin1(names[mes - 1]) : QString();
}

QUrl invoiceAddress(const QString& base, const QString& code, const QString& requestId)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    QUrl url(b + QStringLiteral("/fe/crea_pdf.php"));
    QUrlQuery q;
    // QUrlQuery leaves a literal plus sign as it is, and PHP would read it as a space; encoded
    // here first, it travels as %2B.
    const auto encoded = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    q.addQueryItem(QStringLiteral("f"), encoded(code));
    q.addQueryItem(QStringLiteral("id"), encoded(requestId));
    url.setQuery(q);
    return url;
}

} // namespace billing
