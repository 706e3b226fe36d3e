/*
 * Checks how the bytes of a text file become a string, either in one go through text::decode or
 * line by line through text::LineReader. The first tests pin decode to literal results: the
 * encoding picked, the text, and the line and Spanish message of a refusal. The piecewise test
 * then takes decode's answer as its reference and asks the reader to agree with it at several
 * piece sizes, so it shows agreement only and leans on the earlier tests for correctness.
 */
#include "platform/text_decoder.h"
#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using text::Encoding;

// Writes code units one by one without checking them, so a lone surrogate reaches the decoder as
// it stands. The mark is always written, which lets the cases pass Windows-1252 as the page and
// still expect UTF-16.
QByteArray utf16(const QString& s, bool le)
{
    QByteArray out(le ? "\xFF\xFE" : "\xFE\xFF", 2);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const char a = char(u & 0xFF), b = char(u >> 8);
        // The euro sign, 0x20AC, goes out as AC 20 in little endian and 20 AC in big endian.
        out.append(le ? a : b).append(le ? b : a);
    }
    return out;
}

TEST(TextDecoder, ByteOrderMarkOrCodePagePicksTheEncoding)
{
    const QString expected = QStringLiteral("PEÑA €\r\nNIÑO");
    struct Case {
        const char* name;
        QByteArray bytes;
        Encoding page;
        Encoding picked;
    };
    // The marked cases name Windows-1252 as their page, so only the mark can explain the encoding
    // picked. Literals are split before an "A" because a hex escape takes in every hex digit after
    // it: "\xD1A" would be one escape.
    const Case cases[] = {
        {"utf-8 mark",
         QByteArray("\xEF\xBB\xBFPE\xC3\x91"
                    "A \xE2\x82\xAC\r\nNI\xC3\x91O"),
         Encoding::Windows1252, Encoding::Utf8},
        {"utf-16le mark", utf16(expected, true), Encoding::Windows1252, Encoding::Utf16LE},
        {"utf-16be mark", utf16(expected, false), Encoding::Windows1252, Encoding::Utf16BE},
        {"windows-1252",
         QByteArray("PE\xD1"
                    "A \x80\r\nNI\xD1O"),
         Encoding::Windows1252, Encoding::Windows1252},
        {"utf-8 page, no mark",
         QByteArray("PE\xC3\x91"
                    "A \xE2\x82\xAC\r\nNI\xC3\x91O"),
         Encoding::Utf8, Encoding::Utf8},
    };
    for (const auto& c : cases) {
        const auto d = text::decode(c.bytes, c.page);
        ASSERT_TRUE(d.ok()) << c.name << ": " << d.error.toStdString();
        EXPECT_EQ(d.text, expected) << c.name;
        EXPECT_EQ(d.encoding, c.picked) << c.name;
    }
    // Latin-1 reads 0x80 as the control character, not the euro sign.
    EXPECT_EQ(text::decode(QByteArray("\x80"), Encoding::Latin1).text, QString(QChar(0x80)));
}

TEST(TextDecoder, RefusedByteNamesItsLine)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Encoding page;
        int line;
        const char* reason;
    };
    // For a broken UTF-8 sequence the message names its first byte: the truncated E2 82 is
    // reported as 0xE2.
    const Case cases[] = {
        {"undefined 1252 byte", QByteArray("uno\r\ndos\r\ntr\x81s"), Encoding::Windows1252, 3,
         "el byte 0x81 no pertenece a la página de códigos Windows-1252"},
        {"1252 byte after lone CR", QByteArray("a\rb\r\x8D"), Encoding::Windows1252, 3,
         "el byte 0x8D no pertenece a la página de códigos Windows-1252"},
        {"invalid utf-8 after mark",
         QByteArray("\xEF\xBB\xBF"
                    "a\nb\n\xC3(\n"),
         Encoding::Windows1252, 3, "texto UTF-8 no válido (byte 0xC3)"},
        {"truncated utf-8 at end", QByteArray("a\n\xE2\x82"), Encoding::Utf8, 2, "texto UTF-8 no válido (byte 0xE2)"},
        {"overlong utf-8", QByteArray("\xC0\xAF"), Encoding::Utf8, 1, "texto UTF-8 no válido (byte 0xC0)"},
        {"utf-8 surrogate", QByteArray("x\r\n\xED\xA0\x80"), Encoding::Utf8, 2, "texto UTF-8 no válido (byte 0xED)"},
        {"1252 bytes read as utf-8",
         QByteArray("PE\xD1"
                    "A"),
         Encoding::Utf8, 1, "texto UTF-8 no válido (byte 0xD1)"},
        {"lone utf-16 surrogate", utf16(QStringLiteral("a\nb") + QChar(0xD800) + QStringLiteral("c"), true),
         Encoding::Windows1252, 2, "texto UTF-16 no válido"},
    };
    for (const auto& c : cases) {
        const auto d = text::decode(c.bytes, c.page);
        EXPECT_FALSE(d.ok()) << c.name;
        EXPECT_EQ(d.errorLine, c.line) << c.name;
        EXPECT_EQ(d.error, QString::fromUtf8(c.reason)) << c.name;
        // A refusal hands back no partial text, even when good lines came before the bad byte.
        EXPECT_TRUE(d.text.isEmpty()) << c.name;
    }
}

TEST(TextDecoder, CodePageNames)
{
    EXPECT_EQ(text::codePageNamed(QStringLiteral("Windows-1252")), Encoding::Windows1252);
    EXPECT_EQ(text::codePageNamed(QStringLiteral("cp1252")), Encoding::Windows1252);
    EXPECT_EQ(text::codePageNamed(QStringLiteral("ISO-8859-1")), Encoding::Latin1);
    EXPECT_EQ(text::codePageNamed(QStringLiteral("utf-8")), Encoding::Utf8);
    // An unknown name gives an empty optional, not a default page.
    EXPECT_FALSE(text::codePageNamed(QStringLiteral("EBCDIC")).has_value());
}

// Read in pieces, a file gives the lines of its whole text and the same
// refusal, wherever a piece ends: in a CR LF, in a character of several bytes,
// in a UTF-16 unit, or where no line break comes for longer than a piece.
TEST(TextDecoder, ReadingInPiecesGivesTheLinesOfTheWholeText)
{
    // Forty characters exceed the three small piece sizes, so some pieces hold no line break.
    const QString largo = QString(40, QLatin1Char('L'));
    // Holds empty lines made by mixed breaks, and a last line starting with a character that takes
    // four bytes in UTF-8 and a surrogate pair in UTF-16.
    const QString content =
        QStringLiteral("PEÑA €\r\nNIÑO\r\rtres\n\r\n") + largo + QStringLiteral("\r\n\U0001D11E fin");
    struct Case {
        const char* name;
        QByteArray bytes;
        Encoding page;
    };
    const Case cases[] = {
        {"windows-1252",
         QByteArray("PE\xD1"
                    "A \x80\r\nNI\xD1O\r\rtres\n\r\n")
             + largo.toLatin1() + "\r\n\r\n",
         Encoding::Windows1252},
        {"utf-8 mark", QByteArray("\xEF\xBB\xBF") + content.toUtf8(), Encoding::Windows1252},
        {"utf-16le mark", utf16(content, true), Encoding::Windows1252},
        {"utf-16be mark", utf16(content + QStringLiteral("\r\n"), false), Encoding::Windows1252},
        {"empty", QByteArray(), Encoding::Windows1252},
        {"mark alone", QByteArray("\xEF\xBB\xBF"), Encoding::Windows1252},
        {"undefined 1252 byte", QByteArray("uno\r\ndos\r\ntr\x81s\r\ncuatro"), Encoding::Windows1252},
        {"invalid utf-8",
         QByteArray("\xEF\xBB\xBF"
                    "a\nb\n\xC3(\n"),
         Encoding::Windows1252},
        {"truncated utf-8 at end", QByteArray("a\n\xE2\x82"), Encoding::Utf8},
        {"lone utf-16 surrogate", utf16(QStringLiteral("a\r\nb") + QChar(0xD800) + QStringLiteral("c"), true),
         Encoding::Windows1252},
        {"odd utf-16 byte at end", utf16(QStringLiteral("a\r\nbc"), true) + "x", Encoding::Windows1252},
    };
    for (const auto& c : cases) {
        const text::Decoded whole = text::decode(c.bytes, c.page);
        QStringList expectedLines;
        if (whole.ok()) {
            QString t = whole.text;
            // CR LF must go first: replacing lone CRs before it would turn each pair into two
            // breaks.
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // Splitting keeps empty parts, so empty input and a mark alone both expect one empty
            // line, and text ending in a break expects an empty last line.
            expectedLines = t.split(QLatin1Char('\n'));
        }
        // The odd sizes can cut a UTF-16 unit in half; the largest takes each input in a single
        // piece.
        for (qsizetype pieceSize : {qsizetype(16), qsizetype(17), qsizetype(23), qsizetype(1) << 20}) {
            QBuffer b;
            b.setData(c.bytes);
            b.open(QIODevice::ReadOnly);
            text::LineReader r(b, c.page, pieceSize);
            QStringList readLines;
            QStringView l;
            while (r.next(l)) {
                // The view does not own its characters, so the line is copied before the next
                // call.
                readLines << l.toString();
                EXPECT_EQ(r.lineNumber(), readLines.size()) << c.name;
            }
            const std::string where = std::string(c.name) + ", pieces of " + std::to_string(pieceSize);
            EXPECT_EQ(r.errorLine(), whole.errorLine) << where;
            EXPECT_EQ(r.error(), whole.error) << where;
            // On a refusal only the error and its line are compared, as decode leaves no text to
            // check the lines already read against.
            if (whole.ok()) {
                EXPECT_EQ(readLines, expectedLines) << where;
                EXPECT_EQ(r.encoding(), whole.encoding) << where;
            }
        }
    }
}

} // namespace
