#pragma once
// What the logged-in user may do: catalogue rights (create, change, delete),
// the "bancos" authorization and the password typed again. These only read.
#include <QString>

namespace core {

// action: "ALTAS", "CAMBIOS" or "BAJAS" (exactly; anything else is refused).
bool permiso_catalogo(const QString& userId, const QString& action);
bool permiso_bancos();
// The typed text against the session user's stored password hash; nothing trimmed.
bool valida_password(const QString& typed);

// The check every catalogue screen makes before a write: asks permiso_catalogo
// for the session user and, when refused, shows the refusal ("Aviso", error icon).
bool checkPermission(const QString& action);

} // namespace core
