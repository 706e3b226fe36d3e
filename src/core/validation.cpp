/*
 * Reports the first failed rule of a list and ignores those after it.
 */
#include "core/validation.h"

namespace core {

bool passesRules(std::initializer_list<FieldRule> rules, const std::function<void(const QString&)>& display)
{
    for (const FieldRule& r : rules) {
        if (!r.failure) continue;
        display(QString::fromUtf8(r.messageText));
        // Set after display has returned, if a field is given.
        if (r.field) r.field->setFocus();
        return false;
    }
    return true;
}

} // namespace core
