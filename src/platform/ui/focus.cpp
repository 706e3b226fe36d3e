#include "platform/ui/focus.h"
#include "platform/ui/messages.h"
#include <QStackedWidget>
#include <QTabWidget>

namespace ui {

void revealAndFocus(QWidget* field)
{
    if (!field) return;
    for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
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

void refuse(const QString& text, const QString& title, QWidget* field)
{
    error(text, title);
    revealAndFocus(field);
}

} // namespace ui
