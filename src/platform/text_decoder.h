#pragma once
// Bytes of a text file -> text. A byte-order mark picks UTF-8, UTF-16LE or
// UTF-16BE (the mark is dropped); without one the bytes are read in a code page
// (the setting `pagina_codigos`, "Windows-1252" by default). A byte the chosen
// encoding refuses (invalid UTF-8, an undefined Windows-1252 byte, a broken
// UTF-16 pair) is an error naming its line, 1-based (lines end at CR, LF or CR LF);
// then `text` is empty. Line breaks are kept as they are.
#include <QByteArray>
#include <QString>
#include <optional>

namespace text {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252, Latin1 };

struct Decoded {
    QString text;
    Encoding encoding = Encoding::Windows1252;
    int errorLine = 0;   // 0 = decoded; else the line of the refused byte
    QString error;       // the reason, in Spanish, without the line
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

} // namespace text
