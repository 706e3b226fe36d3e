// A list report of 45,000 lines on 500 A4 pages (common header with logos,
// five columns of which two are amounts, page numbers), from rows in memory.
// Prints the time to the first laid-out page, to the whole Document, to paint
// one page, to open the preview (which replays every page) and to write the
// whole PDF (and, for comparison, the same pages through Qt's PDF engine),
// with the process's peak memory after each step.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_report_list [output.pdf]
#include "platform/report/engine.h"
#include "platform/report/header.h"
#include "platform/report/render.h"
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using namespace report;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

constexpr int kLines = 45000;

std::shared_ptr<Table> rows()
{
    auto t = std::make_shared<Table>(QStringList{"matricula", "nombre", "grupo", "cargo", "abono"});
    t->reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        t->add({QString::number(100000 + i), QStringLiteral("APELLIDO%1 SEGUNDO NOMBRE%2").arg(i % 977).arg(i % 61),
                QStringLiteral("%1o \"%2\" PRIMARIA").arg(1 + i % 6).arg(QChar(u'A' + i % 3)),
                QStringLiteral("%1.%2").arg(1000 + i % 5000).arg(i % 100, 2, 10, QLatin1Char('0')),
                i % 4 ? CellText(QStringLiteral("%1.00").arg(i % 900)) : CellText()});
    }
    return t;
}

Layout listLayout(std::shared_ptr<const RowSource> data)
{
    Layout l;
    l.name = "Lista";
    l.rows = std::move(data);
    CommonHeader h;
    h.groupName = "SISTEMA EDUCATIVO MONTALBO";
    h.title = "Reporte de Alumnos";
    h.schoolName = "COLEGIO PRUEBA";
    h.cycle = "2014-2015";
    h.dateText = "15/12/2014";
    h.columns = {{"Matrícula", 0, 18},
                 {"Nombre", 20, 70},
                 {"Grupo", 92, 40},
                 {"Cargo", 134, 26, Qt::AlignRight},
                 {"Abono", 162, 26, Qt::AlignRight}};
    setCommonHeader(l, h);
    setPageNumberFooter(l);
    // 90 lines of 2.6 mm fill the 235.5 mm left between header and footer.
    const Font small = font("Arial", 6);
    l.detail.height = 2.6;
    l.detail.field("matricula", QRectF(0, 0, 18, 2.6), "matricula", small);
    l.detail.field("nombre", QRectF(20, 0, 70, 2.6), "nombre", small);
    l.detail.field("grupo", QRectF(92, 0, 40, 2.6), "grupo", small);
    l.detail.field("cargo", QRectF(134, 0, 26, 2.6), "cargo", small, Qt::AlignRight, "#,##0.00");
    l.detail.field("abono", QRectF(162, 0, 26, 2.6), "abono", small, Qt::AlignRight, "#,##0.00 ");
    l.sum("cargos", "cargo");
    return l;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("start                     peak %7.1f MiB\n", peakMiB());

    auto t0 = Clock::now();
    const Layout layout = listLayout(rows());
    std::printf("rows in memory  %9.1f ms  peak %7.1f MiB\n", msSince(t0), peakMiB());

    double firstPageMs = -1;
    RunOptions opt;
    t0 = Clock::now();
    opt.pageDone = [&](const Document&, int index) {
        if (index == 0) firstPageMs = msSince(t0);
    };
    const Document doc = layOut(layout, opt);
    const double layoutMs = msSince(t0);
    size_t elements = 0;
    for (const Page& p : doc.pages) elements += p.elements.size();
    std::printf("first page      %9.1f ms\n", firstPageMs);
    std::printf("whole document  %9.1f ms  peak %7.1f MiB  (%d pages, %zu elements)\n", layoutMs, peakMiB(),
                doc.pageCount(), elements);

    // One page painted on a screen-like image.
    t0 = Clock::now();
    {
        QImage img(int(210 / 25.4 * 150), int(297 / 25.4 * 150), QImage::Format_RGB32);
        img.setDotsPerMeterX(int(150 / 0.0254));
        img.setDotsPerMeterY(int(150 / 0.0254));
        img.fill(Qt::white);
        QPainter p(&img);
        paintPage(p, doc, 0);
    }
    std::printf("paint page 1    %9.1f ms  (150 dpi image)\n", msSince(t0));

    // What the preview window does when it opens: it replays every page of
    // the Document into its own pictures before showing the first.
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&doc](QPrinter* p) { print(doc, *p); });
        t0 = Clock::now();
        preview.updatePreview();
        std::printf("preview, open   %9.1f ms  peak %7.1f MiB  (%d pages replayed)\n", msSince(t0), peakMiB(),
                    preview.pageCount());
    }

    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("list.pdf");
    t0 = Clock::now();
    writePdf(doc, path);
    std::printf("PDF, all pages  %9.1f ms  peak %7.1f MiB  (%lld bytes)\n", msSince(t0), peakMiB(),
                static_cast<long long>(QFileInfo(path).size()));
    // The same pages through Qt's own PDF engine, for comparison.
    t0 = Clock::now();
    {
        QPdfWriter writer(dir.filePath("painter.pdf"));
        writer.setResolution(1200);
        writer.setPageLayout(
            QPageLayout(doc.page(0).pageSize, doc.page(0).orientation, QMarginsF(), QPageLayout::Millimeter));
        QPainter painter(&writer);
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0) writer.newPage();
            paintPage(painter, doc, i);
        }
    }
    std::printf("PDF, Qt engine  %9.1f ms  peak %7.1f MiB  (%lld bytes)\n", msSince(t0), peakMiB(),
                static_cast<long long>(QFileInfo(dir.filePath("painter.pdf")).size()));
    return doc.pageCount() == 500 ? 0 : 1;
}
