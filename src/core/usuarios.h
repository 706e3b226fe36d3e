#pragma once
// The web-panel side of the users screen: which requests bring the panel in
// line with the boxes, their paths, fields and success texts, and the reply test.
#include "platform/net/http_form.h"
#include <QString>
#include <vector>

enum class PeticionPanel { CrearCorreo, EliminarCorreo, EliminaDeruna };

namespace core {

// "Actualizar": the mailbox row first, then the DERUNA row; both may ask for
// CrearCorreo, which is then sent twice.
std::vector<PeticionPanel> peticiones_actualizar(bool correo, bool correoGuardado, bool deruna, bool derunaGuardado);

QString ruta_peticion(PeticionPanel p);
QString exito_peticion(PeticionPanel p);

} // namespace core

// What crear_correo sends, in order.
struct AltaCorreo {
    QString nombre, apellidoP, apellidoM, email, passmail, domain, puesto, depto, tipo;
    bool deruna = false;
};

namespace core {

net::FormFields campos_crear_correo(const AltaCorreo& a);
// What the two removals send: the user name, the domain and the DERUNA flag.
net::FormFields campos_baja(const QString& username, const QString& dominio, bool deruna);

// A panel reply means success when it is "TRUE" once surrounding blanks and line breaks are removed.
bool respuesta_panel_ok(const QString& reply);

} // namespace core
