#include "platform/ui/guard.h"
#include "platform/errors.h"
#include "platform/ui/messages.h"
#include <QtGlobal>

namespace ui {

void showError(const std::exception_ptr& e) noexcept
{
    try {
        qWarning("error shown to the user: %s", qUtf8Printable(errors::detail(e)));
        ui::error(errors::userText(e), QStringLiteral("Aulario"));
    } catch (...) {
        // Showing the error failed too (no memory): the handler still ends here.
    }
}

} // namespace ui
