/*
 * Draws captions that run over several grid columns, either inside the header or in a row of
 * labels above the grid. SpanHeader lets the base class paint, then paints the span captions on
 * top, and asks for wider columns where a caption needs them. ColumnCaptions keeps one label per
 * run of columns and lays them all out in place(), which runs when a caption is added and again
 * when the grid, its header or its scroll bar reports a change. Both skip hidden and zero-width
 * sections.
 */
#include "platform/ui/span_header.h"
#include "platform/ui/guard.h"
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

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
    // The view deletes the header it owned, so its visibility has to be read before this call, and
    // pointers to the old header are dead after it.
    view->setHorizontalHeader(h);
    h->setVisible(visible);
    return h;
}

void SpanHeader::setSpan(int first, int last, const QString& caption)
{
    // Two ranges overlap when each starts no later than the other ends: a new 3..5 drops an old
    // 1..3 whole, but keeps 1..2. No column is left in two spans, so spanCaption can stop at its
    // first match.
    std::erase_if(spans_, [&](const Span& s) { return s.first <= last && first <= s.last; });
    spans_.push_back({first, last, caption});
    viewport()->update();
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
        const int caption =
            fontMetrics().horizontalAdvance(s.caption) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
        // The share is rounded up: a caption of 100 over three shown columns asks (100 + 2) / 3 =
        // 34 of each, where 33 would leave it one pixel short. With no column shown the divisor is
        // 1, never 0.
        size.setWidth(std::max(size.width(), (caption + std::max(shown, 1) - 1) / std::max(shown, 1)));
    }
    return size;
}

void SpanHeader::paintEvent(QPaintEvent* e)
{
    ui::guarded([&] {
        QHeaderView::paintEvent(e);
        // Opened only after the base class is done: it would paint its sections over the captions,
        // and a widget takes one active painter at a time.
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

namespace {

// A label that draws its words spread evenly over its width, one per column
// under it, the text itself left as it stands.
class SpreadLabel : public QLabel {
public:
    using QLabel::QLabel;

    QStringList words() const { return text().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ui::guarded([&] {
            QPainter p(this);
            p.setPen(palette().color(foregroundRole()));
            const QStringList w = words();
            for (int i = 0; i < int(w.size()); ++i)
                p.drawText(ColumnCaptions::wordRect(this, i), Qt::AlignCenter, w[i]);
        });
    }
};

} // namespace

ColumnCaptions::ColumnCaptions(QTableView* grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    setObjectName(QStringLiteral("_nubra_column_captions"));
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    ui::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnCaptions::place);
}

QLabel* ColumnCaptions::addCaption(int first, int last, const QString& text)
{
    auto* l = new SpreadLabel(text, this);
    l->setProperty("_nubra_spread", true);
    captions_.push_back({first, last, l});
    // place() gives each label this widget's full height, so the row must be at least as high as a
    // label's text.
    setMinimumHeight(l->sizeHint().height());
    place();
    return l;
}

QRect ColumnCaptions::wordRect(const QLabel* label, int i)
{
    const int n = int(label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    if (n == 0) return {};
    const int w = label->width();
    // Both edges come from the same formula, so neighbouring words meet without gap or overlap:
    // width 100 with three words gives 0..33, 33..66 and 66..100.
    const int left = w * i / n, right = w * (i + 1) / n;
    return QRect(left, 0, right - left, label->height());
}

bool ColumnCaptions::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded([&] {
        // A filter sees the event before the grid handles it, so the placing is queued until the
        // grid has laid itself out. The call is dropped if this widget is destroyed first.
        if (grid_ && (o == grid_ || o == grid_->viewport())
            && (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show
                || e->type() == QEvent::LayoutRequest))
            QMetaObject::invokeMethod(
                this, [this] { ui::guarded([this] { place(); }); }, Qt::QueuedConnection);
        return QWidget::eventFilter(o, e);
    });
}

void ColumnCaptions::place()
{
    if (!grid_) return;
    // The header may have been replaced since: follow the one the grid has now.
    QHeaderView* h = grid_->horizontalHeader();
    // The header connected last is remembered, so that repeated calls with the same one do not add
    // connections and run place() several times per change.
    if (h != property("_nubra_header").value<QObject*>()) {
        setProperty("_nubra_header", QVariant::fromValue<QObject*>(h));
        ui::connect(h, &QHeaderView::sectionResized, this, &ColumnCaptions::place);
        ui::connect(h, &QHeaderView::geometriesChanged, this, &ColumnCaptions::place);
    }
    // Section positions count from the grid's viewport; this shifts them to our coordinates. A
    // viewport at 40 in the parent with this widget at 10 gives 30. The parent must be an ancestor
    // of the grid, as mapTo requires.
    const int origin = grid_->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    for (const Caption& c : captions_) {
        int left = -1, right = -1;
        for (int col = c.first; col <= c.last && col < h->count(); ++col) {
            if (h->isSectionHidden(col) || h->sectionSize(col) == 0) continue;
            const int at = h->sectionViewportPosition(col);
            if (left < 0) left = at;
            right = at + h->sectionSize(col);
        }
        c.label->setVisible(left >= 0);
        if (left >= 0) c.label->setGeometry(origin + left, 0, right - left, height());
    }
}

} // namespace ui
