#pragma once
// Mail messages in our own MIME: UTF-8, RFC 2047 headers, CRLF line ends,
// bodies in base64 (so no line is too long and no line starts with a dot).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace net {

struct MailMessage {
    enum class Body {
        Html,               // one text/html part
        RelatedAlternative, // multipart/related > multipart/alternative > text/plain + text/html
    };
    QString fromName;
    QString fromAddress;
    QStringList to; // envelope recipients and the To header, in order
    QString subject;
    QString html;
    QString plainText; // the text/plain part of RelatedAlternative
    Body body = Body::Html;
};

// A header value as one or more RFC 2047 encoded words when it is not plain
// printable ASCII; folded with CRLF + blank between words.
QByteArray encodeHeaderText(const QString& text);

// The whole message: headers and body, CRLF line ends.
QByteArray buildMime(const MailMessage& m, const QDateTime& date = QDateTime::currentDateTime());

// Whether a text can go into a header or an SMTP command (no CR, LF or NUL).
bool isSingleLine(const QString& text);

} // namespace net
