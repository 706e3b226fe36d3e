#pragma once
// The two calls of the group's web panel that the student and staff screens
// make: the CURP look-up by a person's data and the creation of a mailbox.
// A failed request (error status, time-out, no connection) is thrown as
// net::Error, before any field changes. Nothing sent or answered is logged.
#include <QString>

namespace core::panel_web {

struct PersonaCurp {
    QString paternal, maternal, nombre;
    QString dia, mes, anio; // "dd", "mm", "yyyy"
    QString sexo;           // "H" or "M"
    QString estado;         // two-letter state code
};
// The text for the CURP field: the panel's answer as it came, or
// "CURP NO ENCONTRADO!!!" when the panel says "Curp no encontrado.".
QString lookUpCurp(const PersonaCurp& p);

struct Mailbox {
    QString nombre, surnames, usuario, password, dominio;
};
// Whether the panel answered "TRUE" (the mailbox was created).
bool createMailbox(const Mailbox& b);

} // namespace core::panel_web
