/*
 * Computes the check digit that closes a bank reference. bankReference puts the base in capitals
 * and picks the rule by bank name; each rule gives every character a value, weights it by
 * position, reduces the product and adds it up. Both rules share the final step from sum to digit,
 * and nothing is kept between calls.
 */
#include "core/check_digits.h"
#include "core/text_routines.h"

namespace {

constexpr int kBankReferenceLength = 20;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isCapital(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// The outer remainder turns 10 into 0: a sum of 47 gives 3, a sum of 50 gives 0.
int checkDigitFor(int sum) { return (10 - sum % 10) % 10; }

// The one-digit value of a capital in the mod-10 rule: three runs A-I, J-R, S-Z.
int santanderLetter(QChar c)
{
    const int i = c.unicode() - 'A'; // 0..25
    if (i < 9) return i + 1;         // A-I
    if (i < 18) return i - 8;        // J-R
    return i - 17;                   // S-Z: 1..8
}

int bancomerValue(QChar c)
{
    if (isAsciiDigit(c)) return c.unicode() - '0';
    if (!isCapital(c)) return 0;
    const int i = c.unicode() - 'A' + 1; // A=1 .. Z=26
    if (c == QLatin1Char('R')) return 9; // the bank's table skips 18
    return i;
}

int digitSum(int n)
{
    int s = 0;
    for (; n > 0; n /= 10) s += n % 10;
    return s;
}

int digitalRoot(int n)
{
    while (n >= 10) n = digitSum(n);
    return n;
}

} // namespace

namespace core {

CheckDigitError::CheckDigitError(QChar character)
    : errors::Refused<>(QStringLiteral("Carácter no válido en la referencia: '%1'.").arg(character)), ch_(character)
{ }

// Example: "A12" adds 2*2, 1*1 and 1*2 from the right, 7 in all, so the result is "A123".
QString s_digito(const QString& base)
{
    const QString text = base.trimmed();
    int sum = 0;
    bool weightTwo = true; // the rightmost character weighs 2
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        int value;
        if (isAsciiDigit(c))
            value = c.unicode() - '0';
        else if (isCapital(c))
            value = santanderLetter(c);
        else
            throw CheckDigitError(c);
        sum += digitSum(value * (weightTwo ? 2 : 1));
        weightTwo = !weightTwo;
    }
    return text + QChar(u'0' + checkDigitFor(sum));
}

// Example: "A12" gives 1*4=4, 1*3=3 and 2*8=16, reduced to 7; the sum 14 needs 6, so "A126" is
// then padded.
QString digito_bancomer(const QString& base)
{
    static constexpr int kWeights[] = {4, 3, 8};
    const QString text = base.trimmed();
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) sum += digitalRoot(bancomerValue(text.at(i)) * kWeights[i % 3]);
    const QString withDigit = (text + QChar(u'0' + checkDigitFor(sum))).trimmed();
    return rellena_derecha(withDigit, kBankReferenceLength, QStringLiteral(" "));
}

QString bankReference(const QString& bank, const QString& base)
{
    // Without the capitals s_digito would refuse a lowercase letter and digito_bancomer would
    // count it as 0.
    const QString text = base.toUpper();
    if (bank.trimmed() == QLatin1String("SANTANDER")) return s_digito(text);
    return digito_bancomer(text);
}

} // namespace core
