/*
 * Text helpers for the screens: cutting and padding, numbers to text, text to integer, random
 * codes, and text to HTML. The number formatters share one path: a double or a Money becomes a
 * Decimal, rounded works on its digits, splitFixed separates the whole part from the fraction, and
 * fixedText or maskFormat lays them out. Rounding on decimal digits instead of binary values makes
 * the result agree with the number as people read it. NaN and infinities never enter a Decimal;
 * the public functions handle them first. The random functions draw from two different generators,
 * so the choice between them matters.
 */
#include "core/text_routines.h"
#include "platform/money.h"
#include "platform/ui/messages.h"
#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A finite number as decimal digits: value = (negative ? -1 : 1) * digits * 10^exponent.
// digits has no leading or trailing zeros; empty means zero.
struct Decimal {
    // Can stay set on a zero, so code that writes the sign must also check that digits is not
    // empty.
    bool negative = false;
    std::string digits;
    int exponent = 0;

    // 2.5 is held as "25" with exponent -1 and shows 1 decimal; 300 is "3" with exponent 2 and
    // shows none.
    int decimalsShown() const { return exponent < 0 ? -exponent : 0; }
};

// Brings digits to the form Decimal promises without changing the value: "00120" with exponent -2
// becomes "12" with exponent -1, both 1.2.
void normalize(Decimal& d)
{
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    d.digits.erase(0, first);
    const auto last = d.digits.find_last_not_of('0');
    // Must come before the erase, since it counts the trailing zeros from the size that still
    // includes them.
    d.exponent += int(d.digits.size() - 1 - last);
    d.digits.erase(last + 1);
}

// Fifteen significant digits: the precision a double carries faithfully, so that
// 0.1 + 0.2 reads 0.3 and 2.675 is rounded as the text it is written with.
Decimal fromDouble(double x)
{
    Decimal d;
    d.negative = std::signbit(x);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr); // "d.dddddddddddddde+XX"
    const auto e = s.find('e');
    // Takes the digit before the point and the 14 after it, leaving the point out.
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    // The digits are now read as a whole number, so the exponent drops by 14: 2.675 is
    // 267500000000000 with exponent -14, and normalize makes it "2675" with exponent -3.
    d.exponent = std::stoi(s.substr(e + 1)) - int(d.digits.size() - 1);
    normalize(d);
    return d;
}

Decimal fromMoney(platform::Money m)
{
    Decimal d;
    const int64_t c = m.cents();
    d.negative = c < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t a = c < 0 ? uint64_t(0) - uint64_t(c) : uint64_t(c);
    d.digits = std::to_string(a);
    d.exponent = -2;
    normalize(d);
    return d;
}

// Half away from zero to the given number of decimals.
Decimal rounded(Decimal d, int decimals)
{
    // For 2.675 to 2 decimals cut is 1: the dropped 5 rounds up and 267 becomes 268, giving 2.68.
    const int cut = -d.exponent - decimals; // digits to drop on the right
    if (cut <= 0 || d.digits.empty()) return d;
    const int size = int(d.digits.size());
    // The first dropped place is then a zero in front of the digits, so the value rounds to zero:
    // 0.0004 to 2 decimals has cut 2 and size 1.
    if (cut > size) {
        d.digits.clear();
    } else {
        const bool up = d.digits[size - cut] >= '5';
        d.digits.erase(size - cut);
        if (up) {
            int i = int(d.digits.size()) - 1;
            // Carries through the nines: 9.99 to 1 decimal leaves 99, which turns to 00 and gains
            // a leading 1, so 10.0. When all digits were dropped, as with 0.005 to 2 decimals, the
            // inserted 1 gives 0.01.
            for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
            if (i >= 0)
                ++d.digits[i];
            else
                d.digits.insert(d.digits.begin(), '1');
        }
    }
    d.exponent = -decimals;
    normalize(d);
    return d;
}

// The whole part's digits ("" for zero) and the fraction's, the latter padded to
// decimals. d must already be rounded to decimals.
void splitFixed(const Decimal& d, int decimals, std::string& whole, std::string& frac)
{
    if (d.digits.empty()) {
        whole.clear();
        frac.clear();
    } else if (d.exponent >= 0) {
        whole = d.digits + std::string(d.exponent, '0');
        frac.clear();
    } else {
        // Number of digits before the decimal point: "268" with exponent -2 gives 1, so "2" and
        // "68"; "5" with exponent -2 gives -1, so the fraction is "05".
        const int point = int(d.digits.size()) + d.exponent;
        if (point > 0) {
            whole = d.digits.substr(0, point);
            frac = d.digits.substr(point);
        } else {
            whole.clear();
            frac = std::string(-point, '0') + d.digits;
        }
    }
    frac.resize(std::max<size_t>(frac.size(), size_t(decimals)), '0');
}

QString fixedText(const Decimal& value, int decimals)
{
    const Decimal d = rounded(value, decimals);
    std::string whole, frac;
    splitFixed(d, decimals, whole, frac);
    std::string s;
    // The sign is judged after rounding, so -0.04 to 1 decimal reads 0.0.
    if (d.negative && !d.digits.empty()) s += '-'; // no "-0.0"
    s += whole.empty() ? "0" : whole;
    if (decimals > 0) s += '.' + frac;
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString nonFinite(double x)
{
    if (std::isnan(x)) return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString rightAligned(const QString& text, int width)
{
    // Text longer than the width is returned whole, never cut.
    return text.size() >= width ? text : text.rightJustified(width, QLatin1Char(' '));
}

QString overflowMark(qsizetype length)
{
    static const QString mark = QStringLiteral("***.**");
    // Length 8 gives two blanks and the mark; length 4 keeps just its first four characters.
    if (length > mark.size()) return QString(length - mark.size(), QLatin1Char(' ')) + mark;
    return mark.left(length);
}

// Fills the mask from left to right, with 0 and 9 both standing for a digit place. A null value
// stands for a number that is not finite and gives the overflow mark. For example "999,999.99"
// with 1234.5 is first written as 001,234.50, then its leading zeros are blanked to give "
// 1,234.50".
QString maskFormat(const QString& mascara, const Decimal* value)
{
    QString format = mascara;
    format.replace(QLatin1Char('9'), QLatin1Char('0'));
    if (!value) return overflowMark(format.size());

    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const qsizetype intEnd = point < 0 ? format.size() : point;
    const bool thousands = format.contains(QLatin1Char(','));
    const int intPlaces = int(format.left(intEnd).count(QLatin1Char('0')));
    const int fracPlaces = point < 0 ? 0 : int(format.mid(point + 1).count(QLatin1Char('0')));

    const Decimal d = rounded(*value, fracPlaces);
    std::string whole, frac;
    splitFixed(d, fracPlaces, whole, frac);
    // Gives each whole place a digit; the zeros added here are blanked again at the end.
    if (int(whole.size()) < intPlaces) whole.insert(0, intPlaces - whole.size(), '0');

    QString out;
    if (d.negative && !d.digits.empty()) out += QLatin1Char('-');

    const int n = int(whole.size());
    const QString digits = QString::fromLatin1(whole.data(), qsizetype(whole.size()));
    const QString grouped = thousands ? platform::groupThousands(digits) : digits;
    // For "1,234" this is 0, 2, 3, 4 and the end 5, so writing the first digit takes "1," along
    // with its comma.
    std::vector<qsizetype> startOf; // where each whole digit starts in `grouped`, then its end
    for (qsizetype i = 0; i < grouped.size(); ++i)
        if (grouped.at(i) != QLatin1Char(',')) startOf.push_back(i);
    startOf.push_back(grouped.size());
    int nextWhole = 0;
    auto emitWhole = [&](int upTo) { // writes whole digits [nextWhole, upTo), each with the comma after it
        if (upTo <= nextWhole) return;
        out += grouped.mid(startOf[nextWhole], startOf[upTo] - startOf[nextWhole]);
        nextWhole = upTo;
    };
    int placeSeen = 0;
    int nextFrac = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (i < intEnd) {
            if (c == QLatin1Char('0')) {
                // The first place also takes the digits the mask has no room for.
                ++placeSeen;
                // With 7 digits and 6 places the first place writes up to digit 2 and each later
                // place one more. With no surplus it is one digit per place.
                emitWhole(n - intPlaces + placeSeen);
            } else if (c != QLatin1Char(',')) {
                out += c;
            }
        } else if (i == point) {
            emitWhole(n); // a mask without whole places
            if (fracPlaces > 0) out += QLatin1Char('.');
        } else if (c == QLatin1Char('0')) {
            // Stays in range because frac has exactly fracPlaces characters after rounding and
            // padding.
            out += QLatin1Char(frac[nextFrac++]);
        } else if (c != QLatin1Char(',') && c != QLatin1Char('.')) {
            out += c;
        }
    }
    // Covers a mask with neither whole places nor a point; otherwise the digits are already out
    // and this does nothing.
    emitWhole(n);

    // Too wide for the mask: 1234567.5 in "999,999.99" needs 12 characters against 10, so the mark
    // replaces the number.
    if (out.size() > format.size()) return overflowMark(format.size());
    // Stops at the first character that is neither zero nor comma, so a leading sign or literal
    // keeps the zeros after it.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) != QLatin1Char('0') && out.at(i) != QLatin1Char(',')) break;
        out[i] = QLatin1Char(' ');
    }
    return out;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

} // namespace

namespace core {

QString copia(const QString& content, int position, int count)
{
    // Positions count from 1 and lower ones are taken as 1: copia("abcdef", 2, 3) is "bcd". The
    // maximum is taken before subtracting, so even the lowest int cannot overflow.
    const qsizetype start = std::max(position, 1) - 1;
    if (count <= 0 || start >= content.size()) return QString();
    return content.mid(start, count);
}

QString replica(const QString& content, int n) { return n <= 0 ? QString() : content.repeated(n); }

QString izquierda(const QString& content, int n)
{
    return n <= 0 ? QString() : content.left(n); // left() of a negative n is the whole text
}

QString derecha(const QString& content, int n) { return n <= 0 ? QString() : content.right(n); }

QString rellena_izquierda(const QString& content, int n, const QString& padding)
{
    const QString s = izquierda(content, n);
    // "7" to width 3 with "0" gives "007". Longer content keeps its first n characters. The
    // padding is repeated once per missing place, so it must be one character for the width to
    // hold.
    return replica(padding, n - int(s.size())) + s;
}

QString rellena_derecha(const QString& content, int n, const QString& padding)
{
    const QString s = izquierda(content, n);
    return s + replica(padding, n - int(s.size()));
}

void alerta(const QString& messageText) { ui::error(messageText, QStringLiteral("Alerta")); }

QString numero_a_texto(int colWidth, double number)
{
    if (!std::isfinite(number)) return rightAligned(nonFinite(number), colWidth);
    const Decimal d = fromDouble(number);
    // Whether a decimal is shown is decided before rounding: 3 reads 3, 2.25 reads 2.3 and 2.96
    // reads 3.0.
    return rightAligned(fixedText(d, d.decimalsShown() > 0 ? 1 : 0), colWidth);
}

QString numero_a_texto_10(double number)
{
    if (!std::isfinite(number)) return rightAligned(nonFinite(number), 10);
    const Decimal d = fromDouble(number);
    return rightAligned(fixedText(d, d.decimalsShown()), 10);
}

QString numero_a_texto_dec(int colWidth, int decimals, double number)
{
    if (!std::isfinite(number)) return rightAligned(nonFinite(number), colWidth);
    return rightAligned(fixedText(fromDouble(number), std::max(decimals, 0)), colWidth);
}

QString numero_a_texto_dec(int colWidth, int decimals, platform::Money amountValue)
{
    // Starts from whole cents, so the amount never passes through a double.
    return rightAligned(fixedText(fromMoney(amountValue), std::max(decimals, 0)), colWidth);
}

QString formato_mascara(const QString& mascara, double number)
{
    if (!std::isfinite(number)) return maskFormat(mascara, nullptr);
    const Decimal d = fromDouble(number);
    return maskFormat(mascara, &d);
}

QString formato_mascara(const QString& mascara, platform::Money amountValue)
{
    const Decimal d = fromMoney(amountValue);
    return maskFormat(mascara, &d);
}

int texto_a_entero(const QString& content)
{
    // Reads leading blanks, a sign, an optional $ or 0x for hexadecimal, then digits up to the
    // first character that is not one: " -42abc" gives -42 and "$1F" gives 31. Text without digits
    // gives 0.
    qsizetype i = 0;
    const qsizetype n = content.size();
    while (i < n && content.at(i) == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (content.at(i) == QLatin1Char('+') || content.at(i) == QLatin1Char('-'))) {
        negative = content.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && content.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && content.at(i) == QLatin1Char('0')
               && (content.at(i + 1) == QLatin1Char('x') || content.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Kept below INT_MAX + 1 so that any longer run of digits clamps, never overflows.
    constexpr int64_t kCap = int64_t(INT_MAX) + 1;
    int64_t value = 0;
    for (; i < n; ++i) {
        const int digit = hexValue(content.at(i));
        // hexValue knows the letters in either base, so in decimal the comparison with base is
        // what stops at an "a".
        if (digit < 0 || digit >= base) break;
        value = std::min(value * base + digit, kCap);
    }
    // The cap is one above INT_MAX so that INT_MIN can still be reached on the negative side.
    if (negative) return int(std::max(-value, int64_t(INT_MIN)));
    return int(std::min(value, int64_t(INT_MAX)));
}

QString numero_aleatorio(int n)
{
    // The process-wide generator, so two calls in the same clock tick still differ.
    QString s;
    // Leading zeros can occur, so the result is text of n digits and not a number. Codes that must
    // be hard to guess belong to secureRandomDigits.
    for (int i = 0; i < n; ++i) s += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return s;
}

QString secureRandomDigits(int n) { return secureRandomText(n, QStringLiteral("0123456789")); }

QString secureRandomText(int n, const QString& alphabet)
{
    const quint64 m = quint64(alphabet.size());
    // An empty alphabet must leave here, before the remainder by m below.
    if (n <= 0 || m == 0) return QString();
    // Draws at or above the last whole multiple of m are discarded: every
    // character then has exactly the same chance.
    const quint64 range = quint64(1) << 32;
    // With 10 characters the limit is 4294967290, so the top 6 of the 4294967296 possible draws
    // are thrown away.
    const quint64 limit = range - range % m;
    QString s;
    s.reserve(n);
    while (s.size() < n) {
        const quint64 v = QRandomGenerator::system()->generate();
        if (v < limit) s += alphabet.at(qsizetype(v % m));
    }
    return s;
}

QString GenerarClave(int iSilabas, int iNumeros)
{
    static const QString consonants = QStringLiteral("bcdfghjklmnprstvwxy");
    static const QString vowels = QStringLiteral("aeio");
    QRandomGenerator* g = QRandomGenerator::system();
    QString r;
    for (int i = 0; i < iSilabas; ++i) {
        r += consonants[int(g->bounded(quint32(consonants.size())))];
        r += vowels[int(g->bounded(quint32(vowels.size())))];
    }
    // Only the low byte counts: 256 adds no digits and 258 adds two.
    const int n = iNumeros & 0xFF; // taken as a byte
    if (n == 1) {
        r += QString::number(g->bounded(9));
    } else if (n >= 2) {
        // At most nine digits. For 3, base becomes 100 and the draw from 0 to 899 gives 100 to
        // 999.
        const int m = qMin(n, 9);
        qint64 base = 1;
        for (int i = 1; i < m; ++i) base *= 10;
        // [10^(m-1), 10^m): m digits, the first never 0.
        r += QString::number(base + qint64(g->bounded(quint64(9 * base))));
    }
    return r;
}

QString StringToHtml(const QString& Tex)
{
    static const QHash<QChar, QString> table{
        {QChar(0xE1), QStringLiteral("&aacute;")}, {QChar(0xE9), QStringLiteral("&eacute;")},
        {QChar(0xED), QStringLiteral("&iacute;")}, {QChar(0xF3), QStringLiteral("&oacute;")},
        {QChar(0xFA), QStringLiteral("&uacute;")}, {QChar(0xC1), QStringLiteral("&Aacute;")},
        {QChar(0xC9), QStringLiteral("&Eacute;")}, {QChar(0xCD), QStringLiteral("&Iacute;")},
        {QChar(0xD3), QStringLiteral("&Oacute;")}, {QChar(0xDA), QStringLiteral("&Uacute;")},
        {QChar(0xFC), QStringLiteral("&uuml;")},   {QChar(0xF1), QStringLiteral("&ntilde;")},
        {QChar(0xDC), QStringLiteral("&Uuml;")},   {QChar(0xD1), QStringLiteral("&Ntilde;")},
        {QChar(0xA1), QStringLiteral("&#161;")},   {QChar(0xBF), QStringLiteral("&#191;")},
        {QChar('<'), QStringLiteral("&lt;")},      {QChar('>'), QStringLiteral("&gt;")},
        {QChar('"'), QStringLiteral("&quote;")},   {QChar(0xA9), QStringLiteral("&copy;")},
        {QChar(0xAE), QStringLiteral("&reg;")},    {QChar('$'), QStringLiteral("&#36;")},
        {QChar('%'), QStringLiteral("&#37;")},     {QChar('?'), QStringLiteral("&#63;")},
        {QChar('='), QStringLiteral("&#61;")},     {QChar('@'), QStringLiteral("&#64;")},
        {QChar(0xA2), QStringLiteral("&#162;")},   {QChar(0xA3), QStringLiteral("&#163;")},
        {QChar(0x20AC), QStringLiteral("&#128;")}, {QChar('!'), QStringLiteral("&#33;")},
        {QChar('#'), QStringLiteral("&#35;")},     {QChar('/'), QStringLiteral("&#47;")},
        {QChar('\\'), QStringLiteral("&#92;")},
    };
    // Stands in for a line break during the loop. None of its characters is in the table, and the
    // tag is written straight to the output, so its own signs are not converted. A lone carriage
    // return or line feed is copied as it is.
    static const QString marker = QStringLiteral("[xSx]");
    QString s = Tex;
    s.replace(QStringLiteral("\r\n"), marker);
    QString out;
    out.reserve(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (QStringView(s).mid(i, marker.size()) == marker) {
            out += QStringLiteral("<br>");
            // One less than the marker's length, because the loop adds the last step.
            i += marker.size() - 1;
            continue;
        }
        const auto it = table.constFind(s.at(i));
        out += it == table.constEnd() ? QString(s.at(i)) : *it;
    }
    return out;
}

} // namespace core
