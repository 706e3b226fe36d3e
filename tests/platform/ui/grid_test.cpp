#include "platform/ui/grid.h"
#include "platform/ui/grid_pages.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>

namespace {

void mouse(QWidget* w, QEvent::Type t, QPoint p)
{
    QMouseEvent e(t, p, w->mapToGlobal(p), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The grid's coordinates: (column, row) with the title row 0.
TEST(Grid, CoordinatesTitleRowAndRowOperations)
{
    ui::Grid g;
    g.setCols(3);
    g.setHeaders({"A", "B", "C"});
    EXPECT_EQ(g.rows(), 1);
    EXPECT_EQ(g.cell(1, 0), "B");
    EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "C");

    EXPECT_EQ(g.addRow({"a1", "b1", "c1"}), 1);
    EXPECT_EQ(g.addRow({"a2", "b2"}), 2);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.cell(0, 2), "a2");
    EXPECT_EQ(g.cell(2, 2), "");
    EXPECT_EQ(g.cell(5, 9), "") << "outside the grid reads empty";

    // Writing past the end grows the grid.
    g.setCell(4, 5, "x");
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.cols(), 5);
    EXPECT_EQ(g.cell(4, 5), "x");

    g.removeGridRow(1);
    EXPECT_EQ(g.rows(), 5);
    EXPECT_EQ(g.cell(0, 1), "a2");
    g.removeGridRow(0); // the title row stays
    EXPECT_EQ(g.cell(0, 0), "A");

    g.setRow(2);
    EXPECT_EQ(g.row(), 2);
    g.setCurrent(-1, -1);
    EXPECT_EQ(g.row(), 0) << "no current row";

    g.clearRows();
    EXPECT_EQ(g.rows(), 1);
    EXPECT_EQ(g.cell(0, 0), "A");

    ui::Grid plain(nullptr, false);
    plain.addRow({"first"});
    EXPECT_EQ(plain.rows(), 1);
    EXPECT_EQ(plain.cell(0, 0), "first");
    EXPECT_EQ(plain.row(), -1);
}

// What the screens draw: column and cell alignment, colours per cell and row, tool tips.
TEST(Grid, FormatsReachTheView)
{
    ui::Grid g;
    g.setCols(3);
    g.setHeaders({"Id", "Concepto", "Cargo"});
    g.setColAlign(2, Qt::AlignRight | Qt::AlignVCenter);
    g.addRow({"1", "PAGO", "10.00"});
    g.addRow({"2", "ABONO", "5.00"});
    const QAbstractItemModel* m = g.model();

    EXPECT_EQ(m->data(m->index(1, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(m->data(m->index(1, 1), Qt::TextAlignmentRole).isValid());
    g.setCellAlign(1, 1, Qt::AlignCenter);
    EXPECT_EQ(g.cellAlign(1, 1), Qt::AlignCenter);
    EXPECT_EQ(g.cellAlign(2, 2), Qt::AlignRight | Qt::AlignVCenter);

    g.setRowColor(2, Qt::red);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g.cellColor(c, 2), QColor(Qt::red));
    EXPECT_FALSE(g.cellColor(0, 1).isValid());
    EXPECT_EQ(m->data(m->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    g.setCellBackground(0, 1, Qt::green);
    EXPECT_EQ(g.cellBackground(0, 1), QColor(Qt::green));
    g.setRowBackground(1, Qt::white);
    EXPECT_EQ(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    g.setCellToolTip(0, 0, "Click");
    g.setCellToolTip(1, 1, "celda");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), "Click");
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ToolTipRole).toString(), "celda");
    EXPECT_EQ(g.cellToolTip(1, 1), "celda");

    // A format outlives a text change, and a cleared grid starts plain.
    g.setCell(0, 2, "3");
    EXPECT_EQ(g.cellColor(0, 2), QColor(Qt::red));
    g.clearRows();
    g.addRow({"4"});
    EXPECT_FALSE(g.cellColor(0, 1).isValid());
    EXPECT_EQ(g.cellAlign(2, 1), Qt::AlignRight | Qt::AlignVCenter) << "the column's alignment stays";
}

// A shown grid of 600x300 holding one row of the given texts; a column whose
// text starts with a digit holds an amount, aligned right.
void showRow(ui::Grid& g, const QStringList& texts)
{
    g.setCols(int(texts.size()));
    QStringList titles;
    for (int c = 0; c < texts.size(); ++c) {
        titles << QStringLiteral("C%1").arg(c);
        if (texts[c].front().isDigit()) g.setColAlign(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    g.setHeaders(titles);
    g.addRow(texts);
    g.resize(600, 300);
    g.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

int need(const ui::Grid& g, int c) { return static_cast<const QAbstractItemView&>(g).sizeHintForColumn(c); }

// Every column in view at once: the widest texts are cut to one width, no
// less than 120 px, and their cells show them whole as their tooltips;
// amounts and short texts keep their room. Columns too many for that are cut
// further, to no less than 60 px; only more columns than fit even then keep
// their texts whole and scroll.
TEST(Grid, ColumnsStayInViewWithTheirLongestTextsCut)
{
    const QString name = QString(60, u'M'), charge = QString(90, u'W');
    struct Case {
        const char* what;
        QStringList texts;
        std::vector<int> cut;
        bool inView;
        int least = 120; // the least width of a cut column
    };
    QStringList tooMany{"17"};
    for (int i = 0; i < 12; ++i) tooMany << (i % 2 ? charge : name);
    const Case cases[] = {
        {"everything fits", {"17", "PAULA RUIZ", "1,250.00"}, {}, true},
        {"one long name", {"17", name, "1,250.00", "2026-11-16"}, {1}, true},
        {"two long texts", {"17", name, charge, "1,250.00"}, {1, 2}, true},
        {"more texts than fit at 120 px",
         {"17", name, charge, name, charge, name, "1,250.00"},
         {1, 2, 3, 4, 5},
         true,
         60},
        {"more columns than fit at 60 px", tooMany, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ui::Grid g;
        showRow(g, k.texts);
        const QHeaderView* h = g.horizontalHeader();
        EXPECT_EQ(h->length() <= g.viewport()->width(), k.inView) << h->length() << " in " << g.viewport()->width();
        for (int c = 0; c < g.cols(); ++c) {
            SCOPED_TRACE(c);
            const QVariant tip = g.model()->index(0, c).data(Qt::ToolTipRole);
            if (std::find(k.cut.begin(), k.cut.end(), c) == k.cut.end()) {
                EXPECT_GE(g.columnWidth(c), need(g, c));
                EXPECT_FALSE(tip.isValid()) << tip.toString().toStdString();
                continue;
            }
            EXPECT_LT(g.columnWidth(c), need(g, c));
            EXPECT_GE(g.columnWidth(c), k.least);
            EXPECT_EQ(g.columnWidth(c), g.columnWidth(k.cut.front())) << "the cut columns share one width";
            EXPECT_EQ(tip.toString(), k.texts[c]);
        }
    }
}

// A cut cell with a tip of its own shows its whole text above it; a column the
// user widens past its cut keeps that width, the other text giving up room;
// a grid made wide enough shows its texts whole again.
TEST(Grid, ACutColumnKeepsItsTipAndTheWidthTheUserDrags)
{
    ui::Grid g;
    const QString name = QString(60, u'M'), charge = QString(90, u'W');
    showRow(g, {"17", name, charge, "1,250.00"});
    g.setCellToolTip(1, 1, QStringLiteral("Vencido"));
    EXPECT_EQ(g.model()->index(0, 1).data(Qt::ToolTipRole).toString(), name + QStringLiteral("\nVencido"));
    EXPECT_EQ(g.cellToolTip(1, 1), QStringLiteral("Vencido"));
    // What the user sees resting the pointer on the cell.
    const QPoint on = g.visualRect(g.model()->index(0, 1)).center();
    QHelpEvent hover(QEvent::ToolTip, on, g.viewport()->mapToGlobal(on));
    QApplication::sendEvent(g.viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), name + QStringLiteral("\nVencido"));
    QToolTip::hideText();

    const int before = g.columnWidth(1), other = g.columnWidth(2);
    QWidget* heads = g.horizontalHeader()->viewport();
    const QPoint edge(g.horizontalHeader()->sectionViewportPosition(1) + before - 1, 5);
    mouse(heads, QEvent::MouseButtonPress, edge);
    mouse(heads, QEvent::MouseMove, edge + QPoint(60, 0));
    mouse(heads, QEvent::MouseButtonRelease, edge + QPoint(60, 0));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(g.columnWidth(1), before + 60);
    EXPECT_LT(g.columnWidth(2), other);
    EXPECT_LE(g.horizontalHeader()->length(), g.viewport()->width());
    EXPECT_GE(g.columnWidth(3), need(g, 3));

    // Given room enough, every text shows whole again.
    g.resize(2400, 300);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    for (int c = 0; c < g.cols(); ++c) EXPECT_GE(g.columnWidth(c), need(g, c)) << c;
    EXPECT_EQ(g.model()->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Vencido"));
}

// Double click and Enter choose a row; a click reports its cell, all in grid coordinates.
TEST(Grid, ChoosingReportsGridCoordinates)
{
    ui::Grid g;
    g.setCols(2);
    g.addRow({"a", "b"});
    g.addRow({"c", "d"});
    g.resize(300, 200);
    g.show();
    std::vector<std::pair<int, int>> chosen, click;
    QObject::connect(&g, &ui::Grid::rowChosen, [&](int c, int r) { chosen.emplace_back(c, r); });
    QObject::connect(&g, &ui::Grid::cellClick, [&](int c, int r) { click.emplace_back(c, r); });

    const QPoint p = g.visualRect(g.model()->index(1, 1)).center();
    mouse(g.viewport(), QEvent::MouseButtonPress, p);
    mouse(g.viewport(), QEvent::MouseButtonRelease, p);
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0], std::make_pair(1, 2));
    mouse(g.viewport(), QEvent::MouseButtonDblClick, p);
    mouse(g.viewport(), QEvent::MouseButtonRelease, p);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::make_pair(1, 2));

    g.setRow(1);
    chosen.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&g, &enter);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].second, 1);
}

// Check boxes: only cells given one show it; the user's click or Space toggles it and is reported
// in grid coordinates, while setting the state from code reports nothing.
TEST(Grid, CheckBoxCellsToggleByMouseAndSpace)
{
    ui::Grid g;
    g.setCols(2);
    g.addRow({"a", ""});
    g.addRow({"b", ""});
    g.setCheckCell(1, 1, false);
    g.setCheckCell(1, 2, true);
    g.resize(300, 200);
    g.show();
    std::vector<std::tuple<int, int, bool>> toggled;
    QObject::connect(&g, &ui::Grid::checkToggled, [&](int c, int r, bool on) { toggled.emplace_back(c, r, on); });

    EXPECT_FALSE(g.hasCheck(0, 1));
    EXPECT_FALSE(g.isChecked(0, 1));
    EXPECT_TRUE(g.hasCheck(1, 1));
    EXPECT_FALSE(g.isChecked(1, 1));
    EXPECT_TRUE(g.isChecked(1, 2));
    EXPECT_FALSE(g.model()->flags(g.model()->index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(g.model()->data(g.model()->index(1, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(g.model()->data(g.model()->index(0, 0), Qt::CheckStateRole).isValid());

    // A click on the box of row 1.
    const QRect cellRect = g.visualRect(g.model()->index(0, 1));
    const QPoint box(cellRect.left() + 3 + g.style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2,
                     cellRect.center().y());
    mouse(g.viewport(), QEvent::MouseButtonPress, box);
    mouse(g.viewport(), QEvent::MouseButtonRelease, box);
    EXPECT_TRUE(g.isChecked(1, 1));
    // Space on the current cell of row 2.
    g.setCurrent(1, 2);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&g, &space);
    EXPECT_FALSE(g.isChecked(1, 2));
    ASSERT_EQ(toggled.size(), 2u);
    EXPECT_EQ(toggled[0], std::make_tuple(1, 1, true));
    EXPECT_EQ(toggled[1], std::make_tuple(1, 2, false));

    // Space on a cell without a box changes nothing.
    g.setCurrent(0, 1);
    QApplication::sendEvent(&g, &space);
    EXPECT_FALSE(g.hasCheck(0, 1));
    // From code: no signal; a box taken away reads as not ticked.
    g.setCheckCell(1, 1, false);
    g.clearCheckCell(1, 2);
    EXPECT_FALSE(g.hasCheck(1, 2));
    EXPECT_FALSE(g.isChecked(1, 2));
    EXPECT_EQ(toggled.size(), 2u);
    EXPECT_FALSE(g.model()->setData(g.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
}

// A bulk fill keeps the columns' widths and hidden columns and tells the view once.
TEST(Grid, BatchFillKeepsColumnsAndNotifiesOnce)
{
    ui::Grid g;
    g.setCols(3);
    g.setHeaders({"A", "B", "C"});
    g.setColWidth(1, 123);
    g.hideCol(2);
    int reset = 0, changed = 0;
    QObject::connect(g.model(), &QAbstractItemModel::modelReset, [&] { ++reset; });
    QObject::connect(g.model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
    {
        ui::Grid::Batch batch(g);
        g.clearRows();
        g.setRows(1 + 100000);
        for (int r = 1; r <= 100000; ++r) {
            g.setCell(0, r, QString::number(r));
            if (r % 50 == 0) g.setRowColor(r, Qt::red);
        }
    }
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(g.rows(), 100001);
    EXPECT_EQ(g.cell(0, 100000), "100000");
    EXPECT_EQ(g.cellColor(1, 100), QColor(Qt::red));
    EXPECT_EQ(g.columnWidth(1), 123);
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_EQ(g.cell(1, 0), "B");
}

// A grid fed a page at a time: the first page at once, the next ones when the
// user scrolls to the end (or fetchAll), appended without a reset; filling the
// grid anew ends the feed; a fetcher that throws is not asked again.
TEST(Grid, PagesAreFetchedAsTheUserScrollsToTheEnd)
{
    ui::Grid g;
    g.setCols(2);
    g.setHeaders({"N", "T"});
    g.resize(300, 200);
    g.show();
    int pages = 0;
    const auto fetcher = [&](std::vector<ui::FetchedRow>& out) {
        for (int i = 1; i <= 100; ++i) {
            const int n = pages * 100 + i;
            out.push_back(
                {{QString::number(n), QStringLiteral("fila")}, n % 10 == 0 ? QColor(Qt::red) : QColor(), QColor()});
        }
        return ++pages < 5;
    };
    int resets = 0;
    QObject::connect(g.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    ui::GridPages* feed = ui::GridPages::feed(g, fetcher);
    QApplication::processEvents();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(g.rows(), 101);
    EXPECT_EQ(ui::GridPages::of(g), feed);
    g.setRow(50);

    g.scrollToBottom();
    QApplication::processEvents();
    EXPECT_GE(pages, 2) << "reaching the end fetches the next page";
    EXPECT_EQ(g.rows(), 1 + pages * 100);
    feed->fetchAll();
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(g.rows(), 501);
    EXPECT_EQ(ui::GridPages::of(g), nullptr) << "nothing more to come";
    EXPECT_EQ(resets, 0) << "pages are appended: the view keeps its place";
    EXPECT_EQ(g.row(), 50);
    EXPECT_EQ(g.cell(0, 250), "250");
    EXPECT_EQ(g.cell(1, 500), "fila");
    EXPECT_EQ(g.cellColor(1, 250), QColor(Qt::red));
    EXPECT_FALSE(g.cellColor(1, 251).isValid());

    pages = 0;
    ui::GridPages::feed(g, fetcher);
    EXPECT_EQ(g.rows(), 101);
    g.clearRows();
    EXPECT_EQ(ui::GridPages::of(g), nullptr) << "a grid emptied is not continued by the old feed";
    g.scrollToBottom();
    EXPECT_EQ(pages, 1);

    int calls = 0;
    EXPECT_THROW(ui::GridPages::feed(g,
                                     [&](std::vector<ui::FetchedRow>&) -> bool {
                                         ++calls;
                                         throw std::runtime_error("lost");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(ui::GridPages::of(g), nullptr);
    EXPECT_EQ(calls, 1);
}

// A feed by key holds at most its window of pages (plus the current row's):
// scrolling on releases the pages farthest from the view, scrolling back
// fetches them again by their key with their rows' places; the row count,
// the current row and a chosen row stay right; walk() goes over every row of
// the list as it is now without touching the grid; fetchAll() holds them all.
TEST(Grid, AKeyedFeedHoldsAWindowOfPagesAndFetchesThemAgainByKey)
{
    ui::Grid g;
    g.setCols(2);
    g.setHeaders({"N", "T"});
    g.resize(300, 200);
    g.show();
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i) texts.push_back(QStringLiteral("t%1").arg(i));
    std::vector<std::pair<int, int>> asked; // (key, first row) of each fetch
    const auto fetcher = [&](const QVariant& from, const QVariant&, int first, std::vector<ui::FetchedRow>& out,
                             QVariant& next) {
        const int start = from.isValid() ? from.toInt() : 0; // the key: the list's index of the page's first row
        asked.emplace_back(start, first);
        const int end = std::min(start + 100, int(texts.size()));
        for (int k = start; k < end; ++k)
            out.push_back({{QString::number(first + k - start + 1), texts[size_t(k)]},
                           k % 7 == 0 ? QColor(Qt::red) : QColor(),
                           QColor()});
        next = end;
        return end < int(texts.size());
    };
    ui::GridPages* feed = ui::GridPages::feed(g, fetcher, 3);
    ASSERT_EQ(ui::GridPages::keyed(g), feed);
    g.setRow(5);
    for (int i = 0; i < 50 && ui::GridPages::of(g); ++i) {
        g.scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_EQ(g.rows(), 1001);
    EXPECT_EQ(feed->pages(), 10);
    EXPECT_LE(feed->heldPages(), 3 + 1) << "the window and the current row's page";
    EXPECT_EQ(g.cell(1, 1000), "t999");
    EXPECT_EQ(g.cell(1, 450), "") << "released";
    EXPECT_FALSE(g.cellColor(1, 449).isValid());
    EXPECT_EQ(g.cell(1, 5), "t4") << "the current row's page is held";
    EXPECT_EQ(g.row(), 5);

    // Scrolling back fetches a page again by its key; it shows the rows as they are now.
    texts[450] = QStringLiteral("changed");
    asked.clear();
    g.scrollTo(g.model()->index(449, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), std::make_pair(400, 400));
    EXPECT_EQ(g.cell(0, 450), "450");
    EXPECT_EQ(g.cell(1, 451), "changed");
    EXPECT_EQ(g.cellColor(1, 449), QColor(Qt::red)); // list index 448
    EXPECT_LE(feed->heldPages(), 3 + 1);
    EXPECT_EQ(g.rows(), 1001);
    int chosen = -1;
    QObject::connect(&g, &ui::Grid::rowChosen, [&](int, int r) { chosen = r; });
    g.setCurrent(1, 455);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&g, &enter);
    EXPECT_EQ(chosen, 455);
    EXPECT_EQ(g.cell(1, 455), "t454");

    // A walk over every row goes through the feed, in order, and leaves the grid as it is.
    const int held = feed->heldPages();
    int n = 0;
    bool inOrder = true;
    feed->walk([&](int row, const ui::FetchedRow& f) {
        inOrder =
            inOrder && row == n && f.cells.value(0) == QString::number(n + 1) && f.cells.value(1) == texts[size_t(n)];
        ++n;
    });
    EXPECT_EQ(n, 1000);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(feed->heldPages(), held);
    EXPECT_EQ(g.cell(1, 200), "");

    feed->fetchAll();
    EXPECT_EQ(feed->heldPages(), 10);
    EXPECT_EQ(g.cell(1, 200), "t199");
    EXPECT_EQ(g.cell(1, 451), "changed");

    g.clearRows();
    EXPECT_EQ(ui::GridPages::keyed(g), nullptr) << "a grid filled anew has no feed to walk";
}

// A list changed under a feed by key: the page fetched again brings every row
// between its key and the next page's, however many, and the rows after it
// move, the current row with its record; a page left with no row goes. The
// screen is told once, and scrolled through, the grid is the list as it is.
TEST(Grid, AKeyedFeedFollowsTheListWhenAPageFetchedAgainBringsOtherRows)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<int>&)> change; // on the list of keys 0, 1000, 2000, ...
        int moved;                                     // rows the current row's record moves by
    };
    const Case cases[] = {
        {"a row inserted", [](std::vector<int>& k) { k.insert(k.begin() + 250, 249500); }, 1},
        {"a row removed", [](std::vector<int>& k) { k.erase(k.begin() + 250); }, -1},
        {"a page's rows all removed", [](std::vector<int>& k) { k.erase(k.begin() + 200, k.begin() + 300); }, -100},
        {"more rows inserted than a page holds",
         [](std::vector<int>& k) {
             for (int i = 1; i <= 150; ++i) k.insert(k.begin() + 250 + i - 1, 249000 + i);
         },
         150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> keys;
        for (int i = 0; i < 1000; ++i) keys.push_back(i * 1000);
        const auto fetcher = [&keys](const QVariant& from, const QVariant& until, int, std::vector<ui::FetchedRow>& out,
                                     QVariant& next) {
            const auto begin = from.isValid() ? std::upper_bound(keys.begin(), keys.end(), from.toInt()) : keys.begin();
            const auto end = until.isValid() ? std::upper_bound(keys.begin(), keys.end(), until.toInt())
                                             : begin + std::min<std::ptrdiff_t>(100, keys.end() - begin);
            for (auto it = begin; it < end; ++it) out.push_back({{QString::number(*it)}, {}, {}});
            if (!out.empty()) next = out.back().cells[0].toInt();
            return !until.isValid() && end < keys.end();
        };
        ui::Grid g;
        g.setCols(1);
        g.resize(300, 200);
        g.show();
        ui::GridPages* feed = ui::GridPages::feed(g, fetcher, 3);
        int told = 0;
        feed->onChanged([&told] { ++told; });
        for (int i = 0; i < 50 && ui::GridPages::of(g); ++i) {
            g.scrollToBottom();
            QApplication::processEvents();
        }
        g.setCurrent(0, 601);
        ASSERT_EQ(g.cell(0, 601), "600000");
        g.scrollTo(g.model()->index(999, 0));
        QApplication::processEvents();
        ASSERT_EQ(g.cell(0, 201), "") << "let go";

        c.change(keys);
        g.scrollTo(g.model()->index(200, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(g.rows() - 1, int(keys.size()));
        EXPECT_EQ(g.row(), 601 + c.moved);
        EXPECT_EQ(g.cell(0, g.row()), "600000") << "the current row keeps its record and its cells";
        EXPECT_LE(feed->heldPages(), 3 + 1);

        QStringList shown, list;
        for (int r = 1; r < g.rows(); ++r) {
            if (g.cell(0, r).isEmpty()) {
                g.scrollTo(g.model()->index(r - 1, 0), QAbstractItemView::PositionAtTop);
                QApplication::processEvents();
            }
            shown << g.cell(0, r);
        }
        for (int k : keys) list << QString::number(k);
        EXPECT_EQ(shown, list);
        EXPECT_EQ(told, 1) << "nothing else changed";
    }
}

} // namespace
