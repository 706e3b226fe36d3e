#include "academics/pickers.h"
#include "academics/frm_busqueda_maestros.h"
#include "academics/frm_busqueda_materia.h"
#include "core/screen_registry.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal.h"

namespace academics {

void registerPickers()
{
    // The argument is the picker's statement (sentencia_maestros).
    screens::registerPicker(QStringLiteral("Tf_busqueda_maestros"), [](const QString& statement) {
        f_busqueda_maestros->busqueda_mysql_maestro = statement;
        ui::showModal(*f_busqueda_maestros);
        const ui::Grid* g = f_busqueda_maestros->grid1;
        if (!f_busqueda_maestros->eleccion || g->row() < 1) return QString();
        return g->cell(0, g->row());
    });
    // The argument is the request word; the form writes its choice into the
    // form that asked, so nothing comes back here.
    screens::registerPicker(QStringLiteral("Tf_busqueda_materia"), [](const QString& requestWord) {
        f_busqueda_materia->modulo = requestWord;
        ui::showModal(*f_busqueda_materia);
        return QString();
    });
}

} // namespace academics
