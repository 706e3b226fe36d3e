/*
 * Checks how Money reads text, writes it and takes percentages, with amounts held as whole cents
 * in an int64_t. Each test walks a local table and labels its failures with the row's name or
 * input, so one bad row does not hide the others. The grouping helpers beneath the formatting are
 * tested both alone and through Money.
 */
#include "platform/money.h"
#include <gtest/gtest.h>
#include <limits>

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    bool ok;
    // Compared only when ok is true; refused rows carry 0 as a filler.
    int64_t cents;
};

TEST(Money, ParsesServerAndTypedText)
{
    // Rounding looks at the full text once: 0.1249 gives 12 cents, where rounding first to 0.125
    // would give 13. The limit is 99999999999999 cents either side of zero and applies after
    // rounding, so 999999999999.995 is refused because it rounds up past it. The longer rows would
    // overflow int64_t when scaled: 92233720368547759 * 100 is above 9223372036854775807.
    const ParseCase cases[] = {
        {"plain", "1234.56", true, 123456},
        {"thousands", "1,234.56", true, 123456},
        {"one decimal", "12.5", true, 1250},
        {"no decimals", "7", true, 700},
        {"blanks", "  7.00 ", true, 700},
        {"negative", "-12.34", true, -1234},
        {"dollar sign", "$1,000.00", true, 100000},
        {"round half up", "0.125", true, 13},
        {"round below half", "0.1249", true, 12},
        {"negative rounds away from zero", "-0.125", true, -13},
        {"leading point", ".5", true, 50},
        {"empty", "", false, 0},
        {"letters", "12a", false, 0},
        {"two points", "1.2.3", false, 0},
        {"only sign", "-", false, 0},
        {"largest DECIMAL(12,2)", "9,999,999,999.99", true, 999999999999},
        {"largest negative", "-9999999999.99", true, -999999999999},
        {"beyond DECIMAL(12,2)", "10000000000.00", true, 1000000000000},
        {"largest DECIMAL(14,2)", "999,999,999,999.99", true, 99999999999999},
        {"largest negative DECIMAL(14,2)", "-999999999999.99", true, -99999999999999},
        {"one cent over", "1000000000000.00", false, 0},
        {"rounds over the largest", "999999999999.995", false, 0},
        {"would overflow int64", "92233720368547759", false, 0},
        {"far too long", "99999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        const auto m = platform::Money::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(m.has_value(), c.ok) << c.name;
        // Tests m as well, so a row wrongly refused is reported above instead of dereferencing an
        // empty optional.
        if (m && c.ok) {
            EXPECT_EQ(m->cents(), c.cents) << c.name;
        }
    }
}

TEST(Money, FormatsWithSeparatorsAndTwoDecimals)
{
    // For -5 cents the whole part is 0, which has no sign of its own, so the minus must come from
    // the amount.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0.00"},
        {5, "0.05"},
        {100, "1.00"},
        {123456, "1,234.56"},
        {100000000, "1,000,000.00"},
        {-123456, "-1,234.56"},
        {-5, "-0.05"},
    };
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(platform::Money::fromCents(cents).format(), QString::fromUtf8(text)) << cents;
    // The same amounts without separators. The smallest int64_t has no positive counterpart, so
    // simply negating it to get the digits would overflow.
    const std::pair<int64_t, const char*> plain[] = {
        {0, "0.00"},
        {5, "0.05"},
        {100, "1.00"},
        {-5, "-0.05"},
        {-123456, "-1234.56"},
        {100000000, "1000000.00"},
        {std::numeric_limits<int64_t>::min(), "-92233720368547758.08"}, // the widest text
    };
    for (const auto& [cents, text] : plain)
        EXPECT_EQ(platform::Money::fromCents(cents).plain(), QString::fromUtf8(text)) << cents;
}

TEST(Money, GroupedFormatOfScaledDecimals)
{
    struct Case {
        const char* name;
        // The value without its decimal point: 12345000 with 4 places stands for 1234.5000.
        int64_t scaled;
        int places;
        const char* text;
    };
    const Case cases[] = {
        {"zero", 0, 2, "0.00"},
        {"cents only", 7, 2, "0.07"},
        {"negative cents", -7, 2, "-0.07"},
        {"three whole digits, no comma", 99999, 2, "999.99"},
        {"first comma", 100000, 2, "1,000.00"},
        {"millions", 123456789012, 2, "1,234,567,890.12"},
        {"negative millions", -100000001, 2, "-1,000,000.01"},
        {"largest DECIMAL(12,2)", 999999999999, 2, "9,999,999,999.99"},
        {"four places (a percentage)", 12345000, 4, "1,234.5000"},
        {"four places, negative", -15000, 4, "-1.5000"},
        {"no decimals", 1234567, 0, "1,234,567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::formatGrouped(c.scaled, c.places), QString::fromUtf8(c.text)) << c.name;
    // The two-place rows run again as cents, which keeps Money's own format in step with the
    // general helper.
    for (const Case& c : cases) {
        if (c.places == 2) {
            EXPECT_EQ(platform::Money::fromCents(c.scaled).format(), QString::fromUtf8(c.text)) << c.name;
        }
    }

    // Groups are counted from the right and leading zeros are kept as digits, so "0001" becomes
    // "0,001".
    const std::pair<const char*, const char*> digits[] = {
        {"", ""},
        {"1", "1"},
        {"123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"0001", "0,001"},
    };
    for (const auto& [in, out] : digits)
        EXPECT_EQ(platform::groupThousands(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(Money, PercentagesRoundHalfAwayFromZero)
{
    EXPECT_EQ(platform::Money::fromCents(1000).percent(15).cents(), 150);
    EXPECT_EQ(platform::Money::fromCents(333).percent(50).cents(), 167); // 166.5 -> 167
    EXPECT_EQ(platform::Money::fromCents(-333).percent(50).cents(), -167);
    // Hundredths of a percent: 1550 is 15.50%, and 10000 * 1550 / 10000 gives 1550 cents.
    EXPECT_EQ(platform::Money::fromCents(10000).percentHundredths(1550).cents(), 1550);
    EXPECT_EQ((platform::Money::fromUnits(2) - platform::Money::fromCents(1)).format(), QStringLiteral("1.99"));
}

} // namespace
