#include "platform/text_decoder.h"
#include "platform/settings.h"
#include <array>
#include <optional>

namespace text {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Line (1-based) of the unit at index `at`, counting CR, LF and CR LF as one break.
template <typename Unit>
int lineOf(const Unit* units, qsizetype at)
{
    int line = 1;
    for (qsizetype i = 0; i < at; ++i) {
        if (units[i] == Unit('\n')) ++line;
        else if (units[i] == Unit('\r') && !(i + 1 < at && units[i + 1] == Unit('\n'))) ++line;
    }
    return line;
}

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

Decoded decodeUtf8(const QByteArray& bytes, qsizetype start)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = start;
    while (i < n) {
        const unsigned char b = p[i];
        int extra = 0;
        char32_t cp = 0, min = 0;
        if (b < 0x80) { ++i; continue; }
        if ((b & 0xE0) == 0xC0) { extra = 1; cp = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; cp = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; cp = b & 0x07; min = 0x10000; }
        else extra = -1;
        bool good = extra > 0;
        for (int k = 1; good && k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) { good = false; break; }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (good && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) good = false;
        if (!good)
            return failure(Encoding::Utf8, lineOf(reinterpret_cast<const char*>(p), i),
                           QStringLiteral("texto UTF-8 no válido (byte %1)").arg(hexByte(b)));
        i += extra + 1;
    }
    Decoded d;
    d.encoding = Encoding::Utf8;
    d.text = QString::fromUtf8(bytes.constData() + start, n - start);
    return d;
}

Decoded decodeUtf16(const QByteArray& bytes, bool littleEndian)
{
    const Encoding e = littleEndian ? Encoding::Utf16LE : Encoding::Utf16BE;
    const qsizetype body = bytes.size() - 2;
    QString out;
    out.resize(body / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + 2;
    for (qsizetype k = 0; k < body / 2; ++k) {
        const unsigned lo = p[2 * k], hi = p[2 * k + 1];
        out[k] = QChar(char16_t(littleEndian ? (hi << 8 | lo) : (lo << 8 | hi)));
    }
    const char16_t* u = reinterpret_cast<const char16_t*>(out.constData());
    const qsizetype n = out.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (QChar::isHighSurrogate(u[k])) {
            if (k + 1 < n && QChar::isLowSurrogate(u[k + 1])) { ++k; continue; }
        } else if (!QChar::isLowSurrogate(u[k])) {
            continue;
        }
        return failure(e, lineOf(u, k), QStringLiteral("texto UTF-16 no válido"));
    }
    if (body % 2)
        return failure(e, lineOf(u, n), QStringLiteral("texto UTF-16 incompleto al final"));
    Decoded d;
    d.encoding = e;
    d.text = out;
    return d;
}

Decoded decodeSingleByte(const QByteArray& bytes, Encoding e)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        char16_t c = p[i];
        if (e == Encoding::Windows1252 && c >= 0x80 && c <= 0x9F) {
            c = kCp1252High[c - 0x80];
            if (c == 0)
                return failure(e, lineOf(bytes.constData(), i),
                               QStringLiteral("el byte %1 no pertenece a la página de códigos Windows-1252")
                                   .arg(hexByte(p[i])));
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
    const QString name = appSettings().value(QStringLiteral("pagina_codigos"), QStringLiteral("Windows-1252")).toString();
    return codePageNamed(name).value_or(Encoding::Windows1252);
}

Decoded decode(const QByteArray& bytes, Encoding codePage)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return decodeUtf8(bytes, 3);
    if (bytes.startsWith("\xFF\xFE")) return decodeUtf16(bytes, true);
    if (bytes.startsWith("\xFE\xFF")) return decodeUtf16(bytes, false);
    switch (codePage) {
    case Encoding::Utf8: return decodeUtf8(bytes, 0);
    case Encoding::Utf16LE: return decodeUtf16(QByteArray("\xFF\xFE") + bytes, true);
    case Encoding::Utf16BE: return decodeUtf16(QByteArray("\xFE\xFF") + bytes, false);
    case Encoding::Windows1252:
    case Encoding::Latin1: return decodeSingleByte(bytes, codePage);
    }
    return decodeSingleByte(bytes, Encoding::Windows1252);
}

} // namespace text
