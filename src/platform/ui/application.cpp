#include "platform/ui/application.h"
#include "platform/db/error.h"
#include "platform/ui/messages.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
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
        ui::error(de->message(), QStringLiteral("Aulario"));
    else
        ui::error(QString::fromUtf8(e.what()), QStringLiteral("Aulario"));
}

} // namespace ui
