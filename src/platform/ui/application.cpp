#include "platform/ui/application.h"
#include "platform/db/error.h"
#include "platform/db/retry.h"
#include "platform/ui/messages.h"
#include "platform/ui/tab_order.h"
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <QStyle>
#include <QStyleFactory>

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // One look on every workstation. Disabled and read-only texts (a new
    // matricula, a fixed cycle) must stay readable: dark grey on a light field.
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p = style()->standardPalette();
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf2, 0xf2, 0xf2));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x5a, 0x5a, 0x5a));
    setPalette(p);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        if (event->type() != QEvent::Show || !receiver->isWidgetType()) return QApplication::notify(receiver, event);
        const QPointer<QWidget> shown = static_cast<QWidget*>(receiver);
        const bool done = QApplication::notify(receiver, event);
        // Every form's Tab order follows its fields as laid out when shown.
        if (shown) tabOrderAfterShow(shown);
        return done;
    } catch (const std::exception& e) {
        showUnhandled(e);
    } catch (...) {
        ui::error(QStringLiteral("Error desconocido."), QStringLiteral("Aulario"));
    }
    return false;
}

void showUnhandled(const std::exception& e)
{
    if (auto de = dynamic_cast<const db::Error*>(&e))
        ui::error(db::userText(*de), QStringLiteral("Aulario"));
    else
        ui::error(QString::fromUtf8(e.what()), QStringLiteral("Aulario"));
}

} // namespace ui
