#include "platform/ui/fit.h"
#include "platform/ui/guard.h"
#include <QHeaderView>
#include <QTableView>

namespace ui {
namespace {
// QTableView hides the hint that QAbstractItemView offers publicly.
int contentWidth(const QTableView& grid, int col)
{
    return static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(col);
}
} // namespace

void fitColumns(QTableView& grid, int stretch)
{
    QHeaderView* h = grid.horizontalHeader();
    h->setMinimumSectionSize(24);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (stretch >= 0) h->setSectionResizeMode(stretch, QHeaderView::Stretch);
    h->setStretchLastSection(false);
}

void widenToContent(QTableView& grid)
{
    const QHeaderView* h = grid.horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
        const int need = qMax(contentWidth(grid, c), h->sectionSizeHint(c));
        if (need > h->sectionSize(c)) grid.setColumnWidth(c, need);
    }
}

bool showsAllColumns(const QTableView& grid)
{
    const QHeaderView* h = grid.horizontalHeader();
    const int width = grid.viewport()->width();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
        // The stretched column must still be at least as wide as its content.
        if (h->sectionViewportPosition(c) + h->sectionSize(c) > width) return false;
        if (h->sectionResizeMode(c) == QHeaderView::Stretch
            && h->sectionSize(c) < qMax(contentWidth(grid, c), h->sectionSizeHint(c)))
            return false;
    }
    return true;
}

} // namespace ui

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>

namespace ui {

namespace {

constexpr char kFitted[] = "_nubra_texts_fitted";
constexpr char kWatched[] = "_nubra_list_watched";

// The least width w must have for `need`: raises a smaller explicit least or
// most width (a layout then gives it room and the window grows to hold it).
void atLeast(QWidget* w, int need)
{
    if (w->maximumWidth() < need) w->setMaximumWidth(need);
    if (w->minimumWidth() > 0 && w->minimumWidth() < need)
        w->setMinimumWidth(need);
    else if (w->minimumWidth() == 0 && w->minimumSizeHint().width() < need)
        w->setMinimumWidth(need);
}

void fitList(QComboBox* c)
{
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    atLeast(c, c->sizeHint().width());
}

// A list's items change with what is chosen elsewhere: it is fitted again then.
void watchList(QComboBox* c)
{
    if (c->property(kWatched).toBool()) return;
    c->setProperty(kWatched, true);
    QAbstractItemModel* m = c->model();
    auto again = [c] {
        QMetaObject::invokeMethod(
            c, [c] { guarded([c] { fitList(c); }); }, Qt::QueuedConnection);
    };
    ui::connect(m, &QAbstractItemModel::rowsInserted, c, again);
    ui::connect(m, &QAbstractItemModel::modelReset, c, again);
    ui::connect(m, &QAbstractItemModel::dataChanged, c, again);
}

bool plainLabel(const QLabel* l)
{
    return !l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull()
           && !(l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())));
}

void fitLabel(QLabel* l)
{
    if (plainLabel(l)) atLeast(l, l->sizeHint().width());
}

void fitBox(QLineEdit* e)
{
    if (!e->isReadOnly() || e->text().isEmpty() || qobject_cast<QComboBox*>(e->parentWidget())) return;
    const QMargins m = e->textMargins();
    atLeast(e, e->fontMetrics().horizontalAdvance(e->text()) + m.left() + m.right() + 12);
}

} // namespace

bool ownForm(const QWidget* w)
{
    const Qt::WindowType t = w->windowType();
    return (t == Qt::Window || t == Qt::Dialog) && w->metaObject()->className()[0] != 'Q';
}

void fitTextsOnLayout(QWidget* panel)
{
    QWidget* w = panel->window();
    if (!ownForm(w) || !w->property(kFitted).toBool()) return;
    for (QObject* o : panel->children())
        if (auto* l = qobject_cast<QLabel*>(o)) fitLabel(l);
}

void fitTexts(QWidget* root)
{
    for (QComboBox* c : root->findChildren<QComboBox*>()) {
        fitList(c);
        watchList(c);
    }
    for (QLabel* l : root->findChildren<QLabel*>()) fitLabel(l);
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty()) atLeast(b, b->sizeHint().width());
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
        fitBox(e);
        // A box that shows a computed value (a total) is fitted again when it changes.
        if (e->isReadOnly() && !e->property(kWatched).toBool()) {
            e->setProperty(kWatched, true);
            ui::connect(e, &QLineEdit::textChanged, e, [e] { fitBox(e); });
        }
    }
}

int captionWidth(const QWidget* window)
{
    if (window->windowTitle().isEmpty()) return 0;
    QFont f = QApplication::font();
    f.setBold(true);
    if (f.pointSizeF() < 10) f.setPointSizeF(10);
    return QFontMetrics(f).horizontalAdvance(window->windowTitle()) + kTitleBarAllowance;
}

void fitTextsAfterShow(QWidget* shown)
{
    QWidget* w = shown->window();
    if (!ownForm(w)) return;
    if (shown == w) {
        fitTexts(w);
        // A window narrower than its caption shows it cut in the title bar. A
        // resize, not a least width: the layout keeps raising the window's
        // least width as its lists fill.
        if (const int caption = captionWidth(w); !(w->windowState() & Qt::WindowMaximized) && w->width() < caption)
            w->resize(std::min(caption, w->maximumWidth()), w->height());
        // Nothing in the form takes extra height (a grid, a memo): it opens as
        // tall as its fields, without an empty band between them.
        if (QLayout* l = w->layout();
            l && !w->property(kFitted).toBool() && !(w->windowState() & Qt::WindowMaximized)) {
            l->activate();
            const int h = std::max(l->sizeHint().height(), w->minimumHeight());
            if (!(l->expandingDirections() & Qt::Vertical) && !l->hasHeightForWidth() && w->height() > h)
                w->resize(w->width(), h);
        }
        w->setProperty(kFitted, true);
    } else if (w->property(kFitted).toBool() && !shown->findChildren<QWidget*>().isEmpty()) {
        fitTexts(shown); // a panel shown after its form
    }
}

} // namespace ui
