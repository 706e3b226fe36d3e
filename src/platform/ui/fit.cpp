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
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <functional>

namespace ui {

namespace {

constexpr char kFitted[] = "_nubra_texts_fitted";
void keepOnScreen(QWidget* w);
constexpr char kWatched[] = "_nubra_list_watched";

constexpr char kRoom[] = "_nubra_room"; // the most a text's width may claim, once the window met the screen's edge
constexpr char kOwnTip[] = "_nubra_text_tip";          // the tooltip is the fitting's: it follows the text
constexpr char kFittedState[] = "_nubra_fitted_state"; // the window as its last fitting left it (fittedState)

// The least width w must have for `need`: raises a smaller explicit least or
// most width (a layout then gives it room and the window grows to hold it).
// A text the screen made room for (kRoom) claims no more than that room.
void atLeast(QWidget* w, int need)
{
    if (const QVariant room = w->property(kRoom); room.isValid()) need = std::min(need, room.toInt());
    if (w->maximumWidth() < need) w->setMaximumWidth(need);
    if (w->minimumWidth() > 0 && w->minimumWidth() < need)
        w->setMinimumWidth(need);
    else if (w->minimumWidth() == 0 && w->minimumSizeHint().width() < need)
        w->setMinimumWidth(need);
}

// A text that lost room to the screen shows whole as the widget's tooltip
// (a tooltip the form set itself is left alone).
bool lostRoom(const QWidget* w, int need)
{
    const QVariant room = w->property(kRoom);
    return room.isValid() && need > room.toInt();
}

void tipWhenCut(QWidget* w, const QString& text, bool cut)
{
    if (!w->toolTip().isEmpty() && !w->property(kOwnTip).toBool()) return;
    w->setProperty(kOwnTip, cut);
    if (w->toolTip() != (cut ? text : QString())) w->setToolTip(cut ? text : QString());
}

// A list narrower than its chosen text shows it whole as its tooltip.
void tipList(QComboBox* c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
    tipWhenCut(c, c->currentText(),
               lostRoom(c, c->sizeHint().width()) || c->fontMetrics().horizontalAdvance(c->currentText()) > room);
}

// The room a box draws its text in, as QLineEdit lays it out: inside its
// frame and text margins, 2 px from each side.
QRect textRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins m = e->textMargins();
    return e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(m).adjusted(2, 0, -2, 0);
}

// A box's "…": drawn over the right end of the text it shows, on the box's
// own ground, after the box painted itself.
class CutMarker : public QObject {
public:
    explicit CutMarker(QLineEdit* box) : QObject(box)
    {
        setObjectName(QStringLiteral("_nubra_cut_marker"));
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        return guarded(
            [&] {
                if (e->type() != QEvent::Paint) return false;
                auto* box = static_cast<QLineEdit*>(o);
                static_cast<QObject*>(box)->event(e); // the box's own painting first
                if (const QRect r = cutMark(box); !r.isEmpty()) {
                    QPainter p(box);
                    const QPalette::ColorGroup g = box->isEnabled() ? QPalette::Active : QPalette::Disabled;
                    p.fillRect(r, box->palette().brush(g, QPalette::Base));
                    p.setPen(box->palette().color(g, QPalette::Text));
                    p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("…"));
                }
                return true;
            },
            false);
    }
};

void markCuts(QLineEdit* box)
{
    if (!box->findChild<CutMarker*>(QStringLiteral("_nubra_cut_marker"), Qt::FindDirectChildrenOnly))
        new CutMarker(box);
}

// A list's popup as wide as its widest entry (up to its screen's width), so
// that entries alike at their start are told apart there.
void widenPopup(QComboBox* c)
{
    auto* v = static_cast<QAbstractItemView*>(c->view());
    int need = v->sizeHintForColumn(0) + 2 * v->frameWidth() + v->verticalScrollBar()->sizeHint().width() + 8;
    if (const QScreen* screen = c->screen()) need = std::min(need, screen->availableGeometry().width());
    if (v->minimumWidth() != need) v->setMinimumWidth(need);
}

void fitList(QComboBox* c)
{
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int need = c->sizeHint().width();
    atLeast(c, need);
    const bool cut = lostRoom(c, need);
    tipList(c);
    widenPopup(c);
    if (QLineEdit* e = c->lineEdit()) markCuts(e);
    // The open list shows each item whole as its tooltip when the list is narrower.
    if (cut)
        for (int i = 0; i < c->count(); ++i)
            if (const QString t = c->itemText(i); c->itemData(i, Qt::ToolTipRole).toString() != t)
                c->setItemData(i, t, Qt::ToolTipRole);
}

// A list's items change with what is chosen elsewhere: it is fitted again then.
void watchList(QComboBox* c)
{
    if (c->property(kWatched).toBool()) return;
    c->setProperty(kWatched, true);
    QAbstractItemModel* m = c->model();
    auto again = [c] {
        QMetaObject::invokeMethod(
            c,
            [c] {
                guarded([c] {
                    fitList(c);
                    if (c->window()->property(kFitted).toBool()) keepOnScreen(c->window());
                });
            },
            Qt::QueuedConnection);
    };
    ui::connect(m, &QAbstractItemModel::rowsInserted, c, again);
    ui::connect(m, &QAbstractItemModel::modelReset, c, again);
    ui::connect(m, &QAbstractItemModel::dataChanged, c, again);
    ui::connect(c, &QComboBox::currentTextChanged, c, [c] { tipList(c); });
    // A chosen entry shows from its start, as a read-only box does.
    if (QLineEdit* e = c->lineEdit())
        ui::connect(c, &QComboBox::currentIndexChanged, e, [e] { e->setCursorPosition(0); });
}

bool plainLabel(const QLabel* l)
{
    return !l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull()
           && !(l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())));
}

void fitLabel(QLabel* l)
{
    if (!plainLabel(l)) return;
    const int need = l->sizeHint().width();
    atLeast(l, need);
    tipWhenCut(l, l->text(), lostRoom(l, need));
}

// A box the user types in shows the start of its text, as a read-only box
// does, whenever the user is not working in it: a record loaded (with the
// box's signals blocked or not, the same text again or another), a box the
// program gave the focus to, or one Qt selected whole as the focus came to it,
// shows its first word, the one that tells two families or two companies
// apart. From a key, a click, a menu, a drop or an edit in it until the focus
// leaves it for another field, the box is the user's and its cursor stays
// where the user and Qt put it (a message or a menu in between does not take
// it back). Read-only boxes keep their own rule (showStart).
class StartKeeper : public QObject {
public:
    explicit StartKeeper(QLineEdit* box) : QObject(box), box_(box)
    {
        setObjectName(QStringLiteral("_nubra_start_keeper"));
        box->installEventFilter(this);
        // An edit (typed, pasted, dropped, or inserted as if typed) is the user's;
        // Qt reports it before the cursor's move.
        ui::connect(box, &QLineEdit::textEdited, this, [this] { userIn_ = true; });
        ui::connect(box, &QLineEdit::cursorPositionChanged, this, [this] { keep(); });
        keep();
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        return guarded(
            [&] {
                switch (e->type()) {
                case QEvent::KeyPress:
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonDblClick:
                case QEvent::InputMethod:
                case QEvent::ContextMenu:
                case QEvent::Drop: userIn_ = true; break;
                case QEvent::FocusIn:
                case QEvent::FocusOut:
                    if (const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
                        r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                        userIn_ = false;
                    break;
                case QEvent::Paint: // a fill made with the box's signals blocked shows first here
                    keep();
                    break;
                default: break;
                }
                return false;
            },
            false);
    }

private:
    // The cursor at the start, or at the start of a selection (typing still
    // replaces what Qt selected).
    void keep()
    {
        if (userIn_ || box_->isReadOnly()) return;
        const bool selected = box_->hasSelectedText();
        const int start = selected ? box_->selectionStart() : 0;
        if (box_->cursorPosition() == start) return;
        if (selected)
            box_->setSelection(start + box_->selectionLength(), -box_->selectionLength());
        else
            box_->setCursorPosition(0);
    }

    QLineEdit* box_;
    bool userIn_ = false;
};

// Every box of our forms but a list's or a date's editor (those controls keep their own).
void keepStart(QLineEdit* e)
{
    if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget())) return;
    if (!e->findChild<StartKeeper*>(QStringLiteral("_nubra_start_keeper"), Qt::FindDirectChildrenOnly))
        new StartKeeper(e);
}

void fitBox(QLineEdit* e)
{
    if (!e->isReadOnly() || e->text().isEmpty() || qobject_cast<QComboBox*>(e->parentWidget())) return;
    markCuts(e);
    const QMargins m = e->textMargins();
    const int need = e->fontMetrics().horizontalAdvance(e->text()) + m.left() + m.right() + 12;
    atLeast(e, need);
    showStart(e);
}

// Once laid out, each list, read-only box and label narrower than its text
// shows it whole as its tooltip, whatever made it narrow.
void refreshTips(QWidget* w)
{
    if (!w->isVisible()) return;
    if (QLayout* l = w->layout()) l->activate();
    for (QWidget* v : w->findChildren<QWidget*>()) fitTextsOnResize(v);
}

// The room a window has on its screen: the available area less the window
// manager's frame (its measure once shown framed, and at least a title bar of
// 32 px and borders of 8 px).
QSize roomOnScreen(const QWidget* w)
{
    const QScreen* screen = w->screen();
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QSize frame = (w->frameGeometry().size() - w->geometry().size()).expandedTo(QSize(16, 40));
    return screen->availableGeometry().size() - frame;
}

// What a window's fitting reads: the window's size, least size and room, and
// each of its widgets' visibility, least and most size and shown text. The fitting keeps
// it as it leaves the window (kFittedState): the layouts it invalidates ask
// for a new layout, and a request that finds the window as the fitting left it
// is the fitting's own and runs no fitting. So the fitting runs when a text or
// a size changed, and never causes its own next run.
qulonglong fittedState(const QWidget* w)
{
    const QSize room = roomOnScreen(w);
    const QSize least = w->minimumSizeHint();
    size_t h = qHashMulti(0, w->width(), w->height(), int(w->windowState()), room.width(), room.height(), least.width(),
                          least.height());
    for (const QWidget* v : w->findChildren<QWidget*>()) {
        h = qHashMulti(h, v, v->isVisibleTo(w), v->minimumWidth(), v->minimumHeight(), v->maximumWidth(),
                       v->maximumHeight());
        if (const auto* l = qobject_cast<const QLabel*>(v))
            h = qHashMulti(h, l->text());
        else if (const auto* c = qobject_cast<const QComboBox*>(v))
            h = qHashMulti(h, c->currentText(), c->count());
        else if (const auto* e = qobject_cast<const QLineEdit*>(v); e && e->isReadOnly())
            h = qHashMulti(h, e->text());
    }
    return qulonglong(h);
}

// The window's least size after `changed` (inside it) took another least
// size: the layouts from there up are laid out again first (a page of a tab
// widget lays itself out only on its own request).
QSize leastSize(QWidget* w, QWidget* changed = nullptr)
{
    for (QWidget* p = changed ? changed->parentWidget() : w; p; p = p->parentWidget()) {
        if (QLayout* l = p->layout()) {
            l->invalidate();
            l->activate();
        }
        if (p == w) break;
        p->updateGeometry(); // its parent's layout asks it again
    }
    return w->minimumSizeHint().expandedTo(w->minimumSize());
}

// A window never larger than its screen's room: while its fields hold it
// wider, the widest text fitted to its content gives up the excess (down to
// kLeastText, its whole text then its tooltip); then grids and memos, which
// scroll, give up theirs, in width and in height. A narrowing that does not
// make the window narrower is taken back. The window is then resized into the room.
constexpr int kLeastText = 120;
constexpr int kLeastScroll = 160;
void keepOnScreen(QWidget* w)
{
    const QSize room = roomOnScreen(w);
    QSize least = leastSize(w);
    QSet<QWidget*> tried;
    const auto give = [&](QWidget* v, bool wide, int floor, const std::function<void(int)>& set) {
        const int excess = wide ? least.width() - room.width() : least.height() - room.height();
        const int was = wide ? v->minimumWidth() : v->minimumHeight();
        const int now = std::max(floor, was - excess);
        tried.insert(v);
        if (now >= was) return;
        set(now);
        const QSize after = leastSize(w, v);
        if ((wide ? after.width() : after.height()) < (wide ? least.width() : least.height()))
            least = after;
        else
            set(was);
    };
    for (int round = 0; round < 64 && least.width() > room.width(); ++round) {
        QWidget* widest = nullptr;
        for (QWidget* v : w->findChildren<QWidget*>()) {
            const bool text = qobject_cast<QComboBox*>(v) || qobject_cast<QLabel*>(v)
                              || (qobject_cast<QLineEdit*>(v) && static_cast<QLineEdit*>(v)->isReadOnly()
                                  && !qobject_cast<QComboBox*>(v->parentWidget()));
            if (!text || tried.contains(v) || v->minimumWidth() <= kLeastText || !v->isVisibleTo(w)) continue;
            if (!widest || v->minimumWidth() > widest->minimumWidth()) widest = v;
        }
        if (!widest) break;
        give(widest, true, kLeastText, [widest](int now) {
            widest->setProperty(kRoom, now);
            widest->setMinimumWidth(now);
            widest->setMaximumWidth(now);
        });
        if (auto* c = qobject_cast<QComboBox*>(widest)) fitList(c);
        if (auto* l = qobject_cast<QLabel*>(widest)) fitLabel(l);
        if (auto* e = qobject_cast<QLineEdit*>(widest)) fitBox(e);
    }
    for (const bool wide : {true, false}) {
        for (QAbstractScrollArea* a : w->findChildren<QAbstractScrollArea*>()) {
            if ((wide ? least.width() <= room.width() : least.height() <= room.height())) break;
            if (!a->isVisibleTo(w) || qobject_cast<QComboBox*>(a->parentWidget()) || a->window() != w) continue;
            give(a, wide, kLeastScroll,
                 [a, wide](int now) { wide ? a->setMinimumWidth(now) : a->setMinimumHeight(now); });
        }
    }
    if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        && (w->width() > room.width() || w->height() > room.height()))
        w->resize(std::min(w->width(), room.width()), std::min(w->height(), room.height()));
    refreshTips(w);
    w->setProperty(kFittedState, fittedState(w));
}

} // namespace

void showStart(QLineEdit* box)
{
    markCuts(box);
    box->setCursorPosition(0);
    const QMargins m = box->textMargins();
    const int need = box->fontMetrics().horizontalAdvance(box->text()) + m.left() + m.right() + 12;
    tipWhenCut(box, box->text(), need > box->width() || lostRoom(box, need));
}

QRect cutMark(const QWidget* box)
{
    // Over the room's right end and the margin beyond it, where a cut letter's remnant would show.
    const auto mark = [](const QWidget* w, const QRect& room, const QString& text, int margin) {
        const QFontMetrics fm = w->fontMetrics();
        if (text.isEmpty() || fm.horizontalAdvance(text) <= room.width()) return QRect();
        const int width = fm.horizontalAdvance(QStringLiteral("…")) + 2;
        return QRect(room.right() - width + 1, room.top(), width + margin, room.height());
    };
    if (const auto* c = qobject_cast<const QComboBox*>(box)) {
        if (c->lineEdit()) return cutMark(c->lineEdit());
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        room.adjust(1, 0, -1, 0);
        return mark(c, room, c->currentText(), 0);
    }
    const auto* e = qobject_cast<const QLineEdit*>(box);
    // A box whose cursor is past its start (being typed in) may show any part
    // of its text; only a box the fitting marks draws the mark.
    if (!e || e->cursorPosition() != 0
        || !e->findChild<CutMarker*>(QStringLiteral("_nubra_cut_marker"), Qt::FindDirectChildrenOnly))
        return {};
    return mark(e, textRoom(e), e->displayText(), 2);
}

bool ownForm(const QWidget* w)
{
    const Qt::WindowType t = w->windowType();
    return (t == Qt::Window || t == Qt::Dialog) && w->metaObject()->className()[0] != 'Q';
}

void fitTextsOnLayout(QWidget* panel)
{
    QWidget* w = panel->window();
    if (!ownForm(w) || !w->property(kFitted).toBool()) return;
    if (w->property(kFittedState).toULongLong() == fittedState(w)) return;
    for (QObject* o : panel->children())
        if (auto* l = qobject_cast<QLabel*>(o)) fitLabel(l);
    keepOnScreen(w);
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
        if (e->isReadOnly()) markCuts(e); // filled later, perhaps with its signals blocked
        keepStart(e);
        fitBox(e);
        // A box that shows a computed value (a total) is fitted again when it changes.
        if (e->isReadOnly() && !e->property(kWatched).toBool()) {
            e->setProperty(kWatched, true);
            ui::connect(e, &QLineEdit::textChanged, e, [e] {
                fitBox(e);
                if (e->window()->property(kFitted).toBool()) keepOnScreen(e->window());
            });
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

void fitTextsOnResize(QWidget* w)
{
    if (!ownForm(w->window()) || !w->window()->property(kFitted).toBool()) return;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        tipList(c);
    } else if (auto* e = qobject_cast<QLineEdit*>(w);
               e && e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget())) {
        const QMargins m = e->textMargins();
        tipWhenCut(e, e->text(),
                   e->fontMetrics().horizontalAdvance(e->text()) + m.left() + m.right() + 12 > e->width());
    } else if (auto* l = qobject_cast<QLabel*>(w); l && plainLabel(l)) {
        tipWhenCut(l, l->text(), l->fontMetrics().size(0, l->text()).width() > l->contentsRect().width());
    }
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
        keepOnScreen(w);
    } else if (w->property(kFitted).toBool() && !shown->findChildren<QWidget*>().isEmpty()) {
        fitTexts(shown); // a panel shown after its form
        keepOnScreen(w);
    }
}

} // namespace ui
