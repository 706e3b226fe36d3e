#pragma once
// Builders of the named controls the screens lay out: each control gets its
// object name (the name the form's code, its tests and the tab order go by)
// and the few settings the screens share.
#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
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
// One button of a form's row of buttons: where it is kept, its name, its caption.
struct RowButton {
    QPushButton** button;
    const char* name;
    QString text;
};
// The form's row of buttons, made and laid out in the order given (the tab order).
QHBoxLayout* buttonRow(QWidget* parent, std::initializer_list<RowButton> buttons);
QCheckBox* checkBox(QWidget* parent, QAnyStringView name, const QString& text);
// Two radio buttons in a frame of their own, so that each pair is exclusive by itself.
QWidget* radioPair(QWidget* parent, QRadioButton*& a, QAnyStringView nameA, const QString& textA, QRadioButton*& b,
                   QAnyStringView nameB, const QString& textB);
// A list of the given entries; `current` is the entry shown (-1: none).
QComboBox* comboBox(QWidget* parent, QAnyStringView name, const QStringList& items = {}, int current = 0);
// The same list taking no typing (see pickOnly).
QComboBox* pickList(QWidget* parent, QAnyStringView name, const QStringList& items = {});
// A list that shows a prompt text (or a text outside its entries) and takes no typing.
QComboBox* promptList(QWidget* parent, QAnyStringView name);
// Shows the text in a prompt list without choosing an entry: the prompt, or a
// value the list does not offer. No change signal fires.
void showText(QComboBox* combo, const QString& text);
QListWidget* listWidget(QWidget* parent, QAnyStringView name);
// A date picker with its calendar; an invalid date leaves the editor's own.
QDateEdit* dateEdit(QWidget* parent, QAnyStringView name, const QDate& date = QDate());
// A grid with a title row and one column per header.
Grid* titledGrid(QWidget* parent, QAnyStringView name, const QStringList& headers);

// Shows or hides a freshly built control and hands it back.
template <class W> W* shown(W* w, bool visible)
{
    w->setVisible(visible);
    return w;
}

// Typed characters are swallowed (arrows and the drop-down still work).
void pickOnly(QComboBox* combo);
// Unchecks a radio button even when it is the checked one of its exclusive group.
void uncheck(QRadioButton* button);

// The waiting panel of a CURP look-up ("Mensaje de espera"), hidden, over the
// form at (x, y).
QWidget* curpWaitPanel(QWidget* parent, QAnyStringView name, int x, int y);
// Shows the panel, repainted, until the scope ends, whatever the request does.
class PanelShown {
public:
    explicit PanelShown(QWidget* panel);
    ~PanelShown();
    PanelShown(const PanelShown&) = delete;
    PanelShown& operator=(const PanelShown&) = delete;

private:
    QWidget* panel_;
};

} // namespace ui
