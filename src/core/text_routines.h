#pragma once
// Small text and number routines without state. Positions count from 1; a "blank"
// is the space character. Numbers are written with "." for decimals and "," for
// thousands whatever the workstation's locale; rounding is half away from zero on
// the number's text of 15 significant digits (so 2.675 rounds to 2.68).
#include "platform/money.h"
#include <QString>

namespace core {

// The characters from position on (below 1 counts as 1), at most count of them.
QString copia(const QString& content, int position, int count);
// texto repeated n times; empty for n <= 0.
QString replica(const QString& content, int n);
// The first / last n characters; the whole text when shorter, empty for n <= 0.
QString izquierda(const QString& content, int n);
QString derecha(const QString& content, int n);
// izquierda(texto, n) with relleno repeated once per missing character in front
// of it (rellena_izquierda) or after it (rellena_derecha).
QString rellena_izquierda(const QString& content, int n, const QString& padding);
QString rellena_derecha(const QString& content, int n, const QString& padding);

// Shows mensaje in a box titled "Alerta" with the error icon (through ui::error).
void alerta(const QString& messageText);

// Right-aligned in at least ancho characters: one decimal when the number is not
// whole, else no decimals.
QString numero_a_texto(int colWidth, double number);
// Right-aligned in at least 10 characters, with the decimals its text shows.
QString numero_a_texto_10(double number);
// Right-aligned in at least colWidth characters with exactly `decimals` decimals
// (negative counts as 0).
QString numero_a_texto_dec(int colWidth, int decimals, double number);
QString numero_a_texto_dec(int colWidth, int decimals, platform::Money amountValue);

// Formats by a mask of "9"s: each "9" a digit always written, a "," asks for
// thousands separators, the first "." places the decimals; other characters are
// written as they stand. Leading "0"s and ","s of the result become blanks
// ("999,999.99" gives 1234.5 as "  1,234.50"). A number that does not fit
// (negative ones never do) gives "***.**" cut to the mask's length, or blank-
// padded in front to it when the mask is longer than six characters.
QString formato_mascara(const QString& mascara, double number);
QString formato_mascara(const QString& mascara, platform::Money amountValue);

// Leading blanks, an optional sign, then decimal digits (hexadecimal after "$" or
// "0x"); reading stops at the first other character. 0 when no digit was read;
// values beyond int are clamped to INT_MIN/INT_MAX. Never fails.
int texto_a_entero(const QString& content);

// n random decimal digits from the general-purpose generator (empty for n <= 0).
// Not for secrets: passwords and secrets take secureRandomDigits/secureRandomText.
QString numero_aleatorio(int n);

// n characters drawn uniformly from the operating system's cryptographic source
// (QRandomGenerator::system()): decimal digits, or characters of alphabet. Empty
// for n <= 0 or an empty alphabet.
QString secureRandomDigits(int n);
QString secureRandomText(int n, const QString& alphabet);

// A proposed password: iSilabas consonant-vowel pairs (consonants b to y of
// "bcdfghjklmnprstvwxy", vowels a, e, i, o), then digits: none for
// iNumeros 0, one digit 0 to 8 for 1, else m = min(iNumeros, 9) digits whose
// first is never 0. Every draw is uniform, from QRandomGenerator::system().
QString GenerarClave(int iSilabas, int iNumeros);

// Plain text to HTML: CR LF pairs (and the marker "[xSx]") become "<br>",
// accented letters and signs become their entities; "&" is copied as it is.
QString StringToHtml(const QString& Tex);

} // namespace core
