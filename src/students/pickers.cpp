/*
 * Registers two search forms under their class names, each with a function that shows the form
 * modally and returns the chosen key as text.
 */
#include "students/pickers.h"
#include "core/screen_registry.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grupo.h"

namespace students {

void registerPickers()
{
    core::screens::registerPicker(QStringLiteral("Tf_busqueda_alumnos"), [](const QString&) {
        ui::showModal(*f_busqueda_alumnos);
        const ui::Grid* g = f_busqueda_alumnos->grid_alumnos;
        // Row 0 is the header, so without a selected data row the answer is empty.
        return g->row() >= 1 ? g->cell(Tf_busqueda_alumnos::kEnrolmentColumn, g->row()) : QString();
    });
    core::screens::registerPicker(QStringLiteral("Tf_busqueda_grupo"), [](const QString&) {
        ui::showModal(*f_busqueda_grupo);
        return f_busqueda_grupo->chosenId();
    });
}

} // namespace students
