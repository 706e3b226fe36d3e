// The print preview as a user drives it: printing from it (to a PDF file, the
// print dialog answered by the test) and a long report that opens on its
// first page while the rest is still being laid out.
#include "fixtures.h"
#include "platform/report/error.h"
#include "platform/report/render.h"
#include "platform/ui/guard.h"
#include "platform/ui/modal.h"
#include "support/printers.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace report;
using namespace reporttest;

namespace {

int pagesOfPdf(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void pump(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) QApplication::processEvents();
}

// The preview's "Print" button, as its tool bar shows it.
QAction* printButton(QDialog& dlg)
{
    const QString caption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QToolBar* bar : dlg.findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->text() == caption) return a;
    return nullptr;
}

// A paint device that keeps the texts drawn on it, in drawing order.
class TextSink : public QPaintDevice {
public:
    QStringList texts;

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 10000;
        case PdmHeight: return 14000;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 1200;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), texts_(texts) { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts_ << item.text(); }
        Type type() const override { return User; }

    private:
        QStringList& texts_;
    };
    mutable Engine engine_{texts};
};

// The texts of each page the preview shows, top to bottom, read from the
// pages it painted.
std::vector<QStringList> shownPages(QPrintPreviewWidget& w)
{
    auto* view = w.findChild<QGraphicsView*>();
    if (!view || !view->scene()) return {};
    QList<QGraphicsItem*> items = view->scene()->items();
    std::sort(items.begin(), items.end(),
              [](QGraphicsItem* a, QGraphicsItem* b) { return a->pos().y() < b->pos().y(); });
    std::vector<QStringList> pages;
    for (QGraphicsItem* item : items) {
        TextSink sink;
        QPainter painter(&sink);
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        item->paint(&painter, &option, nullptr);
        painter.end();
        pages.push_back(sink.texts);
    }
    return pages;
}

// A list with "Página N" and "de M" in its footer.
Layout countedList(int rows)
{
    Layout l = pagedList(numberedRows(rows));
    Item& total = l.pageFooter.text("of", QRectF(0, 1, 40, 4), QString());
    total.sys = SysValue::PageCount;
    total.prefix = "de ";
    return l;
}

// Answers the print dialogs that show while it lives: through the modal
// hook as every form should, and, for one shown around it (its own exec()),
// from a timer, so that a test sees the fault instead of hanging.
class PrintDialogs {
public:
    explicit PrintDialogs(std::function<QString()> nextFile) : nextFile_(std::move(nextFile))
    {
        ui::ModalHandler* previous = &previous_;
        previous_ = ui::setModalHandler([this, previous](QDialog& dlg) {
            if (auto* pd = qobject_cast<QPrintDialog*>(&dlg)) {
                ++throughHook;
                pd->printer()->setOutputFileName(nextFile_());
                return int(QDialog::Accepted);
            }
            return preview ? preview(dlg) : int(QDialog::Rejected);
        });
        ui::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (auto* pd = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                ++aroundHook;
                pd->printer()->setOutputFileName(nextFile_());
                pd->done(QDialog::Accepted);
            }
        });
        timer_.start(50);
    }
    ~PrintDialogs() { ui::setModalHandler(previous_); }
    PrintDialogs(const PrintDialogs&) = delete;
    PrintDialogs& operator=(const PrintDialogs&) = delete;

    std::function<int(QDialog&)> preview;
    int throughHook = 0, aroundHook = 0;

private:
    std::function<QString()> nextFile_;
    ui::ModalHandler previous_;
    QTimer timer_;
};

// Two copies printed to PDF files from one preview: after each, the preview
// is still open on the page it showed, and each file holds every page.
TEST(PreviewPrint, LeavesThePreviewOpenOnThePageItShowed)
{
    const Document doc = layOut(pagedList(numberedRows(190)));
    ASSERT_EQ(doc.pageCount(), 5);
    QTemporaryDir dir;
    int copies = 0;
    PrintDialogs dialogs([&] { return dir.filePath(QStringLiteral("copia%1.pdf").arg(++copies)); });
    bool reached = false;
    dialogs.preview = [&](QDialog& dlg) {
        dlg.show();
        pump();
        auto* w = dlg.findChild<QPrintPreviewWidget*>();
        QAction* print = printButton(dlg);
        if (!w || !print) return int(QDialog::Rejected);
        reached = true;
        w->setCurrentPage(3);
        pump();
        EXPECT_EQ(w->currentPage(), 3);
        for (int copy = 1; copy <= 2; ++copy) {
            SCOPED_TRACE(copy);
            print->trigger();
            for (int i = 0; i < 40 && copies < copy; ++i) pump(2);
            pump();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(w->currentPage(), 3);
            EXPECT_EQ(w->pageCount(), 5);
            EXPECT_EQ(pagesOfPdf(dir.filePath(QStringLiteral("copia%1.pdf").arg(copy))), 5);
            if (!dlg.isVisible()) break;
        }
        dlg.reject();
        return dlg.result();
    };
    preview(doc);
    EXPECT_TRUE(reached);
    EXPECT_EQ(dialogs.throughHook, 2);
    EXPECT_EQ(dialogs.aroundHook, 0);
}

// A report of 20 pages whose rows take a while (as a report asking the
// database for each row does) opens on page 1 while the rest is laid out:
// the preview grows as the user looks at it and keeps the page the user went
// to. A print before the end lays out the rest and prints the whole
// document; the preview then shows the pages of the whole layout, page
// counts filled in.
TEST(PreviewWhileLayingOut, ShowsPageOneFirstAndEndsWithTheWholeLayout)
{
    Layout layout = countedList(790);
    const Document whole = layOut(layout);
    ASSERT_EQ(whole.pageCount(), 20);
    std::vector<QStringList> expected;
    for (const Page& p : whole.pages) expected.push_back(p.texts());
    layout.detail.beforePrint = [](BandContext&) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };

    QTemporaryDir dir;
    PrintDialogs dialogs([&] { return dir.filePath(QStringLiteral("todo.pdf")); });
    bool reached = false;
    std::set<int> counts;
    dialogs.preview = [&](QDialog& dlg) {
        auto* w = dlg.findChild<QPrintPreviewWidget*>();
        if (!w) return int(QDialog::Rejected);
        dlg.show();
        reached = true;
        // Shown before any later step of the layout ran.
        const std::vector<QStringList> first = shownPages(*w);
        EXPECT_GE(first.size(), 1u);
        EXPECT_LT(first.size(), 20u);
        if (!first.empty()) {
            QStringList page1 = expected[0];
            page1.replaceInStrings(QRegularExpression("^de 20$"), "de ");
            EXPECT_EQ(first[0], page1);
        }
        counts.insert(w->pageCount());
        QObject::connect(w, &QPrintPreviewWidget::previewChanged, w, [&counts, w] { counts.insert(w->pageCount()); });
        QElapsedTimer limit;
        limit.start();
        while (w->pageCount() < 2 && limit.elapsed() < 60000) pump(1);
        pump();
        w->setCurrentPage(2);
        EXPECT_EQ(w->currentPage(), 2);
        while (counts.size() < 3 && limit.elapsed() < 60000) pump(1);
        // A print while pages are still to come prints them all.
        EXPECT_LT(w->pageCount(), 20);
        if (QAction* print = printButton(dlg)) {
            print->trigger();
            for (int i = 0; i < 40 && dialogs.throughHook + dialogs.aroundHook == 0; ++i) pump(2);
        }
        pump();
        EXPECT_EQ(w->pageCount(), 20);
        EXPECT_EQ(w->currentPage(), 2);
        EXPECT_TRUE(dlg.isVisible());
        const std::vector<QStringList> last = shownPages(*w);
        EXPECT_EQ(last.size(), 20u);
        for (size_t i = 0; i < std::min(last.size(), expected.size()); ++i) {
            EXPECT_EQ(last[i], expected[i]) << "page " << i + 1;
            if (last[i] != expected[i]) break;
        }
        dlg.reject();
        return dlg.result();
    };
    LayoutRun run({&layout});
    preview(run);
    EXPECT_TRUE(reached);
    // The preview grew in steps while it was open.
    EXPECT_GE(counts.size(), 4u);
    EXPECT_EQ(*counts.rbegin(), 20);
    EXPECT_EQ(pagesOfPdf(dir.filePath(QStringLiteral("todo.pdf"))), 20);
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.document().texts(), whole.texts());
}

// What a later step of the layout throws closes the preview and leaves the
// call, as an error of the first page does before the preview opens.
TEST(PreviewWhileLayingOut, AFailingLaterStepClosesThePreviewAndIsThrown)
{
    Layout l = pagedList(numberedRows(4000));
    l.detail.beforePrint = [](BandContext& c) {
        if (c.field("concepto").str() == "line 3000") throw Error("broken row");
    };
    bool shown = false, closed = false;
    const ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
        dlg.show();
        shown = true;
        QElapsedTimer limit;
        limit.start();
        while (dlg.isVisible() && limit.elapsed() < 60000) pump(1);
        closed = !dlg.isVisible();
        return dlg.result();
    });
    LayoutRun run({&l});
    EXPECT_THROW(preview(run), Error);
    ui::setModalHandler(old);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closed);
}

} // namespace
