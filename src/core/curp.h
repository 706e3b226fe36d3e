#pragma once
// The two codes of a CURP look-up that come from the person's data: the state
// of birth and the sex, as the web panel expects them.
#include <QString>
#include <QStringList>

namespace core::curp {

// The 32 states in list order (the birth-place lists show them in this order,
// followed by "EXTRANJERO").
const QStringList& states();
// Two-letter code of the state at `position` of that list; empty outside 0..31.
QString stateCode(int position);
// Code of a state by its name ("MÉXICO" -> "MC"); empty for an unknown name or
// "EXTRANJERO". The name is compared ignoring case.
QString stateCode(const QString& state);
// "M" for a woman ("Femenino", "FEMENINO"), "H" for anything else.
QString sexCode(const QString& sex);

} // namespace core::curp
