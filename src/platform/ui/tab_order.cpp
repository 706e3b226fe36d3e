#include "platform/ui/tab_order.h"
#include "platform/ui/fit.h"
#include "platform/ui/guard.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <iterator>
#include <vector>

namespace ui {

namespace {

constexpr char kPending[] = "_nubra_tab_order_pending";
constexpr char kByColumns[] = "_nubra_tab_by_columns";

struct Item {
    QWidget* w;
    QRect r;
    bool label = false; // takes no focus; only marks the columns it stands in
};

// The widget that takes the focus for w: its innermost focus proxy, or itself.
QWidget* target(QWidget* w)
{
    while (QWidget* p = w->focusProxy()) w = p;
    return w;
}

// A widget Tab stops at: it takes the focus itself or through a proxy of its
// own (a date edit through its inner edit).
bool tabbable(QWidget* w)
{
    QWidget* t = target(w);
    return (t->focusPolicy() & Qt::TabFocus) && (t == w || w->isAncestorOf(t));
}

// Widgets whose children are fields of their own; any other widget that takes
// the focus is one field, whatever it is made of.
bool holdsFields(QWidget* w)
{
    return !tabbable(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QScrollArea*>(w) || qobject_cast<QTabWidget*>(w)
           || qobject_cast<QStackedWidget*>(w);
}

// A panel that takes the focus itself (a checkable group box) is visited before its fields.
bool visitedItself(QWidget* w) { return tabbable(w) && !w->focusProxy(); }

// The children of a panel that are or hold fields. Hidden children are left
// where they are (they are ordered when shown), except a stack's pages.
std::vector<Item> items(QWidget* panel)
{
    const bool stack = qobject_cast<QStackedWidget*>(panel) != nullptr;
    std::vector<Item> out;
    for (QObject* o : panel->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || (c->isHidden() && !stack)) continue;
        if (tabbable(c) || (holdsFields(c) && !items(c).empty())) out.push_back({c, c->geometry()});
    }
    return out;
}

// The panel's labels: a column of labels with a lone check box under it is one
// column with it, not a column of the check box alone.
std::vector<Item> labels(QWidget* panel)
{
    std::vector<Item> out;
    for (QObject* o : panel->children())
        if (auto* l = qobject_cast<QLabel*>(o); l && !l->isHidden() && !l->isWindow())
            out.push_back({l, l->geometry(), true});
    return out;
}

void keepFields(const std::vector<Item>& v, std::vector<Item>& out)
{
    std::copy_if(v.begin(), v.end(), std::back_inserter(out), [](const Item& i) { return !i.label; });
}

// The items split into blocks that share no line across the given axis, in
// order along it.
std::vector<std::vector<Item>> blocks(std::vector<Item> v, bool across)
{
    auto lo = [across](const Item& i) { return across ? i.r.left() : i.r.top(); };
    auto hi = [across](const Item& i) { return across ? i.r.left() + i.r.width() : i.r.top() + i.r.height(); };
    std::stable_sort(v.begin(), v.end(), [&](const Item& a, const Item& b) { return lo(a) < lo(b); });
    std::vector<std::vector<Item>> out;
    int end = 0;
    for (const Item& i : v) {
        if (out.empty() || lo(i) >= end) out.emplace_back();
        out.back().push_back(i);
        end = std::max(end, hi(i));
    }
    return out;
}

// Reading order: rows top to bottom, each row left to right; in a panel that
// reads by columns, columns left to right, each top to bottom.
void readingOrder(std::vector<Item> v, bool byColumns, std::vector<Item>& out)
{
    const auto n = std::count_if(v.begin(), v.end(), [](const Item& i) { return !i.label; });
    if (n <= 1) {
        keepFields(v, out);
        return;
    }
    auto first = blocks(v, byColumns);
    if (first.size() == 1) first = blocks(v, !byColumns);
    if (first.size() > 1) {
        for (const auto& b : first) readingOrder(b, byColumns, out);
        return;
    }
    // Overlapping places (a page never laid out yet): top, then left, then creation.
    std::stable_sort(v.begin(), v.end(), [](const Item& a, const Item& b) {
        return a.r.top() != b.r.top() ? a.r.top() < b.r.top() : a.r.left() < b.r.left();
    });
    keepFields(v, out);
}

bool pushButton(const QWidget* w)
{
    return (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w)) && !isSearchButton(w);
}

bool sameRow(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

// The buttons of a panel act on what was typed in it: a button that stands
// before one of the panel's fields (a close button in the top corner) is
// visited after the last field, and after the buttons on that field's row,
// so that Tab from a field never lands on a button that loses the text.
void buttonsAfterFields(std::vector<Item>& order)
{
    qsizetype last = -1;
    for (qsizetype i = 0; i < qsizetype(order.size()); ++i)
        if (isEditableField(order[size_t(i)].w)) last = i;
    if (last < 0) return;
    qsizetype at = last + 1;
    while (at < qsizetype(order.size()) && pushButton(order[size_t(at)].w)
           && sameRow(order[size_t(at)].r, order[size_t(last)].r))
        ++at;
    std::vector<Item> moved, kept;
    for (qsizetype i = 0; i < qsizetype(order.size()); ++i) {
        const Item& it = order[size_t(i)];
        (i < last && pushButton(it.w) ? moved : kept).push_back(it);
        if (i == at - 1) kept.insert(kept.end(), moved.begin(), moved.end()), moved.clear();
    }
    order = std::move(kept);
}

void collectChain(QWidget* panel, QWidgetList& chain)
{
    std::vector<Item> order;
    std::vector<Item> v = items(panel);
    auto* const stack = qobject_cast<QStackedWidget*>(panel);
    if (stack) {
        std::stable_sort(v.begin(), v.end(),
                         [stack](const Item& a, const Item& b) { return stack->indexOf(a.w) < stack->indexOf(b.w); });
        order = v;
    } else {
        const std::vector<Item> l = labels(panel);
        v.insert(v.end(), l.begin(), l.end());
        readingOrder(v, panel->property(kByColumns).toBool(), order);
    }
    std::stable_partition(order.begin(), order.end(), [](const Item& i) { return !isSearchButton(i.w); });
    if (!stack) buttonsAfterFields(order);
    for (const Item& i : order) {
        if (!holdsFields(i.w) || visitedItself(i.w)) chain << i.w;
        if (holdsFields(i.w)) collectChain(i.w, chain);
    }
}

} // namespace

void tabByColumns(QWidget* panel) { panel->setProperty(kByColumns, true); }

bool isEditableField(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    return qobject_cast<const QComboBox*>(w) != nullptr;
}

bool isSearchButton(const QWidget* w)
{
    auto* b = qobject_cast<const QAbstractButton*>(w);
    return b && b->text() == QLatin1String("...");
}

void orderTabsByPosition(QWidget* window)
{
    QWidgetList chain;
    collectChain(window, chain);
    if (chain.isEmpty()) return;
    // The window heads its own chain; Qt moves only widgets that take the
    // focus, so it takes it for the moves: the first field goes right after
    // it, each next one after the one before, hidden ones after the last.
    const Qt::FocusPolicy own = window->focusPolicy();
    window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, chain.first());
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    window->setFocusPolicy(own);
}

void tabOrderAfterShow(QWidget* shown)
{
    QWidget* w = shown->window();
    if (!ownForm(w) || w->property(kPending).toBool()) return;
    w->setProperty(kPending, true);
    QMetaObject::invokeMethod(
        w,
        [w] {
            guarded([w] {
                w->setProperty(kPending, QVariant());
                if (w->isVisible()) orderTabsByPosition(w);
            });
        },
        Qt::QueuedConnection);
}

} // namespace ui
