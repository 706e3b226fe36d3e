#pragma once
// Builders of the named controls the screens lay out: each control gets its
// object name (the name the form's code, its tests and the tab order go by)
// and the few settings the screens share.
#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace ui {

class Grid;

// autoDefault off, so Enter in an edit does not press the form's first button.
QPushButton* button(QWidget* parent, QAnyStringView name, const QString& text, bool autoDefault = false);
QLabel* label(QWidget* parent, QAnyStringView name, const QString& text = QString());
// A label in a styled frame showing a figure (totals, counts), at least 90 wide.
QLabel* panelLabel(QWidget* parent, QAnyStringView name);
QLineEdit* lineEdit(QWidget* parent, QAnyStringView name, bool readOnly = false);
// Takes at most maxLength characters; with upper, what is typed turns to capitals.
QLineEdit* lineEdit(QWidget* parent, QAnyStringView name, int maxLength, bool upper);
// A list of the given entries; `current` is the entry shown (-1: none).
QComboBox* comboBox(QWidget* parent, QAnyStringView name, const QStringList& items = {}, int current = 0);
// The same list taking no typing (see pickOnly).
QComboBox* pickList(QWidget* parent, QAnyStringView name, const QStringList& items = {});
QListWidget* listWidget(QWidget* parent, QAnyStringView name);
// A date picker with its calendar; an invalid date leaves the editor's own.
QDateEdit* dateEdit(QWidget* parent, QAnyStringView name, const QDate& date = QDate());
// A grid with a title row and one column per header.
Grid* titledGrid(QWidget* parent, QAnyStringView name, const QStringList& headers);

// Shows or hides a freshly built control and hands it back.
template <class W>
W* shown(W* w, bool visible)
{
    w->setVisible(visible);
    return w;
}

// Typed characters are swallowed (arrows and the drop-down still work).
void pickOnly(QComboBox* combo);

} // namespace ui
