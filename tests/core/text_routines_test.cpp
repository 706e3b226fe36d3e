/*
 * Runs the text, number, mask, integer, alert and random-digit routines of core against fixed
 * expectations. Most groups are a table of rows fed to a parameterised test, so a new case is
 * usually just one more row. The rows hold plain C strings, and the u8 helper turns them into
 * QString just before the comparison. Two tests replace process-wide state, the default locale and
 * the message presenter, and each puts the old value back before it ends. The random routines have
 * no fixed answer, so they are checked by length, character set, distinctness and frequency.
 */
#include "core/text_routines.h"
#include "platform/ui/messages.h"
#include "support/param_names.h"
#include <QLocale>
#include <QSet>
#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Decodes UTF-8, so an accented letter counts as one QChar: "AÑO" has three, and taking two from
// the right gives "ÑO" rather than half a letter. The parenthesis in each call matters, since u8
// directly before a quote would be the language's literal prefix instead of this function.
QString u8(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------- texts

struct TextCase {
    // Becomes part of the test's name; gtest accepts only letters, digits and underscores there,
    // and no duplicates within the table.
    const char* name;
    // A plain function pointer, so a row's lambda must capture nothing and has to spell out its
    // own arguments.
    QString (*run)();
    const char* expected;
};

class TextRoutine : public testing::TestWithParam<TextCase> { };

// The routine is called here, inside the test body, and not while the table is built, so a failure
// belongs to the row that caused it.
TEST_P(TextRoutine, Gives) { EXPECT_EQ(GetParam().run(), u8(GetParam().expected)); }

// Positions count from 1, and a lower position is raised to 1 before the count applies: copia at 0
// for 2 gives "ab", not "a". Negative counts give an empty text. Both fill routines also cut a
// text that is too long, keeping its left end, so "12345" at width 3 gives "123". With the fill
// "xy" and two characters missing, the result is "a" plus "xyxy", five characters although the
// width asked is 3.
INSTANTIATE_TEST_SUITE_P(
    Routines, TextRoutine,
    testing::Values(
        TextCase{"CopiaMiddle", [] { return core::copia(u8("abcdef"), 2, 3); }, "bcd"},
        TextCase{"CopiaCountPastEnd", [] { return core::copia(u8("abcdef"), 5, 10); }, "ef"},
        TextCase{"CopiaPositionBelowOneCountsAsOne", [] { return core::copia(u8("abcdef"), 0, 2); }, "ab"},
        TextCase{"CopiaNegativePosition", [] { return core::copia(u8("abcdef"), -3, 2); }, "ab"},
        TextCase{"CopiaPositionPastEnd", [] { return core::copia(u8("abc"), 4, 1); }, ""},
        TextCase{"CopiaNegativeCount", [] { return core::copia(u8("abc"), 1, -1); }, ""},
        TextCase{"ReplicaThree", [] { return core::replica(u8("ab"), 3); }, "ababab"},
        TextCase{"ReplicaZero", [] { return core::replica(u8("ab"), 0); }, ""},
        TextCase{"ReplicaNegative", [] { return core::replica(u8("ab"), -2); }, ""},
        TextCase{"IzquierdaTwo", [] { return core::izquierda(u8("abc"), 2); }, "ab"},
        TextCase{"IzquierdaZero", [] { return core::izquierda(u8("abc"), 0); }, ""},
        TextCase{"IzquierdaNegative", [] { return core::izquierda(u8("abc"), -1); }, ""},
        TextCase{"IzquierdaLonger", [] { return core::izquierda(u8("abc"), 5); }, "abc"},
        TextCase{"DerechaTwo", [] { return core::derecha(u8("abc"), 2); }, "bc"},
        TextCase{"DerechaLonger", [] { return core::derecha(u8("abc"), 5); }, "abc"},
        TextCase{"DerechaNegative", [] { return core::derecha(u8("abc"), -1); }, ""},
        TextCase{"DerechaAccents", [] { return core::derecha(u8("AÑO"), 2); }, "ÑO"},
        TextCase{"RellenaIzquierdaFills", [] { return core::rellena_izquierda(u8("7"), 3, u8("0")); }, "007"},
        TextCase{"RellenaIzquierdaCutsNothingAdded", [] { return core::rellena_izquierda(u8("12345"), 3, u8("0")); },
                 "123"},
        TextCase{"RellenaIzquierdaExact", [] { return core::rellena_izquierda(u8("123"), 3, u8("0")); }, "123"},
        TextCase{"RellenaDerechaFills", [] { return core::rellena_derecha(u8("ab"), 5, u8(" ")); }, "ab   "},
        TextCase{"RellenaDerechaCuts", [] { return core::rellena_derecha(u8("abcdef"), 4, u8("*")); }, "abcd"},
        // the fill is repeated once per missing character, whatever its length
        TextCase{"RellenaDerechaLongFill", [] { return core::rellena_derecha(u8("a"), 3, u8("xy")); }, "axyxy"},
        TextCase{"RellenaIzquierdaZeroWidth", [] { return core::rellena_izquierda(u8("abc"), 0, u8("0")); }, ""}),
    testsupport::caseName<TextCase>);

// ---------------------------------------------------------------- numbers

struct NumberCase {
    const char* name;
    QString (*run)();
    const char* expected;
};

class NumberRoutine : public testing::TestWithParam<NumberCase> { };

// The comparison is on the whole text, so the leading blanks of the right alignment are part of
// what is checked.
TEST_P(NumberRoutine, Gives) { EXPECT_EQ(GetParam().run(), u8(GetParam().expected)); }

// The first argument is a minimum width: shorter results get blanks on the left, longer ones are
// kept whole, so 123 at width 2 stays "123". numero_a_texto shows a whole number without a point
// and anything else with one decimal, hence 0.04 gives "0.0" and not "0". In the dec variant the
// second argument is the number of decimals, and the Money rows expect the same layout: 105 cents
// at one decimal is 1.05, rounded to "1.1".
INSTANTIATE_TEST_SUITE_P(
    Routines, NumberRoutine,
    testing::Values(
        NumberCase{"WholeRightAligned", [] { return core::numero_a_texto(2, 3); }, " 3"},
        NumberCase{"DecimalsGiveOneDecimal", [] { return core::numero_a_texto(1, 2.75); }, "2.8"},
        NumberCase{"WiderThanAsked", [] { return core::numero_a_texto(2, 123); }, "123"},
        // half away from zero, not to the even neighbour
        NumberCase{"HalfAwayFromZero", [] { return core::numero_a_texto(1, 2.25); }, "2.3"},
        NumberCase{"NegativeHalfAwayFromZero", [] { return core::numero_a_texto(6, -2.25); }, "  -2.3"},
        NumberCase{"SmallFractionKeepsOneDecimal", [] { return core::numero_a_texto(1, 0.04); }, "0.0"},
        NumberCase{"LargeWhole", [] { return core::numero_a_texto(1, 1e20); }, "100000000000000000000"},
        NumberCase{"TenWide", [] { return core::numero_a_texto_10(2.75); }, "      2.75"},
        NumberCase{"TenWideWhole", [] { return core::numero_a_texto_10(42); }, "        42"},
        // a double's noise beyond 15 digits is not shown
        NumberCase{"TenWideNoBinaryNoise", [] { return core::numero_a_texto_10(0.1 + 0.2); }, "       0.3"},
        NumberCase{"TenWideLonger", [] { return core::numero_a_texto_10(-12345678.125); }, "-12345678.125"},
        NumberCase{"DecFixedDecimals", [] { return core::numero_a_texto_dec(8, 2, 3); }, "    3.00"},
        // 2.675 is stored as 2.67499999...; rounded as written
        NumberCase{"DecRoundsAsWritten", [] { return core::numero_a_texto_dec(1, 2, 2.675); }, "2.68"},
        NumberCase{"DecCarry", [] { return core::numero_a_texto_dec(1, 1, 9.96); }, "10.0"},
        NumberCase{"DecNoDecimals", [] { return core::numero_a_texto_dec(3, 0, 2.5); }, "  3"},
        NumberCase{"DecNegativeDecimalsCountZero", [] { return core::numero_a_texto_dec(1, -2, 7.4); }, "7"},
        NumberCase{"DecNoNegativeZero", [] { return core::numero_a_texto_dec(1, 2, -0.001); }, "0.00"},
        NumberCase{"DecMoney", [] { return core::numero_a_texto_dec(9, 2, platform::Money::fromCents(-123456)); },
                   " -1234.56"},
        NumberCase{"DecMoneyRounded", [] { return core::numero_a_texto_dec(1, 1, platform::Money::fromCents(105)); },
                   "1.1"},
        NumberCase{"DecNotANumber", [] { return core::numero_a_texto_dec(5, 2, std::nan("")); }, "  NAN"}),
    testsupport::caseName<NumberCase>);

TEST(NumberRoutineLocale, SeparatorsDoNotFollowTheLocale)
{
    // A default-constructed QLocale is the current default, kept here so that it can be restored.
    const QLocale before;
    // German writes the decimal point as a comma and groups with points, so any routine that
    // followed the locale would give a visibly different text.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(core::numero_a_texto_dec(1, 2, 1234.5), u8("1234.50"));
    EXPECT_EQ(core::formato_mascara(u8("999,999.99"), 1234.5), u8("  1,234.50"));
    // The default locale belongs to the whole process, so later tests would inherit it. The checks
    // above are EXPECT, which do not leave the test on failure, so this line is still reached.
    QLocale::setDefault(before);
}

// ---------------------------------------------------------------- masks

struct MaskCase {
    const char* name;
    const char* mask;
    // Whole values such as 150 * 7 are converted to double here, so the table exercises the double
    // overload; Money has its own test below.
    double number;
    const char* expected;
};

class MaskRoutine : public testing::TestWithParam<MaskCase> { };

TEST_P(MaskRoutine, Formats)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(core::formato_mascara(u8(c.mask), c.number), u8(c.expected));
}

// The result is as long as the mask. For 1234.5 in "999,999.99" the digits are 001,234.50, and the
// leading zeros turn blank; a separator with only blanks before it turns blank too, so 12 in
// "99,99" gives three blanks and "12". A number that does not fit, a negative one or a NaN gives
// the mark "***.**", cut to a shorter mask ("99.99" gives "***.*") or right-aligned in a longer
// one. Rounding comes before the sign matters: -0.01 at one decimal is plain zero.
INSTANTIATE_TEST_SUITE_P(Routines, MaskRoutine,
                         testing::Values(MaskCase{"LeadingZeroBlank", "99", 7, " 7"}, MaskCase{"Full", "99", 42, "42"},
                                         MaskCase{"ThousandsAndDecimals", "999,999.99", 1234.5, "  1,234.50"},
                                         MaskCase{"ZeroLeavesOnlyDecimals", "999,999.99", 0, "       .00"},
                                         MaskCase{"PayOfSevenClasses", "999,999.99", 150 * 7, "  1,050.00"},
                                         MaskCase{"FillsTheMask", "999,999.99", 999999.99, "999,999.99"},
                                         MaskCase{"DecimalsRounded", "999.99", 2.675, "  2.68"},
                                         MaskCase{"RoundingCarriesIntoWhole", "99.9", 9.96, "10.0"},
                                         MaskCase{"BelowOne", "999.99", 0.5, "   .50"},
                                         MaskCase{"ZerosInsideKept", "9,999", 1005, "1,005"},
                                         MaskCase{"ThousandsBlankedInFront", "99,99", 12, "   12"},
                                         MaskCase{"TooLargeShortMask", "99", 100, "**"},
                                         MaskCase{"TooLargeSixLong", "999.99", 1000, "***.**"},
                                         MaskCase{"TooLargeLongMask", "999,999.99", 1234567, "    ***.**"},
                                         MaskCase{"TooLargeAfterSeparators", "999,999", 1234567, " ***.**"},
                                         MaskCase{"NegativeHasNoRoom", "999,999.99", -5, "    ***.**"},
                                         MaskCase{"NegativeShortMask", "999", -5, "***"},
                                         MaskCase{"NegativeRoundingToZeroIsZero", "99.9", -0.01, "  .0"},
                                         MaskCase{"NotANumber", "99.99", std::nan(""), "***.*"}),
                         testsupport::caseName<MaskCase>);

TEST(MaskRoutineMoney, FormatsCentsExactly)
{
    EXPECT_EQ(core::formato_mascara(u8("999,999.99"), platform::Money::fromUnits(150).times(7)), u8("  1,050.00"));
    // 1,234,567.89 needs seven whole digits and the mask has six, so the overflow mark appears as
    // it does for a double.
    EXPECT_EQ(core::formato_mascara(u8("999,999.99"), platform::Money::fromCents(123456789)), u8("    ***.**"));
    // 10.05 has one decimal too many for the mask, and the half cent place rounds up to 10.1.
    EXPECT_EQ(core::formato_mascara(u8("999.9"), platform::Money::fromCents(1005)), u8(" 10.1"));
}

// ---------------------------------------------------------------- texto_a_entero

struct IntegerCase {
    const char* name;
    const char* text;
    int expected;
};

class IntegerRoutine : public testing::TestWithParam<IntegerCase> { };

TEST_P(IntegerRoutine, Reads) { EXPECT_EQ(core::texto_a_entero(u8(GetParam().text)), GetParam().expected); }

// Reading skips leading blanks, takes at most one sign, then an optional "$" or "0x" prefix, and
// stops at the first character that does not belong. So "1F" gives 1, while "$1F" gives 1 * 16 +
// 15 = 31. Values outside int are clamped, not wrapped: $FFFFFFFF is 4294967295 and gives INT_MAX
// rather than -1.
INSTANTIATE_TEST_SUITE_P(
    Routines, IntegerRoutine,
    testing::Values(IntegerCase{"StopsAtLetters", " 12ab", 12}, IntegerCase{"NoDigits", "ab", 0},
                    IntegerCase{"Empty", "", 0}, IntegerCase{"OnlyBlanks", "   ", 0},
                    IntegerCase{"Negative", "-42", -42}, IntegerCase{"Plus", "+7", 7},
                    IntegerCase{"StopsAtPoint", "12.9", 12}, IntegerCase{"BlankAfterSignStops", "- 5", 0},
                    IntegerCase{"TwoSigns", "+-5", 0}, IntegerCase{"HexDollar", "$1F", 31},
                    IntegerCase{"HexZeroX", "0x1f", 31}, IntegerCase{"HexCapitalX", "0X10", 16},
                    IntegerCase{"NegativeHex", "  -$10z", -16}, IntegerCase{"HexWithoutDigits", "$", 0},
                    IntegerCase{"HexDigitsNeedThePrefix", "1F", 1}, IntegerCase{"ZeroAlone", "0", 0},
                    IntegerCase{"Largest", "2147483647", INT_MAX}, IntegerCase{"Smallest", "-2147483648", INT_MIN},
                    IntegerCase{"TooLargeClamped", "99999999999999999999", INT_MAX},
                    IntegerCase{"TooSmallClamped", "-99999999999999999999", INT_MIN},
                    IntegerCase{"HexTooLargeClamped", "$FFFFFFFF", INT_MAX}),
    testsupport::caseName<IntegerCase>);

// ---------------------------------------------------------------- alerta

TEST(AlertRoutine, ShowsAnErrorBoxTitledAlerta)
{
    std::vector<ui::Message> shown;
    // Setting a presenter returns the one it replaces. The lambda holds a reference to the local
    // vector, so it must not stay installed after this test.
    const ui::Presenter before = ui::setPresenter([&](const ui::Message& m) {
        shown.push_back(m);
        return true;
    });
    core::alerta(u8("El período no debe de ser mayor a 16 días"));
    // Restored before the ASSERT below, because a failed ASSERT returns at once and would leave
    // the lambda pointing at a destroyed vector.
    ui::setPresenter(before);

    // ASSERT rather than EXPECT, since reading shown[0] from an empty vector would be undefined.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u8("El período no debe de ser mayor a 16 días"));
    EXPECT_EQ(shown[0].title, u8("Alerta"));
    EXPECT_EQ(shown[0].icon, ui::Icon::Error);
}

// ---------------------------------------------------------------- random digits

bool onlyDigits(const QString& s)
{
    // Compares with ASCII '0' to '9' because QChar::isDigit would also accept the digits of other
    // scripts. An empty text passes, so callers check the length separately.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

struct RandomCase {
    const char* name;
    QString (*draw)(int);
};

class RandomRoutine : public testing::TestWithParam<RandomCase> { };

TEST_P(RandomRoutine, GivesNDecimalDigits)
{
    for (int n : {0, 1, 6, 40}) {
        const QString s = GetParam().draw(n);
        EXPECT_EQ(s.size(), n);
        EXPECT_TRUE(onlyDigits(s)) << qPrintable(s);
    }
    // A negative count is treated like zero.
    EXPECT_TRUE(GetParam().draw(-3).isEmpty());
}

// Calls in quick succession (the same clock tick) must not repeat themselves.
TEST_P(RandomRoutine, CallsInARowDiffer)
{
    // The set drops duplicates, so 50 entries mean 50 different draws. With 12 digits, 1225 pairs
    // against 10^12 values make a chance repeat about one in a billion.
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) seen.insert(GetParam().draw(12));
    EXPECT_EQ(seen.size(), 50);
}

TEST_P(RandomRoutine, EveryDigitEquallyLikely)
{
    // The bounds below lie 300 from the mean, about seven standard deviations, so an even
    // generator practically cannot fail by chance.
    const QString s = GetParam().draw(20000); // 2000 of each expected, sd about 42
    for (char d = '0'; d <= '9'; ++d) {
        const auto count = s.count(QLatin1Char(d));
        EXPECT_GT(count, 1700) << d;
        EXPECT_LT(count, 2300) << d;
    }
}

// Both generators go through the same three tests above, so they must keep the same contract.
INSTANTIATE_TEST_SUITE_P(Routines, RandomRoutine,
                         testing::Values(RandomCase{"GeneralPurpose", core::numero_aleatorio},
                                         RandomCase{"Secure", core::secureRandomDigits}),
                         testsupport::caseName<RandomCase>);

TEST(SecureTextRoutine, DrawsOnlyFromTheAlphabet)
{
    // Nine characters, one of them outside ASCII, which would show up if the routine worked on
    // bytes.
    const QString alphabet = u8("abcXYZ23ñ");
    const QString s = core::secureRandomText(3000, alphabet);
    ASSERT_EQ(s.size(), 3000);
    // Together with the next loop this checks both directions: every character of the alphabet
    // turns up, and nothing else does.
    for (QChar c : alphabet) EXPECT_GT(s.count(c), 200) << qPrintable(QString(c)); // about 333 each
    for (QChar c : s) EXPECT_TRUE(alphabet.contains(c));
    // With no characters to draw from, the result is empty whatever length was asked.
    EXPECT_TRUE(core::secureRandomText(5, QString()).isEmpty());
}

} // namespace
