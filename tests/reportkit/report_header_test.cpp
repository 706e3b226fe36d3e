// The common page header and footer filled from the session, the second
// header style, and the amount and date formats of the report bands.
#include "platform/report/engine.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reports/fixtures.h"
#include "support/documents.h"

using namespace reporttest;

namespace {

// Builds a table with one column, n, whose rows hold the numbers 1 to lines, puts the header h on
// its layout and prints each number in the detail band. As every row shows its own number, a test
// can look a row up by its text: "100" is the last of 100 rows.
report::Layout linesUnder(const report::CommonHeader& h, int lines)
{
    auto rows = std::make_shared<report::Table>(QStringList{"n"});
    for (int i = 1; i <= lines; ++i) rows->add({QString::number(i)});
    report::Layout l;
    l.rows = rows;
    reports::frame(l, h);
    l.detail.height = 6;
    l.detail.field(QStringLiteral("n"), QRectF(0, 0, 20, 5), QStringLiteral("n"));
    return l;
}

core::Session session(const QString& school, const QString& cycle)
{
    core::Session s;
    s.nombre_colegio = school;
    s.ciclo_escolar = cycle;
    // Fixed on 14 September 2026, away from the 3 November the tests pass as today, so a header
    // that took its date from the wrong one of the two would be noticed.
    s.fecha_sistema = QDate(2026, 9, 14);
    return s;
}

// Takes enough rows to spill over one page and then compares every header and footer item on each
// page. Each item is compared as a whole list, so an item printed twice fails just like a missing
// one.
TEST(ReportHeader, TheCommonHeaderPrintsTheSessionsSchoolCycleAndTodayOnEveryPage)
{
    const QDate today(2026, 11, 3);
    report::CommonHeader h = reports::commonHeader(session("COLEGIO PRUEBA", "2026-2027"), "Reporte de Grupos",
                                                   {{"GRADO", 0, 60}, {"GRUPO", 70, 30}}, today);
    const report::Document doc = report::layOut(linesUnder(h, 100));
    // With a single page the loop below would say nothing about the header being repeated, so the
    // test stops here.
    ASSERT_GT(doc.pageCount(), 1);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::Page& page = doc.page(p);
        EXPECT_EQ(page.texts("groupName"), QStringList{"SISTEMA EDUCATIVO MONTALBO"}) << p;
        EXPECT_EQ(page.texts("title"), QStringList{"Reporte de Grupos"}) << p;
        EXPECT_EQ(page.texts("school"), QStringList{"ESCUELA: COLEGIO PRUEBA"}) << p;
        EXPECT_EQ(page.texts("cycle"), QStringList{"CICLO ESCOLAR : 2026-2027"}) << p;
        EXPECT_EQ(page.texts("date"), QStringList{"Fecha: " + platform::shortDate(today)}) << p;
        EXPECT_EQ(page.texts("heading0") + page.texts("heading1"), (QStringList{"GRADO", "GRUPO"})) << p;
        // Pages are indexed from 0 but numbered from 1: index 0 prints "Página: 1".
        EXPECT_EQ(page.texts("page"), QStringList{QStringLiteral("Página: %1").arg(p + 1)}) << p;
    }
    // The last row has to sit on the last page, so no page follows that carries a header and no
    // rows.
    EXPECT_EQ(doc.pageOf("100"), doc.pageCount() - 1);
}

// Lays each header over a single row, so page 0 is all there is to look at. An empty expected list
// means the item prints no text at all, as with the school line of the second style.
TEST(ReportHeader, HeaderVariants)
{
    const QDate today(2026, 11, 3);
    const core::Session s = session("COLEGIO PRUEBA", "2026-2027");
    struct Case {
        const char* name;
        report::CommonHeader header;
        QStringList top, cycle, date, school;
    };
    const report::CommonHeader second = reports::schoolHeader(s, "R", {}, today);
    // The same style as above with only the date argument changed. It must print 14 September
    // instead of 3 November, which shows that the header prints the date it is given.
    const report::CommonHeader working = reports::schoolHeader(s, "R", {}, s.fecha_sistema);
    // An empty cycle must leave "CICLO ESCOLAR :" with no blank after the colon; a plain join of
    // label, blank and value would leave one.
    const report::CommonHeader noCycle = reports::commonHeader(session("COLEGIO PRUEBA", ""), "R", {}, today);
    report::CommonHeader colon = reports::commonHeader(s, "R", {}, today);
    // The label is replaced after the header is built and still reaches the page, so label and
    // cycle are joined later than commonHeader, with one blank between them.
    colon.cycleLabel = "CICLO ESCOLAR:";
    // After the name and the header, the four lists follow the order of the struct: top, cycle,
    // date, school.
    const Case cases[] = {
        {"second style: the school on top, no ESCUELA line, a bare date",
         second,
         {"COLEGIO PRUEBA"},
         {"CICLO ESCOLAR 2026-2027"},
         {platform::shortDate(today)},
         {}},
        {"second style on the working date",
         working,
         {"COLEGIO PRUEBA"},
         {"CICLO ESCOLAR 2026-2027"},
         {platform::shortDate(QDate(2026, 9, 14))},
         {}},
        {"no current cycle: the label alone",
         noCycle,
         {"SISTEMA EDUCATIVO MONTALBO"},
         {"CICLO ESCOLAR :"},
         {"Fecha: " + platform::shortDate(today)},
         {"ESCUELA: COLEGIO PRUEBA"}},
        {"the label without blank before the colon",
         colon,
         {"SISTEMA EDUCATIVO MONTALBO"},
         {"CICLO ESCOLAR: 2026-2027"},
         {"Fecha: " + platform::shortDate(today)},
         {"ESCUELA: COLEGIO PRUEBA"}},
    };
    for (const Case& c : cases) {
        const report::Document doc = report::layOut(linesUnder(c.header, 1));
        const report::Page& page = doc.page(0);
        EXPECT_EQ(page.texts("groupName"), c.top) << c.name;
        EXPECT_EQ(page.texts("cycle"), c.cycle) << c.name;
        EXPECT_EQ(page.texts("date"), c.date) << c.name;
        EXPECT_EQ(page.texts("school"), c.school) << c.name;
        EXPECT_EQ(page.texts("title"), QStringList{"R"}) << c.name;
    }
}

// A school's name as long as its column holds (100 letters) keeps every
// letter in both styles, on further lines of its box: what lies below it
// moves down on every page, nothing prints over anything, the rows follow.
TEST(ReportHeader, ALongSchoolNameWrapsWholeInBothStyles)
{
    // The literal is longer than 100 letters and is cut inside its word "MÉXICO", so the name ends
    // in "DE MÉ". The cut falls on a letter and not on a blank, which matters because the printed
    // lines are later joined again and compared with this text.
    const QString school = QStringLiteral("COLEGIO MONTALBO CENTRO DE EDUCACIÓN INTEGRAL BILINGÜE SAN JUAN BAUTISTA "
                                          "DE LA SALLE DEL VALLE DE MÉXICO A.C.")
                               .left(100);
    // Guards the literal: if it were shortened below 100 letters, left(100) would return it whole
    // and the test would no longer try the longest name.
    ASSERT_EQ(school.size(), 100);
    const core::Session s = session(school, "2026-2027");
    // The wrapping text sits in a different item in each style, so every case names its item and
    // the full text expected there, with the "ESCUELA: " prefix in the common style only.
    const struct {
        const char* name;
        report::CommonHeader header;
        const char* item;
        QString printed;
    } cases[] = {
        {"the ESCUELA line", reports::commonHeader(s, "R", {{"GRADO", 0, 60}}), "school", "ESCUELA: " + school},
        {"the second style's top", reports::schoolHeader(s, "R", {{"GRADO", 0, 60}}), "groupName", school},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const report::Document doc = report::layOut(linesUnder(c.header, 100));
        ASSERT_GT(doc.pageCount(), 1);
        for (int p = 0; p < doc.pageCount(); ++p) {
            const report::Page& page = doc.page(p);
            // A wrapped text gives one entry for each printed line.
            const QStringList lines = page.texts(QLatin1String(c.item));
            EXPECT_GT(lines.size(), 1);
            // A break takes the place of one blank, so joining the lines with blanks must restore
            // the text exactly. A lost letter or a word split in the middle would make the two
            // differ.
            EXPECT_EQ(lines.join(' '), c.printed) << "page " << p + 1;
            const report::TextElement* last = page.findText(lines.back());
            const report::TextElement* cycle = page.findText(page.texts("cycle").value(0));
            // Both pointers are used just below, so a text that is not found has to end the test
            // here.
            ASSERT_TRUE(last && cycle);
            // Vertical positions grow down the page: the cycle's top may touch the bottom of the
            // last name line but not lie above it. The 1e-6 absorbs floating-point rounding.
            EXPECT_GE(cycle->rect.top(), last->rect.bottom() - 1e-6) << "the cycle under the name";
        }
        EXPECT_EQ(testsupport::faultList(testsupport::overprints(doc)).toStdString(), "");
        EXPECT_EQ(testsupport::faultList(testsupport::pastPrintable(doc)).toStdString(), "");
        // A taller header leaves less room for rows on each page, so the count shows that none was
        // dropped at a page break.
        EXPECT_EQ(doc.texts("n").size(), 100) << "every row";
    }
}

// The label and the page number are joined by one blank, whatever the label ends with, and an
// empty label removes the page item altogether instead of printing a bare number.
TEST(ReportHeader, FooterVariants)
{
    const report::CommonHeader h = reports::commonHeader(session("C", "2026-2027"), "R", {});
    struct Case {
        const char* label;
        QStringList page;
    };
    for (const Case& c : {Case{"Página:", {"Página: 1"}}, Case{"Página :", {"Página : 1"}},
                          Case{"Página", {"Página 1"}}, Case{"", {}}}) {
        report::Layout l = linesUnder(h, 1);
        // linesUnder has already framed this layout with the default label. Framing it again must
        // replace that footer: if it were added to, the page item would give two texts, and the
        // empty label would still show the first.
        reports::frame(l, h, QString::fromUtf8(c.label));
        EXPECT_EQ(report::layOut(l).page(0).texts("page"), c.page) << c.label;
    }
}

TEST(ReportFormats, AmountsAndDatesAsTheBandsPrintThem)
{
    using report::Cell;
    struct Case {
        const char* name;
        QString printed;
        const char* expected;
    };
    // The printed texts are computed while the table is built. Amounts arrive as text or as cents:
    // "1234567.5" is filled up to two decimals, and 123456789 cents give 1,234,567.89. The blank
    // picture adds a blank after a value, but a NULL stays empty with either picture.
    const Case cases[] = {
        {"thousands and two decimals", reports::amountValue(Cell(QString("1234567.5"))), "1,234,567.50"},
        {"the picture with a blank", reports::amountValue(Cell(QString("1234.5")), reports::kAmountBlankFormat),
         "1,234.50 "},
        {"zero", reports::amountValue(Cell(QString("0.00"))), "0.00"},
        {"below one", reports::amountValue(Cell(QString("0.05"))), "0.05"},
        {"negative", reports::amountValue(Cell(QString("-1500.00"))), "-1,500.00"},
        {"NULL prints empty", reports::amountValue(Cell(std::nullopt)), ""},
        {"NULL prints empty with the blank picture too",
         reports::amountValue(Cell(std::nullopt), reports::kAmountBlankFormat), ""},
        {"a sum in cents", reports::amountValue(platform::Money::fromCents(123456789)), "1,234,567.89"},
        {"a date", reports::fecha(Cell(QString("2026-09-14"))), ""},
        {"a date and time", reports::fecha(Cell(QString("2026-09-14 10:30:00"))), ""},
        {"a NULL date with the missing-date text", reports::fecha(Cell(std::nullopt), reports::kNoDate), "         -"},
        {"a zero date with the missing-date text", reports::fecha(Cell(QString("0000-00-00")), reports::kNoDate),
         "         -"},
        {"a NULL date without it", reports::fecha(Cell(std::nullopt)), ""},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromUtf8(c.expected);
        // The case name decides here: names starting with "a date" leave their expected text empty
        // in the table and get it from shortDate. "a NULL date" and "a zero date" do not match and
        // keep their own. Renaming a case can therefore change what it expects.
        if (QString(c.name).startsWith("a date")) expected = platform::shortDate(QDate(2026, 9, 14));
        EXPECT_EQ(c.printed, expected) << c.name;
    }
}

} // namespace
