#pragma once
// Input rules of the catalogue screens that answer a refused key with a box
// (title "Aviso", error icon), beside the silent ones of ui/input_rules.h.
// Pasted text obeys the same rule without a box.
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>

// Name edits: capitals; a digit is refused with "No puedes escribir números !".
void rechaza_numeros(QLineEdit* edit, const QString& mensaje = QStringLiteral("No puedes escribir números !"));
// Numeric edits: digits, "-", "." and the workstation's decimal separator; any
// other character is refused with "No puedes escribir letras !".
void rechaza_letras(QLineEdit* edit);
// Date boxes: a typed letter is refused with "No puedes escribir letras !"
// (the box keeps pasted text to a date on its own).
void rechaza_letras(QDateTimeEdit* fecha);
// A pick-only list: typed characters are swallowed (arrows and the list still work).
void solo_lista(QComboBox* combo);
// Enter (or Return) in `from` moves the focus to `to`.
void enter_pasa_a(QWidget* from, QWidget* to);
// Whatever is typed or pasted into the memo turns to capitals.
void mayusculas(QPlainTextEdit* memo);
// Unchecks a radio button even when it is the checked one of its exclusive group.
void desmarca(QRadioButton* boton);
// A message box with a title and no icon.
void mensaje_titulado(const QString& texto, const QString& titulo);
