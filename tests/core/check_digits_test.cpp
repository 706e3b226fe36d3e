#include "core/check_digits.h"
#include "support/param_names.h"
#include <gtest/gtest.h>

namespace {

struct DigitCase {
    const char* name;
    const char* base;
    const char* expected; // for the 4-3-8 rule: before the padding to 20
};

QString padded20(const char* s) { return QString::fromUtf8(s).leftJustified(20, QLatin1Char(' ')); }

// ---------------------------------------------------------------- mod-10 rule

class SantanderDigit : public testing::TestWithParam<DigitCase> { };

TEST_P(SantanderDigit, AppendsTheDigit)
{
    const DigitCase& c = GetParam();
    EXPECT_EQ(core::s_digito(QString::fromUtf8(c.base)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(CheckDigits, SantanderDigit,
                         testing::Values(
                             // letters 123123, products 6 2 2 3 4 1 from the right, digit sum 18
                             DigitCase{"WorkedExample", "ABC123", "ABC1232"},
                             // 187: products 14 8 2, 14 adds 1 + 4, sum 15
                             DigitCase{"ProductDigitsAdded", "AZ7", "AZ75"},
                             // R is 9, 9 x 2 = 18 adds 9
                             DigitCase{"SumBelowTen", "R", "R1"},
                             // 9 x 2 adds 9, 1 x 1: sum 10
                             DigitCase{"MultipleOfTenGivesZero", "19", "190"},
                             // thirteen nines add 117, the 6 weighs 1: sum 123
                             DigitCase{"SumAboveHundred", "69999999999999", "699999999999997"},
                             // each run of letters starts again at 1: I 9, J 1, R 9, S 1, Z 8
                             DigitCase{"LetterRuns", "IJ", "IJ9"},       // J 1x2=2, I 9x1=9: 11
                             DigitCase{"LetterRunStartsAtS", "S", "S8"}, // 1x2 = 2
                             DigitCase{"BlanksAroundRemoved", "  ABC123  ", "ABC1232"}, DigitCase{"Empty", "", "0"}),
                         testsupport::caseName<DigitCase>);

struct BadCharacterCase {
    const char* name;
    const char* base;
    char16_t bad;
};

class SantanderDigitRefuses : public testing::TestWithParam<BadCharacterCase> { };

TEST_P(SantanderDigitRefuses, NamesTheCharacter)
{
    const BadCharacterCase& c = GetParam();
    try {
        core::s_digito(QString::fromUtf8(c.base));
        FAIL() << "no error for " << c.base;
    } catch (const core::CheckDigitError& e) {
        EXPECT_EQ(e.character(), QChar(c.bad));
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("'%1'").arg(QChar(c.bad)))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(CheckDigits, SantanderDigitRefuses,
                         testing::Values(BadCharacterCase{"SmallLetter", "abc123", u'c'}, // scanned from the right
                                         BadCharacterCase{"BlankInside", "AB 12", u' '},
                                         BadCharacterCase{"Sign", "A-1", u'-'},
                                         BadCharacterCase{"CapitalOutsideAtoZ", "PEÑA1", u'Ñ'}),
                         testsupport::caseName<BadCharacterCase>);

// ---------------------------------------------------------------- 4-3-8 rule

class BancomerDigit : public testing::TestWithParam<DigitCase> { };

TEST_P(BancomerDigit, AppendsTheDigitAndFitsTwentyCharacters)
{
    const DigitCase& c = GetParam();
    const QString result = core::digito_bancomer(QString::fromUtf8(c.base));
    EXPECT_EQ(result, padded20(c.expected));
    EXPECT_EQ(result.size(), 20);
}

INSTANTIATE_TEST_SUITE_P(
    CheckDigits, BancomerDigit,
    testing::Values(
        // products 4 6 24 4 6 24, reduced 4 6 6 4 6 6, sum 32
        DigitCase{"WorkedExample", "ABC123", "ABC1238"},
        // 4, 78 -> 15 -> 6, 56 -> 11 -> 2: sum 12
        DigitCase{"ProductsReducedRepeatedly", "AZ7", "AZ78"},
        // R counts 9: 36 -> 9
        DigitCase{"SumBelowTen", "R", "R1"},
        // 36 27 56 reduce to 9 9 2: sum 20
        DigitCase{"MultipleOfTenGivesZero", "997", "9970"},
        // Q is 17 (x4 = 68 -> 14 -> 5), S is 19 (x3 = 57 -> 12 -> 3): sum 8
        DigitCase{"LettersPastNine", "QS", "QS2"},
        // small letters, blanks inside and signs count 0: only the 1 (x8 -> 8) counts
        DigitCase{"SmallLettersCountZero", "ab1", "ab12"}, DigitCase{"SignsAndBlanksCountZero", "- 1", "- 12"},
        // nineteen nines: every product reduces to 9, sum 171
        DigitCase{"NineteenCharactersGiveExactlyTwenty", "9999999999999999999", "99999999999999999999"},
        // the bank's field holds 20: the digit falls off a base of 20
        DigitCase{"TwentyCharactersLoseTheDigit", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
        DigitCase{"LongerBaseCut", "ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRST"},
        DigitCase{"BlanksAroundRemoved", "  ABC123 ", "ABC1238"}),
    testsupport::caseName<DigitCase>);

// ---------------------------------------------------------------- by bank

struct BankCase {
    const char* name;
    const char* bank;
    const char* base;
    const char* expected;
};

class BankReferenceDigit : public testing::TestWithParam<BankCase> { };

TEST_P(BankReferenceDigit, FollowsTheBanksRule)
{
    const BankCase& c = GetParam();
    EXPECT_EQ(core::bankReference(QString::fromUtf8(c.bank), QString::fromUtf8(c.base)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    CheckDigits, BankReferenceDigit,
    testing::Values(BankCase{"SantanderNotPadded", "SANTANDER", "ABC123", "ABC1232"},
                    BankCase{"BancomerPaddedToTwenty", "BANCOMER", "ABC123", "ABC1238             "},
                    BankCase{"AnyOtherBankIsBancomer", "", "ABC123", "ABC1238             "},
                    // small letters would count 0 under the 4-3-8 rule and fail under mod-10
                    BankCase{"SchoolCodeUpperCasedForBancomer", "BANCOMER", "abc123", "ABC1238             "},
                    BankCase{"SchoolCodeUpperCasedForSantander", "SANTANDER", "abc123", "ABC1232"},
                    // the books reference carries its own digit
                    BankCase{"BooksLetterBeforeDigit", "SANTANDER", "ABC123L", "ABC123L6"}),
    testsupport::caseName<BankCase>);

} // namespace
