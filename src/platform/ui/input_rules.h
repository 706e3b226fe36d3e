#pragma once
// Input rules of edits, written once: a validator per rule, so that pasted text
// obeys the same rule as typed text. Backspace is always accepted. A rule that
// answers a refused key with a box does so for typed keys only; pasted text is
// kept to the rule without one.
#include "platform/ui/messages.h"
#include <QLineEdit>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QDateTimeEdit;
class QPlainTextEdit;

namespace ui {

// The box that answers a refused key.
struct KeyRefusal {
    QString text;
    QString title = QStringLiteral("Aviso");
    Icon icon = Icon::Error;
};
inline const QString kNoNumbers = QStringLiteral("No puedes escribir números !");
inline const QString kNoLetters = QStringLiteral("No puedes escribir letras !");

// Whether letters keep the case they are typed in or turn to capitals.
enum class Letters { Kept, Upper };

// Only the given characters ("0123456789" for numbers, "0123456789-" for a
// telephone...). Other keys are dropped without a message.
void allowOnly(QLineEdit* edit, const QString& allowed);
void digitsOnly(QLineEdit* edit);
// A decimal amount that fits DECIMAL(12,2): up to 10 digits, a point and 2
// decimals; or as many whole digits as another column holds.
void amountOnly(QLineEdit* edit, int wholeDigits = 10);
// The message for an amount that Money::parse refuses.
inline const QString kBadAmount =
    QStringLiteral("El importe no es válido: capture una cantidad de 0.00 a 9,999,999,999.99.");
// The edit takes at most the width of the text column it is saved to (from
// the schema), and carries "table.column" as its property kColumnProperty, so
// that a refusal of that column names the edit's caption. Returns that width;
// an unknown column leaves the edit alone, returns 0 and warns, so a misspelt
// name shows in the test logs.
// A text the program writes after a prefix of its own leaves the prefix room
// (kept as kPrefixProperty, its length).
inline constexpr char kColumnProperty[] = "nubra_column";
inline constexpr char kPrefixProperty[] = "nubra_prefix";
int fitColumn(QLineEdit* edit, const QString& table, const QString& column, const QString& prefix = {});
// The same for the edits of one table: {edit, column} pairs.
using ColumnEdits = std::vector<std::pair<QLineEdit*, const char*>>;
void fitColumns(const QString& table, const ColumnEdits& edits);
// A memo takes at most what its column holds: a VARCHAR's characters, a
// TEXT's bytes (UTF-8); more typed or pasted is cut at the limit. The limit is
// kept as kLimitProperty. Returns it; 0 and a warning for an unknown column.
inline constexpr char kLimitProperty[] = "nubra_limit";
int fitColumn(QPlainTextEdit* memo, const QString& table, const QString& column);
// A number edit takes at most the whole digits its integer or DECIMAL column
// holds (a decimal column: a point and 2 decimals besides; an integer edit's
// own narrower length stays), and carries
// "table.column" as kNumberColumnProperty. Returns the digits; 0 and a warning
// for an unknown column.
// Signed: a decimal that may be negative (a bank balance). WholeOnly: the edit
// takes whole numbers (its own digits-only rule) into a decimal column, and
// only its length is limited.
inline constexpr char kNumberColumnProperty[] = "nubra_number_column";
enum class Decimals { AsColumn, Signed, WholeOnly };
int fitNumber(QLineEdit* edit, const QString& table, const QString& column, Decimals decimals = Decimals::AsColumn);
// The edit (a filter, a password checked against its hash, a value only read)
// writes no column, so no column limits it.
inline constexpr char kNoColumnProperty[] = "nubra_no_column";
void writesNoColumn(QWidget* edit);
// Letters, blanks and punctuation, but no digits. A typed digit is dropped
// silently, or answered with `box`.
void noDigits(QLineEdit* edit, Letters letters = Letters::Kept, const std::optional<KeyRefusal>& box = std::nullopt);
// Numbers as typed by hand: digits, "-", "." and the workstation's decimal
// separator. Any other key is dropped silently, or answered with `box`.
void decimalKeys(QLineEdit* edit, const std::optional<KeyRefusal>& box = std::nullopt);
// Date boxes: a typed letter (a to z) is answered with `box` and dropped (the
// box keeps pasted text to a date on its own).
void noLetters(QDateTimeEdit* date, const KeyRefusal& box);
// Whatever is typed or pasted turns to capitals.
void upperCase(QLineEdit* edit);
void upperCase(QPlainTextEdit* memo);

} // namespace ui
