#include "students/structure_write.h"
#include "core/conexiones.h"
#include "platform/db/error.h"
#include "platform/ui/messages.h"

namespace {
bool writeStructureChange(const students::StructureWrite& e, const students::structure::Row& row, bool fresh,
                          const QString& id, const QString& doneText, const QString& document)
{
    const auto duplicate = [&e] {
        ui::error(e.duplicateText, QStringLiteral("Atención"));
        e.onDuplicate();
        return false;
    };
    if (students::structure::isDuplicate(dm->q1, e.table, row, id)) return duplicate();
    try {
        if (fresh)
            students::structure::insert(dm->q1, e.table, row);
        else
            students::structure::update(dm->q1, e.table, id, row);
    } catch (const db::Error& x) {
        // Another workstation stored the same row since the check.
        if (!x.isDuplicateKey()) throw;
        return duplicate();
    }
    ui::info(doneText, e.titleText);
    dm->log(e.modulo, document, fresh ? QStringLiteral("ALTAS") : QStringLiteral("CAMBIOS"));
    return true;
}
} // namespace

namespace students {

bool addStructure(const StructureWrite& e, const structure::Row& row, const QString& doneText, const QString& document)
{
    return writeStructureChange(e, row, true, {}, doneText, document);
}

bool changeStructure(const StructureWrite& e, const structure::Row& row, const QString& id, const QString& doneText,
                     const QString& document)
{
    return writeStructureChange(e, row, false, id, doneText, document);
}

void deleteStructure(const StructureWrite& e, const QString& id, const RemovalTexts& texts, const QString& document)
{
    switch (structure::remove(dm->q1, e.table, id)) {
    case structure::Usage::NoUse:
        ui::info(texts.deletedText, e.titleText);
        dm->log(e.modulo, document, QStringLiteral("BAJAS"));
        break;
    case structure::Usage::Students: ui::error(texts.withStudents, QStringLiteral("Atención")); break;
    case structure::Usage::Missing: break;
    case structure::Usage::Fees: ui::error(texts.withFees, QStringLiteral("Atención")); break;
    case structure::Usage::Documents: ui::error(texts.withDocuments, QStringLiteral("Atención")); break;
    default:
        if (!texts.withChildren.isEmpty()) ui::error(texts.withChildren, QStringLiteral("Atención"));
        break;
    }
}

} // namespace students
