#include "platform/report/preview_warm_up.h"
#include "platform/report/engine.h"
#include "platform/report/header.h"
#include "platform/report/render.h"
#include "platform/ui/guard.h"
#include <QGuiApplication>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <malloc.h>

namespace report {

namespace {

// A page in the families, sizes and weights the layouts print most, with
// the common header's logos, a rule and a box.
Document samplePage()
{
    Layout l;
    l.name = QStringLiteral("Vista previa");
    Band& b = l.pageHeader;
    b.image(QStringLiteral("logoIzquierdo"), QRectF(0, 0, 31.4, 20.0), leftLogo());
    b.image(QStringLiteral("logoDerecho"), QRectF(150, 0, 33.6, 16.6), rightLogo());
    const QString text = QStringLiteral("RECIBO Ñandú áéíóú ÁÉÍÓÚ 0123456789 $,.:-/() Pág. 1 de 1");
    double y = 22;
    for (const char* family : {"Arial", "Times New Roman"})
        for (const double size : {8.0, 10.0, 11.0, 14.0, 18.0})
            for (const bool bold : {false, true}) {
                b.text(QStringLiteral("t%1").arg(y), QRectF(0, y, 190, size * 0.5), text,
                       font(QString::fromLatin1(family), size, bold));
                y += size * 0.5;
            }
    b.line(QStringLiteral("raya"), QPointF(0, y + 1), QPointF(190, y + 1));
    b.rect(QStringLiteral("caja"), QRectF(0, y + 2, 190, 5), 0.3, Qt::lightGray);
    b.height = y + 8;
    return layOut(l);
}

// The preview's own path (render.cpp): a printer at high resolution, the
// preview dialog asking for the pages, its page drawn at `percent` (0: the
// page's width) into an image of the dialog's size.
void drawPreview(const Document& doc, const QSize& size, int percent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(doc.page(0).pageSize, doc.page(0).orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPrintPreviewDialog dlg(&printer);
    ui::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&doc](QPrinter* p) {
        try {
            print(doc, *p);
        } catch (...) {
            // Nothing is drawn: the warm-up is only the less useful.
        }
    });
    dlg.resize(size);
    if (auto* w = dlg.findChild<QPrintPreviewWidget*>()) {
        if (percent > 0) {
            w->setZoomMode(QPrintPreviewWidget::CustomZoom);
            w->setZoomFactor(percent / 100.0);
        } else {
            w->fitToWidth();
        }
        w->updatePreview();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    dlg.render(&image);
}

} // namespace

void warmUpPreview()
{
#ifdef __GLIBC__
    // Memory freed by a preview stays for the next: large blocks come from
    // the heap and the heap is not trimmed below 64 MB. These are the limits
    // glibc's own adaptive policy settles on once large blocks have been
    // freed; set now, before the first preview rather than after two.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    try {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->availableGeometry().size() : QSize(1280, 1024);
        const Document doc = samplePage();
        // Both of the previews' zooms: a receipt's percentage and the page's width.
        drawPreview(doc, size, 70);
        drawPreview(doc, size, 0);
#ifdef __GLIBC__
        // The window and page images of a preview, faulted in now and kept
        // free in the heap for it (below the size the heap hands out).
        const double ratio = screen ? screen->devicePixelRatio() : 1.0;
        const size_t bytes = std::min<size_t>(
            size_t(double(size.width()) * double(size.height()) * ratio * ratio * 4.0) * 3, size_t(24) << 20);
        if (auto* p = static_cast<volatile char*>(std::malloc(bytes))) {
            for (size_t k = 0; k < bytes; k += 4096) p[k] = 0;
            std::free(const_cast<char*>(p));
        }
#endif
    } catch (...) {
        // The first preview does the work itself.
    }
}

} // namespace report
