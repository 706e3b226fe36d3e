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
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < kLatin) {
                double& a = latin_[u];
                if (a < 0) a = m_.horizontalAdvance(c);
                sum += a;
                continue;
            }
            if (c.isSurrogate()) return m_.horizontalAdvance(text);
            auto it = others_.constFind(u);
            if (it == others_.constEnd()) it = others_.insert(u, m_.horizontalAdvance(c));
            sum += *it;
        }
        return sum;
    }

private:
    // The Latin letters (up to Latin Extended-B) that nearly every text holds.
    static constexpr char16_t kLatin = 0x250;
    QFontMetricsF m_;
    std::array<double, kLatin> latin_ = filled(-1.0);
    QHash<char16_t, double> others_;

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

QStringList wrapText(const Font& f, const QString& text, double widthMm)
{
    Measure& m = measure(f);
    const double width = widthMm / 25.4 * kMeasureDpi + 0.5; // half a dot of slack
    QStringList out;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : normalized.split(u'\n')) {
        // A paragraph that fits prints as it stands, its blanks kept.
        if (m.advance(paragraph) <= width) {
            out << paragraph;
            continue;
        }
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (m.advance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
            }
            QString rest = word;
            while (m.advance(rest) > width && rest.size() > 1) {
                int n = int(rest.size()) - 1;
                while (n > 1 && m.advance(rest.left(n)) > width) --n;
                out << rest.left(n);
                rest = rest.mid(n);
            }
            line = rest;
        }
        out << line;
    }
    return out;
}

} // namespace report
