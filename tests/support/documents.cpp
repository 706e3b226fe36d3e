/*
 * Measures a laid-out report and reads it back as text, so that tests can compare what a page
 * prints. inkOf places a text as one line of its font; overprints and pastPrintable work on those
 * boxes, while overFooter takes the elements' plain rectangles. typedText makes words from an
 * alphabet and lettersOf picks them out of a page again. typedLost joins these: it compares the
 * typed letters with the document and with its PDF, read through pdfPages, and adds the three
 * layout checks.
 */
#include "support/documents.h"
#include "platform/report/fonts.h"
#include "platform/report/render.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <limits>

namespace testsupport {

// `items` must hold at least one name. An item with fewer texts than the first leaves an empty
// field, and texts beyond the first item's count are dropped.
QStringList documentLines(const report::Document& doc, const QStringList& items, QChar separator)
{
    QStringList out;
    const QStringList first = doc.texts(items.first());
    for (int i = 0; i < first.size(); ++i) {
        QStringList parts;
        for (const QString& it : items) parts << doc.texts(it).value(i);
        out << parts.join(separator);
    }
    return out;
}

namespace {

struct Ink {
    QRectF r;
    QString content;
    QString name;
};

// The ink of one text: blanks around it take none.
bool inkOf(const report::Document& doc, const report::TextElement& t, Ink* out)
{
    // A blank text prints nothing and a font index outside the list cannot be measured; `out` is
    // then left untouched.
    if (t.text.trimmed().isEmpty() || t.font < 0 || size_t(t.font) >= doc.fonts.size()) return false;
    const report::Font& f = doc.fonts[size_t(t.font)];
    const double w = report::textWidthMm(f, t.text.trimmed()), lineHeight = report::lineHeightMm(f);
    double x = t.rect.x(), y = t.rect.y();
    int lead = 0;
    while (lead < t.text.size() && t.text[lead].isSpace()) ++lead;
    // The whole text is aligned, blanks included, and its ink starts after the leading ones: in a
    // rectangle at 10, 50 wide, a text 20 wide with 2 of leading blanks starts at 42 aligned
    // right, 27 centred and 12 otherwise.
    const double before = report::textWidthMm(f, t.text.left(lead));
    if (t.align & Qt::AlignRight)
        x += t.rect.width() - report::textWidthMm(f, t.text) + before;
    else if (t.align & Qt::AlignHCenter)
        x += (t.rect.width() - report::textWidthMm(f, t.text)) / 2 + before;
    else
        x += before;
    if (t.align & Qt::AlignBottom)
        y += t.rect.height() - lineHeight;
    else if (t.align & Qt::AlignVCenter)
        y += (t.rect.height() - lineHeight) / 2;
    *out = Ink{QRectF(x, y, w, lineHeight), t.text.trimmed(), t.name};
    return true;
}

// Adding 0.0 turns a negative zero into a plain one: -0.04 rounds to -0.0 and would otherwise be
// written "-0.0".
QString mm(double v) { return QString::number(std::round(v * 10) / 10 + 0.0, 'f', 1); }

QString rectText(const QRectF& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
}

} // namespace

std::vector<PageFault> overprints(const report::Document& doc)
{
    std::vector<PageFault> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        std::vector<Ink> boxes;
        for (const report::Element& e : doc.page(p).elements) {
            Ink ink;
            if (const auto* t = std::get_if<report::TextElement>(&e); t && inkOf(doc, *t, &ink)) boxes.push_back(ink);
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const QRectF c = boxes[i].r.intersected(boxes[j].r);
                if (c.width() > 0.3 && c.height() > 0.8)
                    out.push_back({p + 1, boxes[i].name + QStringLiteral(" over ") + boxes[j].name,
                                   QStringLiteral("\"%1\" over \"%2\"").arg(boxes[i].content, boxes[j].content)});
            }
    }
    return out;
}

std::vector<PageFault> pastPrintable(const report::Document& doc)
{
    // Half a line's pen and rounding: a rule drawn on the margin is inside.
    constexpr double slack = 0.3;
    std::vector<PageFault> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::Page& page = doc.page(p);
        // With the right edge at 200, a line reaching 200.2 passes and one reaching 200.4 is a
        // fault.
        const QRectF area = page.printable.adjusted(-slack, -slack, slack, slack);
        const auto outside = [&](const QRectF& r, const QString& name, const QString& what) {
            // QRectF::contains takes no flat rect (a rule): compare the edges.
            const QRectF n = r.normalized();
            if (n.left() < area.left() || n.right() > area.right() || n.top() < area.top()
                || n.bottom() > area.bottom())
                out.push_back({p + 1, name + QStringLiteral(" outside the printable area"),
                               QStringLiteral("%1 at %2 outside %3").arg(what, rectText(r), rectText(page.printable))});
        };
        for (const report::Element& e : page.elements) {
            if (const auto* t = std::get_if<report::TextElement>(&e)) {
                Ink ink;
                if (inkOf(doc, *t, &ink)) outside(ink.r, t->name, QStringLiteral("\"%1\"").arg(ink.content));
            } else if (const auto* l = std::get_if<report::LineElement>(&e)) {
                // A line drawn leftwards or upwards gives a negative width or height here, which
                // outside() normalizes before comparing.
                outside(QRectF(l->from, l->to), l->name, QStringLiteral("a line"));
            } else if (const auto* b = std::get_if<report::BoxElement>(&e)) {
                outside(b->rect, b->name, QStringLiteral("a box"));
            } else if (const auto* im = std::get_if<report::ImageElement>(&e)) {
                outside(im->rect, im->name, QStringLiteral("a picture"));
            }
        }
    }
    return out;
}

QString faultList(const std::vector<PageFault>& faults)
{
    QStringList out;
    for (const PageFault& f : faults) out << f.text();
    return out.join(QStringLiteral("; "));
}

// `page` counts from 0, unlike PageFault::page. Item names are not written, so renaming an item
// leaves the text as it was.
QString pageItems(const report::Document& doc, int page, const std::function<QString(const QString&)>& mask)
{
    QString out;
    QTextStream s(&out);
    for (const report::Element& e : doc.page(page).elements) {
        if (const auto* t = std::get_if<report::TextElement>(&e)) {
            if (t->text.isEmpty()) continue;
            const double size =
                t->font >= 0 && size_t(t->font) < doc.fonts.size() ? doc.fonts[size_t(t->font)].pointSize : 0;
            s << "T " << rectText(t->rect) << ' ' << QString::number(size, 'f', 1) << ' '
              << (mask ? mask(t->text) : t->text) << '\n';
        } else if (const auto* l = std::get_if<report::LineElement>(&e)) {
            s << "L " << mm(l->from.x()) << ' ' << mm(l->from.y()) << ' ' << mm(l->to.x()) << ' ' << mm(l->to.y())
              << '\n';
        } else if (const auto* b = std::get_if<report::BoxElement>(&e)) {
            s << "B " << rectText(b->rect) << '\n';
        } else if (const auto* im = std::get_if<report::ImageElement>(&e)) {
            s << "I " << rectText(im->rect) << '\n';
        }
    }
    return out;
}

} // namespace testsupport

namespace testsupport {

std::vector<PageFault> overFooter(const report::Document& doc, const QStringList& footerItems)
{
    std::vector<PageFault> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const report::Page& page = doc.page(p);
        // Footer texts may come anywhere in the drawing order, so their highest top is found in a
        // pass of its own. The largest double stands for none found.
        double footerTop = std::numeric_limits<double>::max();
        for (const report::Element& e : page.elements)
            if (const auto* t = std::get_if<report::TextElement>(&e); t && footerItems.contains(t->name))
                footerTop = std::min(footerTop, t->rect.top());
        if (footerTop == std::numeric_limits<double>::max()) continue;
        for (const report::Element& e : page.elements) {
            const auto [name, rect] = std::visit(
                [](const auto& el) {
                    using T = std::decay_t<decltype(el)>;
                    if constexpr (std::is_same_v<T, report::LineElement>)
                        return std::pair{el.name, QRectF(el.from, el.to).normalized()};
                    else
                        return std::pair{el.name, el.rect};
                },
                e);
            // An element that ends just at the footer's top passes; the 1e-6 absorbs rounding. A
            // text counts with its whole rectangle, however little of it is inked.
            if (footerItems.contains(name) || rect.bottom() <= footerTop + 1e-6) continue;
            out.push_back({p + 1, name + QStringLiteral(" over the footer"),
                           QStringLiteral("%1 below the footer's top at %2").arg(rectText(rect), mm(footerTop))});
        }
    }
    return out;
}

// The same arguments give the same text. `alphabet` needs at least two letters: the last is kept
// for the rare draw, and with no others next() would divide by zero. Setting `paragraphs` draws
// extra numbers, so the words change too.
QString typedText(qsizetype length, const QString& alphabet, bool paragraphs, unsigned seed)
{
    QString out;
    out.reserve(length);
    unsigned state = seed * 2654435761u + 12345u;
    const auto next = [&state](unsigned n) {
        // Unsigned overflow is the modulus of this generator. Its low bits repeat in short cycles,
        // so the result is taken from bit 16 up.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    const qsizetype plain = alphabet.size() - 1;
    while (out.size() < length) {
        if (!out.isEmpty()) out += paragraphs && next(12) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        // The last word is cut to the room left. With one character left the blank takes it and
        // the word gets no letters, which the code after the loop handles.
        const qsizetype word = std::min<qsizetype>(4 + next(8), length - out.size());
        for (qsizetype k = 0; k < word; ++k)
            out += next(200) == 0 ? alphabet.back() : alphabet[qsizetype(next(unsigned(plain)))];
    }
    // A last word too short to be told from the page's own is made of the alphabet's first letter.
    const qsizetype tail =
        out.size() - std::max(out.lastIndexOf(QLatin1Char(' ')), out.lastIndexOf(QLatin1Char('\n'))) - 1;
    // The short word and the blank before it become as many first letters, which keeps the length:
    // with an alphabet starting in b, "cdfg cd" ends as "cdfgbbb".
    if (tail < 4) out = out.left(out.size() - tail - 1) + QString(tail + 1, alphabet.front());
    return out;
}

// Joining without blanks makes the place of line breaks irrelevant. With the alphabet "bcdf",
// "bcdb Total ccdd bcd" gives "bcdbccdd".
QString lettersOf(const QString& text, const QString& alphabet)
{
    QString out;
    for (const QString& w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (w.size() >= 4 && std::all_of(w.begin(), w.end(), [&](QChar c) { return alphabet.contains(c); })) out += w;
    return out;
}

QStringList pdfPages(const report::Document& doc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    report::writePdf(doc, path);
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece at the end.
    // Only one is removed, which keeps a blank last page in the count.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString typedLost(const report::Document& doc, const std::vector<Typed>& typed, const QStringList& footerItems)
{
    QStringList faults;
    const QStringList pdf = pdfPages(doc);
    if (pdf.size() != doc.pageCount())
        faults << QStringLiteral("the PDF has %1 pages, the preview %2").arg(pdf.size()).arg(doc.pageCount());
    // Pages are joined because a typed text may run over several. The alphabet alone tells the
    // texts apart, so each entry of `typed` needs letters of its own.
    const QString printed = doc.texts().join(QLatin1Char('\n')), read = pdf.join(QLatin1Char('\n'));
    for (const Typed& t : typed) {
        const QString letters = lettersOf(t.text, t.alphabet);
        const auto compare = [&](const QString& where, const QString& got) {
            if (got == letters) return;
            // Typed "bcdb ccdd dbcb" and printed "bcdb dbcb" give 8 of the 12 letters, the same up
            // to letter 4.
            qsizetype same = 0;
            while (same < got.size() && same < letters.size() && got[same] == letters[same]) ++same;
            faults << QStringLiteral("%1: %2 of the %3 letters typed in \"%4\" (the same up to letter %5)")
                          .arg(where)
                          .arg(got.size())
                          .arg(letters.size())
                          .arg(t.alphabet)
                          .arg(same);
        };
        compare(QStringLiteral("the preview"), lettersOf(printed, t.alphabet));
        compare(QStringLiteral("the PDF"), lettersOf(read, t.alphabet));
    }
    // The first few faults of each kind, and how many there are.
    for (auto list : {overprints(doc), pastPrintable(doc), overFooter(doc, footerItems)}) {
        if (list.empty()) continue;
        const size_t all = list.size();
        // The total is taken before this cut: 12 faults show the first 5 and "(12 in all)".
        list.resize(std::min<size_t>(all, 5));
        faults << faultList(list) + QStringLiteral(" (%1 in all)").arg(all);
    }
    return faults.join(QLatin1Char('\n'));
}

} // namespace testsupport
