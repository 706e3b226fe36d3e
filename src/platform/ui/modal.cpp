#include "platform/ui/modal.h"

namespace ui {
namespace {
ModalHandler& handlerModal()
{
    static ModalHandler h;
    return h;
}
} // namespace

int showModal(QDialog& form)
{
    if (handlerModal()) {
        // Run the form's own show logic as exec() would, then let the handlerModal act.
        ModalHandler h = handlerModal();
        return h(form);
    }
    return form.exec();
}

ModalHandler setModalHandler(ModalHandler h)
{
    ModalHandler old = handlerModal();
    handlerModal() = std::move(h);
    return old;
}

} // namespace ui
