// Number pictures, sums and counts, before-print callbacks, and the mistakes
// of a layout that the engine reports.
#include "fixtures.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// The name becomes part of the test's name, so it may hold only letters and digits. A cell of
// std::nullopt stands for a database null.
struct FormatCase {
    const char* name;
    CellText cell;
    const char* pattern;
    const char* expected;
};

class Formats : public ::testing::TestWithParam<FormatCase> { };

// Each picture is checked twice, directly and through the engine, so the two ways of printing an
// amount cannot drift apart.
TEST_P(Formats, CellPrintsAsThePictureSays)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatMoney(c.cell, c.pattern), QString::fromUtf8(c.expected));
    // The same through a bound detail item.
    Layout l;
    l.rows = table({"v"}, {{c.cell}});
    l.detail.height = 5;
    l.detail.field("v", QRectF(0, 0, 40, 5), "v", Font(), Qt::AlignRight, c.pattern);
    // A null cell still yields one text element, an empty one: the expected list holds one empty
    // string and is not itself empty.
    EXPECT_EQ(layOut(l).texts("v"), QStringList{QString::fromUtf8(c.expected)});
}

// Rounding goes away from zero, so -2.50 in whole units is -3, and the sign is dropped when
// nothing is left of the number: -0.004 prints 0.00. The minus goes before the picture's prefix,
// giving -$ 5.00. Grouping is by threes even where the picture's own groups differ, as in
// WidePicture. Separators in the input are read as such, and text that is no number passes through
// unchanged.
INSTANTIATE_TEST_SUITE_P(Pictures, Formats,
                         ::testing::Values(FormatCase{"Thousands", "1234.5", "#,##0.00", "1,234.50"},
                                           FormatCase{"TrailingBlank", "1234.5", "#,##0.00 ", "1,234.50 "},
                                           FormatCase{"NullPrintsEmpty", std::nullopt, "#,##0.00 ", ""},
                                           FormatCase{"NegativeMillions", "-1234567.891", "#,##0.00", "-1,234,567.89"},
                                           FormatCase{"NegativeRoundingToZero", "-0.004", "#,##0.00", "0.00"},
                                           FormatCase{"Zero", "0", "#,##0.00", "0.00"},
                                           FormatCase{"NoSeparators", "1234.5", "0.00", "1234.50"},
                                           FormatCase{"WidePicture", "1234567.5", "###,###,#0.00", "1,234,567.50"},
                                           FormatCase{"Dollar", "1000", "$#,##0.00", "$1,000.00"},
                                           FormatCase{"NegativeDollar", "-5", "$ #,##0.00", "-$ 5.00"},
                                           FormatCase{"DatabaseTextWithSeparators", "1,500.00", "#,##0.00", "1,500.00"},
                                           FormatCase{"WholeUnitsRoundHalfAway", "-2.50", "#,##0", "-3"},
                                           FormatCase{"NotAnAmountPrintsAsItIs", "N/A", "#,##0.00", "N/A"},
                                           FormatCase{"LargeAmount", "9999999999.99", "#,##0.00", "9,999,999,999.99"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AggregateCase {
    const char* name;
    std::vector<CellText> amounts;
    Aggregate::Op op;
    const char* field; // "" counts rows
    const char* pattern;
    const char* expected;
};

// The same aggregate is read in two ways, by the summary's item and by its callback, and both must
// agree with the expected text.
class Aggregates : public ::testing::TestWithParam<AggregateCase> { };

TEST_P(Aggregates, SummaryPrintsTheAggregate)
{
    const AggregateCase& c = GetParam();
    auto rows = std::make_shared<Table>(QStringList{"importe"});
    for (const CellText& a : c.amounts) rows->add({a});
    Layout l;
    l.rows = rows;
    l.detail.height = 5;
    // The summary item finds this aggregate by the name "agg", so the two names must match.
    l.aggregates.push_back({"agg", c.op, c.field});
    l.summary.height = 5;
    l.summary.aggregate("total", QRectF(0, 0, 40, 5), "agg", Font(), Qt::AlignRight, c.pattern);
    QString fromCallback;
    // Runs inside layOut(), so the captured locals are still alive, and the rows have been added
    // up by then. A count is printed as a plain number because its cases have an empty picture.
    l.summary.beforePrint = [&](BandContext& ctx) {
        fromCallback =
            c.op == Aggregate::Op::Sum ? formatMoney(ctx.sum("agg"), c.pattern) : QString::number(ctx.count("agg"));
    };
    const Document doc = layOut(l);
    EXPECT_EQ(doc.texts("total"), QStringList{QString::fromUtf8(c.expected)});
    EXPECT_EQ(fromCallback, QString::fromUtf8(c.expected));
}

// Nulls and text add nothing to a sum: 10.00, null and 5.25 give 15.25. Separators are read, so
// -3.00 + 1.00 - 1,000.10 is -1,002.10. Counting with a field leaves out nulls, counting without
// one takes each row: 2 against 3 for the same data. With no rows the summary still prints, with
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Aggregates,
    ::testing::Values(
        AggregateCase{
            "SumSkipsNull", {"10.00", std::nullopt, "5.25"}, Aggregate::Op::Sum, "importe", "#,##0.00", "15.25"},
        AggregateCase{
            "SumWithNegatives", {"-3.00", "1.00", "-1,000.10"}, Aggregate::Op::Sum, "importe", "#,##0.00", "-1,002.10"},
        AggregateCase{"SumTrailingBlank", {"1500", "0.5"}, Aggregate::Op::Sum, "importe", "#,##0.00 ", "1,500.50 "},
        AggregateCase{"SumSkipsText", {"2.00", "abc"}, Aggregate::Op::Sum, "importe", "#,##0.00", "2.00"},
        AggregateCase{"SumOfNoRows", {}, Aggregate::Op::Sum, "importe", "#,##0.00", "0.00"},
        AggregateCase{"CountRows", {"1", std::nullopt, "3"}, Aggregate::Op::Count, "", "", "3"},
        AggregateCase{"CountNonNull", {"1", std::nullopt, "3"}, Aggregate::Op::Count, "importe", "", "2"},
        AggregateCase{"CountOfNoRows", {}, Aggregate::Op::Count, "", "", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Callbacks, ChangeTextsColoursAndVisibilityOrSkipTheBand)
{
    Layout l;
    l.rows = table({"estado", "recibo"}, {{"3", "10"}, {"1", "11"}, {"0", "12"}, {"9", "13"}});
    l.detail.height = 5;
    l.detail.text("estado", QRectF(0, 0, 30, 5), QString());
    l.detail.field("recibo", QRectF(40, 0, 20, 5), "recibo");
    // Called before each row's band. Text, colour and visibility are set for every row that
    // prints, not just the odd ones, because a change carries over to the rows after it.
    l.detail.beforePrint = [](BandContext& ctx) {
        const QString e = ctx.field("estado").str();
        if (e == "9") return ctx.skip();
        Item& it = ctx.item("estado");
        it.setText(e == "3" ? "EN PROCESO" : e == "1" ? "EMITIDA" : "CANCELADA");
        it.setColor(e == "3" ? Qt::darkGreen : e == "0" ? Qt::red : Qt::black);
        ctx.item("recibo").setVisible(e != "0");
    };
    const Document doc = layOut(l);
    QStringList texts;
    std::vector<QColor> colours;
    for (const Element& e : doc.page(0).elements)
        if (const auto* t = std::get_if<TextElement>(&e)) {
            texts << t->text;
            colours.push_back(t->color);
        }
    // Row "0" hides its number, so 12 is missing, and row "9" skips its whole band, so 13 and its
    // state are missing.
    EXPECT_EQ(texts, (QStringList{"EN PROCESO", "10", "EMITIDA", "11", "CANCELADA"}));
    // Texts alternate between state and number, so the states' colours stand at 0, 2 and 4.
    EXPECT_EQ(colours[0], QColor(Qt::darkGreen));
    EXPECT_EQ(colours[2], QColor(Qt::black));
    EXPECT_EQ(colours[4], QColor(Qt::red));
}

TEST(Callbacks, ChangesStayForTheRunButNotForTheNextRun)
{
    Layout l;
    l.rows = table({"x"}, {{"a"}, {"b"}});
    l.detail.height = 5;
    l.detail.text("label", QRectF(0, 0, 30, 5), "design");
    l.detail.beforePrint = [](BandContext& ctx) {
        if (ctx.field("x").str() == "a") ctx.item("label").setText("changed");
    };
    // Row "b" does not touch the label, yet prints what row "a" left there.
    EXPECT_EQ(layOut(l).texts("label"), (QStringList{"changed", "changed"}));
    // The run leaves the layout as designed, which lets one Layout be laid out again with other
    // rows.
    EXPECT_EQ(l.detail.item("label").text, "design");
    l.rows = table({"x"}, {{"b"}});
    EXPECT_EQ(layOut(l).texts("label"), QStringList{"design"});
}

// No rows are set, and the detail band then prints once. Band positions are in mm from the band's
// corner, and the 10 mm margins are added on the page: (0, 1) becomes (10, 11).
TEST(Items, ShapesImagesAndCheckBoxesBecomeElements)
{
    Layout l;
    l.detail.height = 20;
    l.detail.line("rule", QPointF(0, 1), QPointF(100, 1), 0.8);
    l.detail.rect("bar", QRectF(0, 3, 100, 0.8), 0, Qt::black);
    l.detail.image("logo", QRectF(0, 5, 30, 10), leftLogo());
    l.detail.checkBox("yes", QRectF(50, 5, 4, 4), true);
    l.detail.checkBox("no", QRectF(60, 5, 4, 4), false);
    const Document doc = layOut(l);
    int lines = 0, boxes = 0, images = 0, yesStrokes = 0;
    for (const Element& e : doc.page(0).elements) {
        if (const auto* ln = std::get_if<LineElement>(&e)) {
            ++lines;
            if (ln->name == "yes") ++yesStrokes;
            if (ln->name == "rule") {
                EXPECT_EQ(ln->from, QPointF(10, 11));
            }
        }
        if (const auto* b = std::get_if<BoxElement>(&e)) {
            ++boxes;
            if (b->name == "bar") {
                EXPECT_EQ(b->fill, QColor(Qt::black));
                EXPECT_EQ(b->penWidth, 0);
            }
        }
        if (const auto* im = std::get_if<ImageElement>(&e)) {
            ++images;
            // The image keeps its own pixels; the rect alone decides the printed size.
            EXPECT_EQ(im->image.size(), QSize(104, 68));
            EXPECT_EQ(im->rect, QRectF(10, 15, 30, 10));
        }
    }
    EXPECT_EQ(images, 1);
    EXPECT_EQ(boxes, 3);      // the bar and two check boxes
    EXPECT_EQ(yesStrokes, 2); // the tick; the clear box has none
    // The rule plus the two strokes of the tick.
    EXPECT_EQ(lines, 3);
}

// Every text keeps to its rect: smaller when it is a little too wide, cut at
// the edge past the least size; a spanning heading runs on over its row
// instead; none prints past the right margin (A4, 10 mm margins: 200 mm).
TEST(Items, ATextStaysInItsRectAndInsideTheMargins)
{
    struct Case {
        const char* name;
        const char* text;
        double x, width; // mm in the band
        Overflow overflow;
        Qt::Alignment align;
        bool whole;   // printed whole, not cut
        bool smaller; // in a smaller size than its design
        double right; // the printed box's right edge, mm from the paper's edge
    };
    // Right edges include the 10 mm margin: 0 + 35 + 10 = 45. The box past the margin would end at
    // 170 + 40 + 10 = 220 and is held to 200, which leaves 20 mm for its text. A spanning text
    // grows away from its aligned side: the left-aligned one reaches 48, its own width from 10,
    // while the right-aligned one keeps its edge at 200 and grows to the left.
    const Case cases[] = {
        {"fits as it is", "PRIMARIA", 0, 35, Overflow::Fit, Qt::AlignLeft, true, false, 45},
        {"a little too wide", "BACHILLERATO EJECUTIVO", 0, 35, Overflow::Fit, Qt::AlignLeft, true, true, 45},
        {"far too wide", "BACHILLERATO EJECUTIVO BACHILLERATO EJECUTIVO", 0, 35, Overflow::Fit, Qt::AlignLeft, false,
         true, 45},
        {"a box past the margin", "BACHILLERATO EJECUTIVO", 170, 40, Overflow::Fit, Qt::AlignRight, false, true, 200},
        {"spanning its row", "BACHILLERATO EJECUTIVO", 0, 25, Overflow::Span, Qt::AlignLeft, true, false, 48.0},
        {"spanning to the margin", "BACHILLERATO EJECUTIVO", 175, 10, Overflow::Span, Qt::AlignLeft, false, true, 200},
        {"spanning leftwards", "BACHILLERATO EJECUTIVO", 150, 40, Overflow::Span, Qt::AlignRight, true, false, 200},
    };
    const Font design = font("Arial", 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        l.detail.height = 5;
        Item& cell = l.detail.text("cell", QRectF(c.x, 0, c.width, 4), QString(), design, c.align);
        cell.overflow = c.overflow;
        // The text is set here and not in the design, which proves that fitting happens after the
        // callback has run.
        l.detail.beforePrint = [&c](BandContext& ctx) { ctx.item("cell").setText(QString::fromUtf8(c.text)); };
        Document doc = layOut(l);
        ASSERT_EQ(doc.pageCount(), 1);
        const TextElement* t = nullptr;
        for (const Element& e : doc.page(0).elements)
            if (const auto* x = std::get_if<TextElement>(&e); x && x->name == "cell") t = x;
        ASSERT_NE(t, nullptr);
        // Elements hold an index into the document's fonts, so a shrunken text points at a smaller
        // font than the design's.
        const Font& printed = doc.fonts.at(size_t(t->font));
        const QString full = QString::fromUtf8(c.text);
        EXPECT_EQ(t->text == full, c.whole) << t->text.toStdString();
        // Cutting drops characters from the end only and adds no ellipsis.
        EXPECT_TRUE(full.startsWith(t->text));
        EXPECT_EQ(printed.pointSize < design.pointSize, c.smaller) << printed.pointSize;
        EXPECT_GE(printed.pointSize, design.pointSize * kLeastFitScale - 1e-9);
        EXPECT_EQ(printed.family, design.family);
        EXPECT_LE(textWidthMm(printed, t->text), t->rect.width() + 1e-6);
        EXPECT_NEAR(t->rect.right(), c.right, 0.1);
        // Shrinking comes before cutting, so a cut text must already be at the least size.
        if (!c.whole) {
            EXPECT_NEAR(printed.pointSize, design.pointSize * kLeastFitScale, 1e-9);
        }
    }
}

TEST(LayoutMistakes, AreReportedAsErrors)
{
    // Starts from a working layout each time and applies one mistake, so the error can have no
    // other source.
    const auto run = [](const std::function<void(Layout&)>& spoil) {
        Layout l = pagedList(numberedRows(3));
        spoil(l);
        layOut(l);
    };
    EXPECT_THROW(run([](Layout& l) { l.detail.item("importe").field = "amount"; }), Error);
    EXPECT_THROW(run([](Layout& l) { l.summary.item("total").aggregate = "grand"; }), Error);
    EXPECT_THROW(run([](Layout& l) { l.count("total"); }), Error);
    // Assigning the callback raises nothing; the unknown name is noticed when the band is about to
    // print.
    EXPECT_THROW(run([](Layout& l) { l.detail.beforePrint = [](BandContext& ctx) { ctx.item("no such item"); }; }),
                 Error);
    // A row with fewer cells than columns is refused while the table is built, before any layout.
    EXPECT_THROW(table({"a", "b"}, {{"only one"}}), Error);
    // The control: the same layout without a mistake runs, so the throws above are due to the
    // mistakes.
    EXPECT_NO_THROW(run([](Layout&) {}));
}

TEST(Fonts, DesignFamiliesPrintInMetricCompatibleFaces)
{
    // Equal advance widths keep texts and line ends where the design put them; a substitute of
    // other widths would change what fits its rect.
    EXPECT_EQ(printedFamily("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(printedFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(printedFamily("Segoe UI Semibold"), "Liberation Sans");
    EXPECT_EQ(printedFamily("Courier New"), "Liberation Mono");
    // The substitute family has no semibold, so the weight named in the family must be carried
    // over as bold.
    EXPECT_TRUE(toQFont(font("Segoe UI Semibold", 9)).bold());
    // The faces are installed: the resolved family is the one asked for.
    EXPECT_EQ(QFontInfo(toQFont(font("Times New Roman", 14, true))).family(), "Liberation Serif");
    // QFontInfo tells the font actually matched, so a missing face would show here under the name
    // of its fallback.
    EXPECT_EQ(QFontInfo(toQFont(font("Arial", 10))).family(), "Liberation Sans");
    // Arial's advance widths (P 667, á g n a 556, i 222, : 278 per 1000 em)
    // make "Página:" at 10 pt 33.91 pt = 11.96 mm wide.
    EXPECT_NEAR(textWidthMm(font("Arial", 10), "Página:"), 11.96, 0.05);
}

} // namespace
