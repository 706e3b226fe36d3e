// Sub-details (block header, child lines, block footer with block totals),
// children given as one keyed set or per master row, and groups.
#include "fixtures.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Checks how the report engine prints child blocks under master rows and nested groups over a
// single row set. The master tests share the small master and child tables here and one function
// that builds a layout over them; each test picks how the children are supplied and whether empty
// blocks print. A layout is then run to a document, and its printed texts are compared in order,
// so a wrong total, a missing block or a changed sequence all show up. The group tests build their
// own layouts and also check which page each row lands on.
std::shared_ptr<Table> families()
{
    return table({"id", "nombre"}, {{"1", "Ana"}, {"2", "Beto"}, {"3", "Carla"}, {std::nullopt, "Sin clave"}});
}

// One statement for every master, in no particular order.
std::shared_ptr<Table> payments()
{
    // Rows of different masters are interleaved on purpose, so a correct result needs matching by
    // key and not by position. One amount is null, and key 9 belongs to no master, so its 100.00
    // must appear in no block and in no total.
    return table({"familia", "concepto", "abono"}, {
                                                       {"3", "c1", "-3.00"},
                                                       {"1", "a1", "10.00"},
                                                       {"3", "c2", std::nullopt},
                                                       {"1", "a2", "5.50"},
                                                       {"9", "orphan", "100.00"},
                                                   });
}

// The caller decides where the children come from, so the same layout serves both the keyed set
// and the per-master function, and their output can be compared directly.
Layout familyReport(ChildRows children, bool printIfEmpty)
{
    Layout l;
    l.rows = families();
    l.detail.height = 6;
    l.detail.field("nombre", QRectF(0, 0, 60, 5), "nombre");
    SubDetail& sd = l.addSubDetail("pagos", std::move(children));
    sd.printIfEmpty = printIfEmpty;
    sd.header.height = 5;
    sd.header.text("blockHead", QRectF(5, 0, 60, 5), QString());
    // The heading has no text in the design; it is filled in for each block from the master row
    // the block belongs to.
    sd.header.beforePrint = [](BandContext& ctx) {
        ctx.item("blockHead").setText("Pagos de " + ctx.master().field("nombre").str());
    };
    sd.detail.height = 5;
    sd.detail.field("concepto", QRectF(10, 0, 40, 5), "concepto");
    // The format ends in a blank, which is why the expected line amounts read "10.00 " while the
    // totals, printed without this format, have none.
    sd.detail.field("abono", QRectF(60, 0, 30, 5), "abono", Font(), Qt::AlignRight, "#,##0.00 ");
    sd.footer.height = 5;
    sd.footer.aggregate("blockTotal", QRectF(60, 0, 30, 5), "block").setPrefix("Total ");
    sd.footer.aggregate("blockCount", QRectF(100, 0, 30, 5), "lines").setPrefix("Líneas ");
    // These two restart with each master's block, whereas the sum below runs on over all blocks
    // and is read by the summary.
    sd.blockSum("block", "abono").blockCount("lines");
    sd.sum("all", "abono");
    l.summary.height = 6;
    l.summary.aggregate("grand", QRectF(60, 0, 30, 5), "all").setPrefix("Gran total ");
    return l;
}

// Ana's block adds 10.00 + 5.50 = 15.50. Carla's null amount prints as an empty text and adds
// nothing, yet its line counts: -3.00 over 2 lines. The grand total is 15.50 - 3.00 = 12.50,
// without the orphan. The master with a null id matches no child and gets an empty block.
TEST(MasterDetail, BlockTotalsRestartPerMasterAndAMasterWithoutChildrenKeepsItsBlock)
{
    const Document doc = layOut(familyReport(byKey(payments(), "familia", "id"), true));
    EXPECT_EQ(doc.texts(), (QStringList{"Ana",
                                        "Pagos de Ana",
                                        "a1",
                                        "10.00 ",
                                        "a2",
                                        "5.50 ",
                                        "Total 15.50",
                                        "Líneas 2",
                                        "Beto",
                                        "Pagos de Beto",
                                        "Total 0.00",
                                        "Líneas 0",
                                        "Carla",
                                        "Pagos de Carla",
                                        "c1",
                                        "-3.00 ",
                                        "c2",
                                        "",
                                        "Total -3.00",
                                        "Líneas 2",
                                        "Sin clave",
                                        "Pagos de Sin clave",
                                        "Total 0.00",
                                        "Líneas 0",
                                        "Gran total 12.50"}));
}

// For Beto and the master without a key, the block's header and footer both disappear, not just
// its lines; the grand total stays the same.
TEST(MasterDetail, AMasterWithoutChildrenCanPrintItsLineOnly)
{
    const Document doc = layOut(familyReport(byKey(payments(), "familia", "id"), false));
    EXPECT_EQ(doc.texts(), (QStringList{"Ana", "Pagos de Ana", "a1", "10.00 ", "a2", "5.50 ", "Total 15.50", "Líneas 2",
                                        "Beto", "Carla", "Pagos de Carla", "c1", "-3.00 ", "c2", "", "Total -3.00",
                                        "Líneas 2", "Sin clave", "Gran total 12.50"}));
}

TEST(MasterDetail, ChildrenAskedPerMasterRowPrintTheSame)
{
    // The round-trip form: one child statement per master row.
    QStringList asked;
    // The list is captured by reference and must outlive the layout run that calls this function.
    auto perMaster = [&asked, all = payments()](const Row& master) -> std::shared_ptr<const RowSource> {
        asked << master.field("nombre").str();
        std::vector<int> mine;
        // A master with a null id takes no rows, so it yields an empty subset rather than a null
        // source. Column 0 is "familia".
        for (int r = 0; r < all->rowCount(); ++r)
            if (!master.field("id").isNull() && all->value(r, 0) == master.field("id").text()) mine.push_back(r);
        return std::make_shared<RowSubset>(all, mine);
    };
    const Document keyed = layOut(familyReport(byKey(payments(), "familia", "id"), true));
    const Document each = layOut(familyReport(perMaster, true));
    EXPECT_EQ(each.texts(), keyed.texts());
    // Comparing the whole list also proves that children are requested exactly once per master, in
    // master order, even for those that have none.
    EXPECT_EQ(asked, (QStringList{"Ana", "Beto", "Carla", "Sin clave"}));
}

// The first call misnames the child column, the second the master column. Building the layout is
// inside the expectation too, so the error may come from there or from the run.
TEST(MasterDetail, UnknownKeyColumnsAreReported)
{
    EXPECT_THROW(layOut(familyReport(byKey(payments(), "family", "id"), true)), Error);
    EXPECT_THROW(layOut(familyReport(byKey(payments(), "familia", "ident"), true)), Error);
}

// A source read through a cursor, as a db::Query is: it remembers the row made current.
class CursorRows : public Table {
public:
    using Table::Table;
    // The override is const, hence the mutable field, which stays at -1 until a row is first made
    // current.
    void moveTo(int row) const override { current = row; }
    mutable int current = -1;
};

TEST(MasterDetail, ACursorSourceHasThePrintedRowCurrentInCallbacks)
{
    auto masters = std::make_shared<CursorRows>(QStringList{"id", "nombre"});
    masters->add({"1", "Ana"}).add({"3", "Carla"});
    auto kids = std::make_shared<CursorRows>(QStringList{"familia", "concepto", "abono"});
    // The children are out of master order, so reading them by key makes the cursor jump instead
    // of simply advancing.
    kids->add({"3", "c1", "1.00"}).add({"1", "a1", "2.00"}).add({"3", "c2", "3.00"});
    Layout l = familyReport(byKey(kids, "familia", "id"), true);
    l.rows = masters;
    std::vector<std::pair<int, int>> seen; // (master current, child current) per child line
    l.detail.beforePrint = [&](BandContext& ctx) { EXPECT_EQ(masters->current, ctx.row().index()); };
    l.subDetails[0].detail.beforePrint = [&](BandContext&) { seen.emplace_back(masters->current, kids->current); };
    layOut(l);
    // Ana (master 0) has child row 1; Carla (master 1) has child rows 0 and 2. A cursor left on
    // another row would change one of these pairs.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 2}}));
}

// When a level ends, the inner footer prints before the outer one: "Grupo 2A 1.00", then "Nivel
// 16.00" from 10.00 + 5.00 + 1.00. In the second level the null amount leaves the sum at -2.00 but
// still counts as a row, so the summary shows 2.
TEST(Groups, FootersCloseEachGroupWithItsOwnTotals)
{
    Layout l;
    l.rows = table({"nivel", "grupo", "importe"}, {{"Primaria", "1A", "10.00"},
                                                   {"Primaria", "1A", "5.00"},
                                                   {"Primaria", "2A", "1.00"},
                                                   {"Secundaria", "1A", "-2.00"},
                                                   {"Secundaria", "1A", std::nullopt}});
    Group& level = l.addGroup("nivel", "nivel");
    level.header.height = 5;
    level.header.field("levelName", QRectF(0, 0, 50, 5), "nivel");
    level.footer.height = 5;
    level.footer.aggregate("levelTotal", QRectF(0, 0, 50, 5), "levelSum").setPrefix("Nivel ");
    level.sum("levelSum", "importe").count("levelRows");
    Group& group = l.addGroup("grupo", "grupo");
    group.footer.height = 5;
    group.footer.aggregate("groupTotal", QRectF(0, 0, 50, 5), "groupSum").setPrefix("Grupo ");
    // The field read here must still be the closing group's value, although the row that ended the
    // group has another one: the first footer says 1A, not 2A.
    group.footer.beforePrint = [](BandContext& ctx) {
        ctx.item("groupTotal").setPrefix("Grupo " + ctx.field("grupo").str() + " ");
    };
    group.sum("groupSum", "importe");
    l.detail.height = 5;
    l.detail.field("importe", QRectF(0, 0, 50, 5), "importe", Font(), Qt::AlignRight, "#,##0.00");
    l.summary.height = 5;
    l.summary.text("rows", QRectF(0, 0, 50, 5), QString());
    l.summary.beforePrint = [](BandContext& ctx) {
        // The summary reads the last group's count; the group restarts it.
        ctx.item("rows").setText(QString::number(ctx.count("levelRows")));
    };
    EXPECT_EQ(layOut(l).texts(),
              (QStringList{"Primaria", "10.00", "5.00", "Grupo 1A 15.00", "1.00", "Grupo 2A 1.00", "Nivel 16.00",
                           "Secundaria", "-2.00", "", "Grupo 1A -2.00", "Nivel -2.00", "2"}));
}

TEST(Groups, AGroupCanStartEachPageAndRepeatItsHeader)
{
    auto rows = std::make_shared<Table>(QStringList{"nivel", "n"});
    // Rows 0 to 49 are group A and 50 to 59 group B. A takes 45 lines on page one (6 + 45 * 6 =
    // 276 mm) and 5 on page two.
    for (int i = 0; i < 60; ++i) rows->add({i < 50 ? "A" : "B", QString::number(i)});
    Layout l;
    l.rows = rows;
    l.detail.height = 6;
    l.detail.field("n", QRectF(0, 0, 20, 5), "n");
    Group& g = l.addGroup("nivel", "nivel");
    // Page two has ample room left after A's last 5 lines, so only this setting sends B to a third
    // page. The first group starts on page one with no blank page before it.
    g.newPage = true;
    g.repeatHeader = true;
    g.header.height = 6;
    g.header.field("head", QRectF(0, 0, 20, 5), "nivel");
    // 277 mm: the header and 45 lines on the first page.
    const Document doc = layOut(l);
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.page(0).texts("head"), QStringList{"A"});
    EXPECT_EQ(doc.page(0).texts("n").size(), 45);
    EXPECT_EQ(doc.page(1).texts("head"), QStringList{"A"}); // repeated
    EXPECT_EQ(doc.page(1).texts("n").size(), 5);
    EXPECT_EQ(doc.page(2).texts("head"), QStringList{"B"}); // new page for the new group
    EXPECT_EQ(doc.page(2).texts("n").size(), 10);
}

} // namespace
