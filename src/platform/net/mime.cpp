/*
 * Turns a MailMessage into the bytes of a mail: headers first, then one HTML part or a nested pair
 * of plain text and HTML. buildMime() drives the helpers, which encode header texts and wrap
 * bodies in base64. Nothing is kept between calls; each message draws fresh random values for its
 * Message-ID and its boundaries.
 */
#include "platform/net/mime.h"
#include <QRandomGenerator>

namespace net {

namespace {

bool plainAscii(const QString& t)
{
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// Cuts the base64 into lines of 76 characters, each closed by CRLF: 100 bytes become 136
// characters, so lines of 76 and 60. Empty data gives no line at all.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
    return out;
}

// The underscore is not in the base64 alphabet, so a boundary cannot turn up inside an encoded
// body.
QByteArray boundary() { return "=_nubra_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36); }

QByteArray textPart(const char* type, const QString& text)
{
    return QByteArray("Content-Type: ") + type
           + "; charset=UTF-8\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n"
           + base64Lines(text.toUtf8());
}

QByteArray mailbox(const QString& name, const QString& address)
{
    if (name.isEmpty()) return '<' + address.toUtf8() + '>';
    // A display name of letters, digits and blanks goes as it is; anything else is encoded.
    bool simple = plainAscii(name);
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == ' ')) simple = false;
    return (simple ? name.toUtf8() : encodeHeaderText(name)) + " <" + address.toUtf8() + '>';
}

} // namespace

bool isSingleLine(const QString& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains(QChar(0));
}

QByteArray encodeHeaderText(const QString& text)
{
    if (plainAscii(text)) return text.toUtf8();
    // Each encoded word holds at most 45 bytes of UTF-8 (60 in base64, under the
    // 75-character limit), cut on character boundaries.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, len).toUtf8();
        // Flushed before the character that would overflow: of 30 two-byte letters, 22 (44 bytes)
        // fill the first word and 8 go into the second.
        if (chunk.size() + ch.size() > 45) flush();
        chunk += ch;
        i += len - 1;
    }
    flush();
    return out;
}

// Addresses go into the headers as given, so a caller must test them with isSingleLine() first, as
// Smtp::send() does.
QByteArray buildMime(const MailMessage& m, const QDateTime& date)
{
    QByteArray h;
    h += "From: " + mailbox(m.fromName, m.fromAddress) + "\r\n";
    QByteArrayList to;
    for (const QString& t : m.to) to << '<' + t.toUtf8() + '>';
    h += "To: " + to.join(",\r\n ") + "\r\n";
    h += "Subject: " + encodeHeaderText(m.subject) + "\r\n";
    h += "Date: " + date.toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    const QString domain = m.fromAddress.section('@', 1);
    h += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '.'
         + QByteArray::number(date.toMSecsSinceEpoch(), 36) + '@'
         + (domain.isEmpty() ? QByteArray("nubra") : domain.toUtf8()) + ">\r\n";
    h += "MIME-Version: 1.0\r\n";
    // textPart() brings its own Content-Type and the blank line that ends the headers, so nothing
    // may be added to h between them.
    if (m.body == MailMessage::Body::Html) return h + textPart("text/html", m.html);

    const QByteArray rel = boundary(), alt = boundary() + "_a";
    h += "Content-Type: multipart/related; type=\"multipart/alternative\"; boundary=\"" + rel + "\"\r\n\r\n";
    h += "--" + rel + "\r\n";
    h += "Content-Type: multipart/alternative; boundary=\"" + alt + "\"\r\n\r\n";
    h += "--" + alt + "\r\n" + textPart("text/plain", m.plainText);
    h += "--" + alt + "\r\n" + textPart("text/html", m.html);
    // The inner multipart is closed before the outer one that contains it.
    h += "--" + alt + "--\r\n";
    h += "--" + rel + "--\r\n";
    return h;
}

} // namespace net
