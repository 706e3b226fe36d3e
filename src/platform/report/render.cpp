#include "platform/report/render.h"
#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/pdf_file.h"
#include "platform/ui/guard.h"
#include "platform/ui/modal.h"
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>

namespace report {
namespace {

PreviewHandler& previewHandler()
{
    static PreviewHandler h;
    return h;
}

QPageLayout pageLayoutOf(const Page& p)
{
    // The layout's own margins are inside the page's elements; the device
    // gets none, so that element coordinates are paper coordinates.
    return QPageLayout(p.pageSize, p.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool samePaper(const Page& a, const Page& b)
{
    return a.pageSize.isEquivalentTo(b.pageSize) && a.orientation == b.orientation;
}

// Pages in one painter pass (the first `count`, all by default); layouts of a
// composite may differ in paper. A PDF takes a new paper on any page; Qt
// keeps a printer job (and the preview) on its first paper.
template <class Device> void paintAll(const Document& doc, Device& device, QPainter& painter, int count = -1)
{
    const int pages = count < 0 ? doc.pageCount() : std::min(count, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            if (!samePaper(doc.page(i), doc.page(i - 1))) device.setPageLayout(pageLayoutOf(doc.page(i)));
            device.newPage();
        }
        paintPage(painter, doc, i);
    }
}

} // namespace

void paintPage(QPainter& painter, const Document& doc, int pageIndex)
{
    const Page& page = doc.page(pageIndex);
    QPaintDevice* dev = painter.device();
    const double sx = dev->logicalDpiX() / 25.4;
    const double sy = dev->logicalDpiY() / 25.4;
    const auto px = [&](const QRectF& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    const auto pt = [&](const QPointF& p) { return QPointF(p.x() * sx, p.y() * sy); };

    std::vector<QFont> fonts;
    fonts.reserve(doc.fonts.size());
    for (const Font& f : doc.fonts) fonts.push_back(QFont(toQFont(f), dev));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    int currentFont = -1;
    for (const Element& e : page.elements) {
        if (const auto* t = std::get_if<TextElement>(&e)) {
            if (t->text.isEmpty()) continue;
            if (t->font != currentFont && t->font >= 0 && size_t(t->font) < fonts.size()) {
                painter.setFont(fonts[size_t(t->font)]);
                currentFont = t->font;
            }
            painter.setPen(t->color);
            painter.drawText(px(t->rect), int(t->align) | Qt::TextSingleLine | Qt::TextDontClip, t->text);
        } else if (const auto* l = std::get_if<LineElement>(&e)) {
            painter.setPen(QPen(l->color, std::max(l->width * sx, 1.0), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(pt(l->from), pt(l->to));
        } else if (const auto* b = std::get_if<BoxElement>(&e)) {
            if (b->penWidth > 0)
                painter.setPen(
                    QPen(b->pen, std::max(b->penWidth * sx, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            else
                painter.setPen(Qt::NoPen);
            painter.setBrush(b->fill.alpha() ? QBrush(b->fill) : QBrush(Qt::NoBrush));
            painter.drawRect(px(b->rect));
            painter.setBrush(Qt::NoBrush);
        } else if (const auto* im = std::get_if<ImageElement>(&e)) {
            painter.drawImage(px(im->rect), im->image);
        }
    }
    painter.restore();
}

void print(const Document& doc, QPrinter& printer)
{
    if (doc.pageCount() == 0) return;
    // Printing to a PDF file (the preview's export) writes it as writePdf does.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.printerState() != QPrinter::Active
        && printer.colorMode() == QPrinter::Color && !printer.outputFileName().isEmpty()
        && pdf::write(doc, printer.outputFileName()))
        return;
    printer.setFullPage(true);
    if (printer.printerState() != QPrinter::Active) {
        printer.setPageLayout(pageLayoutOf(doc.page(0)));
        if (printer.docName().isEmpty()) printer.setDocName(documentFileName(doc.title));
    }
    QPainter painter;
    if (!painter.begin(&printer)) throw Error(Error::Kind::Printer, QStringLiteral("The printer could not be started"));
    paintAll(doc, printer, painter);
    painter.end();
}

namespace {

void writePdfThroughQt(const Document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("Nubra"));
    writer.setPageLayout(pageLayoutOf(doc.page(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(Error::Kind::File, QStringLiteral("The PDF file %1 could not be written").arg(path), path);
    paintAll(doc, writer, painter);
    if (!painter.end())
        throw Error(Error::Kind::File, QStringLiteral("The PDF file %1 could not be written").arg(path), path);
}

} // namespace

void writePdf(const Document& doc, const QString& path)
{
    if (doc.pageCount() == 0) throw Error(Error::Kind::NoPages, QStringLiteral("The report has no pages to write"));
    if (!pdf::write(doc, path)) writePdfThroughQt(doc, path);
}

namespace {

void applyZoom(QPrintPreviewWidget& w, Zoom zoom)
{
    if (zoom.fitsWidth()) {
        w.fitToWidth();
    } else {
        w.setZoomMode(QPrintPreviewWidget::CustomZoom);
        w.setZoomFactor(zoom.percent / 100.0);
    }
}

// Qt fits the page width around the middle of the page, and the window is
// maximised only after its first show: once shown (and after each resize of
// the dialog) the zoom is applied again and the view goes to the top of page 1.
class OpenAtTop : public QObject {
public:
    OpenAtTop(QDialog& dlg, QPrintPreviewWidget& w, Zoom zoom) : QObject(&dlg), w_(w), zoom_(zoom)
    {
        dlg.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() == QEvent::Show || e->type() == QEvent::Resize)
                    QTimer::singleShot(0, this, [this] { ui::guarded([this] { apply(); }); });
                return false;
            },
            true);
    }

private:
    void apply()
    {
        applyZoom(w_, zoom_);
        if (auto* view = w_.findChild<QGraphicsView*>()) {
            QScrollBar* bar = view->verticalScrollBar();
            bar->setValue(bar->minimum());
        }
    }

    QPrintPreviewWidget& w_;
    Zoom zoom_;
};

// The pages the preview shows: every page of a finished document, or those a
// run has laid out so far, the rest laid out in slices from the event loop
// (on this thread, between the user's events), once the first page is on
// screen. Qt's preview draws every page again at each refresh, which costs
// far more than laying a page out: a refresh waits until the ready pages have
// doubled and the last drawing is a while past (four times what drawing the
// ready pages would take, a quarter of a second at least), and the last one
// comes at the end with the page counts filled. A quick layout is thus drawn
// twice in all (page 1, then every page); a slow one grows as the user looks.
// Printing from the preview prints the whole document and leaves it open.
class PreviewPages : public QObject {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLeastRefreshGap{250};

public:
    PreviewPages(QPrintPreviewDialog& dlg, QPrintPreviewWidget* w, const Document& doc, LayoutRun* run)
        : QObject(&dlg), dlg_(dlg), w_(w), doc_(doc), run_(run && !run->finished() ? run : nullptr)
    {
        if (run_) {
            auto* timer = new QTimer(this);
            timer_ = timer;
            ui::connect(timer, &QTimer::timeout, this, [this] { slice(); });
            // The rest waits until the first page is on screen.
            QGraphicsView* view = w_ ? w_->findChild<QGraphicsView*>() : nullptr;
            if (view)
                view->viewport()->installEventFilter(this);
            else
                timer->start(0);
        }
    }

    // What a step of the run threw, once the preview closed on it.
    std::exception_ptr failure;

    // Draws the ready pages into the preview's pictures. Never the PDF file
    // print() writes for a file printer: the preview's printer may have
    // become one at a print.
    void paint(QPrinter& p)
    {
        shown_ = run_ ? run_->readyPages() : doc_.pageCount();
        if (shown_ == 0) return;
        const auto t0 = Clock::now();
        p.setFullPage(true);
        if (p.printerState() != QPrinter::Active) p.setPageLayout(pageLayoutOf(doc_.page(0)));
        QPainter painter;
        if (!painter.begin(&p)) throw Error(Error::Kind::Printer, QStringLiteral("The preview could not be drawn"));
        paintAll(doc_, p, painter, shown_);
        painter.end();
        drawn_ = Clock::now();
        drawingPerPage_ = (drawn_ - t0) / shown_;
    }

    // The preview's print button: the print dialog (through ui::showModal),
    // then the whole document on the printer it was given.
    void printAll()
    {
        if (run_ && !layOutRest()) return;
        QPrintDialog dialog(dlg_.printer(), &dlg_);
        if (ui::showModal(dialog) != QDialog::Accepted) return;
        print(doc_, *dlg_.printer());
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() == QEvent::Paint && run_ && !timer_->isActive()) {
                    o->removeEventFilter(this);
                    timer_->start(0);
                }
                return false;
            },
            false);
    }

private:
    void slice()
    {
        try {
            run_->runFor(std::chrono::milliseconds(25));
        } catch (...) {
            fail();
            return;
        }
        if (run_->finished()) {
            showAll();
        } else if (run_->readyPages() >= 2 * std::max(shown_, 1)
                   && Clock::now() - drawn_
                          >= std::max<Clock::duration>(drawingPerPage_ * run_->readyPages() * 4, kLeastRefreshGap)) {
            refresh();
        }
    }

    bool layOutRest()
    {
        try {
            run_->runToEnd();
        } catch (...) {
            fail();
            return false;
        }
        showAll();
        return true;
    }

    // The run ended: every page, page counts filled.
    void showAll()
    {
        run_ = nullptr;
        timer_->stop();
        refresh();
    }

    void fail()
    {
        failure = std::current_exception();
        run_ = nullptr;
        timer_->stop();
        dlg_.reject();
    }

    void refresh()
    {
        if (w_) w_->updatePreview();
    }

    QPrintPreviewDialog& dlg_;
    QPrintPreviewWidget* w_;
    const Document& doc_;
    LayoutRun* run_; // while pages are still to be laid out
    QTimer* timer_ = nullptr;
    int shown_ = 0;
    Clock::time_point drawn_ = Clock::now();
    Clock::duration drawingPerPage_{};
};

// The print button of Qt's preview closes it once printed; it is given the
// preview's own print instead.
void keepOpenOnPrint(QPrintPreviewDialog& dlg, PreviewPages& pages)
{
    const QString caption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* a : dlg.findChildren<QAction*>()) {
        if (a->text() != caption) continue;
        QObject::disconnect(a, nullptr, &dlg, nullptr);
        ui::connect(a, &QAction::triggered, &pages, [&pages] { pages.printAll(); });
        return;
    }
}

void showPreview(const Document& doc, LayoutRun* run, Zoom zoom, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc.page(0)));
    printer.setDocName(documentFileName(doc.title));
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(doc.title.isEmpty() ? QStringLiteral("Vista previa") : doc.title);
    auto* w = dlg.findChild<QPrintPreviewWidget*>();
    auto* pages = new PreviewPages(dlg, w, doc, run);
    ui::connect(&dlg, &QPrintPreviewDialog::paintRequested, pages, [pages](QPrinter* p) { pages->paint(*p); });
    keepOpenOnPrint(dlg, *pages);
    if (w) {
        applyZoom(*w, zoom);
        new OpenAtTop(dlg, *w, zoom);
    }
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    ui::showModal(dlg);
    if (pages->failure) std::rethrow_exception(pages->failure);
}

} // namespace

void preview(const Document& doc, Zoom zoom, QWidget* parent)
{
    if (previewHandler()) {
        PreviewHandler h = previewHandler();
        h(doc, zoom);
        return;
    }
    if (doc.pageCount() == 0) return;
    showPreview(doc, nullptr, zoom, parent);
}

void preview(LayoutRun& run, Zoom zoom, QWidget* parent)
{
    if (previewHandler()) {
        run.runToEnd();
        PreviewHandler h = previewHandler();
        h(run.document(), zoom);
        return;
    }
    run.runUntilReady(1);
    if (run.document().pageCount() == 0) return;
    showPreview(run.document(), &run, zoom, parent);
}

QString documentFileName(const QString& title)
{
    QString name = title;
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"\\/:*?\"<>|").contains(c)) c = u'-';
    // A dot or blank that ends a name is dropped by some systems.
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace())) name.chop(1);
    return name;
}

PreviewHandler setPreviewHandler(PreviewHandler h)
{
    PreviewHandler old = previewHandler();
    previewHandler() = std::move(h);
    return old;
}

} // namespace report
