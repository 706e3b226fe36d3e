#include "reports/decimal_text.h"
#include <QRegularExpression>
#include <vector>

namespace {

// Digits and the count of decimals of a plain decimal text.
bool decimal(const QString& text, QString* digits, int* scale, bool* negative)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(-?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return false;
    *negative = !m.captured(1).isEmpty();
    *digits = m.captured(2) + m.captured(3);
    *scale = int(m.captured(3).size());
    return true;
}

} // namespace

namespace reports {

QString shortForm(const QString& text)
{
    QString t = text.trimmed();
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    if (t.isEmpty() || t == QLatin1String("-")) return QStringLiteral("0");
    return t;
}

QString exactSurcharge(const QString& price, const QString& percentage)
{
    QString a, b;
    int sa = 0, sb = 0;
    bool na = false, nb = false;
    if (!decimal(price, &a, &sa, &na) || !decimal(percentage, &b, &sb, &nb)) return QString();
    // Long multiplication of the digit strings; the product has sa + sb + 2 decimals.
    std::vector<int> r(size_t(a.size() + b.size()), 0);
    for (int i = int(a.size()) - 1; i >= 0; --i)
        for (int j = int(b.size()) - 1; j >= 0; --j) {
            const size_t k = size_t(i + j + 1);
            int v = r[k] + (a[i].unicode() - '0') * (b[j].unicode() - '0');
            r[k] = v % 10;
            r[k - 1] += v / 10;
        }
    QString digits;
    for (int d : r) digits += QChar(u'0' + d);
    const int scale = sa + sb + 2;
    while (digits.size() <= scale) digits.prepend(u'0');
    QString out = digits.left(digits.size() - scale) + u'.' + digits.right(scale);
    while (out.size() > 1 && out.startsWith(u'0') && out[1] != u'.') out.remove(0, 1);
    out = shortForm(out);
    return (na != nb && out != QLatin1String("0")) ? u'-' + out : out;
}

} // namespace reports
