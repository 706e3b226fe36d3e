// The layout of one page whose band stacks N wrapped texts one under another
// (each a 50-letter name on three lines of its 40 mm box, each moving all
// those below it), for N from 8 to 32: the median time to lay the page out,
// beside the same band with its texts on one line each, and the time per
// stacked text. The wrapped band's time grows with N as the unwrapped one's
// does (linearly), not doubling with each text.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_stacked_wraps [repeats, 20] [largest N, 32]
#include "platform/report/engine.h"
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace report;
using Clock = std::chrono::steady_clock;

namespace {

Layout stacked(int n, bool wrapped)
{
    const Font f = font(QStringLiteral("Arial"), 8);
    const QString name = QStringLiteral("PAULA ANA MARÍA GUADALUPE RODRÍGUEZ DE LA GARZA GUTIÉRREZ");
    Layout l;
    l.page.orientation = QPageLayout::Landscape;
    l.detail.height = 4.5 * n;
    for (int i = 0; i < n; ++i) {
        Item& it = l.detail.text(QStringLiteral("n%1").arg(i), QRectF(0, 4.5 * i, wrapped ? 40 : 250, 4), name, f);
        it.setWrap();
        // What lies below each box and moves with it: a rule and a text beside.
        l.detail.line(QStringLiteral("r%1").arg(i), QPointF(0, 4.5 * i + 4.2), QPointF(277, 4.5 * i + 4.2));
        l.detail.text(QStringLiteral("s%1").arg(i), QRectF(260, 4.5 * i, 17, 4), QStringLiteral("1.00"), f);
    }
    return l;
}

double medianMs(const Layout& l, int repeats)
{
    std::vector<double> ms;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = Clock::now();
        const Document doc = layOut(l);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (doc.pageCount() < 1) return -1;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int largest = argc > 2 ? atoi(argv[2]) : 32;
    std::printf("%8s %14s %14s %16s %8s\n", "stacked", "wrapped ms", "one-line ms", "wrapped ms/text", "pages");
    for (int n = 8; n <= largest; n += 4) {
        const Layout w = stacked(n, true), u = stacked(n, false);
        const double wm = medianMs(w, repeats), um = medianMs(u, repeats);
        std::printf("%8d %14.3f %14.3f %16.4f %8d\n", n, wm, um, wm / n, layOut(w).pageCount());
        std::fflush(stdout);
    }
    return 0;
}
