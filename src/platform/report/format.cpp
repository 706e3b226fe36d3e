/*
 * Turns amounts and counts into text by number pictures. A pattern is parsed once per thread into
 * a Picture and cached, and render then builds the string from whole cents with integer
 * arithmetic. Money and counts share that path.
 */
#include "platform/report/format.h"

namespace report {
namespace {

struct Picture {
    QString prefix, suffix;
    bool thousands = true;
    int decimals = 2;    // digits after the point
    int minDecimals = 2; // of them, always printed ('0' rather than '#')
    int minWhole = 1;    // '0' digits before the point
};

// Everything from the first to the last of # 0 , . is the number; the rest is prefix and suffix.
// "$#,##0.00" gives prefix "$", thousands on, minWhole 1 and two decimals, both mandatory. Without
// such characters the pattern becomes the prefix of the default picture.
Picture parse(const QString& pattern)
{
    Picture p;
    if (pattern.isEmpty()) return p;
    const auto isDigitChar = [](QChar c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; };
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i)
        if (isDigitChar(pattern[i])) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) {
        p.prefix = pattern;
        return p;
    }
    p.prefix = pattern.left(first);
    p.suffix = pattern.mid(last + 1);
    const QString num = pattern.mid(first, last - first + 1);
    const int dot = num.indexOf(u'.');
    const QString whole = dot < 0 ? num : num.left(dot);
    const QString frac = dot < 0 ? QString() : num.mid(dot + 1);
    p.thousands = whole.contains(u',');
    p.minWhole = int(whole.count(u'0'));
    p.decimals = int(frac.count(u'0') + frac.count(u'#'));
    p.minDecimals = int(frac.count(u'0'));
    return p;
}

// The reference points into the hash, so use it before the next call, whose insert may move the
// entries.
const Picture& picture(const QString& pattern)
{
    // Layouts use a handful of patterns over many rows; parse each once.
    thread_local QHash<QString, Picture> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) it = cache.insert(pattern, parse(pattern));
    return *it;
}

QString groupDigits(QString digits, bool thousands, int minWhole)
{
    while (digits.size() < minWhole) digits.prepend(u'0');
    // With no '0' before the point a zero whole part vanishes: 50 cents under "#.00" print ".50".
    if (minWhole == 0 && digits == u"0") digits.clear();
    return thousands ? platform::groupThousands(digits) : digits;
}

// cents * 10^(decimals-2), rounded half away from zero when decimals < 2.
QString render(int64_t cents, const Picture& p)
{
    int64_t scaled = cents;
    int places = p.decimals;
    if (places < 2) {
        int64_t den = places == 1 ? 10 : 100;
        scaled = platform::roundedDivide(cents, den);
    }
    // Read after rounding, so -40 cents under "0" become 0 and print without a minus.
    const bool neg = scaled < 0;
    // Adding 1 before negating keeps the lowest int64_t from overflowing.
    const uint64_t a = neg ? uint64_t(-(scaled + 1)) + 1 : uint64_t(scaled);
    // Cents hold two decimals at most; further places are padded with zeros below, then optional
    // ones are trimmed: 1250 under "0.##" gives "12.5".
    const int shown = places < 2 ? places : 2;
    uint64_t unit = 1;
    for (int i = 0; i < shown; ++i) unit *= 10;
    QString whole = groupDigits(QString::number(a / unit), p.thousands, p.minWhole);
    QString frac = shown ? QStringLiteral("%1").arg(a % unit, shown, 10, QLatin1Char('0')) : QString();
    for (int i = shown; i < places; ++i) frac += u'0';
    while (frac.size() > p.minDecimals && frac.endsWith(u'0')) frac.chop(1);
    QString out = neg && (a != 0) ? QStringLiteral("-") : QString();
    out += p.prefix + whole;
    if (!frac.isEmpty()) out += u'.' + frac;
    return out + p.suffix;
}

} // namespace

QString formatMoney(platform::Money amount, const QString& pattern) { return render(amount.cents(), picture(pattern)); }

QString formatMoney(const CellText& cell, const QString& pattern)
{
    if (!cell) return QString();
    const auto m = platform::Money::parse(*cell);
    return m ? formatMoney(*m, pattern) : *cell;
}

QString formatCount(qint64 n, const QString& pattern)
{
    // Unlike money, a count without a pattern prints plain digits.
    if (pattern.isEmpty()) return QString::number(n);
    // render takes cents, so 7 goes in as 700 and "0.00" prints "7.00".
    return render(n * 100, picture(pattern));
}

} // namespace report
