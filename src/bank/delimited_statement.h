#pragma once
// The second bank's statement: delimited text (records end at a line break or
// "|", fields at a tab or "/") in the layouts "nuevo" (one heading line, eight
// fields: day, month, year, description, reference, charge, deposit, balance)
// and "Viejo" (nine heading lines with the account, six fields: day,
// description, reference, charge, deposit, balance; month and year chosen by
// the user). Pure: bytes in, rows out. A row keeps the texts of its fields so a
// person can repair a row whose fields came out shifted; rowError() tells
// whether a row can be stored. The last record, when it has fewer fields than
// its layout and no date, is the file's summary line: no row. Blank records and
// end-of-file bytes (0x1A) at the end are no rows either.
#include "bank/statement_line.h"
#include "platform/text_decoder.h"
#include <QByteArray>
#include <optional>
#include <vector>

namespace bank {

enum class FormatoDelimitado { New, Old };

struct DelimitedRow {
    int fileLine = 0;
    QString fecha;             // "yyyy-mm-dd" as built from the fields
    QString codigo;            // "DEP", "SPEI", "TEF", "CGO", "IVA", "COM", "INTERESES" or empty
    QString descripcion;
    QString referencia;
    QString concepto;
    QString cargo, abono, saldo;   // as written; "0.00" for a blank field, empty for a missing one
    ImportKey clave;           // import key, from the fields as parsed
};

struct DelimitedStatementResult {
    QString cuenta;                      // "Viejo": the file's own account; "nuevo": empty
    std::vector<DelimitedRow> rowList;
    std::optional<LineError> error;     // the file cannot be read at all
};

// mes 1..12 and anio are used by "Viejo" only.
DelimitedStatementResult readDelimitedStatement(const QByteArray& bytes, text::Encoding codePage, FormatoDelimitado formato,
                                     int mes, int anio);
// The same, read from `file` in pieces (a file of many lines is never held
// whole, nor its text).
DelimitedStatementResult readDelimitedStatement(QIODevice& file, text::Encoding codePage, FormatoDelimitado formato, int mes,
                                                int anio);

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
