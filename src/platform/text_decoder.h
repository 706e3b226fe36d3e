#pragma once
// Bytes of a text file -> text. A byte-order mark picks UTF-8, UTF-16LE or
// UTF-16BE (the mark is dropped); without one the bytes are read in a code page
// (the setting `pagina_codigos`, "Windows-1252" by default). A byte the chosen
// encoding refuses (invalid UTF-8, an undefined Windows-1252 byte, a broken
// UTF-16 pair) is an error naming its line, 1-based (lines end at CR, LF or CR LF);
// then `text` is empty. Line breaks are kept as they are.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

namespace text {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252, Latin1 };

struct Decoded {
    QString text;
    Encoding encoding = Encoding::Windows1252;
    int errorLine = 0; // 0 = decoded; else the line of the refused byte
    QString error;     // the reason, in Spanish, without the line
    bool ok() const { return errorLine == 0; }
};

// The code page of files without a byte-order mark: "Windows-1252" (also
// "cp1252"), "ISO-8859-1" ("latin1") or "UTF-8". Anything else is std::nullopt.
std::optional<Encoding> codePageNamed(const QString& name);
// The setting `pagina_codigos` read from the installation's settings; an unknown
// name falls back to Windows-1252.
Encoding codePageSetting();

Decoded decode(const QByteArray& bytes, Encoding codePage);
inline Decoded decode(const QByteArray& bytes) { return decode(bytes, codePageSetting()); }

// The lines of a text file as decode() would give them, read from `in` in
// pieces of about `pieceBytes` (plus the longest line), so that neither the
// bytes nor the text of a large file are ever held whole. Lines end at CR, LF
// or CR LF; the text after the last break is the last line (empty when the
// file ends with a break). A refused byte ends the reading: next() returns
// false and errorLine()/error() say what decode() would.
class LineReader {
public:
    explicit LineReader(QIODevice& in, Encoding codePage, qsizetype pieceBytes = qsizetype(1) << 18);
    // The next line, without its break; the view is valid until the next call.
    bool next(QStringView& line);
    int lineNumber() const { return number_; } // of the line last given, 1-based
    Encoding encoding() const { return encoding_; }
    int errorLine() const { return errorLine_; } // 0: no refused byte so far
    const QString& error() const { return error_; }

private:
    bool refill();
    bool unitIsBreak(qsizetype at) const;
    bool unitIsCr(qsizetype at) const;

    QIODevice& in_;
    qsizetype piece_;
    Encoding encoding_ = Encoding::Windows1252;
    QByteArray pending_;  // bytes read and not decoded yet
    QString text_;        // the decoded piece
    qsizetype at_ = 0;    // start of the next line in text_
    int linesBefore_ = 0; // lines given so far
    int number_ = 0;
    int errorLine_ = 0;
    QString error_;
    bool atEnd_ = false, done_ = false;
};

} // namespace text
