/*
 * Runs a table of field checks in order and stops at the first failure.
 */
#include "core/validacion.h"

namespace core {

bool passesRules(std::initializer_list<FieldRule> reglas, const std::function<void(const QString&)>& display)
{
    for (const FieldRule& r : reglas) {
        if (!r.failure) continue;
        display(QString::fromUtf8(r.messageText));
        // Focus moves only after display returns.
        if (r.field) r.field->setFocus();
        return false;
    }
    return true;
}

} // namespace core
