#pragma once
// Taking the user to a field: every page that holds it (a tab, a stacked page)
// is shown first, so that the focus really arrives where a message points.
#include <QString>

class QWidget;

namespace ui {

// Shows each tab and stacked page between the field and its window, then
// gives the field the focus. A null field does nothing.
void revealAndFocus(QWidget* field);

// Enter (or Return) in `from` moves the focus to `to` (in an editable list,
// from its text too).
void enterMovesTo(QWidget* from, QWidget* to);

// The refusal of a form's check: the error box (text, title), then the field it names.
void refuse(const QString& text, const QString& title, QWidget* field);

} // namespace ui
