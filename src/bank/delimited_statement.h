#pragma once
// The second bank's statement: delimited text (records end at a line break or
// "|", fields at a tab or "/") in the layouts "nuevo" (one heading line, eight
// fields: day, month, year, description, reference, charge, deposit, balance)
// and "Viejo" (nine heading lines with the account, six fields: day,
// description, reference, charge, deposit, balance; month and year chosen by
// the user). Pure: bytes in, rows out. A row keeps the texts of its fields so a
// person can repair a row whose fields came out shifted; rowError() tells
// whether a row can be stored (a record with fewer fields than its layout is
// an error row). The last record, when it has fewer fields than its layout and
// does not begin with a day (digits), is the file's summary line: no row.
// Blank records and end-of-file bytes (0x1A) at the end are no rows either;
// a file of no row has no error of its own (the screen tells it).
#include "bank/statement_line.h"
#include "platform/text_decoder.h"
#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bank {

enum class FormatoDelimitado { New, Old };

// The codes a row's description gives it.
enum class DelimitedCode : uint8_t { None, Dep, Spei, Tef, Cgo, Iva, Com, Interest };

// One record of the file. The date and the amounts are held as values; the
// text a person sees and repairs is the one the file wrote, kept beside the
// value only when it is not what the value prints back ("yyyy-MM-dd",
// Money::plain()), so that a row of the usual spelling holds no text of its
// own for them. Each text reads back exactly as it was set.
class DelimitedRow {
public:
    int fileLine = 0;
    ImportKey clave; // import key, from the fields as parsed

    // The description, the reference and the concept, each read back exactly
    // as it was set. Held as UTF-8 in one piece of the row's own: a
    // statement's texts, each line's own, are most of its rows' memory.
    QString descripcion() const { return QString::fromUtf8(part(0)); }
    QString referencia() const { return QString::fromUtf8(part(1)); }
    QString concepto() const { return QString::fromUtf8(part(2)); }
    void setDescripcion(QStringView t) { setTexts(t, referencia(), concepto()); }
    void setReferencia(QStringView t) { setTexts(descripcion(), t, concepto()); }
    void setConcepto(QStringView t) { setTexts(descripcion(), referencia(), t); }
    void setTexts(QStringView descripcion, QStringView referencia, QStringView concepto);

    // "yyyy-mm-dd" as built from the fields, and the date it names (invalid
    // when it names none).
    QString fecha() const { return text(kDate); }
    QDate date() const { return date_; }
    void setDate(QStringView text);

    // "DEP", "SPEI", "TEF", "CGO", "IVA", "COM", "INTERESES" or empty.
    const QString& codigo() const;
    DelimitedCode code() const { return code_; }
    void setCode(DelimitedCode c) { code_ = c; }

    // The amounts as written: "0.00" for a blank field, empty for a missing one.
    QString cargo() const { return text(kCargo); }
    QString abono() const { return text(kCredit); }
    QString saldo() const { return text(kBalance); }
    void setCargo(QStringView text) { setAmount(kCargo, text); }
    void setCredit(QStringView text) { setAmount(kCredit, text); }
    void setBalance(QStringView text) { setAmount(kBalance, text); }
    // Those texts as statementAmount() reads them.
    std::optional<platform::Money> cargoValue() const { return value(kCargo); }
    std::optional<platform::Money> creditValue() const { return value(kCredit); }
    std::optional<platform::Money> balanceValue() const { return value(kBalance); }

    // SHA-256 of the fields' texts as they stand (fecha, codigo, descripcion,
    // referencia, concepto, cargo, abono, saldo; fieldsDigest()).
    std::array<char, 32> fieldsFingerprint() const;
    // The texts kept beside the values taken from `pool`, so that rows that
    // spell alike ("$-" read as "0") share them.
    void shareTexts(TextPool& pool);

private:
    // Text i (0 description, 1 reference, 2 concept) as UTF-8.
    QByteArrayView part(int i) const
    {
        const uint32_t from = i == 0 ? 0 : i == 1 ? referenceAt_ : conceptAt_;
        const uint32_t to = i == 0 ? referenceAt_ : i == 1 ? conceptAt_ : uint32_t(texts_.size());
        return QByteArrayView(texts_).sliced(from, to - from);
    }
    friend std::optional<LineError> rowError(const DelimitedRow& f);

    enum Field : uint8_t { kDate, kCargo, kCredit, kBalance, kFields };
    QString text(Field f) const;
    std::optional<platform::Money> value(Field f) const
    {
        if (notAmounts_ & (1u << f)) return std::nullopt;
        return amounts_[f - kCargo];
    }
    void setAmount(Field f, QStringView text);
    // The text kept for `f` (written_ holds it), or std::nullopt when the
    // value prints it back.
    std::optional<QStringView> written(Field f) const;
    void setWritten(Field f, std::optional<QStringView> text);
    // The text of `f` as a view, printed into `room` when the value gives it.
    QStringView textIn(Field f, QChar (&room)[32]) const;

    DelimitedCode code_ = DelimitedCode::None;
    uint8_t writtenFields_ = 0; // bit per field whose text is in written_
    // Bit per amount whose text statementAmount() does not take; a row's
    // amounts are missing (empty) until set.
    uint8_t notAmounts_ = 1u << kCargo | 1u << kCredit | 1u << kBalance;
    QDate date_;
    platform::Money amounts_[kFields - kCargo] = {}; // by Field, from kCargo
    // The texts of the fields of writtenFields_, in field order, each after
    // its length in two units (high, low); empty for the usual row.
    QString written_;
    // The UTF-8 of the description, the reference and the concept, one
    // after the other; the reference starts at referenceAt_, the concept at conceptAt_.
    QByteArray texts_;
    uint32_t referenceAt_ = 0, conceptAt_ = 0;
};

struct DelimitedStatementResult {
    QString cuenta; // "Viejo": the file's own account; "nuevo": empty
    std::vector<DelimitedRow> rows;
    std::optional<LineError> error; // the file cannot be read at all
};

// mes 1..12 and anio are used by "Viejo" only.
DelimitedStatementResult readDelimitedStatement(const QByteArray& bytes, text::Encoding codePage,
                                                FormatoDelimitado formato, int mes, int anio);
// The same, read from `file` in pieces (a file of many lines is never held
// whole, nor its text).
DelimitedStatementResult readDelimitedStatement(QIODevice& file, text::Encoding codePage, FormatoDelimitado formato,
                                                int mes, int anio);

// Why the row cannot be stored (missing field, a date or amount that is not
// one, an amount or a text beyond its stored column), or std::nullopt when it can.
std::optional<LineError> rowError(const DelimitedRow& f);
// The row as a statement line of that account (a row without rowError()).
StatementLine lineOfRow(const DelimitedRow& f, const QString& account);

// The proposal of the correction panel for a row whose charge is not a number:
// the charge text joins the description, the charge becomes 0.00, the balance
// moves to the deposit, and the balance is the next row's balance plus that
// deposit (std::nullopt when the next row has no numeric balance).
struct RowCorrection {
    QString descripcion, cargo, abono, saldo;
};
std::optional<RowCorrection> proposedCorrection(const DelimitedRow& row, const DelimitedRow* next);

// Digits of the account compared: whether a "Viejo" file's own account is the school's.
bool sameAccount(const QString& a, const QString& b);

} // namespace bank
