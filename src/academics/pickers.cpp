#include "academics/pickers.h"
#include "academics/frm_busqueda_maestros.h"
#include "academics/frm_busqueda_materia.h"
#include "core/screen_registry.h"
#include "platform/ui/modal.h"
#include "students/frm_bitacora_de_eventos.h"

namespace academics {

void registerPickers()
{
    // The argument is the picker's statement (teachersStatement).
    core::screens::registerPicker(QStringLiteral("Tf_busqueda_maestros"), [](const QString& statement) {
        f_busqueda_maestros->busqueda_mysql_maestro = statement;
        ui::showModal(*f_busqueda_maestros);
        return f_busqueda_maestros->chosenId();
    });
    // The argument is the request word; the form hands its choice to the
    // event log's hook, so nothing comes back here.
    registerSubjectAnswer([](const QString& id) { f_bitacora_de_eventos->id_asignatura = id; });
    core::screens::registerPicker(QStringLiteral("Tf_busqueda_materia"), [](const QString& requestWord) {
        f_busqueda_materia->modulo = requestWord;
        ui::showModal(*f_busqueda_materia);
        return QString();
    });
}

} // namespace academics
