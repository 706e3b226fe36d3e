#include "platform/ui/application.h"
#include "platform/ui/fit.h"
#include "platform/ui/guard.h"
#include "platform/ui/locale.h"
#include "platform/ui/tab_order.h"
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace ui {

namespace {

// What the Tab key calls on a widget.
struct Tabber : QWidget {
    using QWidget::focusNextPrevChild;
};

// The date (or time) box a key event goes to: the box itself or its inner edit.
QDateTimeEdit* dateBox(QObject* receiver)
{
    for (QObject* o = receiver; o && o->isWidgetType(); o = o->parent()) {
        if (auto* d = qobject_cast<QDateTimeEdit*>(o)) return d;
        if (static_cast<QWidget*>(o)->isWindow()) break;
    }
    return nullptr;
}

// Tab and Shift+Tab leave a date box for the next or previous field, as they
// do from any other field; the box moves between day, month and year only by
// the arrows and by typing, so a value typed after Tab never lands in the date.
bool leavesDateBox(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return false;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    QDateTimeEdit* box = dateBox(receiver);
    if (!box || !box->parentWidget()) return false;
    const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
    bool (QWidget::*next)(bool) = &Tabber::focusNextPrevChild;
    (box->parentWidget()->*next)(forward);
    return true;
}

// The program's look: Fusion, with a list that cannot be typed in showing
// the start of a chosen entry too long for it and "…" where it is cut, as
// its grids' cells do (the fitting marks the other lists and the boxes).
class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (element != CE_ComboBoxLabel || !cb || cb->editable || !widget) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionComboBox elided(*cb);
        QRect room = subControlRect(CC_ComboBox, cb, SC_ComboBoxEditField, widget).adjusted(1, 0, -1, 0);
        if (!cb->currentIcon.isNull()) room.setLeft(room.left() + cb->iconSize.width() + 4);
        elided.currentText = widget->fontMetrics().elidedText(cb->currentText, Qt::ElideRight, room.width());
        QProxyStyle::drawControl(element, &elided, painter, widget);
    }
};

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // One look on every workstation. Disabled and read-only texts (a new
    // matricula, a fixed cycle) must stay readable: dark grey on a light field.
    setStyle(new ProgramStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QPalette p = style()->standardPalette();
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf2, 0xf2, 0xf2));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x5a, 0x5a, 0x5a));
    setPalette(p);
    // A list's prompt ("Seleccione un grado") is what the list shows until a
    // choice is made: drawn as its text, not greyed as if disabled.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::PlaceholderText, p.color(g, QPalette::ButtonText));
    setPalette(p, "QComboBox");
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        if (leavesDateBox(receiver, event)) return true;
        // Date boxes show the whole year, as every date of the program.
        if (event->type() == QEvent::Polish)
            if (auto* d = qobject_cast<QDateTimeEdit*>(receiver)) d->setDisplayFormat(wholeYear(d->displayFormat()));
        if (event->type() == QEvent::LayoutRequest && receiver->isWidgetType())
            fitTextsOnLayout(static_cast<QWidget*>(receiver));
        if (event->type() == QEvent::Resize && receiver->isWidgetType()) {
            const bool done = QApplication::notify(receiver, event);
            fitTextsOnResize(static_cast<QWidget*>(receiver));
            return done;
        }
        if (event->type() != QEvent::Show || !receiver->isWidgetType()) return QApplication::notify(receiver, event);
        const QPointer<QWidget> shown = static_cast<QWidget*>(receiver);
        const bool done = QApplication::notify(receiver, event);
        // Every form shows its texts whole, and its Tab order follows its
        // fields as laid out when shown.
        if (shown) fitTextsAfterShow(shown);
        if (shown) tabOrderAfterShow(shown);
        return done;
    } catch (...) {
        // Only a handler that is not guarded gets here, past Qt's frames.
        showError(std::current_exception());
    }
    return false;
}

} // namespace ui
