#include "core/validacion.h"

namespace core {

bool pasa_reglas(std::initializer_list<ReglaCampo> reglas, const std::function<void(const QString&)>& muestra)
{
    for (const ReglaCampo& r : reglas) {
        if (!r.falla) continue;
        muestra(QString::fromUtf8(r.mensaje));
        if (r.campo) r.campo->setFocus();
        return false;
    }
    return true;
}

} // namespace core
