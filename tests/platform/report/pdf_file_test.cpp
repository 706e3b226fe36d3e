// A sample report drawn to PDF (checked with poppler's tools), to a printer,
// and into the preview, both through the test hook and through the dialog.
#include "fixtures.h"
#include "platform/report/error.h"
#include "platform/report/preview_warm_up.h"
#include "platform/report/render.h"
#include "platform/ui/modal.h"
#include <QApplication>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Helper for the poppler programs. Failure to start, a run of over 30 seconds or a nonzero exit
// code is recorded without ending the test, and whatever reached standard output is returned,
// possibly an empty string. Callers that index into the result must therefore check it first.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page count according to pdfinfo, or -1 when its output has no "Pages:" line, so a failed run
// cannot pass for a real count.
int pdfPages(const QString& path)
{
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(tool("pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// An account statement: common header with logos and headings, 100 lines,
// totals, page numbers.
Layout statement()
{
    auto rows = std::make_shared<Table>(QStringList{"ec_idconcepto", "ec_concepto", "ec_cargo", "ec_abono"});
    // Row 7 is the only one with 1234.50, which makes its text unique to one page. The sums follow
    // from the loop: 9,900.00 + 1,234.50 = 11,134.50 for ec_cargo, and 2,500.00 for ec_abono from
    // the 50 even rows, the odd ones being null.
    for (int i = 1; i <= 100; ++i)
        rows->add({QString::number(i), QStringLiteral("Colegiatura %1").arg(i),
                   i == 7 ? CellText("1234.50") : CellText("100.00"), i % 2 ? CellText() : CellText("50.00")});
    Layout l;
    l.name = "Estado de Cuenta";
    l.rows = rows;
    CommonHeader h;
    h.groupName = "SISTEMA EDUCATIVO MONTALBO";
    h.title = "Estado de Cuenta";
    h.schoolName = "COLEGIO PRUEBA";
    h.cycle = "2014-2015";
    h.dateText = "15/12/2014";
    // Left edge and width of each heading are repeated by the detail fields below, and those of
    // the last two by the summary's totals; they have to change together for the columns to stay
    // aligned.
    h.columns = {{"Referencia", 0, 20},
                 {"Concepto", 22, 80},
                 {"Cargo", 110, 30, Qt::AlignRight},
                 {"Abono", 150, 30, Qt::AlignRight}};
    setCommonHeader(l, h);
    setPageNumberFooter(l);
    l.detail.height = 5;
    l.detail.field("ref", QRectF(0, 0, 20, 5), "ec_idconcepto");
    l.detail.field("concept", QRectF(22, 0, 80, 5), "ec_concepto");
    l.detail.field("cargo", QRectF(110, 0, 30, 5), "ec_cargo", Font(), Qt::AlignRight, "#,##0.00");
    l.detail.field("abono", QRectF(150, 0, 30, 5), "ec_abono", Font(), Qt::AlignRight, "#,##0.00");
    // Declares the sums under the names by which the two aggregates in the summary look them up.
    // The element names there, "sumCargo" and "sumAbono", are the ones the tests query.
    l.sum("cargos", "ec_cargo").sum("abonos", "ec_abono");
    l.summary.height = 8;
    l.summary.line("rule", QPointF(100, 0.5), QPointF(180, 0.5));
    l.summary.text("label", QRectF(60, 2, 40, 5), "TOTALES:", font("Arial", 10, true));
    l.summary.aggregate("sumCargo", QRectF(110, 2, 30, 5), "cargos", font("Arial", 10, true));
    l.summary.aggregate("sumAbono", QRectF(150, 2, 30, 5), "abonos", font("Arial", 10, true));
    return l;
}

// The first half checks the laid-out Document, the second half the PDF written from it, so an
// error in layout can be told from one in output.
TEST(Pdf, SampleReportRendersWithItsPagesTextsAndFonts)
{
    const Document doc = layOut(statement());
    // Stops the test here if the count is wrong, since pages 0 to 2 are fetched by index next.
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(doc.page(p).contains("SISTEMA EDUCATIVO MONTALBO"));
        EXPECT_TRUE(doc.page(p).contains("ESCUELA: COLEGIO PRUEBA"));
        EXPECT_TRUE(doc.page(p).contains("Abono"));
        EXPECT_EQ(doc.page(p).texts("page"), QStringList{QStringLiteral("Página: %1").arg(p + 1)});
    }
    EXPECT_EQ(doc.pageOf("1,234.50"), 0);
    EXPECT_EQ(doc.texts("sumCargo"), QStringList{"11,134.50"});
    EXPECT_EQ(doc.texts("sumAbono"), QStringList{"2,500.00"});
    // QString() compares equal to any empty string, so this counts the blank cells of the 50 odd
    // rows over all pages.
    EXPECT_EQ(doc.texts("abono").count(QString()), 50); // NULL cells print empty

    QTemporaryDir dir;
    const QString path = dir.filePath("estado.pdf");
    writePdf(doc, path);
    EXPECT_EQ(pdfPages(path), 3);
    const QString text = tool("pdftotext", {"-enc", "UTF-8", path, "-"});
    for (const char* s :
         {"SISTEMA EDUCATIVO MONTALBO", "Estado de Cuenta", "ESCUELA: COLEGIO PRUEBA", "CICLO ESCOLAR : 2014-2015",
          "Fecha: 15/12/2014", "Colegiatura 100", "1,234.50", "TOTALES:", "11,134.50", "Página: 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // The layout asks for Arial, and the file is expected to hold Liberation Sans, a face with the
    // same metrics.
    const QString fonts = tool("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("LiberationSerif-Bold")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    const QString images = tool("pdfimages", {"-list", "-f", "1", "-l", "1", path});
    // Only rows of type "image" on page 1 count, one for each logo. A transparency mask has its
    // own row with another type, which the pattern leaves out.
    EXPECT_EQ(images.count(QRegularExpression(R"(^\s*1\s+\d+\s+image)", QRegularExpression::MultilineOption)), 2)
        << images.toStdString();
}

TEST(Pdf, PagesOfACompositeKeepTheirOwnPaper)
{
    Layout portrait = pagedList(numberedRows(2));
    Layout landscape = pagedList(numberedRows(2));
    // The second layout differs from the first in both paper size and orientation, so a page that
    // took either setting from its neighbour would show a different size in pdfinfo.
    landscape.page.orientation = QPageLayout::Landscape;
    landscape.page.size = QPageSize::Letter;
    QTemporaryDir dir;
    const QString path = dir.filePath("composite.pdf");
    // The layouts are handed over by address, so both must stay alive during the call.
    writePdf(layOut({&portrait, &landscape}), path);
    const QString info = tool("pdfinfo", {"-f", "1", "-l", "2", path});
    // 210 x 297 mm is 595.276 x 841.89 points; the pattern takes the height as 841 or 842, with or
    // without decimals.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page\s+1 size:\s+595(\.\d+)? x 84[12](\.\d+)? pts \(A4\))")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page\s+2 size:\s+792 x 612 pts \(letter\))")))
        << info.toStdString();
}

TEST(Pdf, PrinterAndUnwritableFile)
{
    const Document doc = layOut(statement());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    print(doc, printer);
    EXPECT_EQ(pdfPages(dir.filePath("printed.pdf")), 3);
    // A print to a PDF file is the report's own PDF output.
    EXPECT_TRUE(tool("pdfinfo", {dir.filePath("printed.pdf")}).contains(QRegularExpression(R"(Producer:\s+Nubra)")));
    // Text from the last page shows that the whole document went through, not just the right
    // number of pages.
    EXPECT_TRUE(
        tool("pdftotext", {"-enc", "UTF-8", dir.filePath("printed.pdf"), "-"}).contains(QStringLiteral("Página: 3")));

    // A folder that does not exist and a document with no pages must both end in Error.
    EXPECT_THROW(writePdf(doc, "/nonexistent-folder/x.pdf"), Error);
    EXPECT_THROW(writePdf(Document(), dir.filePath("empty.pdf")), Error);
}

TEST(Preview, AHandlerReceivesTheDocumentInPlaceOfTheDialog)
{
    const Document doc = layOut(statement());
    int calls = 0;
    PreviewHandler old = setPreviewHandler([&](const Document& shown, Zoom zoom) {
        ++calls;
        // The same address proves that the handler sees the caller's document and not a copy.
        EXPECT_EQ(&shown, &doc);
        EXPECT_EQ(zoom, Zoom::percentOf(70));
    });
    preview(doc, Zoom::percentOf(70));
    // Put back before the locals that the lambda refers to go out of scope; otherwise a later
    // preview in the same process would call into dead variables.
    setPreviewHandler(old);
    EXPECT_EQ(calls, 1);
}

// ---- the PDF file against Qt's own painter

// The document as Qt's painter draws it into a PDF at print resolution.
void writeThroughPainter(const Document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    // The layout is set before the painter starts because the first page begins with the painter.
    // Zero margins put the painter's origin at the corner of the paper. The document needs at
    // least one page, as page 0 is read here.
    writer.setPageLayout(
        QPageLayout(doc.page(0).pageSize, doc.page(0).orientation, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter(&writer);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) {
            // QPdfWriter applies a page layout to the next page it starts, so it has to be set
            // before newPage(); the other way round, each page would get the paper of the one
            // before it.
            writer.setPageLayout(
                QPageLayout(doc.page(i).pageSize, doc.page(i).orientation, QMarginsF(), QPageLayout::Millimeter));
            writer.newPage();
        }
        paintPage(painter, doc, i);
    }
}

// A word of a PDF page with its bounding box as pdftotext reports it, measured from the top left
// corner of the page.
struct Word {
    QString text;
    QRectF box; // points
};

// Collects the words of all pages in the order pdftotext lists them. The page is not recorded, so
// two lists can be compared only index by index. Text keeps the escapes of the XHTML output, which
// does no harm while both sides come from here.
std::vector<Word> words(const QString& pdf)
{
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    auto it = re.globalMatch(tool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// One page at 100 dpi in grey levels.
QImage rendered(const QString& pdf, int page)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath("p");
    // With -singlefile the output is named exactly stem.pgm, without a page number, and -gray
    // selects the PGM format. Pages count from one.
    tool("pdftoppm",
         {"-r", "100", "-gray", "-singlefile", "-f", QString::number(page), "-l", QString::number(page), pdf, stem});
    // The image is read into memory before the temporary folder is removed on return. One byte per
    // pixel lets the caller compare scan lines directly. If no file was produced, the result is a
    // null image.
    return QImage(stem + ".pgm").convertToFormat(QImage::Format_Grayscale8);
}

// Every kind of element: the fonts the layouts use (bold, italic,
// underlined, serif, mono, a design name printed in another face), each
// alignment, accents, a right-aligned amount with its trailing blank, colour,
// lines, outlined, filled and translucent boxes, the logo; a second page in
// landscape.
Document everyElement()
{
    Document doc;
    doc.title = QStringLiteral("Muestra de impresión");
    // Text elements refer to their font by the index that fontIndex returns, so an index belongs
    // to this document only.
    const int arial = doc.fontIndex(font("Arial", 10));
    const int bold = doc.fontIndex(font("Arial", 9, true));
    const int times = doc.fontIndex(font("Times New Roman", 14, true));
    Font it = font("Times New Roman", 11);
    it.italic = true;
    Font under = font("Arial", 8);
    under.underline = true;
    const int italic = doc.fontIndex(it), underlined = doc.fontIndex(under);
    const int mono = doc.fontIndex(font("Courier New", 8));
    const int semibold = doc.fontIndex(font("Segoe UI Semibold", 7));
    Page p;
    p.elements.push_back(TextElement{"title", QRectF(10, 10, 190, 8), "SISTEMA EDUCATIVO MONTALBO", times,
                                     Qt::AlignHCenter | Qt::AlignVCenter});
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    double y = 25;
    // Nine cells, 9 mm high and 10 mm apart, run from y = 25 to 114 mm and so end above the first
    // rule at 120. The box shows the rectangle in which its text is aligned.
    for (Qt::Alignment v : vertical)
        for (Qt::Alignment h : horizontal) {
            p.elements.push_back(BoxElement{"cell", QRectF(20, y, 80, 9), 0.2, Qt::black, Qt::transparent});
            // The number printed is the value of the alignment flags, so each cell has its own
            // text: left and top give 1 + 32 = 33, right and bottom 2 + 64 = 66. A word that lands
            // in the wrong cell then shows up in the comparison.
            p.elements.push_back(TextElement{"aligned", QRectF(20, y, 80, 9),
                                             QStringLiteral("Página Ñandú ¿Cuánto? %1").arg(int(h | v)), arial, h | v});
            y += 10;
        }
    // Both amounts have their right edge at 150 mm, one with a trailing blank and one without, so
    // the treatment of the blank shows in where the digits end.
    p.elements.push_back(TextElement{"amount", QRectF(110, 25, 40, 5), "1,234.50 ", bold, Qt::AlignRight});
    p.elements.push_back(TextElement{"amount", QRectF(110, 30, 40, 5), "99.00", bold, Qt::AlignRight});
    p.elements.push_back(
        TextElement{"italic", QRectF(110, 40, 90, 6), "Colegiatura de Septiembre, pagada en línea", italic});
    p.elements.push_back(TextElement{"under", QRectF(110, 50, 90, 5),
                                     "Firma del Director Académico, certificado oficial (fi fl ff)", underlined});
    p.elements.push_back(TextElement{"mono", QRectF(110, 58, 90, 5), "REF 0001234 ÁÉÍÓÚ üÜ", mono});
    p.elements.push_back(TextElement{"semi", QRectF(110, 66, 90, 5), "Observaciones: año escolar", semibold,
                                     Qt::AlignLeft, Qt::darkRed});
    p.elements.push_back(BoxElement{"shade", QRectF(110, 75, 80, 10), 0, Qt::black, QColor(220, 220, 220)});
    p.elements.push_back(TextElement{"onShade", QRectF(110, 75, 80, 10), "TOTAL GENERAL", bold, Qt::AlignCenter});
    p.elements.push_back(BoxElement{"framed", QRectF(110, 90, 80, 15), 0.5, Qt::blue, QColor(255, 255, 200)});
    // Overlaps the framed box, which spans 90 to 105 mm inside this one's 85 to 115, so the
    // translucent border and fill have to blend with colours beneath as well as with bare paper.
    p.elements.push_back(
        BoxElement{"tint", QRectF(120, 85, 60, 30), 0.4, QColor(0, 0, 255, 90), QColor(255, 0, 0, 70)});
    p.elements.push_back(LineElement{"rule", QPointF(10, 120), QPointF(200, 120), 0.3});
    p.elements.push_back(LineElement{"thick", QPointF(10, 125), QPointF(200, 125), 1.2, Qt::darkGreen});
    // Width 0 and a slope of 12 mm over 190 mm, where the other two lines are level and have a
    // width.
    p.elements.push_back(LineElement{"hair", QPointF(10, 128), QPointF(200, 140), 0});
    p.elements.push_back(ImageElement{"logo", QRectF(170, 5, 30, 15), QImage(":/report/logo_right.png")});
    doc.pages.push_back(p);
    Page q;
    // Letter on its side is about 279 x 216 mm, so the text box, ending at 269 and 196 mm, lies
    // inside the paper.
    q.pageSize = QPageSize(QPageSize::Letter);
    q.orientation = QPageLayout::Landscape;
    q.elements.push_back(TextElement{"last", QRectF(10, 190, 259, 6), "Página: 2", arial, Qt::AlignRight});
    doc.pages.push_back(q);
    return doc;
}

// Writes the same document through writePdf and through Qt's painter, then compares the two files,
// with Qt's as the reference: first word by word, then pixel by pixel. In between, the file from
// writePdf is checked for its own text, fonts and page sizes.
TEST(Pdf, EveryElementLandsWhereQtsPainterPutsIt)
{
    const Document doc = everyElement();
    // Without the logo both files would lack it alike and still agree, so its presence is checked
    // first.
    ASSERT_FALSE(QImage(":/report/logo_right.png").isNull());
    QTemporaryDir dir;
    const QString own = dir.filePath("own.pdf"), qt = dir.filePath("qt.pdf");
    writePdf(doc, own);
    writeThroughPainter(doc, qt);
    EXPECT_EQ(pdfPages(own), 2);
    EXPECT_TRUE(
        tool("pdfinfo", {"-f", "2", "-l", "2", own}).contains(QRegularExpression(R"(Page\s+2 size:\s+792 x 612 pts)")));
    EXPECT_TRUE(tool("pdfinfo", {own}).contains(QStringLiteral("Muestra de impresión")));

    const std::vector<Word> a = words(qt), b = words(own);
    // Equal lengths make the shared index below valid, and the minimum of 40 keeps two empty lists
    // from passing as a match.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 40u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].text, a[i].text) << i;
        // A thousandth of a millimetre is 0.003 pt; poppler reports glyph boxes.
        EXPECT_NEAR(b[i].box.left(), a[i].box.left(), 0.05) << a[i].text.toStdString();
        EXPECT_NEAR(b[i].box.right(), a[i].box.right(), 0.05) << a[i].text.toStdString();
        EXPECT_NEAR(b[i].box.bottom(), a[i].box.bottom(), 0.05) << a[i].text.toStdString();
    }
    const QString text = tool("pdftotext", {"-enc", "UTF-8", own, "-"});
    for (const char* s : {"Página Ñandú ¿Cuánto?", "1,234.50", "certificado oficial (fi fl ff)",
                          "Colegiatura de Septiembre, pagada en línea", "REF 0001234 ÁÉÍÓÚ üÜ",
                          "Observaciones: año escolar", "Página: 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // A second reader (Qt's own, on PDFium) opens it as well.
    QPdfDocument reader;
    // Fatal, since the checks that follow read from the loaded file.
    ASSERT_EQ(reader.load(own), QPdfDocument::Error::None);
    EXPECT_EQ(reader.pageCount(), 2);
    EXPECT_TRUE(reader.getAllText(0).text().contains(QStringLiteral("Ñandú ¿Cuánto?")));
    // QPdfDocument counts pages from zero, so 1 is the landscape Letter page, 11 inches or 792
    // points wide; pdfinfo above calls the same page 2.
    EXPECT_NEAR(reader.pagePointSize(1).width(), 792, 0.5);
    const QString fonts = tool("pdffonts", {own});
    for (const char* f : {"LiberationSerif-Bold", "LiberationSerif-Italic", "LiberationSans-Bold", "LiberationMono"})
        EXPECT_TRUE(fonts.contains(f)) << f << fonts.toStdString();

    // The pictures: lines, boxes, fills, underline and logo too. Glyph edges
    // may fall on the other side of a pixel; shapes may not move.
    for (int page = 1; page <= 2; ++page) {
        const QImage x = rendered(qt, page), y = rendered(own, page);
        // The loops below take their bounds from x and use them on y as well, so the sizes must
        // agree before any scan line is read.
        ASSERT_EQ(x.size(), y.size());
        ASSERT_FALSE(x.isNull());
        int ink = 0, differ = 0;
        for (int r = 0; r < x.height(); ++r) {
            const uchar* u = x.constScanLine(r);
            const uchar* v = y.constScanLine(r);
            for (int c = 0; c < x.width(); ++c) {
                // Ink is a pixel of the reference darker than mid-grey. A pixel differs when the
                // two greys are more than 64 levels apart, so slight changes in smoothing at an
                // edge do not count.
                ink += u[c] < 128;
                differ += std::abs(int(u[c]) - int(v[c])) > 64;
            }
        }
        // A blank reference page would make the next check meaningless.
        EXPECT_GT(ink, 0);
        // Allows 2 percent of the ink plus 10 pixels: 5,000 dark pixels leave room for fewer than
        // 110 that differ. The fixed part matters on the second page, where a single short text
        // gives little ink.
        EXPECT_LT(differ, ink / 50 + 10) << "page " << page << ": " << differ << " of " << ink;
    }
}

TEST(Pdf, ALongReportReadsBackWholeInOneFontFilePerFace)
{
    const Document doc = layOut(pagedList(numberedRows(2000)));
    // By the fixture's figures the first page takes 38 lines and the other 1,962 need 50 more
    // pages of 40, so 51 in all.
    ASSERT_GT(doc.pageCount(), 40);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.pdf");
    writePdf(doc, path);
    EXPECT_EQ(pdfPages(path), doc.pageCount());
    const QString text = tool("pdftotext", {"-enc", "UTF-8", path, "-"});
    for (int i = 1; i <= 2000; ++i) ASSERT_TRUE(text.contains(QStringLiteral("line %1\n").arg(i))) << i;
    // The amounts run from 1.00 to 2000.00, so their sum is 2000 x 2001 / 2 = 2,001,000.
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL 2,001,000.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página: %1").arg(doc.pageCount())));
    // One face (a font of each size), embedded once as a subset with its Unicode map.
    const QStringList fonts = tool("pdffonts", {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    QSet<QString> names;
    for (const QString& f : fonts) {
        names.insert(f.section(u' ', 0, 0));
        // The plus sign ends the tag that marks a subset font. The three yes columns say that the
        // font is embedded, is a subset and has a Unicode map.
        EXPECT_TRUE(f.contains(QRegularExpression(R"(\+LiberationSans\s+CID TrueType\s+Identity-H\s+yes\s+yes\s+yes)")))
            << f.toStdString();
    }
    // The first column includes the subset tag, so several fonts may be listed but all must share
    // one tagged name; a second subset of the same face would raise the count to 2.
    EXPECT_EQ(names.size(), 1);
}

// A character the report's faces lack is drawn by Qt, with its fallback font.
TEST(Pdf, ACharacterTheFacesLackStillPrints)
{
    Document doc;
    Page p;
    p.elements.push_back(TextElement{"t", QRectF(10, 10, 100, 6), QStringLiteral("Nieve ☃ en Chihuahua"),
                                     doc.fontIndex(font("Arial", 10))});
    doc.pages.push_back(p);
    QTemporaryDir dir;
    const QString path = dir.filePath("fallback.pdf");
    writePdf(doc, path);
    EXPECT_EQ(pdfPages(path), 1);
    EXPECT_TRUE(tool("pdftotext", {"-enc", "UTF-8", path, "-"}).contains(QStringLiteral("Nieve ☃ en Chihuahua")));
    // The two heading lines have to go, because neither contains "Liberation" and the check below
    // would then pass whatever fonts the file holds.
    const QStringList fonts = tool("pdffonts", {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const QString& f) { return !f.contains("Liberation"); }))
        << fonts.join(u'\n').toStdString();
}

// One row of the parameter table: the zoom asked of preview() and the state expected from Qt's
// widget. For page width the factor is 0 and is not compared, as the widget works out its own.
struct ZoomCase {
    const char* name;
    Zoom zoom;
    QPrintPreviewWidget::ZoomMode mode;
    double factor; // checked for custom zooms
};

class PreviewDialog : public ::testing::TestWithParam<ZoomCase> { };

TEST_P(PreviewDialog, OpensMaximisedAtTheZoomAndReplaysThePages)
{
    const ZoomCase& c = GetParam();
    const Document doc = layOut(statement());
    bool shown = false;
    // Called in place of running the dialog, so the test never blocks. It uses EXPECT and an early
    // return because a fatal ASSERT returns no value and cannot be used in a lambda that returns
    // int.
    ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
        shown = true;
        auto* p = qobject_cast<QPrintPreviewDialog*>(&dlg);
        EXPECT_NE(p, nullptr);
        EXPECT_TRUE(dlg.windowState() & Qt::WindowMaximized);
        auto* w = dlg.findChild<QPrintPreviewWidget*>();
        EXPECT_NE(w, nullptr);
        if (!w) return int(QDialog::Rejected);
        EXPECT_EQ(w->zoomMode(), c.mode);
        if (c.mode == QPrintPreviewWidget::CustomZoom) {
            EXPECT_DOUBLE_EQ(w->zoomFactor(), c.factor);
        }
        // Forces the pages to be produced again, so the count is that of a new replay and not one
        // left from opening.
        w->updatePreview();
        EXPECT_EQ(w->pageCount(), doc.pageCount());
        return int(QDialog::Rejected);
    });
    preview(doc, c.zoom);
    ui::setModalHandler(old);
    // The checks above live in the handler; this one catches a preview that never called it.
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, PreviewDialog,
    ::testing::Values(ZoomCase{"PageWidth", Zoom::pageWidth(), QPrintPreviewWidget::FitToWidth, 0},
                      ZoomCase{"Percent100", Zoom::percentOf(100), QPrintPreviewWidget::CustomZoom, 1.0},
                      ZoomCase{"Percent70", Zoom::percentOf(70), QPrintPreviewWidget::CustomZoom, 0.7}),
    [](const auto& info) { return std::string(info.param.name); });

// Shown maximised, the preview's first visible line is the top of page 1, at
// page width (where Qt centres the page) as at a percentage.
TEST_P(PreviewDialog, OpensAtTheTopOfTheFirstPage)
{
    const ZoomCase& c = GetParam();
    const Document doc = layOut(statement());
    bool shown = false;
    ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
        dlg.show();
        // Layout, fitting and scrolling may each queue further events, so several rounds are run
        // before the position is measured.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        auto* w = dlg.findChild<QPrintPreviewWidget*>();
        auto* view = dlg.findChild<QGraphicsView*>();
        // Leaves shown false, so a missing widget or scene fails the test at its end.
        if (!w || !view || !view->scene()) return int(QDialog::Rejected);
        shown = true;
        EXPECT_EQ(w->zoomMode(), c.mode);
        QRectF first;
        // Takes the smallest top edge among all items, since their order in the scene says nothing
        // about height on the page. A null rectangle marks the start of the search.
        for (QGraphicsItem* item : view->scene()->items())
            if (first.isNull() || item->sceneBoundingRect().top() < first.top()) first = item->sceneBoundingRect();
        const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
        // m22 holds the vertical scale of the view: at 0.5, one pixel spans 2 scene units. The
        // check below allows that much for rounding of the scroll position.
        const double pixel = 1.0 / view->transform().m22(); // one screen pixel, in scene units
        EXPECT_LE(visible.top(), first.top() + pixel) << c.name;
        // At most the gap Qt leaves above the first page.
        EXPECT_LT(first.top() - visible.top(), 0.05 * visible.height()) << c.name;
        return int(QDialog::Rejected);
    });
    preview(doc, c.zoom);
    ui::setModalHandler(old);
    EXPECT_TRUE(shown);
}

// The print dialog proposes the job's name, followed by ".pdf", as the PDF's
// file in the folder it opens in: for every title, a name a file can have
// there, while the preview's caption and the pages keep the title as it is.
TEST(PrintJob, IsNamedAsAFileCanBeWhateverTheTitle)
{
    struct Case {
        const char* title;
        const char* file;
    };
    // In the expected names each character that a file name may not hold becomes one hyphen, so
    // <1|2> turns into -1-2- while the inverted question mark stays. A tab or line break is
    // replaced too, a final dot and blank are dropped, and an ordinary title is left alone.
    const Case cases[] = {
        {"PIZARRA DE AVISOS DEL DÍA : 16/12/2026", "PIZARRA DE AVISOS DEL DÍA - 16-12-2026"},
        {"Reporte \"A\\B\" <1|2> ¿*?", "Reporte -A-B- -1-2- ¿--"},
        {"Lista\tde\nGrupos. ", "Lista-de-Grupos"},
        {"Reporte de Cuotas por niveles", "Reporte de Cuotas por niveles"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QString::fromUtf8(c.title);
        // No rows are set on this layout, and its detail band is still expected to print the title
        // on page 0.
        Layout l;
        l.name = title;
        l.detail.height = 6;
        l.detail.text("title", QRectF(0, 0, 190, 6), title);
        const Document doc = layOut(l);
        QString job, caption;
        ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
            // The job name is read from the printer the dialog would print with. The handler then
            // rejects the dialog, so nothing is printed.
            if (auto* p = qobject_cast<QPrintPreviewDialog*>(&dlg)) job = p->printer()->docName();
            caption = dlg.windowTitle();
            return int(QDialog::Rejected);
        });
        preview(doc);
        ui::setModalHandler(old);
        EXPECT_EQ(job, QString::fromUtf8(c.file));
        EXPECT_EQ(caption, title);
        EXPECT_TRUE(doc.page(0).contains(title));
        // Creates the file for real, so the file system itself decides whether the name is
        // allowed.
        QFile f(dir.filePath(job + ".pdf"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        // A separator left in the name would point into another folder, so the file's folder is
        // compared with the one intended.
        EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());

        // A print without the preview names its job the same way.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setColorMode(QPrinter::GrayScale);
        printer.setOutputFileName(dir.filePath("direct.pdf"));
        print(doc, printer);
        // The test sets no job name on this printer, so the value must come from print(); it is
        // read after the call for that reason.
        EXPECT_EQ(printer.docName(), QString::fromUtf8(c.file));
    }
}

// The preparation of the first preview draws offscreen: no window shows or
// stays, and the preview that follows opens and replays its pages as before.
TEST(Preview, ThePreparationShowsNothingAndThePreviewOpensAsBefore)
{
    // Installed on the application object, the filter sees the events of every object in this
    // thread. It counts the Show events of top-level widgets and returns false, so each event
    // still reaches its receiver. The isWidgetType check must come before the cast.
    struct Shows : QObject {
        int windows = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ++windows;
            return false;
        }
    } shows;
    // Taken before the warm-up so that a window it leaves behind is noticed even if hidden, which
    // the count of Show events alone would miss.
    const qsizetype before = QApplication::topLevelWidgets().size();
    qApp->installEventFilter(&shows);
    warmUpPreview();
    qApp->removeEventFilter(&shows);
    EXPECT_EQ(shows.windows, 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);

    const Document doc = layOut(statement());
    // Stays -1 if the handler is not called or the dialog has no preview widget, so the comparison
    // at the end covers those cases too.
    int pages = -1;
    ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
        if (auto* w = dlg.findChild<QPrintPreviewWidget*>()) {
            w->updatePreview();
            pages = w->pageCount();
        }
        return int(QDialog::Rejected);
    });
    preview(doc, Zoom::percentOf(70));
    ui::setModalHandler(old);
    EXPECT_EQ(pages, doc.pageCount());
}

} // namespace
