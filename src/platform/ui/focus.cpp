/*
 * Moves keyboard focus around forms. One path walks up from a field through its parents, bringing
 * forward each page that holds it, then focuses it; a refused check shows its message before
 * taking that path. The other installs an event filter that turns Enter into a focus change.
 */
#include "platform/ui/focus.h"
#include "platform/ui/messages.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace ui {
namespace {

class EnterMovesFocus : public QObject {
public:
    EnterMovesFocus(QObject* parent, QWidget* to) : QObject(parent), to_(to) { }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() == QEvent::KeyPress) {
                    const int k = static_cast<QKeyEvent*>(e)->key();
                    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                        to_->setFocus();
                        // Returning true consumes the key, so neither the watched widget nor its
                        // parents act on it.
                        return true;
                    }
                }
                return QObject::eventFilter(o, e);
            },
            true);
    }

private:
    QWidget* to_;
};

} // namespace

void revealAndFocus(QWidget* field)
{
    if (!field) return;
    for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        // A direct child of the stack that isn't one of its pages has index -1 and is skipped.
        if (!stack || stack->indexOf(w) < 0) continue;
        // A tab widget's pages live in its own stack; going through the tab
        // widget keeps its tab bar in step.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    field->setFocus(Qt::OtherFocusReason);
}

void enterMovesTo(QWidget* from, QWidget* to)
{
    // Parented to `from`, the filter is deleted along with it.
    auto* f = new EnterMovesFocus(from, to);
    from->installEventFilter(f);
    // Checked once, so a combo must already be editable here for its line edit to be covered.
    if (auto* combo = qobject_cast<QComboBox*>(from); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(f);
}

void refuse(const QString& text, const QString& title, QWidget* field)
{
    error(text, title);
    // With a null field, only the message is shown.
    revealAndFocus(field);
}

} // namespace ui
