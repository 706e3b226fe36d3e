#pragma once
// A person's hand on the program's lists: choosing an entry as a click does
// (the item, then the user-only activated signal), and the entries shown.
#include <QString>
#include <QStringList>
#include <qnamespace.h>

class QComboBox;
class QListWidget;

namespace testsupport {

void chooseIndex(QComboBox* list, int index);
// Fails the test (and chooses nothing) when the list has no such entry.
void choose(QComboBox* list, const QString& text,
            Qt::MatchFlags flags = Qt::MatchExactly | Qt::MatchCaseSensitive);

QStringList comboItems(const QComboBox* list);
QStringList listItems(const QListWidget* list);

} // namespace testsupport
