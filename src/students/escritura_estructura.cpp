#include "students/escritura_estructura.h"
#include "core/conexiones.h"
#include "platform/db/error.h"
#include "platform/ui/messages.h"

namespace {
bool escribeEscrituraEstructura(const EscrituraEstructura& e, const students::estructura::Fila& fila, bool nueva, const QString& id,
             const QString& textoHecho, const QString& documento)
{
    const auto duplicado = [&e] {
        ui::error(e.duplicado, QStringLiteral("Atención"));
        e.alDuplicar();
        return false;
    };
    if (students::estructura::duplicado(dm->q1, e.tabla, fila, id)) return duplicado();
    try {
        if (nueva) students::estructura::inserta(dm->q1, e.tabla, fila);
        else students::estructura::actualiza(dm->q1, e.tabla, id, fila);
    } catch (const db::Error& x) {
        // Another workstation stored the same row since the check.
        if (!x.isDuplicateKey()) throw;
        return duplicado();
    }
    ui::info(textoHecho, e.titulo);
    dm->log(e.modulo, documento, nueva ? QStringLiteral("ALTAS") : QStringLiteral("CAMBIOS"));
    return true;
}
} // namespace

namespace students {

bool alta_estructura(const EscrituraEstructura& e, const estructura::Fila& fila, const QString& textoHecho,
                     const QString& documento)
{
    return escribeEscrituraEstructura(e, fila, true, {}, textoHecho, documento);
}

bool cambio_estructura(const EscrituraEstructura& e, const estructura::Fila& fila, const QString& id,
                       const QString& textoHecho, const QString& documento)
{
    return escribeEscrituraEstructura(e, fila, false, id, textoHecho, documento);
}

void borra_estructura(const EscrituraEstructura& e, const QString& id, const TextosBaja& textos,
                      const QString& documento)
{
    switch (estructura::borra(dm->q1, e.tabla, id)) {
    case estructura::Uso::Ninguno:
        ui::info(textos.eliminado, e.titulo);
        dm->log(e.modulo, documento, QStringLiteral("BAJAS"));
        break;
    case estructura::Uso::Alumnos:
        ui::error(textos.conAlumnos, QStringLiteral("Atención"));
        break;
    case estructura::Uso::NoExiste:
        break;
    case estructura::Uso::Cuotas:
        ui::error(textos.conCuotas, QStringLiteral("Atención"));
        break;
    case estructura::Uso::Documentos:
        ui::error(textos.conDocumentos, QStringLiteral("Atención"));
        break;
    default:
        if (!textos.conHijos.isEmpty()) ui::error(textos.conHijos, QStringLiteral("Atención"));
        break;
    }
}

} // namespace students
