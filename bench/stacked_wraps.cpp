// The layout of one page whose band stacks N wrapped texts one under another
// (each a 50-letter name on three lines of its 40 mm box, each moving all
// those below it), for N from 8 to 32: the median time to lay the page out,
// beside the same band with its texts on one line each, and the time per
// stacked text. The wrapped band's time grows with N as the unwrapped one's
// does (linearly), not doubling with each text.
//
// Then a memo of one word with no blank (a pasted link, a rule of
// underscores), from 1,000 letters doubling up to 64,000 and at 65,000: the
// time to wrap it into a 180 mm column and to lay out a page band stretching
// it over its pages. Both grow with the letters (linearly): a word cut where
// it no longer fits is measured letter by letter once, not from its start at
// each letter.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_stacked_wraps [repeats, 20] [largest N, 32]
//      [longest word, 65000]
#include "platform/report/engine.h"
#include "platform/report/fonts.h"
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

// A word of `n` letters with no blank, as a pasted text holds one.
QString unbroken(int n)
{
    const QString link =
        QStringLiteral("https://escuela.example/expediente?alumno=ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");
    QString s;
    s.reserve(n);
    while (s.size() < n) s += link;
    s.truncate(n);
    return s;
}

// An advising memo: a band whose stretching memo holds the word.
Layout memoBand(const QString& text)
{
    Layout l;
    l.detail.height = 10;
    l.detail.text(QStringLiteral("fecha"), QRectF(0, 0, 30, 4.5), QStringLiteral("16/11/2026"));
    l.detail.memo(QStringLiteral("memo"), QRectF(0, 5, 190, 4.5), text, font(QStringLiteral("Arial"), 9));
    return l;
}

void unbrokenWords(int repeats, int longest)
{
    std::printf("\n%8s %14s %14s %16s %8s\n", "letters", "wrap ms", "layout ms", "layout us/letter", "pages");
    std::vector<int> sizes;
    for (int n = 1000; n <= longest; n *= 2) sizes.push_back(n);
    if (longest >= 65000) sizes.push_back(65000);
    const Font f = font(QStringLiteral("Arial"), 9);
    for (const int n : sizes) {
        const QString word = unbroken(n);
        std::vector<double> ms;
        qsizetype lines = 0;
        for (int r = 0; r < repeats; ++r) {
            const auto t0 = Clock::now();
            lines = wrapText(f, word, 180).size();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        const Layout l = memoBand(word);
        const double lm = medianMs(l, repeats);
        std::printf("%8d %14.3f %14.3f %16.4f %8d\n", n, ms[ms.size() / 2], lm, lm * 1000 / n, layOut(l).pageCount());
        std::fflush(stdout);
        if (lines < 1) return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int largest = argc > 2 ? atoi(argv[2]) : 32;
    const int longest = argc > 3 ? atoi(argv[3]) : 65000;
    std::printf("%8s %14s %14s %16s %8s\n", "stacked", "wrapped ms", "one-line ms", "wrapped ms/text", "pages");
    for (int n = 8; n <= largest; n += 4) {
        const Layout w = stacked(n, true), u = stacked(n, false);
        const double wm = medianMs(w, repeats), um = medianMs(u, repeats);
        std::printf("%8d %14.3f %14.3f %16.4f %8d\n", n, wm, um, wm / n, layOut(w).pageCount());
        std::fflush(stdout);
    }
    unbrokenWords(repeats, longest);
    return 0;
}
