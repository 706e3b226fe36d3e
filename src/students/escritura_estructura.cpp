/*
 * Carries a catalogue save or delete from the database call to what the user sees and what the
 * audit log records. Adding and changing share one routine, told apart by a flag, and a row that
 * already exists leads to the same box and callback whether the check or the unique key finds it.
 * Box and log entry of a success come after the write, so a database error that is rethrown leaves
 * neither behind.
 */
#include "students/escritura_estructura.h"
#include "core/conexiones.h"
#include "platform/db/error.h"
#include "platform/ui/messages.h"

namespace {
bool writeStructureChange(const StructureWrite& e, const students::structure::Row& fila, bool nueva, const QString& id,
             const QString& textoHecho, const QString& documento)
{
    const auto duplicado = [&e] {
        ui::error(e.duplicado, QStringLiteral("Atención"));
        e.onDuplicate();
        return false;
    };
    // The check alone cannot rule out a collision, since another save may land before the write;
    // the catch below covers that gap. For a new row id is empty, so no row is exempt from the
    // comparison.
    if (students::structure::duplicado(dm->q1, e.table, fila, id)) return duplicado();
    try {
        if (nueva) students::structure::insert(dm->q1, e.table, fila);
        else students::structure::actualiza(dm->q1, e.table, id, fila);
    } catch (const db::Error& x) {
        // Another workstation stored the same row since the check.
        if (!x.isDuplicateKey()) throw;
        return duplicado();
    }
    ui::info(textoHecho, e.titleText);
    dm->log(e.modulo, documento, nueva ? QStringLiteral("ALTAS") : QStringLiteral("CAMBIOS"));
    return true;
}
} // namespace

namespace students {

bool addStructure(const StructureWrite& e, const structure::Row& fila, const QString& textoHecho,
                     const QString& documento)
{
    return writeStructureChange(e, fila, true, {}, textoHecho, documento);
}

bool changeStructure(const StructureWrite& e, const structure::Row& fila, const QString& id,
                       const QString& textoHecho, const QString& documento)
{
    return writeStructureChange(e, fila, false, id, textoHecho, documento);
}

void deleteStructure(const StructureWrite& e, const QString& id, const RemovalTexts& textos,
                      const QString& documento)
{
    switch (structure::remove(dm->q1, e.table, id)) {
    case structure::Usage::NoUse:
        ui::info(textos.eliminado, e.titleText);
        dm->log(e.modulo, documento, QStringLiteral("BAJAS"));
        break;
    case structure::Usage::Students:
        ui::error(textos.withStudents, QStringLiteral("Atención"));
        break;
    // The row is already gone, so there is neither a box nor an audit entry.
    case structure::Usage::Missing:
        break;
    case structure::Usage::Fees:
        ui::error(textos.withFees, QStringLiteral("Atención"));
        break;
    case structure::Usage::Documents:
        ui::error(textos.withDocuments, QStringLiteral("Atención"));
        break;
    default:
        // Takes the remaining results, meaning rows of the next table; an empty text suppresses
        // the box.
        if (!textos.withChildren.isEmpty()) ui::error(textos.withChildren, QStringLiteral("Atención"));
        break;
    }
}

} // namespace students
