#include "platform/report/fonts.h"
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <array>
#include <memory>

namespace report {
namespace {

// Measured at print resolution, so that line breaks found here hold when the
// lines are drawn on paper or into a PDF.
constexpr double kMeasureDpi = 1200.0;

const QPaintDevice& measureDevice()
{
    static const QImage img = [] {
        QImage i(8, 8, QImage::Format_Mono);
        const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

QString fontKey(const Font& f)
{
    return QStringLiteral("%1|%2|%3%4%5")
        .arg(f.family)
        .arg(f.pointSize)
        .arg(int(f.bold))
        .arg(int(f.italic))
        .arg(int(f.underline));
}

// A font's metrics and the advances of the letters measured so far. Kerning
// is off and the faces have no ligatures, so a text's advance is the sum of
// its letters' (measuring a whole string shapes it, some ten times slower).
class Measure {
public:
    explicit Measure(const Font& f) : m_(toQFont(f), &measureDevice()) { }
    const QFontMetricsF& metrics() const { return m_; }
    double advance(const QString& text)
    {
        double sum = 0;
        for (qsizetype i = 0, n = text.size(); i < n;) sum += letter(text, i);
        return sum;
    }
    // The advance of the letter at `i`, a surrogate pair being one; `i` moves past it.
    double letter(const QString& text, qsizetype& i)
    {
        const char16_t u = text[i].unicode();
        if (u < kLatin) {
            ++i;
            double& a = latin_[u];
            if (a < 0) a = m_.horizontalAdvance(QChar(u));
            return a;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            auto it = pairs_.constFind(c);
            if (it == pairs_.constEnd()) it = pairs_.insert(c, m_.horizontalAdvance(text.mid(i, 2)));
            i += 2;
            return *it;
        }
        ++i;
        auto it = others_.constFind(u);
        if (it == others_.constEnd()) it = others_.insert(u, m_.horizontalAdvance(QChar(u)));
        return *it;
    }

private:
    // The Latin letters (up to Latin Extended-B) that nearly every text holds.
    static constexpr char16_t kLatin = 0x250;
    QFontMetricsF m_;
    std::array<double, kLatin> latin_ = filled(-1.0);
    QHash<char16_t, double> others_;
    QHash<char32_t, double> pairs_; // letters beyond the first plane

    static std::array<double, kLatin> filled(double v)
    {
        std::array<double, kLatin> a;
        a.fill(v);
        return a;
    }
};

Measure& measure(const Font& f)
{
    // Texts come in runs of one font: the last one answers without a key.
    thread_local Font last;
    thread_local Measure* lastMeasure = nullptr;
    if (lastMeasure && f == last) return *lastMeasure;
    thread_local QHash<QString, std::shared_ptr<Measure>> cache;
    const QString key = fontKey(f);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, std::make_shared<Measure>(f));
    last = f;
    lastMeasure = it->get();
    return *lastMeasure;
}

double pxToMm(double px) { return px * 25.4 / kMeasureDpi; }

} // namespace

Font font(const QString& family, double pointSize, bool bold)
{
    Font f;
    f.family = family;
    f.pointSize = pointSize;
    f.bold = bold;
    return f;
}

QString printedFamily(const QString& designFamily)
{
    const QString n = designFamily.trimmed().toLower();
    if (n.startsWith(u"times") || n == u"serif" || n == u"georgia") return QStringLiteral("Liberation Serif");
    if (n.startsWith(u"courier") || n == u"monospace" || n == u"consolas") return QStringLiteral("Liberation Mono");
    if (n == u"arial narrow") return QStringLiteral("Liberation Sans Narrow");
    if (n.startsWith(u"arial") || n.startsWith(u"segoe ui") || n == u"tahoma" || n == u"verdana"
        || n == u"ms sans serif" || n == u"microsoft sans serif" || n == u"calibri" || n == u"helvetica"
        || n == u"sans serif" || n == u"sans-serif")
        return QStringLiteral("Liberation Sans");
    return designFamily;
}

QFont toQFont(const Font& f)
{
    QFont q(printedFamily(f.family));
    const QString n = f.family.toLower();
    q.setStyleHint(printedFamily(f.family) == u"Liberation Serif" ? QFont::Serif : QFont::SansSerif);
    q.setPointSizeF(f.pointSize);
    // Liberation has no semibold face; the heavier face is the closer look.
    q.setBold(f.bold || n.contains(u"semibold") || n.endsWith(u" black"));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setKerning(false);
    return q;
}

double textWidthMm(const Font& f, const QString& text) { return pxToMm(measure(f).advance(text)); }

double lineHeightMm(const Font& f) { return pxToMm(measure(f).metrics().lineSpacing()); }

// Each letter is measured once for the line it is printed on (once more
// when it is the one that no longer fits a line), whatever the length of
// its word: a line's width is summed on as letters join it, in the order
// advance() sums a whole text, so that the breaks are those of measuring each
// candidate line from its start.
QStringList wrapText(const Font& f, const QString& text, double widthMm)
{
    Measure& m = measure(f);
    const double width = widthMm / 25.4 * kMeasureDpi + 0.5; // half a dot of slack
    QStringList out;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QString blank(u' ');
    for (const QString& paragraph : normalized.split(u'\n')) {
        // A paragraph that fits prints as it stands, its blanks kept.
        if (m.advance(paragraph) <= width) {
            out << paragraph;
            continue;
        }
        const qsizetype n = paragraph.size();
        QString line;
        double lineWidth = 0;
        // The letters of [from, end) summed on from `sum`; `k` where they stop
        // fitting (`end` when they all fit), `sum` their width up to there.
        const auto fitting = [&](qsizetype from, qsizetype end, double& sum) {
            qsizetype k = from;
            while (k < end) {
                qsizetype next = k;
                const double a = m.letter(paragraph, next);
                if (sum + a > width) break;
                sum += a;
                k = next;
            }
            return k;
        };
        for (qsizetype i = 0; i < n;) {
            if (paragraph[i] == u' ') {
                ++i;
                continue;
            }
            qsizetype end = paragraph.indexOf(u' ', i);
            if (end < 0) end = n;
            if (!line.isEmpty()) {
                qsizetype at = 0;
                double sum = lineWidth + m.letter(blank, at);
                if (fitting(i, end, sum) == end) {
                    line += u' ';
                    line += QStringView(paragraph).mid(i, end - i);
                    lineWidth = sum;
                    i = end;
                    continue;
                }
                out << line;
            }
            // The word from a line's start: its longest heads that fit (one
            // letter at least) on lines of their own, the rest begins a line.
            for (;;) {
                double sum = 0;
                qsizetype k = fitting(i, end, sum);
                if (k == i) {
                    k = i;
                    sum = m.letter(paragraph, k);
                }
                if (k == end) {
                    line = paragraph.mid(i, end - i);
                    lineWidth = sum;
                    break;
                }
                out << paragraph.mid(i, k - i);
                i = k;
            }
            i = end;
        }
        out << line;
    }
    return out;
}

} // namespace report
