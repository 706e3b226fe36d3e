#include "support/widgets.h"
#include "platform/ui/grid.h"
#include "platform/ui/grid_pages.h"
#include <QComboBox>
#include <QCoreApplication>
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

QStringList walkPagedGrid(ui::Grid& g, int keyCol, int scrollCol, const std::function<QString(int)>& row)
{
    QStringList seen;
    for (int attempt = 0; attempt < 3; ++attempt) {
        seen.clear();
        const int rows = g.rows();
        for (int r = 1; r < g.rows() && g.rows() == rows; ++r) {
            if (g.cell(keyCol, r).isEmpty()) {
                g.scrollTo(g.model()->index(r - 1, scrollCol), QAbstractItemView::PositionAtTop);
                QCoreApplication::processEvents();
            }
            seen << row(r);
        }
        for (int i = 0; i < 50 && ui::GridPages::of(g); ++i) {   // whatever may follow the last row
            g.scrollToBottom();
            QCoreApplication::processEvents();
        }
        if (g.rows() == rows) break;
    }
    return seen;
}

} // namespace testsupport
