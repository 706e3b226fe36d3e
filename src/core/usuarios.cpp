/*
 * Plans the panel requests that follow from a user's mail and DERUNA boxes and prepares their
 * contents; the sending is left to the caller. peticiones_actualizar yields the requests in order,
 * ruta_peticion and exito_peticion map each to its path and message, and the campos functions
 * build the form fields. respuesta_panel_ok then decides whether a reply counts as success.
 */
#include "core/usuarios.h"

namespace core {

// Only a change between box and saved state produces a request. For example, correo true and
// already saved with deruna false but saved gives just EliminaDeruna; four matching flags give an
// empty list.
std::vector<PeticionPanel> peticiones_actualizar(bool correo, bool correoGuardado, bool deruna, bool derunaGuardado)
{
    std::vector<PeticionPanel> r;
    if (correo && !correoGuardado) r.push_back(PeticionPanel::CrearCorreo);
    if (!correo && correoGuardado) r.push_back(PeticionPanel::EliminarCorreo);
    if (deruna && !derunaGuardado) r.push_back(PeticionPanel::CrearCorreo);
    if (!deruna && derunaGuardado) r.push_back(PeticionPanel::EliminaDeruna);
    return r;
}

QString ruta_peticion(PeticionPanel p)
{
    switch (p) {
    case PeticionPanel::CrearCorreo: return QStringLiteral("/panel/alta_coordinacion_vexor.php");
    case PeticionPanel::EliminarCorreo: return QStringLiteral("/panel/bajas_coordinacion_vexor.php");
    case PeticionPanel::EliminaDeruna: return QStringLiteral("/panel/elimina_deruna_vexor.php");
    }
    return {};
}

QString exito_peticion(PeticionPanel p)
{
    switch (p) {
    case PeticionPanel::CrearCorreo: return QStringLiteral("Correo Generado con éxito");
    case PeticionPanel::EliminarCorreo: return QStringLiteral("Correo Eliminado con éxito");
    case PeticionPanel::EliminaDeruna: return QStringLiteral("DERUNA Eliminado con éxito");
    }
    // No enumerator gets here; one added without a case above would end up with an empty text.
    return {};
}

static QString siNo(bool b) { return b ? QStringLiteral("SI") : QStringLiteral("NO"); }

// Flags go out as the words SI or NO, and both surnames share the field apell with one space
// between them.
net::FormFields campos_crear_correo(const AltaCorreo& a)
{
    return {{QStringLiteral("nombre"), a.nombre},
            {QStringLiteral("apell"), a.apellidoP + QLatin1Char(' ') + a.apellidoM},
            {QStringLiteral("email"), a.email},
            {QStringLiteral("passmail"), a.passmail},
            {QStringLiteral("domain"), a.domain},
            {QStringLiteral("puesto"), a.puesto},
            {QStringLiteral("depto"), a.depto},
            {QStringLiteral("deruna"), siNo(a.deruna)},
            {QStringLiteral("tipo"), a.tipo}};
}

net::FormFields campos_baja(const QString& username, const QString& dominio, bool deruna)
{
    return {{QStringLiteral("email"), username}, {QStringLiteral("domain"), dominio}, {QStringLiteral("deruna"), siNo(deruna)}};
}

bool respuesta_panel_ok(const QString& reply)
{
    // Trimming touches only the ends, so any further text around TRUE makes the reply a failure.
    return reply.trimmed() == QLatin1String("TRUE");
}

} // namespace core
