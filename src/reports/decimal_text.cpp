/*
 * Shortens decimal texts and computes a surcharge as text, checking both inputs first and writing
 * out any exponent afterwards.
 */
#include "reports/decimal_text.h"
#include <QRegularExpression>

namespace {

bool plainDecimal(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*-?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    return re.match(text).hasMatch();
}

// The digits of a 'g' text written out in full: "1.5e-07" -> "0.00000015".
QString withoutExponent(const QString& g)
{
    const qsizetype e = g.indexOf(u'e');
    if (e < 0) return g;
    const bool negative = g.startsWith(u'-');
    const QString mantissa = g.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    const qsizetype point = mantissa.indexOf(u'.');
    QString digits = mantissa;
    digits.remove(u'.');
    // Position of the decimal point within the bare digits. For "1.5e-07" the digits are "15" and
    // at = 1 - 7 = -6, so six zeros go before them; "1e+20" gives 21, so twenty zeros follow the
    // 1.
    const qsizetype at = (point < 0 ? mantissa.size() : point) + g.mid(e + 1).toInt();
    QString out;
    if (at <= 0)
        out = QStringLiteral("0.") + QString(at == 0 ? 0 : -at, u'0') + digits;
    else if (at >= digits.size())
        out = digits + QString(at - digits.size(), u'0');
    else
        out = digits.left(at) + u'.' + digits.mid(at);
    return negative ? u'-' + out : out;
}

} // namespace

namespace reports {

QString shortForm(const QString& text)
{
    QString t = text.trimmed();
    // Without a point the zeros are significant: "100" must stay as it is.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    // Covers texts such as ".00", which the trimming empties.
    if (t.isEmpty() || t == QLatin1String("-")) return QStringLiteral("0");
    return t;
}

QString surchargeText(const QString& price, const QString& percentage)
{
    if (!plainDecimal(price) || !plainDecimal(percentage)) return QString();
    const double v = percentage.trimmed().toDouble() / 100 * price.trimmed().toDouble();
    // 'g' keeps at most 15 significant digits and drops trailing zeros.
    return v == 0 ? QStringLiteral("0") : withoutExponent(QString::number(v, 'g', 15));
}

} // namespace reports
