// The families report with their children ("A detalle con hijos") as a user
// meets it, on a school of N students (3,000 and 20,000 by default) with N/2
// families: "Imprimir" on its form, then the print preview. For each size, from
// the same run: the report's statement alone; one page laid out (the first
// page of the layout over the statement's rows in memory); the time from
// "Imprimir" to the first page painted in the preview (goal: within 3x the
// statement plus one page) and to every page in the preview, medians of the
// runs. The preview was prepared beforehand, as the program's start-up does.
//
// Starts a private MariaDB server as the tests do (scripts/dbserver).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_families_preview [runs, 3] [students...]
#include "core/conexiones.h"
#include "core/sesion.h"
#include "phases.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/preview_warm_up.h"
#include "platform/report/query_rows.h"
#include "platform/report/render.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "preview_paint.h"
#include "reportkit/report_rows.h"
#include "reports/f_reporte_padres_familia.h"
#include "reports/parents_report.h"
#include "school_fill.h"
#include "support/app_fixture.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPrintPreviewWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using bench::Clock;
using bench::median;
using bench::ms;

namespace {

struct Times {
    double first = 0, all = 0;
    int pagesAtFirst = 0;
};

// "Imprimir" with the preview shown and left open until it holds `pages` pages.
Times printAndWatch(int pages)
{
    PreviewPaintWatch watch(false);
    qApp->installEventFilter(&watch);
    Times t;
    Clock::time_point t0;
    ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
        auto* preview = dlg.findChild<QPrintPreviewWidget*>();
        if (!preview) return int(QDialog::Rejected);
        dlg.show();
        QElapsedTimer limit;
        limit.start();
        while (watch.painted == Clock::time_point{} && limit.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        t.pagesAtFirst = preview->pageCount();
        while (preview->pageCount() < pages && limit.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        t.all = ms(Clock::now() - t0);
        return int(QDialog::Rejected);
    });
    t0 = Clock::now();
    f_reporte_padres_familia->btnImprimirClick();
    ui::setModalHandler(old);
    qApp->removeEventFilter(&watch);
    t.first = ms(watch.painted - t0);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(2, atoi(argv[i])));
    if (sizes.empty()) sizes = {3000, 20000};
    testsupport::createProgramForms();
    report::warmUpPreview();
    ui::setPresenter([](const ui::Message& m) {
        std::printf("  message: %s\n", qPrintable(m.text));
        return false;
    });
    for (const int n : sizes) {
        benchschool::fill(n);
        benchschool::useSchool();
        f_reporte_padres_familia->show();
        QCoreApplication::processEvents();
        f_reporte_padres_familia->hide();
        f_reporte_padres_familia->rbDetalle->setChecked(true);

        // The whole document, as the print and the PDF get it.
        report::Document whole;
        report::PreviewHandler oldPreview =
            report::setPreviewHandler([&](const report::Document& d, report::Zoom) { whole = d; });
        f_reporte_padres_familia->btnImprimirClick();
        report::setPreviewHandler(oldPreview);
        const int pages = whole.pageCount();

        std::vector<double> statement, onePage, first, all, wholeLayout;
        int pagesAtFirst = 0;
        db::Query q(dm->q1.connection());
        for (int i = 0; i <= runs; ++i) {
            auto t0 = Clock::now();
            q.sql(reports::parents_report::familiesWithChildren());
            reports::parents_report::bind(q, sesion.ciclo_escolar);
            q.open();
            const double st = ms(Clock::now() - t0);
            const reports::MastersWithChildren f =
                reports::mastersWithChildren(report::copyRows(q), QStringLiteral("id"));
            q.close();
            const report::Layout l = reports::parents_report::detail(f.masters, f.children, sesion);
            double page = 0;
            report::RunOptions o;
            t0 = Clock::now();
            o.pageDone = [&](const report::Document&, int index) {
                if (index == 0) page = ms(Clock::now() - t0);
            };
            const report::Document d = report::layOut(l, o);
            const double wl = ms(Clock::now() - t0);
            const Times t = printAndWatch(pages);
            if (i == 0) continue; // warm-up
            statement.push_back(st);
            onePage.push_back(page);
            wholeLayout.push_back(wl);
            first.push_back(t.first);
            all.push_back(t.all);
            pagesAtFirst = t.pagesAtFirst;
        }
        const double s = median(statement), p = median(onePage), fp = median(first);
        const double goal = 3 * (s + p);
        std::printf("%6d students, %5d pages: statement %7.1f ms, one page laid out %6.1f ms; first page in the"
                    " preview %8.1f ms (%.1fx the statement; goal %.1f ms: %s), %d pages shown then;"
                    " every page in the preview %8.1f ms; whole layout from memory %8.1f ms\n",
                    n, pages, s, p, fp, fp / s, goal, fp <= goal ? "met" : "NOT met", pagesAtFirst, median(all),
                    median(wholeLayout));
        std::fflush(stdout);
    }
    return 0;
}
