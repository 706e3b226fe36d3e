#include "platform/ui/modal.h"

namespace ui {
namespace {
ModalHandler& handler()
{
    static ModalHandler h;
    return h;
}
}

int showModal(QDialog& form)
{
    if (handler()) {
        // Run the form's own show logic as exec() would, then let the handler act.
        ModalHandler h = handler();
        return h(form);
    }
    return form.exec();
}

ModalHandler setModalHandler(ModalHandler h)
{
    ModalHandler old = handler();
    handler() = std::move(h);
    return old;
}

} // namespace ui
