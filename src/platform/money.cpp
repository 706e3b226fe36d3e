/*
 * Converts between decimal text and whole cents using integers alone, so no binary fraction gets
 * in. Text enters through parse, which rounds while it reads; plainInto writes the database form
 * and formatGrouped the one with commas. Percentages multiply first and leave the rounding to
 * roundedDivide.
 */
#include "platform/money.h"

namespace platform {

int64_t roundedDivide(int64_t num, int64_t den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const int64_t q = num / den;
    const int64_t r = num % den;
    // The remainder has the sign of num, hence its absolute value. The direction comes from num
    // because q may be 0: -1/2 has q = 0, r = -1 and gives -1. A den of 0 must not get here.
    if (2 * (r < 0 ? -r : r) >= den) return num < 0 ? q - 1 : q + 1;
    return q;
}

std::optional<Money> Money::parse(const QString& text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    s.remove(QLatin1Char(' '));
    bool neg = false;
    if (s.startsWith(QLatin1Char('-'))) {
        neg = true;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1Char('+')))
        s.remove(0, 1);
    if (s.startsWith(QLatin1Char('$'))) s.remove(0, 1);
    // The minus may also follow the currency sign: "$-5" and "-$5" both give -500 cents.
    if (!neg && s.startsWith(QLatin1Char('-'))) {
        neg = true;
        s.remove(0, 1);
    }
    if (s.isEmpty()) return std::nullopt;

    int64_t whole = 0;
    int64_t frac = 0; // scaled to 3 decimals for rounding
    int fracDigits = 0;
    bool seenDot = false, anyDigit = false, roundUp = false;
    for (QChar ch : s) {
        if (ch == QLatin1Char('.')) {
            if (seenDot) return std::nullopt;
            seenDot = true;
            continue;
        }
        // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense.
        if (!ch.isDigit() || ch.unicode() > '9') return std::nullopt;
        anyDigit = true;
        const int d = ch.unicode() - '0';
        if (!seenDot) {
            whole = whole * 10 + d;
            // Checked at each digit, so a long run of digits is refused well before the product
            // could overflow.
            if (whole > max().cents() / 100) return std::nullopt;
        } else if (fracDigits < 2) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 2) {
            // The third decimal alone decides: 1.2349 gives 1.23 and 1.235 gives 1.24. Later
            // digits are still checked for being digits.
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (!anyDigit) return std::nullopt;
    while (fracDigits < 2) {
        frac *= 10;
        ++fracDigits;
    }
    const int64_t cents = whole * 100 + frac + (roundUp ? 1 : 0);
    // Checked again because rounding can pass the limit: 999999999999.995 is refused.
    if (cents > max().cents()) return std::nullopt;
    return fromCents(neg ? -cents : cents);
}

Money Money::parseOr0(const QString& text) { return parse(text).value_or(Money()); }

std::string_view Money::plainInto(char (&buf)[24]) const
{
    // Written by hand: lists and bulk loads write it once per row.
    char* e = buf + sizeof buf;
    char* p = e;
    // Negated as unsigned, since the lowest int64_t has no positive counterpart.
    uint64_t a = c_ < 0 ? uint64_t(0) - uint64_t(c_) : uint64_t(c_);
    *--p = char('0' + a % 10);
    a /= 10;
    *--p = char('0' + a % 10);
    a /= 10;
    *--p = '.';
    // Runs at least once, so 5 cents become "0.05".
    do {
        *--p = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (c_ < 0) *--p = '-';
    return {p, size_t(e - p)};
}

QString Money::plain() const
{
    char buf[24];
    const std::string_view v = plainInto(buf);
    return QString::fromLatin1(v.data(), qsizetype(v.size()));
}

QString groupThousands(QString digits)
{
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return digits;
}

QString formatGrouped(int64_t scaled, int places)
{
    uint64_t unit = 1;
    for (int i = 0; i < places; ++i) unit *= 10;
    const uint64_t a = scaled < 0 ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    QString out = scaled < 0 ? QStringLiteral("-") : QString();
    out += groupThousands(QString::number(a / unit));
    if (places > 0) out += QLatin1Char('.') + QStringLiteral("%1").arg(a % unit, places, 10, QLatin1Char('0'));
    return out;
}

QString Money::format() const { return platform::formatGrouped(c_, 2); }

// 10.00 at 15.50 %: 1000 * 1550 / 10000 = 155 cents.
Money Money::percentHundredths(int64_t p) const { return fromCents(platform::roundedDivide(c_ * p, 10000)); }

} // namespace platform
