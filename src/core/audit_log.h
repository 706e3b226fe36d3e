#pragma once
// The writer of one audit entry (the school's log table): module, document and
// movement ("ALTAS", "CAMBIOS", "BAJAS"). A rule that logs inside its own
// transaction takes one, so the entry commits or rolls back with the rows; the
// screens pass the data module's log. Database errors are thrown (db::Error).
#include <QString>
#include <functional>

namespace core {

using AuditLog = std::function<void(const QString& modulo, const QString& document, const QString& movementType)>;

} // namespace core
