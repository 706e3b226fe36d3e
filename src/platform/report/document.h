#pragma once
// A laid-out report: pages of positioned texts, lines, boxes and images, in
// millimetres from the paper's top-left corner. A Document holds no data
// source and runs no callbacks; the preview, the printer and the PDF writer
// only replay it. Each element keeps the name of the layout item it comes from.
#include "platform/report/fonts.h"
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace report {

struct TextElement {
    QString name;
    QRectF rect;
    QString text;
    int font = 0; // index into Document::fonts
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;
};

struct LineElement {
    QString name;
    QPointF from, to;
    double width = 0.3; // mm
    QColor color = Qt::black;
};

struct BoxElement {
    QString name;
    QRectF rect;
    double penWidth = 0.3; // mm; 0 draws no outline
    QColor pen = Qt::black;
    QColor fill = Qt::transparent;
};

struct ImageElement {
    QString name;
    QRectF rect; // the picture is stretched to it
    QImage image;
};

using Element = std::variant<TextElement, LineElement, BoxElement, ImageElement>;

struct Page {
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // The paper inside its layout's margins (mm), as the layout gave them.
    // The engine keeps texts within its width and the bands it flows within
    // its height; a line, a box or a picture placed past it, or a page
    // header taller than the page, may lie past it (the report tests check
    // the layouts against it).
    QRectF printable;
    std::vector<Element> elements;

    // The texts of the page in the order they were laid out.
    QStringList texts() const;
    // The texts of the elements of one layout item, in order.
    QStringList texts(const QString& itemName) const;
    bool contains(const QString& text) const;
    const TextElement* findText(const QString& text) const;
};

class Document {
public:
    QString title;
    std::vector<Font> fonts;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    const Page& page(int i) const { return pages.at(size_t(i)); }
    int fontIndex(const Font& f);
    // Every text of every page, page after page.
    QStringList texts() const;
    QStringList texts(const QString& itemName) const;
    // 0-based index of the first page showing the text, -1 when none does.
    int pageOf(const QString& text) const;
};

} // namespace report
