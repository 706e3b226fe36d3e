#include "platform/ui/span_header.h"
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <QStyleOptionHeader>

namespace ui {

SpanHeader::SpanHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

SpanHeader* SpanHeader::install(QTableView* view)
{
    // Before the grid is first shown nothing is visible yet: what counts is
    // whether the header was hidden.
    const bool visible = !view->horizontalHeader()->isHidden();
    auto* h = new SpanHeader(view);
    view->setHorizontalHeader(h);
    h->setVisible(visible);
    return h;
}

void SpanHeader::setSpan(int first, int last, const QString& caption)
{
    std::erase_if(spans_, [&](const Span& s) { return s.first <= last && first <= s.last; });
    spans_.push_back({first, last, caption});
    viewport()->update();
}

bool SpanHeader::inSpan(int col) const
{
    for (const Span& s : spans_)
        if (col >= s.first && col <= s.last) return true;
    return false;
}

QString SpanHeader::spanCaption(int col) const
{
    for (const Span& s : spans_)
        if (col >= s.first && col <= s.last) return s.caption;
    return {};
}

QSize SpanHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    for (const Span& s : spans_) {
        if (logicalIndex < s.first || logicalIndex > s.last) continue;
        int shown = 0;
        for (int c = s.first; c <= s.last && c < count(); ++c)
            if (!isSectionHidden(c) && sectionSize(c) > 0) ++shown;
        const int caption = fontMetrics().horizontalAdvance(s.caption) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
        size.setWidth(std::max(size.width(), (caption + std::max(shown, 1) - 1) / std::max(shown, 1)));
    }
    return size;
}

void SpanHeader::paintEvent(QPaintEvent* e)
{
    ui::guarded([&] {
    QHeaderView::paintEvent(e);
    QPainter p(viewport());
    for (const Span& s : spans_) {
        int left = -1, right = -1;
        for (int c = s.first; c <= s.last && c < count(); ++c) {
            if (isSectionHidden(c) || sectionSize(c) == 0) continue;
            const int x = sectionViewportPosition(c);
            if (left < 0) left = x;
            right = x + sectionSize(c);
        }
        if (left < 0) continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, 0, right - left, viewport()->height());
        opt.text = s.caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
    });
}

} // namespace ui
