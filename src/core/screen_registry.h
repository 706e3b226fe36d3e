#pragma once
// Forms of the layers above core that a lower layer (or a sibling subsystem)
// opens by name instead of including them. The owners register theirs at
// start-up (app::createForms); looking up a name nobody registered gives the
// empty result, never an error.
#include <QString>
#include <functional>

class QDialog;

namespace core::screens {

// A search form shown modally with one argument (the statement or request word
// the form takes; empty when it takes none). Returns the chosen id, empty when
// nothing was chosen or when the form writes its choice into its caller.
using Picker = std::function<QString(const QString& argument)>;

void registerPicker(const QString& formClass, Picker picker);
QString pick(const QString& formClass, const QString& argument = {});

// The global instance of a form by its class; nullptr when none is registered.
void registerForm(const QString& formClass, std::function<QDialog*()> instance);
QDialog* form(const QString& formClass);

} // namespace core::screens
