#pragma once
// One bank statement line as both banks' parsers give it, and the import key
// that tells a line already stored. Amounts are Money (cents).
#include "platform/money.h"
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <array>
#include <initializer_list>
#include <optional>
#include <variant>
#include <vector>

namespace bank {

struct StatementLine {
    int fileLine = 0; // line of the file (1-based)
    // The import key (fingerprint), set by the parser: the fingerprint of
    // the line's fields and its ordinal, held in the line itself, so that a
    // statement of many lines keeps no key text per line.
    int ordinal = 0;
    std::array<char, 32> fingerprint{};
    QString cuenta;
    QDate fecha;
    QString hora; // "HH:MM"
    QString sucursal;
    QString codigo;
    QString descripcion;
    platform::Money cargo;
    platform::Money abono;
    platform::Money saldo;
    QString referencia;
    QString concepto;

    // The key as stored: the fingerprint in hexadecimal, "-", the ordinal.
    QString clave() const;
};

// An import key held in place: the fingerprint of the fields as parsed and the
// ordinal among the lines of the same fingerprint; text() is the stored form.
struct ImportKey {
    std::array<char, 32> fingerprint{};
    int ordinal = 0;
    QString text() const;
    bool operator==(const ImportKey&) const = default;
};

// SHA-256 of the fields' UTF-8 joined by the unit separator (0x1F).
std::array<char, 32> fieldsDigest(std::initializer_list<QStringView> fields);
// The same of fields of which some are held as UTF-8 already.
std::array<char, 32> fieldsDigestOf(std::initializer_list<std::variant<QStringView, QByteArrayView>> fields);

// Short fields that repeat from line to line (an account, a date, a
// description) kept once and shared by the lines that carry them, found
// without making a copy of the field; a file of unusual variety stops adding
// to the pool.
class TextPool {
public:
    QString operator()(QStringView v);

private:
    static constexpr size_t kSlots = 8192; // a power of two, twice the most kept
    static constexpr size_t kMostKept = 4096;
    struct Slot {
        size_t hash = 0;
        QString content;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
    size_t used_ = 0;
};

// A refusal of the file or of one of its rows, by the line of the file.
struct LineError {
    int textLine = 0;
    QString reason;
};
// "Línea N del archivo: " followed by the reason.
QString errorMessage(const LineError& e);

// Sets each line's key: its fingerprint, "-", and its ordinal among the lines of
// the same account and fingerprint in this file (1 for the first). Call before
// any correction of the lines.
void assignKeys(std::vector<StatementLine>& lines);

// An amount of a statement: optional "-", digits, optional "." with one or two
// decimals; blanks around are ignored. The store's columns are DECIMAL(14,2):
// beyond 999,999,999,999.99 (see amountExceeded) or anything else is std::nullopt.
std::optional<platform::Money> statementAmount(QStringView text);
// Whether the text has the form of an amount but more than the store holds.
bool amountExceeded(QStringView text);
// The reason for an amount field that statementAmount() does not take: "el cargo
// "x" no es un número" or that it passes the most the store holds.
QString amountReason(const char* field, QStringView text);

// The width of the text column `column` of ban_movbancos_imp, from the schema.
int textColumnWidth(const char* column);
// Characters (code points) of a text, as a VARCHAR column counts them.
qsizetype characters(QStringView s);
// Why `value` does not fit column `column` of ban_movbancos_imp (its width
// from the schema), naming the field; std::nullopt when it fits.
std::optional<QString> exceedsColumn(const char* column, const QString& value);
// The first field of the line that does not fit its column.
std::optional<QString> fieldExceeded(const StatementLine& l);

} // namespace bank
