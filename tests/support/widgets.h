#pragma once
// A person's hand on the program's lists: choosing an entry as a click does
// (the item, then the user-only activated signal), and the entries shown.
#include <QString>
#include <QStringList>
#include <qnamespace.h>
#include <functional>

class QComboBox;
class QListWidget;
namespace ui {
class Grid;
}

namespace testsupport {

void chooseIndex(QComboBox* list, int index);
// A click of the left button on the list's text (or on its arrow), press and
// release given to its window as the mouse gives them, so that a list shown
// meanwhile takes the release as it would.
void clickList(QComboBox* list, bool onArrow = false);
// Fails the test (and chooses nothing) when the list has no such entry.
void choose(QComboBox* list, const QString& text, Qt::MatchFlags flags = Qt::MatchExactly | Qt::MatchCaseSensitive);

QStringList comboItems(const QComboBox* list);
QStringList listItems(const QListWidget* list);

// Every row of a paged grid as row(r) reads it, each with its page in view,
// from the top down, and again from the top (up to three walks) when rows
// above moved meanwhile. A row whose cell in `keyCol` is empty is not fetched
// yet: the grid is scrolled to it (at column `scrollCol`) first.
QStringList walkPagedGrid(ui::Grid& g, int keyCol, int scrollCol, const std::function<QString(int)>& row);

} // namespace testsupport
