#pragma once
// The first bank's statement: fixed-width text, one movement a line, no
// heading. Pure: bytes in, lines (with their file line numbers and import keys)
// or the first refused line out. Any refused line refuses the whole file.
#include "bank/statement_line.h"
#include "platform/text_decoder.h"
#include <QByteArray>
#include <optional>
#include <vector>

namespace bank {

struct FixedWidthStatementResult {
    std::vector<StatementLine> lines;
    std::optional<LineError> error; // set: the file is refused, `lineas` is empty
};

// Lines of 109 to 153 characters, counted as characters, not UTF-16 units
// (shorter lines are refused, a missing concept beyond 109 reads empty); an
// empty line or one of blanks is not a record, nor are end-of-file bytes
// (0x1A) at the end. A field longer than its stored column refuses the file.
// A file of no record is no error (the screen tells it).
FixedWidthStatementResult readFixedWidthStatement(const QByteArray& bytes, text::Encoding codePage);
// The same, read from `file` in pieces (a file of many lines is never held
// whole, nor its text).
FixedWidthStatementResult readFixedWidthStatement(QIODevice& file, text::Encoding codePage);

} // namespace bank
