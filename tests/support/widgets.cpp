#include "support/widgets.h"
#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace testsupport {

void chooseIndex(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

void choose(QComboBox* list, const QString& text, Qt::MatchFlags flags)
{
    const int i = list->findText(text, flags);
    ASSERT_GE(i, 0) << text.toStdString();
    chooseIndex(list, i);
}

QStringList comboItems(const QComboBox* list)
{
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->itemText(i);
    return l;
}

QStringList listItems(const QListWidget* list)
{
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
}

} // namespace testsupport
