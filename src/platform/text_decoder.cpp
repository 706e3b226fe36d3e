/*
 * Turns the bytes of a text file into UTF-16 text, whole through decode() or line by line through
 * LineReader. Both take the encoding from encodingOf(), which looks at the first three bytes, and
 * pass what follows the mark to decodeAs(). LineReader keeps undecoded bytes in pending_ and the
 * decoded piece in text_; refill() moves whole lines from one to the other and next() cuts them
 * out. After a refused byte errorLine_ stays set and next() returns false from then on.
 */
#include "platform/text_decoder.h"
#include "platform/settings.h"
#include <algorithm>
#include <array>
#include <optional>

namespace text {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Line (1-based) of the unit at index `at`, counting CR, LF and CR LF as one break.
template <typename Unit> int lineOf(const Unit* units, qsizetype at)
{
    int line = 1;
    // A CR right before an LF is passed over and the LF counts for both. In `a CR LF b` with the
    // refused byte at index 4, the CR adds nothing, the LF adds one, and the answer is 2.
    for (qsizetype i = 0; i < at; ++i) {
        if (units[i] == Unit('\n'))
            ++line;
        else if (units[i] == Unit('\r') && !(i + 1 < at && units[i + 1] == Unit('\n')))
            ++line;
    }
    return line;
}

// `line` must be 1 or more, because Decoded::ok() reads 0 as success; lineOf() starts at 1, so its
// results qualify.
Decoded failure(Encoding e, int line, const QString& reason)
{
    Decoded d;
    d.encoding = e;
    d.errorLine = line;
    d.error = reason;
    return d;
}

QString hexByte(unsigned char b)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(unsigned(b), 2, 16, QLatin1Char('0')).toUpper();
}

// Checks the sequences by hand before converting, since QString::fromUtf8() puts replacement
// characters in place of bad input instead of failing. The error names the first byte of the bad
// sequence, even when a later byte is the wrong one.
Decoded decodeUtf8(const char* bytes, qsizetype n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        int extra = 0;
        char32_t cp = 0, min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else
            extra = -1;
        // `extra` is -1 for a byte that cannot start a sequence: 0x80..0xBF or 0xF8..0xFF.
        bool good = extra > 0;
        for (int k = 1; good && k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                good = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // `min` refuses a character written in more bytes than it needs: 0xC0 0xAF gives cp =
        // 0x2F, below 0x80. Surrogates and values past 0x10FFFF are not characters either.
        if (good && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) good = false;
        if (!good)
            return failure(Encoding::Utf8, lineOf(reinterpret_cast<const char*>(p), i),
                           QStringLiteral("texto UTF-8 no válido (byte %1)").arg(hexByte(b)));
        i += extra + 1;
    }
    Decoded d;
    d.encoding = Encoding::Utf8;
    d.text = QString::fromUtf8(bytes, n);
    return d;
}

Decoded decodeUtf16(const char* bytes, qsizetype body, bool littleEndian)
{
    const Encoding e = littleEndian ? Encoding::Utf16LE : Encoding::Utf16BE;
    QString out;
    out.resize(body / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype k = 0; k < body / 2; ++k) {
        // `lo` is the first byte and `hi` the second in both orders: 0xAC 0x20 read as little
        // endian and 0x20 0xAC as big endian both give 0x20AC.
        const unsigned lo = p[2 * k], hi = p[2 * k + 1];
        out[k] = QChar(char16_t(littleEndian ? (hi << 8 | lo) : (lo << 8 | hi)));
    }
    const char16_t* u = reinterpret_cast<const char16_t*>(out.constData());
    const qsizetype n = out.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (QChar::isHighSurrogate(u[k])) {
            if (k + 1 < n && QChar::isLowSurrogate(u[k + 1])) {
                ++k;
                continue;
            }
        } else if (!QChar::isLowSurrogate(u[k])) {
            continue;
        }
        return failure(e, lineOf(u, k), QStringLiteral("texto UTF-16 no válido"));
    }
    // Tested after the pairs, so a broken pair earlier in the text is the error reported.
    if (body % 2) return failure(e, lineOf(u, n), QStringLiteral("texto UTF-16 incompleto al final"));
    Decoded d;
    d.encoding = e;
    d.text = out;
    return d;
}

Decoded decodeSingleByte(const char* bytes, qsizetype n, Encoding e)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        // Outside 0x80..0x9F, and throughout Latin-1, the byte value is the character itself. The
        // table is asked only for that range, so a real zero byte passes: 0x80 becomes 0x20AC,
        // 0x81 finds a 0 and is refused.
        char16_t c = p[i];
        if (e == Encoding::Windows1252 && c >= 0x80 && c <= 0x9F) {
            c = kCp1252High[c - 0x80];
            if (c == 0)
                return failure(
                    e, lineOf(bytes, i),
                    QStringLiteral("el byte %1 no pertenece a la página de códigos Windows-1252").arg(hexByte(p[i])));
        }
        o[i] = QChar(c);
    }
    Decoded d;
    d.encoding = e;
    d.text = out;
    return d;
}

} // namespace

std::optional<Encoding> codePageNamed(const QString& name)
{
    const QString n = name.trimmed().toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (n == QLatin1String("windows1252") || n == QLatin1String("cp1252")) return Encoding::Windows1252;
    if (n == QLatin1String("iso88591") || n == QLatin1String("latin1")) return Encoding::Latin1;
    if (n == QLatin1String("utf8")) return Encoding::Utf8;
    return std::nullopt;
}

Encoding codePageSetting()
{
    const QString name =
        platform::appSettings().value(QStringLiteral("pagina_codigos"), QStringLiteral("Windows-1252")).toString();
    return codePageNamed(name).value_or(Encoding::Windows1252);
}

namespace {

// The encoding of a file that starts with `head` and the length of its mark.
std::pair<Encoding, int> encodingOf(const QByteArray& head, Encoding codePage)
{
    // A mark beats the code page given; an empty or shorter head matches no mark and gets the code
    // page.
    if (head.startsWith("\xEF\xBB\xBF")) return {Encoding::Utf8, 3};
    if (head.startsWith("\xFF\xFE")) return {Encoding::Utf16LE, 2};
    if (head.startsWith("\xFE\xFF")) return {Encoding::Utf16BE, 2};
    return {codePage, 0};
}

Decoded decodeAs(const char* bytes, qsizetype n, Encoding e)
{
    switch (e) {
    case Encoding::Utf8: return decodeUtf8(bytes, n);
    case Encoding::Utf16LE: return decodeUtf16(bytes, n, true);
    case Encoding::Utf16BE: return decodeUtf16(bytes, n, false);
    case Encoding::Windows1252:
    case Encoding::Latin1: return decodeSingleByte(bytes, n, e);
    }
    return decodeSingleByte(bytes, n, Encoding::Windows1252);
}

} // namespace

Decoded decode(const QByteArray& bytes, Encoding codePage)
{
    const auto [e, mark] = encodingOf(bytes.left(3), codePage);
    return decodeAs(bytes.constData() + mark, bytes.size() - mark, e);
}

LineReader::LineReader(QIODevice& in, Encoding codePage, qsizetype pieceBytes)
    : in_(in), piece_(std::max<qsizetype>(pieceBytes, 16))
{
    QByteArray head;
    // A read may give fewer bytes than asked, so this goes on until three are there or a read
    // gives nothing. What follows the mark is already text and goes to pending_.
    while (head.size() < 3) {
        const QByteArray more = in_.read(3 - head.size());
        if (more.isEmpty()) break;
        head += more;
    }
    const auto [e, mark] = encodingOf(head, codePage);
    encoding_ = e;
    pending_ = head.mid(mark);
}

// `at` is a byte offset with a whole unit behind it. For UTF-16 both bytes are tested, since 0x0A
// may be half of another character, as in U+010A. In UTF-8 the bytes of longer sequences are 0x80
// or above, so one byte is enough.
bool LineReader::unitIsBreak(qsizetype at) const
{
    const char* p = pending_.constData() + at;
    if (encoding_ == Encoding::Utf16LE) return p[1] == 0 && (p[0] == '\n' || p[0] == '\r');
    if (encoding_ == Encoding::Utf16BE) return p[0] == 0 && (p[1] == '\n' || p[1] == '\r');
    return *p == '\n' || *p == '\r';
}

bool LineReader::unitIsCr(qsizetype at) const
{
    const char* p = pending_.constData() + at;
    if (encoding_ == Encoding::Utf16LE) return p[0] == '\r' && p[1] == 0;
    if (encoding_ == Encoding::Utf16BE) return p[0] == 0 && p[1] == '\r';
    return *p == '\r';
}

bool LineReader::refill()
{
    if (atEnd_) return false;
    const int unit = (encoding_ == Encoding::Utf16LE || encoding_ == Encoding::Utf16BE) ? 2 : 1;
    // Whole lines only: a piece ends after its last line break, so that no
    // character and no CR LF is cut in two, and a refused byte is found on
    // its own line. A CR as the last unit read may be the first half of a
    // CR LF: it waits for the next piece.
    qsizetype cut = -1;
    while (cut < 0) {
        const qsizetype seen = pending_.size() / unit;
        const QByteArray more = in_.read(piece_);
        if (more.isEmpty())
            atEnd_ = true;
        else
            pending_ += more;
        const qsizetype units = pending_.size() / unit;
        if (atEnd_) {
            cut = pending_.size();
            break;
        }
        // Searches backwards for the last break. The last unit kept from before is looked at
        // again, as it may be a CR that was put off. With `ab LF cd CR` read, the cut is 3 and `cd
        // CR` waits for the next search.
        for (qsizetype k = units - 1; k >= std::max<qsizetype>(0, seen - 1); --k) {
            if (!unitIsBreak(k * unit)) continue;
            if (k == units - 1 && unitIsCr(k * unit)) continue;
            cut = (k + 1) * unit;
            break;
        }
    }
    if (atEnd_ && unit == 2 && pending_.size() % 2) {
        // A last odd byte: what the whole text would say, on the last line.
        Decoded d = decodeAs(pending_.constData(), pending_.size() - 1, encoding_);
        if (d.ok())
            d = failure(encoding_, lineOf(reinterpret_cast<const char16_t*>(d.text.constData()), d.text.size()),
                        QStringLiteral("texto UTF-16 incompleto al final"));
        errorLine_ = linesBefore_ + d.errorLine;
        error_ = d.error;
        return false;
    }
    Decoded d = decodeAs(pending_.constData(), cut, encoding_);
    pending_.remove(0, cut);
    if (!d.ok()) {
        errorLine_ = linesBefore_ + d.errorLine;
        error_ = d.error;
        return false;
    }
    text_ = std::move(d.text);
    at_ = 0;
    return true;
}

bool LineReader::next(QStringView& line)
{
    if (done_ || errorLine_) return false;
    for (;;) {
        const QChar* p = text_.constData();
        const qsizetype n = text_.size();
        for (qsizetype i = at_; i < n; ++i) {
            if (p[i] != QLatin1Char('\n') && p[i] != QLatin1Char('\r')) continue;
            line = QStringView(text_).mid(at_, i - at_);
            // Steps over the LF of a CR LF, which would otherwise give an extra empty line;
            // refill() never parts the two.
            if (p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n')) ++i;
            at_ = i + 1;
            number_ = ++linesBefore_;
            return true;
        }
        // The rest of the piece starts the next line; the pieces are whole lines
        // until the last, which ends the text.
        const QString rest = text_.mid(at_);
        if (!atEnd_ && refill()) {
            if (!rest.isEmpty()) text_.prepend(rest);
            continue;
        }
        if (errorLine_) return false;
        // The text after the last break is given once even when empty: an input with no bytes
        // yields one empty line, number 1.
        text_ = rest;
        at_ = 0;
        line = QStringView(text_);
        number_ = ++linesBefore_;
        done_ = true;
        return true;
    }
}

} // namespace text
