#pragma once
// A laid-out report read back as lines of text, checked for texts printed over
// one another or outside the page's printable area, and written as a small
// text of its items for a reference rendering.
#include "platform/report/document.h"
#include <QStringList>
#include <functional>
#include <vector>

namespace testsupport {

// The texts of several items joined per line, "a|b|c": line i holds the i-th
// text of each item (the first item sets the number of lines).
QStringList documentLines(const report::Document& doc, const QStringList& items, QChar separator = QLatin1Char('|'));

// A fault of a printed page: the layout items it concerns ("nombre over
// grado") and what they printed, with the page.
struct PageFault {
    int page = 0; // 1-based
    QString items;
    QString detail;
    QString text() const { return QStringLiteral("page %1: %2: %3").arg(page).arg(items, detail); }
};

// Texts of a printed page drawn over one another: each text's ink box as the
// renderer places it (its whole advance aligned in its rectangle, one line of
// its font high), compared with every other's. One fault per pair.
std::vector<PageFault> overprints(const report::Document& doc);

// What is drawn outside its page's printable area: a text's ink box, a line,
// a box or a picture. One fault per element.
std::vector<PageFault> pastPrintable(const report::Document& doc);

// The faults' texts, "; " between them.
QString faultList(const std::vector<PageFault>& faults);

// One page as text, an item a line in drawing order, measures in millimetres
// rounded to tenths: "T x y w h size text", "L x1 y1 x2 y2", "B x y w h",
// "I x y w h". `mask` may replace the parts of a text that change by the day.
QString pageItems(const report::Document& doc, int page, const std::function<QString(const QString&)>& mask = nullptr);

} // namespace testsupport

namespace testsupport {

// What a page draws below the top of its footer, the footer's own items
// (those named in `footerItems`) aside: a band run on past the page's end.
// A page without a footer item is not looked at.
std::vector<PageFault> overFooter(const report::Document& doc, const QStringList& footerItems);

// A text as a user types it into a memo: `length` characters, words of 4 to 11
// of the alphabet's letters (its last letter, an accented one, about once in
// 200 so that 65,000 of them still fit a TEXT column) between blanks, a new
// line now and then when `paragraphs`. Alphabets with no letter in common and
// no vowel of their own give words no report prints of itself.
QString typedText(qsizetype length, const QString& alphabet, bool paragraphs = false, unsigned seed = 1);

// The letters of the words of `text` made only of the alphabet's letters (4
// or more of them), in order and without blanks: a typed text's letters as a
// page prints them, whatever else it prints between them.
QString lettersOf(const QString& text, const QString& alphabet);

// The document written as the program's PDF, read back by pdftotext -raw: a
// text per page.
QStringList pdfPages(const report::Document& doc);

// A typed text and the alphabet it was made of (typedText).
struct Typed {
    QString text, alphabet;
};

// What of a printed report loses what was typed, "" when nothing: the PDF's
// pages against the preview's (the document's), each typed text's letters on
// the PDF and in the document, in order, none missing, none twice, and texts
// over another, outside the printable area or over the page footer (its items
// named in `footerItems`).
QString typedLost(const report::Document& doc, const std::vector<Typed>& typed, const QStringList& footerItems);

} // namespace testsupport
