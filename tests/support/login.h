#pragma once
// A person at the login form, for the modal script of a test.
#include "support/recorder.h"
#include <QString>

namespace testsupport {

// Types the user and password, validates, chooses the unit in row `unit` of
// the list when the list has that row (a negative `unit` leaves the list as
// it is) and enters; the form's result is the modal's.
ModalScript::Action logsIn(const QString& user, const QString& pass, int unit = -1);
// The same, choosing the unit of the list by its name.
ModalScript::Action logsIn(const QString& user, const QString& pass, const QString& unitName);

} // namespace testsupport
