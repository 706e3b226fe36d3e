// Page breaking: which band lands on which page, headers and footers per page,
// bands kept whole, bands taller than a page continued over pages, texts
// wrapped within their rows, layouts without rows, composite documents.
#include "fixtures.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include "support/documents.h"
#include <QRegularExpression>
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

// A row of two lines (names over a subject) with a rule under it, a column
// line and a frame: a value that does not fit its box even smaller wraps at
// its own size, keeps every letter, and takes what lies below it down.
TEST(WrappedTexts, KeepEveryLetterAndMoveWhatLiesBelowThem)
{
    struct Case {
        const char* name;
        const char* text;
        int lines;          // printed lines of the name
        bool smaller;       // on one line in a smaller size
        const char* joiner; // what the lines are read back with
    };
    const Case cases[] = {
        {"fits as it is", "ANA PAULA", 1, false, " "},
        {"fits smaller", "ANA PAULA RODRIGUEZ DE LA GARZA", 1, true, " "},
        {"a whole name of fifty letters", "PAULA ANA MARIA GUADALUPE RODRIGUEZ DE LA GARZA GUTIERREZ", 3, false, " "},
        {"far too long", "JOSE FRANCISCO DE ASIS HERNANDEZ DE LA GARZA SANTIBANEZ MONTEMAYOR Y ZUBIRIA ECHEVERRIA", 4,
         false, " "},
        {"a mail address without blanks", "maria.guadalupe.hernandez.santibanez.montemayor@colegio-montalbo.edu.mx", 3,
         false, ""},
    };
    const Font design = font("Arial", 8);
    const double lh = lineHeightMm(design);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        l.rows = table({"nombre"}, {{QString::fromUtf8(c.text)}, {"SEGUNDA"}});
        l.detail.height = 10;
        l.detail.field("nombre", QRectF(0, 0.5, 40, 4), "nombre", design).setWrap();
        l.detail.text("suplente", QRectF(50, 0.5, 40, 4), "AL LADO", design);
        l.detail.text("materia", QRectF(0, 5, 40, 4), "DEBAJO", design);
        l.detail.line("rule", QPointF(0, 9.5), QPointF(190, 9.5));
        l.detail.line("column", QPointF(45, 0), QPointF(45, 10));
        l.detail.rect("frame", QRectF(0, 0, 190, 10));
        const Document doc = layOut(l);
        ASSERT_EQ(doc.pageCount(), 1);
        const Page& page = doc.page(0);
        std::vector<const TextElement*> names;
        const TextElement* below = nullptr;
        const TextElement* beside = nullptr;
        const LineElement* rule = nullptr;
        const LineElement* column = nullptr;
        const BoxElement* frame = nullptr;
        for (const Element& e : page.elements) {
            if (const auto* t = std::get_if<TextElement>(&e)) {
                if (t->name == "nombre") names.push_back(t);
                if (t->name == "materia" && !below) below = t;
                if (t->name == "suplente" && !beside) beside = t;
            } else if (const auto* ln = std::get_if<LineElement>(&e)) {
                if (ln->name == "rule" && !rule) rule = ln;
                if (ln->name == "column" && !column) column = ln;
            } else if (const auto* b = std::get_if<BoxElement>(&e); b && !frame) {
                frame = b;
            }
        }
        ASSERT_EQ(int(names.size()), c.lines + 1); // the second row's name after them
        ASSERT_TRUE(below && beside && rule && column && frame);
        QStringList parts;
        for (int k = 0; k < c.lines; ++k) {
            const TextElement* t = names[size_t(k)];
            parts << t->text;
            const Font& printed = doc.fonts.at(size_t(t->font));
            EXPECT_EQ(printed.pointSize < design.pointSize, c.smaller) << t->text.toStdString();
            EXPECT_LE(textWidthMm(printed, t->text), 40 + 1e-6) << t->text.toStdString();
            EXPECT_NEAR(t->rect.top(), 10.5 + k * (c.lines > 1 ? lh : 0), 1e-6);
        }
        EXPECT_EQ(parts.join(QString::fromLatin1(c.joiner)), QString::fromUtf8(c.text));
        const double grow = std::max(0.0, 0.5 + c.lines * lh - 4.5);
        EXPECT_NEAR(beside->rect.top(), 10.5, 1e-6) << "beside the name: in its place";
        EXPECT_NEAR(below->rect.top(), 15 + grow, 1e-6) << "under the name: down with it";
        EXPECT_NEAR(rule->from.y(), 19.5 + grow, 1e-6);
        EXPECT_NEAR(column->from.y(), 10, 1e-6) << "a line across the row: its top stays";
        EXPECT_NEAR(column->to.y(), 20 + grow, 1e-6) << "and its bottom goes down";
        EXPECT_NEAR(frame->rect.height(), 10 + grow, 1e-6);
        EXPECT_NEAR(names.back()->rect.top(), 20.5 + grow, 1e-6) << "the next row after the grown one";
    }
}

// A wrapped row that no longer fits the page starts the next one, whole.
TEST(WrappedTexts, ARowThatNoLongerFitsStartsTheNextPage)
{
    auto rows = numberedRows(37);
    const QString longText = QString("palabra ").repeated(30).trimmed();
    rows->add({longText, "1.00"});
    Layout l = pagedList(rows);
    l.detail.items[0].setWrap();
    const Document doc = layOut(l);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.page(0).texts("concepto").size(), 37);
    const QStringList wrapped = doc.page(1).texts("concepto");
    EXPECT_GT(wrapped.size(), 1);
    EXPECT_EQ(wrapped.join(' '), longText);
    const TextElement* sum = doc.page(1).findText("TOTAL " + formatMoney(platform::Money::fromUnits(37 * 38 / 2 + 1)));
    ASSERT_NE(sum, nullptr);
    const TextElement* last = doc.page(1).findText(wrapped.back());
    ASSERT_NE(last, nullptr);
    EXPECT_GE(sum->rect.top(), last->rect.bottom() - 1e-6);
}

// A row whose memo is taller than a page, between short rows: beside the memo
// the row's amount, over it a frame and a column line. The memo continues
// over pages with every line once, in order, nothing of it under the page's
// footer; the frame and the column line go down with it page after page; the
// amount prints once, or on every page the row continues on when the band
// says so; the rows after it follow its last line.
struct TallBand {
    const char* name;
    int letters;
    bool repeat;
};

class TallBands : public ::testing::TestWithParam<TallBand> { };

TEST_P(TallBands, ContinueOnTheNextPagesWithEveryLineOnce)
{
    const TallBand& c = GetParam();
    const QString memo = testsupport::typedText(c.letters, QStringLiteral("bcdfghá"), true);
    auto rows = numberedRows(3);
    rows->add({memo, "7.00"});
    rows->add({"after", "1.00"});
    Layout l = pagedList(rows);
    l.detail.items[0].kind = ItemKind::Memo;
    l.detail.items[0].stretch = true;
    l.detail.items[0].rect.setWidth(40);
    l.detail.rect("frame", QRectF(0, 0, 190, 6), 0.2);
    l.detail.line("column", QPointF(110, 0), QPointF(110, 6));
    l.detail.repeatWhenSplit = c.repeat;

    const Document doc = layOut(l);
    const double lh = lineHeightMm(Font());
    const double footerTop = 297 - 10 - 10;
    const int lines = int(wrapText(Font(), memo, 40).size());
    // The first page holds 3 rows and then as many lines as fit below them.
    const int firstPage = int((footerTop - (10 + 21 + 12 + 6 + 18)) / lh + 1e-6);
    const int perPage = int((footerTop - (10 + 21 + 6)) / lh + 1e-6);
    const int pages = 1 + (lines - firstPage + perPage - 1) / perPage; // the memo's
    ASSERT_GT(pages, 1);
    // The next row and the summary, 6 mm each, under the band's foot (1 mm under its last line).
    const double foot = 37 + (lines - firstPage - (pages - 2) * perPage) * lh + 1;
    const int afterPage = pages - 1 + (foot + 6 > footerTop + 1e-6 ? 1 : 0);
    ASSERT_EQ(doc.pageCount(), afterPage + 1 + (afterPage == pages - 1 && foot + 12 > footerTop + 1e-6 ? 1 : 0));
    EXPECT_EQ(doc.pageOf("after"), afterPage);

    QStringList printed;
    int amounts = 0;
    double frames = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        const Page& page = doc.page(p);
        EXPECT_EQ(page.texts("page"), QStringList{QStringLiteral("Página: %1").arg(p + 1)});
        EXPECT_EQ(page.texts("header"), QStringList{"HEADER"});
        const QStringList rowTexts = page.texts("concepto");
        for (const QString& t : rowTexts)
            if (!t.startsWith("line ") && t != "after") printed << t;
        if (p >= pages) continue;
        double y = -1;
        const TextElement* first = nullptr;
        bool afterRow = false;
        for (const Element& e : page.elements) {
            if (const auto* t = std::get_if<TextElement>(&e)) {
                if (t->name == "page") continue;
                EXPECT_LE(t->rect.bottom(), footerTop + 1e-6) << t->text.toStdString();
                afterRow = afterRow || t->text == "after";
                if (t->name != "concepto" || t->text.startsWith("line ") || t->text == "after") continue;
                if (!first) first = t;
                if (y >= 0) {
                    EXPECT_NEAR(t->rect.top(), y + lh, 1e-6) << "each line right under the one before";
                }
                y = t->rect.top();
            } else if (const auto* b = std::get_if<BoxElement>(&e)) {
                EXPECT_LE(b->rect.bottom(), footerTop + 1e-6);
                if ((first || p > 0) && !afterRow) frames += b->rect.height();
            } else if (const auto* ln = std::get_if<LineElement>(&e)) {
                EXPECT_LE(std::max(ln->from.y(), ln->to.y()), footerTop + 1e-6);
            }
        }
        ASSERT_NE(first, nullptr);
        const QStringList amount = page.texts("importe");
        const qsizetype memoAmounts = amount.count(QStringLiteral("7.00"));
        amounts += int(memoAmounts);
        if (c.repeat || p == 0) {
            ASSERT_EQ(memoAmounts, 1);
            EXPECT_NEAR(page.findText("7.00")->rect.top(), first->rect.top(), 1e-6) << "beside the memo's first line";
        } else {
            EXPECT_EQ(memoAmounts, 0);
        }
    }
    EXPECT_EQ(printed, wrapText(Font(), memo, 40));
    QString letters = memo;
    letters.remove(QRegularExpression("\\s"));
    EXPECT_EQ(printed.join("").remove(' '), letters) << "every letter once";
    EXPECT_EQ(amounts, c.repeat ? pages : 1);
    // The frame is drawn in parts as tall, together, as the band (its blank foot
    // ends with the page when only that does not fit).
    EXPECT_NEAR(frames, lines * lh + 1 - std::max(0.0, foot - footerTop), 1e-6);
    // After the memo, the next row and the summary.
    if (afterPage == pages - 1) {
        const Page& last = doc.page(afterPage);
        EXPECT_GE(last.findText("after")->rect.top(), last.findText(printed.back())->rect.bottom() - 1e-6);
    }
    EXPECT_EQ(doc.pageOf("TOTAL " + formatMoney(platform::Money::fromUnits(6 + 7 + 1))), doc.pageCount() - 1);
}

INSTANTIATE_TEST_SUITE_P(Letters, TallBands,
                         ::testing::Values(TallBand{"TwoThousand", 2000, false}, TallBand{"EightThousand", 8000, true},
                                           TallBand{"SixtyFiveThousand", 65000, false},
                                           TallBand{"SixtyFiveThousandRepeated", 65000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A band taller than a page whose texts are not memos: the cut falls above a
// text, a picture or a check box that would cross the page's end, never
// through it, and a band that begins too low for even its first one starts
// the next page.
TEST(TallBands, CutAboveWhatWouldCrossThePageEnd)
{
    Layout l;
    l.page.top = l.page.bottom = 10;
    setPageNumberFooter(l);
    // 30 blocks of 13 mm: a label, a picture and a check box of 12 mm, 390 mm in all.
    for (int i = 0; i < 30; ++i) {
        const double y = 13.0 * i;
        l.detail.text(QStringLiteral("label%1").arg(i), QRectF(0, y, 40, 12), QStringLiteral("BLOCK %1").arg(i));
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::gray);
        l.detail.image(QStringLiteral("pic%1").arg(i), QRectF(50, y, 12, 12), img);
        l.detail.checkBox(QStringLiteral("box%1").arg(i), QRectF(70, y, 12, 12), true);
    }
    l.detail.height = 13 * 30;
    const Document doc = layOut(l);
    ASSERT_EQ(doc.pageCount(), 2);
    const double footerTop = 297 - 10 - 6;
    int labels = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        double labelTop = -1;
        for (const Element& e : doc.page(p).elements) {
            if (const auto* t = std::get_if<TextElement>(&e); t && t->name.startsWith("label")) {
                ++labels;
                labelTop = t->rect.top();
                EXPECT_LE(t->rect.bottom(), footerTop + 1e-6);
            } else if (const auto* b = std::get_if<BoxElement>(&e)) {
                EXPECT_NEAR(b->rect.height(), 12, 1e-6) << "a check box whole";
                EXPECT_NEAR(b->rect.top(), labelTop, 1e-6) << "on the page of its label";
            } else if (const auto* im = std::get_if<ImageElement>(&e)) {
                EXPECT_LE(im->rect.bottom(), footerTop + 1e-6);
                EXPECT_NEAR(im->rect.height(), 12, 1e-6);
            }
        }
    }
    EXPECT_EQ(labels, 30);
    // Page 1 holds the blocks whose 12 mm end above its footer; the next begins page 2.
    const int firstPage = int((footerTop - 10 + 1) / 13);
    EXPECT_EQ(doc.page(0).texts().filter("BLOCK").size(), firstPage);
    EXPECT_NEAR(doc.page(1).findText(QStringLiteral("BLOCK %1").arg(firstPage))->rect.top(), 10, 1e-6);
}

// A picture taller than a whole page fits nowhere: it is drawn once, whole,
// from the top of its page, and the band goes on below it on the next pages,
// the date beside it repeated and every line of its memo printed once.
TEST(TallBands, APictureTallerThanAPageIsDrawnOnceAndTheBandGoesOn)
{
    Layout l;
    setPageNumberFooter(l);
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::gray);
    l.detail.repeatWhenSplit = true;
    l.detail.text("date", QRectF(0, 0, 20, 5), "14/09/2026");
    l.detail.image("tall", QRectF(30, 0, 20, 400), img);
    const QString memo = testsupport::typedText(3000, QStringLiteral("bcdfgá"));
    l.detail.memo("memo", QRectF(30, 401, 100, 5), memo);
    l.detail.height = 406;
    const Document doc = layOut(l);
    ASSERT_GE(doc.pageCount(), 3);
    EXPECT_EQ(doc.texts("date"), QStringList(qsizetype(doc.pageCount()), "14/09/2026"));
    EXPECT_EQ(doc.texts("memo"), wrapText(Font(), memo, 100));
    int pictures = 0;
    for (const Page& page : doc.pages)
        for (const Element& e : page.elements)
            if (std::holds_alternative<ImageElement>(e)) ++pictures;
    EXPECT_EQ(pictures, 1);
}

// A memo row taller than a page inside a group whose header is repeated, with
// "de N" page counts in the footer, laid out in steps as the preview does:
// the group's header heads every page the row continues on, every page's
// count is filled in, the pages a step calls ready stay as they are, and the
// group's footer and the summary follow the row's last line.
TEST(TallBands, ContinueUnderTheirGroupsHeaderWithPageCountsAndInSteps)
{
    auto rows = std::make_shared<Table>(QStringList{"grupo", "concepto", "importe"});
    rows->add({"G1", "short", "1.00"});
    rows->add({"G1", testsupport::typedText(8000, QStringLiteral("bcdfgá"), true), "2.00"});
    rows->add({"G2", "other", "3.00"});
    Layout l = pagedList(rows);
    l.detail.items[0].kind = ItemKind::Memo;
    l.detail.items[0].stretch = true;
    l.detail.items[0].rect.setWidth(40);
    Group& g = l.addGroup("grupo", "grupo");
    g.repeatHeader = true;
    g.header.height = 6;
    g.header.field("grupo", QRectF(0, 0, 40, 5), "grupo");
    g.footer.height = 6;
    g.footer.text("fin", QRectF(0, 0, 40, 5), "END OF GROUP");
    Item& total = l.pageFooter.text("of", QRectF(0, 1, 40, 4), QString());
    total.sys = SysValue::PageCount;
    total.prefix = "de ";

    const Document whole = layOut(l);
    ASSERT_GT(whole.pageCount(), 2);
    const int n = whole.pageCount();
    const int otherPage = whole.pageOf("other");
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        EXPECT_EQ(whole.page(p).texts("of"), QStringList{QStringLiteral("de %1").arg(n)});
        const QStringList heads = whole.page(p).texts("grupo");
        ASSERT_FALSE(heads.isEmpty());
        // The first group's header heads each page of its rows, the second's its page.
        if (p < otherPage) {
            EXPECT_EQ(heads, QStringList{"G1"});
        } else {
            EXPECT_EQ(heads.back(), "G2");
        }
    }
    EXPECT_EQ(whole.texts("fin").size(), 2);
    EXPECT_EQ(whole.pageOf("END OF GROUP"), otherPage) << "the first group ends where the second begins";
    EXPECT_EQ(whole.pageOf("TOTAL 6.00"), n - 1);

    LayoutRun run({&l});
    std::vector<QStringList> ready;
    while (!run.finished()) {
        run.runUntilReady(run.readyPages() + 1);
        for (int i = int(ready.size()); i < run.readyPages() && !run.finished(); ++i)
            ready.push_back(run.document().page(i).texts());
    }
    ASSERT_EQ(int(ready.size()), n);
    for (int i = 0; i < n; ++i) {
        QStringList page = whole.page(i).texts();
        page.replaceInStrings(QStringLiteral("de %1").arg(n), "de ");
        EXPECT_EQ(ready[size_t(i)], page) << "page " << i + 1;
    }
}

// Headers taller than what is left of a page (a stretching memo of
// thousands of letters, or a band nearly a page high) over 120 rows: they go
// on over pages of their own, every line of them and every row printed
// once, in order, on the paper and above the page footer, the summary after
// the last row. A page header prints whole on each page the rows go on to;
// rows the headers leave no room for go on on a page of their own.
struct TallHeader {
    const char* name;
    std::vector<std::pair<const char*, int>> memos; // band ("page", "title", "columns"), letters
    double pageHeaderHeight = 21;
};

class TallHeaders : public ::testing::TestWithParam<TallHeader> { };

TEST_P(TallHeaders, GoOnOverPagesAndLeaveEveryRowOnThePaper)
{
    const TallHeader& c = GetParam();
    const QString alphabets[] = {QStringLiteral("bcdfghá"), QStringLiteral("jklmnpé")};
    Layout l = pagedList(numberedRows(120));
    l.pageHeader.height = c.pageHeaderHeight;
    struct Typed {
        QString item, text;
        bool once; // the title's
    };
    std::vector<Typed> typed;
    for (size_t i = 0; i < c.memos.size(); ++i) {
        const std::string_view band = c.memos[i].first;
        Band& b = band == "page" ? l.pageHeader : band == "title" ? l.title : l.columnHeader;
        const QString item = QStringLiteral("tall%1").arg(i);
        const QString memo = testsupport::typedText(c.memos[i].second, alphabets[i], true, unsigned(i + 1));
        b.memo(item, QRectF(0, 6, 190, 5), memo);
        b.rect(item + "frame", QRectF(0, 0, 190, 12), 0.2);
        b.line(item + "rule", QPointF(0, 11.5), QPointF(190, 11.5));
        b.height = std::max(b.height, 12.0);
        typed.push_back({item, memo, band == "title"});
    }

    const Document doc = layOut(l);
    ASSERT_GT(doc.pageCount(), 2);
    EXPECT_EQ(testsupport::faultList(testsupport::overFooter(doc, {"page"})), QString());
    EXPECT_EQ(testsupport::faultList(testsupport::pastPrintable(doc)), QString());
    EXPECT_EQ(testsupport::faultList(testsupport::overprints(doc)), QString());

    QStringList expected;
    for (int i = 1; i <= 120; ++i) expected << QStringLiteral("line %1").arg(i);
    EXPECT_EQ(doc.texts("concepto"), expected) << "every row once, in order";
    EXPECT_EQ(doc.pageOf("TOTAL " + formatMoney(platform::Money::fromUnits(120 * 121 / 2))), doc.pageCount() - 1);
    EXPECT_EQ(doc.texts("title").size(), 1);
    const int pageHeaders = int(doc.texts("header").size());
    EXPECT_EQ(doc.texts("columns").size(), pageHeaders) << "the column header under each page header";
    for (const Typed& t : typed) {
        const QStringList lines = wrapText(Font(), t.text, 190);
        QStringList whole;
        for (int k = 0; k < (t.once ? 1 : pageHeaders); ++k) whole += lines;
        EXPECT_EQ(doc.texts(t.item), whole) << t.item.toStdString() << ": every line once each time its band prints";
    }
    for (int p = 0; p < doc.pageCount(); ++p)
        EXPECT_EQ(doc.page(p).texts("page"), QStringList{QStringLiteral("Página: %1").arg(p + 1)});
}

INSTANTIATE_TEST_SUITE_P(Memos, TallHeaders,
                         ::testing::Values(TallHeader{"TitleOfEightThousand", {{"title", 8000}}},
                                           TallHeader{"PageHeaderOfTwelveThousand", {{"page", 12000}}},
                                           TallHeader{"ColumnHeaderOfEightThousand", {{"columns", 8000}}},
                                           TallHeader{"PageHeaderAndTitleTallerTogether",
                                                      {{"page", 2500}, {"title", 2500}}},
                                           TallHeader{"PageHeaderLeavingNoRoomForARow", {}, 264}),
                         [](const auto& info) { return std::string(info.param.name); });

// Wrapped texts stacked one under another in one band each move all those
// below them: 40 of them lay out at once, each right under the one above.
TEST(WrappedTexts, ManyStackedMoveEachOtherDown)
{
    const int n = 40;
    const Font design = font("Arial", 8);
    const double lh = lineHeightMm(design);
    const QString name = "PAULA ANA MARIA GUADALUPE RODRIGUEZ DE LA GARZA GUTIERREZ";
    Layout l;
    l.page.orientation = QPageLayout::Landscape;
    l.detail.height = 4.5 * n;
    for (int i = 0; i < n; ++i)
        l.detail.text(QStringLiteral("n%1").arg(i), QRectF(0, 4.5 * i, 40, 4), name, design).setWrap();
    const Document doc = layOut(l);
    const int lines = int(wrapText(design, name, 40).size());
    ASSERT_GT(lines, 1);
    ASSERT_GT(doc.pageCount(), 1);
    int seen = 0;
    for (const Page& page : doc.pages) {
        double expected = -1;
        for (const Element& e : page.elements) {
            const auto* t = std::get_if<TextElement>(&e);
            if (!t) continue;
            EXPECT_EQ(t->text, wrapText(design, name, 40)[seen % lines]);
            if (expected < 0) {
                // A page's first line at its top, or under the blank left below a box.
                EXPECT_NEAR(t->rect.top(), 10.25, 0.25 + 1e-6) << seen;
            } else {
                if (seen % lines == 0) expected += 0.5; // the blank under each box
                EXPECT_NEAR(t->rect.top(), expected, 1e-6) << seen;
            }
            EXPECT_LE(t->rect.bottom(), 200 + 1e-6);
            expected = t->rect.top() + lh;
            ++seen;
        }
    }
    EXPECT_EQ(seen, n * lines);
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
