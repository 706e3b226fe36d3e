/*
 * Keeps two maps from class name to callback, one for pickers and one for forms. Registering a
 * name again replaces its callback.
 */
#include "core/screen_registry.h"
#include <QDialog>
#include <map>

namespace core::screens {
namespace {

std::map<QString, Picker>& registryPickers()
{
    // Built on first use, so registration works however early it runs.
    static std::map<QString, Picker> pickers;
    return pickers;
}

std::map<QString, std::function<QDialog*()>>& registryForms()
{
    static std::map<QString, std::function<QDialog*()>> forms;
    return forms;
}

} // namespace

void registerPicker(const QString& formClass, Picker picker) { registryPickers()[formClass] = std::move(picker); }

QString pick(const QString& formClass, const QString& argument)
{
    const auto it = registryPickers().find(formClass);
    // An empty std::function throws when called, so it counts as unregistered.
    return it != registryPickers().end() && it->second ? it->second(argument) : QString();
}

void registerForm(const QString& formClass, std::function<QDialog*()> instance)
{
    registryForms()[formClass] = std::move(instance);
}

QDialog* form(const QString& formClass)
{
    const auto it = registryForms().find(formClass);
    return it != registryForms().end() && it->second ? it->second() : nullptr;
}

} // namespace core::screens
