#pragma once
// Input rules of edits, written once: a validator per rule, so that pasted text
// obeys the same rule as typed text. Backspace is always accepted.
#include <QLineEdit>
#include <QString>

namespace ui {

// Only the given characters ("0123456789" for numbers, "0123456789-" for a
// telephone...). Other keys are dropped without a message.
void allowOnly(QLineEdit* edit, const QString& allowed);
void digitsOnly(QLineEdit* edit);
// A decimal amount that fits DECIMAL(12,2): up to 10 digits, a point and 2 decimals.
void amountOnly(QLineEdit* edit);
// The message for an amount that Money::parse refuses.
inline const QString kImporteInvalido =
    QStringLiteral("El importe no es válido: capture una cantidad de 0.00 a 9,999,999,999.99.");
// The edit takes at most the width of the text column it is saved to (from
// the schema). Returns that width; an unknown column leaves the edit alone,
// returns 0 and warns, so a misspelt name shows in the test logs.
int fitColumn(QLineEdit* edit, const QString& table, const QString& column);
// Letters, blanks and punctuation, but no digits.
void noDigits(QLineEdit* edit);
// Whatever is typed or pasted turns to capitals.
void upperCase(QLineEdit* edit);

} // namespace ui
