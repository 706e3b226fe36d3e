/*
 * Drives combo boxes and grids from a test as a user would, and reads back what they show.
 * Choosing by text finds the index and hands it to the index version, while a click goes lower, as
 * mouse events to the top-level window. The grid walk scrolls and runs the event loop so that
 * pages can arrive, and starts over if the row count changes.
 */
#include "support/widgets.h"
#include "platform/ui/grid.h"
#include "platform/ui/grid_pages.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace testsupport {

void chooseIndex(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    // setCurrentIndex never emits activated, so slots waiting for a user's choice would not run
    // without this, even when the index is already current.
    emit list->activated(index);
}

void choose(QComboBox* list, const QString& text, Qt::MatchFlags flags)
{
    const int i = list->findText(text, flags);
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for the failure.
    ASSERT_GE(i, 0) << text.toStdString();
    chooseIndex(list, i);
}

void clickList(QComboBox* list, bool onArrow)
{
    QWidget* top = list->window();
    QPoint at;
    if (onArrow) {
        QStyleOptionComboBox opt;
        opt.initFrom(list);
        opt.editable = list->isEditable();
        at = list->mapTo(
            top, list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, list).center());
    } else {
        QWidget* field = list->lineEdit() ? static_cast<QWidget*>(list->lineEdit()) : list;
        // Near the left edge at mid-height: a field 20 high is pressed at (6, 10).
        at = field->mapTo(top, QPoint(6, field->height() / 2));
    }
    QWindow* w = top->windowHandle();
    ASSERT_NE(w, nullptr) << list->objectName().toStdString() << ": its window is not shown";
    // Nothing runs between the two, as nothing does on a quick click; each
    // click has a time of its own, far from the last one (no double click).
    const int t = QTest::lastMouseTimestamp += 1;
    const QPointF global = w->mapToGlobal(QPointF(at));
    qt_handleMouseEvent(w, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, t);
    qt_handleMouseEvent(w, QPointF(at), global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, t);
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    QCoreApplication::processEvents();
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
        // Grid row r is model row r - 1, so the walk starts at 1. A changed row count ends it
        // early, since rows already read may have moved.
        for (int r = 1; r < g.rows() && g.rows() == rows; ++r) {
            if (g.cell(keyCol, r).isEmpty()) {
                g.scrollTo(g.model()->index(r - 1, scrollCol), QAbstractItemView::PositionAtTop);
                QCoreApplication::processEvents();
            }
            seen << row(r);
        }
        for (int i = 0; i < 50 && ui::GridPages::of(g); ++i) { // whatever may follow the last row
            g.scrollToBottom();
            QCoreApplication::processEvents();
        }
        // With 101 rows at the start and 151 after scrolling down, the list is cleared and read
        // again; after a third such change the last walk is returned as it stands.
        if (g.rows() == rows) break;
    }
    return seen;
}

} // namespace testsupport
