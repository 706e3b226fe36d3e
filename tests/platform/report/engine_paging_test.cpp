// Page breaking: which band lands on which page, headers and footers per page,
// bands kept whole, layouts without rows, composite documents.
#include "fixtures.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

struct PagingCase {
    const char* name;
    int rows;
    std::vector<int> linesPerPage; // detail lines on each page
    int summaryPage;               // 0-based
};

class Paging : public ::testing::TestWithParam<PagingCase> { };

TEST_P(Paging, BandsLandOnTheExpectedPages)
{
    const PagingCase& c = GetParam();
    const Document doc = layOut(pagedList(numberedRows(c.rows)));

    ASSERT_EQ(doc.pageCount(), int(c.linesPerPage.size()));
    int line = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        const Page& page = doc.page(p);
        const QStringList texts = page.texts();
        // Page header first, then the title on the first page only, then the column header.
        ASSERT_GE(texts.size(), 3);
        EXPECT_EQ(texts[0], "HEADER");
        EXPECT_EQ(page.texts("title").size(), p == 0 ? 1 : 0);
        EXPECT_EQ(texts[p == 0 ? 2 : 1], "COLUMNS");
        // The footer on every page, the last one included.
        EXPECT_EQ(page.texts("page"), QStringList{QStringLiteral("Página: %1").arg(p + 1)});
        // The lines continue where the previous page stopped.
        QStringList expected;
        for (int k = 0; k < c.linesPerPage[size_t(p)]; ++k) expected << QStringLiteral("line %1").arg(++line);
        EXPECT_EQ(page.texts("concepto"), expected);
        EXPECT_EQ(page.texts("total").size(), p == c.summaryPage ? 1 : 0);
    }
    EXPECT_EQ(line, c.rows);
    int sum = c.rows * (c.rows + 1) / 2;
    EXPECT_EQ(doc.page(c.summaryPage).texts("total"),
              QStringList{"TOTAL " + formatMoney(platform::Money::fromUnits(sum))});
}

INSTANTIATE_TEST_SUITE_P(Rows, Paging,
                         ::testing::Values(PagingCase{"NoRows", 0, {0}, 0},
                                           PagingCase{"SummaryFillsTheFirstPage", 37, {37}, 0},
                                           PagingCase{"LinesFillTheFirstPage", 38, {38, 0}, 1},
                                           PagingCase{"OneLineMore", 39, {38, 1}, 1},
                                           PagingCase{"TwoFullPages", 78, {38, 40, 0}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PagingOptions, HeaderAndFooterCanBeLeftOffTheirPages)
{
    // Without its page header the first page takes 41 lines (249 mm), and the
    // summary goes to a second page.
    Layout l = pagedList(numberedRows(41));
    l.headerOnFirstPage = false;
    l.footerOnLastPage = false;
    const Document doc = layOut(l);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.page(0).texts("concepto").size(), 41);
    EXPECT_TRUE(doc.page(0).texts("header").isEmpty());
    EXPECT_EQ(doc.page(1).texts("header"), QStringList{"HEADER"});
    EXPECT_EQ(doc.page(0).texts("page"), QStringList{"Página: 1"});
    EXPECT_TRUE(doc.page(1).texts("page").isEmpty());
}

TEST(PagingOptions, FooterSitsOnTheBottomMargin)
{
    const Document doc = layOut(pagedList(numberedRows(1)));
    const TextElement* f = doc.page(0).findText("Página: 1");
    ASSERT_NE(f, nullptr);
    // 297 - 10 (margin) - 10 (band) + 1 (item top in the band)
    EXPECT_DOUBLE_EQ(f->rect.top(), 278.0);
    EXPECT_DOUBLE_EQ(f->rect.left(), 10.0 + 190.0 - 50.0);
}

TEST(PagingOptions, PageCountIsFilledInAfterTheLastPage)
{
    Layout l = pagedList(numberedRows(80));
    Item& total = l.pageFooter.text("of", QRectF(0, 1, 40, 4), QString());
    total.sys = SysValue::PageCount;
    total.prefix = "de ";
    int seen = 0;
    RunOptions opt;
    opt.pageDone = [&seen](const Document&, int index) { EXPECT_EQ(index, seen++); };
    const Document doc = layOut(l, opt);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(doc.texts("of"), (QStringList{"de 3", "de 3", "de 3"}));
}

TEST(StretchedBands, AMemoGrowsItsBandWhichMovesWholeToTheNextPage)
{
    // 37 short lines leave 6 mm on the first page; the memo row needs more.
    auto rows = numberedRows(37);
    const QString longText = QString("palabra ").repeated(60).trimmed();
    rows->add({longText, "1.00"});
    Layout l = pagedList(rows);
    l.detail.items[0].kind = ItemKind::Memo;
    l.detail.items[0].stretch = true;

    const Document doc = layOut(l);
    ASSERT_EQ(doc.pageCount(), 2);
    const QStringList memo = doc.page(1).texts("concepto");
    ASSERT_GT(memo.size(), 2);
    EXPECT_EQ(memo.join(' '), longText);
    EXPECT_EQ(doc.page(0).texts("concepto").size(), 37);
    // The lines follow one another down the page and stay within the width.
    double y = -1;
    for (const Element& e : doc.page(1).elements) {
        const auto* t = std::get_if<TextElement>(&e);
        if (!t || t->name != "concepto") continue;
        EXPECT_GT(t->rect.top(), y);
        y = t->rect.top();
        EXPECT_LE(textWidthMm(l.detail.items[0].font, t->text), 100.0 + 1e-6);
    }
    // The summary comes after the whole memo band.
    const TextElement* sum = doc.page(1).findText("TOTAL " + formatMoney(platform::Money::fromUnits(37 * 38 / 2 + 1)));
    ASSERT_NE(sum, nullptr);
    EXPECT_GT(sum->rect.top(), y);
}

TEST(StretchedBands, AFixedMemoShowsOnlyTheLinesThatFit)
{
    Layout l;
    l.detail.height = 12;
    l.detail.memo("m", QRectF(0, 0, 30, 10), QString("uno dos tres cuatro cinco seis siete ocho nueve diez"), Font(),
                  false);
    const Document doc = layOut(l);
    const QStringList lines = doc.texts("m");
    const int fit = int(10 / lineHeightMm(Font()));
    EXPECT_EQ(lines.size(), fit);
    EXPECT_TRUE(QString("uno dos tres cuatro cinco seis siete ocho nueve diez").startsWith(lines.join(' ')));
}

TEST(Unbound, ALayoutWithoutRowsPrintsItsDetailOnce)
{
    Layout l;
    l.detail.height = 10;
    l.detail.text("figure", QRectF(0, 0, 50, 5), "TOTAL ACTIVOS");
    int calls = 0;
    l.detail.beforePrint = [&calls](BandContext& ctx) {
        ++calls;
        EXPECT_FALSE(ctx.row().isValid());
        EXPECT_TRUE(ctx.field("anything").isNull());
        ctx.item("figure").setText("TOTAL ACTIVOS 42");
    };
    const Document doc = layOut(l);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doc.texts("figure"), QStringList{"TOTAL ACTIVOS 42"});

    l.rows = numberedRows(0); // bound to rows, and none came back
    EXPECT_TRUE(layOut(l).texts("figure").isEmpty());
}

TEST(Composite, LayoutsFollowEachOtherFromANewPageWithRunningPageNumbers)
{
    Layout first = pagedList(numberedRows(39)); // 2 pages
    Layout second = pagedList(numberedRows(2)); // 1 page, landscape
    second.page.orientation = QPageLayout::Landscape;
    second.pageHeader.item("header").setText("SECOND");
    Layout figures; // no rows, one line
    figures.detail.height = 8;
    figures.detail.text("figure", QRectF(0, 0, 50, 5), "FIGURES");
    setPageNumberFooter(figures);

    const Document doc = layOut({&first, &second, &figures});
    ASSERT_EQ(doc.pageCount(), 4);
    EXPECT_EQ(doc.texts("page"), (QStringList{"Página: 1", "Página: 2", "Página: 3", "Página: 4"}));
    EXPECT_EQ(doc.page(2).texts("header"), QStringList{"SECOND"});
    // Each layout has its own title, aggregates and page set-up.
    EXPECT_EQ(doc.page(2).texts("title"), QStringList{"TITLE"});
    EXPECT_EQ(doc.page(2).texts("total"), QStringList{"TOTAL 3.00"});
    EXPECT_EQ(doc.page(2).orientation, QPageLayout::Landscape);
    EXPECT_EQ(doc.page(1).orientation, QPageLayout::Portrait);
    EXPECT_EQ(doc.page(3).texts(), (QStringList{"FIGURES", "Página: 4"}));
    EXPECT_EQ(doc.title, "Paged list");
}

// A run laid out a page at a time ends with the document of a whole layout,
// a composite with groups that start pages included; a page it calls ready
// no longer changes but for its page count.
TEST(Steps, ReadyPagesStayAsTheyAreAndTheRunEndsWithTheWholeDocument)
{
    auto rows = std::make_shared<Table>(QStringList{"grupo", "concepto", "importe"});
    for (int i = 1; i <= 150; ++i)
        rows->add({QStringLiteral("G%1").arg(i / 60), QStringLiteral("line %1").arg(i), QStringLiteral("1.00")});
    Layout grouped = pagedList(rows);
    Group& g = grouped.addGroup("grupo", "grupo");
    g.newPage = true;
    g.header.height = 6;
    g.header.field("grupo", QRectF(0, 0, 40, 5), "grupo");
    Layout list = pagedList(numberedRows(90));
    for (Layout* l : {&grouped, &list}) {
        Item& total = l->pageFooter.text("of", QRectF(0, 1, 40, 4), QString());
        total.sys = SysValue::PageCount;
        total.prefix = "de ";
    }
    const Document whole = layOut({&grouped, &list});
    ASSERT_EQ(whole.pageCount(), 8);

    LayoutRun run({&grouped, &list});
    std::vector<QStringList> ready;
    std::vector<int> readyAt;
    while (!run.finished()) {
        run.runUntilReady(run.readyPages() + 1);
        readyAt.push_back(run.readyPages());
        for (int i = int(ready.size()); i < run.readyPages() && !run.finished(); ++i)
            ready.push_back(run.document().page(i).texts());
    }
    EXPECT_EQ(readyAt, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8}));
    ASSERT_EQ(ready.size(), 8u);
    for (size_t i = 0; i < ready.size(); ++i) {
        QStringList page = whole.page(int(i)).texts();
        page.replaceInStrings("de 8", "de ");
        EXPECT_EQ(ready[i], page) << "page " << i + 1;
    }
    EXPECT_EQ(run.document().texts(), whole.texts());
    EXPECT_EQ(run.takeDocument().texts(), whole.texts());
}

// What a step throws leaves the run broken: the next step throws it again.
TEST(Steps, AFailedStepFailsEveryLaterOne)
{
    Layout l = pagedList(numberedRows(100));
    l.detail.beforePrint = [](BandContext& c) {
        if (c.field("concepto").str() == "line 50") throw Error("broken row");
    };
    LayoutRun run({&l});
    run.runUntilReady(1);
    EXPECT_EQ(run.readyPages(), 1);
    EXPECT_THROW(run.runToEnd(), Error);
    EXPECT_THROW(run.runUntilReady(2), Error);
    EXPECT_FALSE(run.finished());
}

} // namespace
