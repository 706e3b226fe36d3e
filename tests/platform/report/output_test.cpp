// A sample report drawn to PDF (checked with poppler's tools), to a printer,
// and into the preview, both through the test hook and through the dialog.
#include "fixtures.h"
#include "platform/report/error.h"
#include "platform/report/render.h"
#include "platform/ui/modal.h"
#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Runs a command-line program and returns what it wrote to standard output, decoded as UTF-8. A
// program that cannot start, takes longer than 30 seconds or exits with a nonzero code adds a
// non-fatal failure carrying its error output; the caller still gets the text so far, so later
// checks may fail as a consequence.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number from pdfinfo's "Pages:" line. Output without that line gives -1, which no
// expected page count equals.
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
    // The rows are chosen so that the totals are known: 99 x 100.00 + 1234.50 = 11,134.50 for
    // ec_cargo, and 50 even rows x 50.00 = 2,500.00 for ec_abono, whose odd rows are null. A
    // change here must be carried into the expected texts below.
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
    // Each heading gives its left edge and width. The detail fields repeat the same pairs (0/20,
    // 22/80, 110/30, 150/30) and the totals reuse the last two, so a column has to be moved in all
    // three places.
    h.columns = {{"Referencia", 0, 20}, {"Concepto", 22, 80},
                 {"Cargo", 110, 30, Qt::AlignRight}, {"Abono", 150, 30, Qt::AlignRight}};
    setCommonHeader(l, h);
    setPageNumberFooter(l);
    l.detail.height = 5;
    l.detail.field("ref", QRectF(0, 0, 20, 5), "ec_idconcepto");
    l.detail.field("concept", QRectF(22, 0, 80, 5), "ec_concepto");
    l.detail.field("cargo", QRectF(110, 0, 30, 5), "ec_cargo", Font(), Qt::AlignRight, "#,##0.00");
    l.detail.field("abono", QRectF(150, 0, 30, 5), "ec_abono", Font(), Qt::AlignRight, "#,##0.00");
    // The summary's aggregates refer to these sums by name: "cargos" and "abonos" must match the
    // third argument of the aggregate calls.
    l.sum("cargos", "ec_cargo").sum("abonos", "ec_abono");
    l.summary.height = 8;
    l.summary.line("rule", QPointF(100, 0.5), QPointF(180, 0.5));
    l.summary.text("label", QRectF(60, 2, 40, 5), "TOTALES:", font("Arial", 10, true));
    l.summary.aggregate("sumCargo", QRectF(110, 2, 30, 5), "cargos", font("Arial", 10, true));
    l.summary.aggregate("sumAbono", QRectF(150, 2, 30, 5), "abonos", font("Arial", 10, true));
    return l;
}

// Looks at the report twice, first as a Document in memory and then as a PDF read back by outside
// programs, so a failure shows whether the layout or the output went wrong.
TEST(Pdf, SampleReportRendersWithItsPagesTextsAndFonts)
{
    const Document doc = layOut(statement());
    // Fatal, because the loop below asks for pages 0 to 2 by index.
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(doc.page(p).contains("SISTEMA EDUCATIVO MONTALBO"));
        EXPECT_TRUE(doc.page(p).contains("ESCUELA: COLEGIO PRUEBA"));
        EXPECT_TRUE(doc.page(p).contains("Abono"));
        EXPECT_EQ(doc.page(p).texts("page"), QStringList{QStringLiteral("Página: %1").arg(p + 1)});
    }
    // Pages are indexed from zero here, while the footer prints them from one. The amount belongs
    // to row 7, so it falls on the first page.
    EXPECT_EQ(doc.pageOf("1,234.50"), 0);
    EXPECT_EQ(doc.texts("sumCargo"), QStringList{"11,134.50"});
    EXPECT_EQ(doc.texts("sumAbono"), QStringList{"2,500.00"});
    EXPECT_EQ(doc.texts("abono").count(QString()), 50);     // NULL cells print empty

    QTemporaryDir dir;
    const QString path = dir.filePath("estado.pdf");
    writePdf(doc, path);
    EXPECT_EQ(pdfPages(path), 3);
    const QString text = tool("pdftotext", {"-enc", "UTF-8", path, "-"});
    for (const char* s : {"SISTEMA EDUCATIVO MONTALBO", "Estado de Cuenta", "ESCUELA: COLEGIO PRUEBA",
                          "CICLO ESCOLAR : 2014-2015", "Fecha: 15/12/2014", "Colegiatura 100",
                          "1,234.50", "TOTALES:", "11,134.50", "Página: 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    const QString fonts = tool("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("LiberationSerif-Bold")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    const QString images = tool("pdfimages", {"-list", "-f", "1", "-l", "1", path});
    // Counts the listing's rows for page 1 whose type is "image", one for each logo; transparency
    // masks are listed under another type and stay out of the count. The multiline option lets ^
    // match at every row.
    EXPECT_EQ(images.count(QRegularExpression(R"(^\s*1\s+\d+\s+image)", QRegularExpression::MultilineOption)), 2)
        << images.toStdString();
}

TEST(Pdf, PagesOfACompositeKeepTheirOwnPaper)
{
    Layout portrait = pagedList(numberedRows(2));
    Layout landscape = pagedList(numberedRows(2));
    landscape.page.orientation = QPageLayout::Landscape;
    landscape.page.size = QPageSize::Letter;
    QTemporaryDir dir;
    const QString path = dir.filePath("composite.pdf");
    writePdf(layOut({&portrait, &landscape}), path);
    const QString info = tool("pdfinfo", {"-f", "1", "-l", "2", path});
    // A4 measures 595.276 x 841.89 points, so the pattern accepts both the rounded and the
    // fractional form. Letter on its side is 11 x 8.5 inches, that is 792 x 612 points.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page\s+1 size:\s+595(\.\d+)? x 84[12](\.\d+)? pts \(A4\))"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page\s+2 size:\s+792 x 612 pts \(letter\))"))) << info.toStdString();
}

TEST(Pdf, PrinterAndUnwritableFile)
{
    const Document doc = layOut(statement());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // PDF output to a file lets the QPrinter path run on a machine with no printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    print(doc, printer);
    EXPECT_EQ(pdfPages(dir.filePath("printed.pdf")), 3);

    // Two ways to fail with Error: a path whose folder does not exist, and a document without
    // pages.
    EXPECT_THROW(writePdf(doc, "/nonexistent-folder/x.pdf"), Error);
    EXPECT_THROW(writePdf(Document(), dir.filePath("empty.pdf")), Error);
}

TEST(Preview, AHandlerReceivesTheDocumentInPlaceOfTheDialog)
{
    const Document doc = layOut(statement());
    int calls = 0;
    PreviewHandler old = setPreviewHandler([&](const Document& shown, Zoom zoom) {
        ++calls;
        // Compares addresses, not contents: the handler must be given the caller's own document.
        EXPECT_EQ(&shown, &doc);
        EXPECT_EQ(zoom, Zoom::percentOf(70));
    });
    preview(doc, Zoom::percentOf(70));
    // The handler holds references to locals of this test, so the previous one has to be back
    // before they go out of scope.
    setPreviewHandler(old);
    EXPECT_EQ(calls, 1);
}

struct ZoomCase {
    const char* name;
    Zoom zoom;
    QPrintPreviewWidget::ZoomMode mode;
    double factor;           // checked for custom zooms
};

class PreviewDialog : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(PreviewDialog, OpensMaximisedAtTheZoomAndReplaysThePages)
{
    const ZoomCase& c = GetParam();
    const Document doc = layOut(statement());
    bool shown = false;
    // Stands in for running the dialog: it inspects the dialog as preview() built it and returns a
    // result code, so nothing waits for a user. Both returns are cast to int because a lambda's
    // return types must agree.
    ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
        shown = true;
        auto* p = qobject_cast<QPrintPreviewDialog*>(&dlg);
        EXPECT_NE(p, nullptr);
        EXPECT_TRUE(dlg.windowState() & Qt::WindowMaximized);
        auto* w = dlg.findChild<QPrintPreviewWidget*>();
        EXPECT_NE(w, nullptr);
        if (!w) return int(QDialog::Rejected);
        EXPECT_EQ(w->zoomMode(), c.mode);
        if (c.mode == QPrintPreviewWidget::CustomZoom) EXPECT_DOUBLE_EQ(w->zoomFactor(), c.factor);
        // Makes the widget ask for its pages again, so the count that follows comes from a fresh
        // replay of the document.
        w->updatePreview();
        EXPECT_EQ(w->pageCount(), doc.pageCount());
        return int(QDialog::Rejected);
    });
    preview(doc, c.zoom);
    ui::setModalHandler(old);
    // Fails if preview() never reached the handler, in which case none of the checks inside it
    // ran.
    EXPECT_TRUE(shown);
}

// The last argument turns the case name into the test's suffix; GoogleTest accepts only unique
// names made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Zooms, PreviewDialog, ::testing::Values(
    ZoomCase{"PageWidth", Zoom::pageWidth(), QPrintPreviewWidget::FitToWidth, 0},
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
        // Showing, resizing and scrolling are partly done through queued events, so the position
        // is read only after several rounds of them.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        auto* w = dlg.findChild<QPrintPreviewWidget*>();
        auto* view = dlg.findChild<QGraphicsView*>();
        // Returning before shown is set makes the final check fail when a widget is not found.
        if (!w || !view || !view->scene()) return int(QDialog::Rejected);
        shown = true;
        EXPECT_EQ(w->zoomMode(), c.mode);
        QRectF first;
        // Finds the item that reaches highest in the scene, whatever order items() gives; a null
        // rectangle means none has been taken yet.
        for (QGraphicsItem* item : view->scene()->items())
            if (first.isNull() || item->sceneBoundingRect().top() < first.top()) first = item->sceneBoundingRect();
        const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
        // m22 is the vertical scale, so at a scale of 2 one screen pixel covers 0.5 scene units.
        const double pixel = 1.0 / view->transform().m22();   // one screen pixel, in scene units
        EXPECT_LE(visible.top(), first.top() + pixel) << c.name;
        // At most the gap Qt leaves above the first page.
        EXPECT_LT(first.top() - visible.top(), 0.05 * visible.height()) << c.name;
        return int(QDialog::Rejected);
    });
    preview(doc, c.zoom);
    ui::setModalHandler(old);
    EXPECT_TRUE(shown);
}

} // namespace
