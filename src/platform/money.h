#pragma once
// Money as whole cents in an int64_t. Never a double: amounts are parsed from the
// server's decimal text or from what a user typed, and formatted "#,##0.00".
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(int64_t cents)
    {
        Money m;
        m.c_ = cents;
        return m;
    }
    static constexpr Money fromUnits(int64_t units) { return fromCents(units * 100); }
    // The largest amount the widest money column, DECIMAL(14,2), holds.
    static constexpr Money max() { return fromCents(99'999'999'999'999); }

    // Parses "1,234.56", "-12.5", " 7 ", "$1,000" (thousands separators and a
    // leading "$" are ignored). More than two decimals are rounded half away from
    // zero. Empty or malformed text, and amounts beyond DECIMAL(14,2)
    // (|amount| > 999,999,999,999.99), give std::nullopt.
    static std::optional<Money> parse(const QString& text);
    // As parse(), but empty or malformed text counts as zero.
    static Money parseOr0(const QString& text);

    constexpr int64_t cents() const { return c_; }
    constexpr bool isZero() const { return c_ == 0; }

    // "#,##0.00": thousands separators, two decimals, leading "-" when negative.
    QString format() const;
    // "0.00" without separators, the form the database takes.
    QString plain() const;
    // plain() written into the end of `buf` (no terminating zero), for writers
    // that build many rows; the view points into `buf`.
    std::string_view plainInto(char (&buf)[24]) const;

    // Percentage, rounded half away from zero to the cent (percent may carry
    // decimals, given as hundredths: 1550 = 15.50 %).
    Money percentHundredths(int64_t percentTimes100) const;
    Money percent(int64_t wholePercent) const { return percentHundredths(wholePercent * 100); }
    Money times(int64_t n) const { return fromCents(c_ * n); }

    constexpr Money operator-() const { return fromCents(-c_); }
    constexpr Money operator+(Money o) const { return fromCents(c_ + o.c_); }
    constexpr Money operator-(Money o) const { return fromCents(c_ - o.c_); }
    Money& operator+=(Money o)
    {
        c_ += o.c_;
        return *this;
    }
    Money& operator-=(Money o)
    {
        c_ -= o.c_;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    int64_t c_ = 0;
};

// A comma every three digits from the right of a run of digits (no sign, no
// point): "1234567" gives "1,234,567".
QString groupThousands(QString digits);
// A decimal held as value x 10^places (0 to 9 places), written "#,##0.00..."
// with `places` decimals and "-" in front when negative; Money::format() is
// formatGrouped(cents, 2).
QString formatGrouped(int64_t scaled, int places);

// Rounds num/den half away from zero (den > 0).
int64_t roundedDivide(int64_t num, int64_t den);

} // namespace platform
