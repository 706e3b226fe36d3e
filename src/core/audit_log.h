#pragma once
// The writer of one audit entry (the school's log table): module, document and
// movement ("ALTAS", "CAMBIOS", "BAJAS"). A rule that logs inside its own
// transaction writes the entry through the connection it was given
// (writeAuditEntry), so the entry commits or rolls back with the rows; a rule
// that takes an AuditLog is handed the data module's log by its screen.
// Database errors are thrown (db::Error).
#include "platform/db/connection.h"
#include <QString>
#include <functional>

namespace core {

using AuditLog = std::function<void(const QString& modulo, const QString& document, const QString& movementType)>;

// Appends the entry of `user` to the log of the school database `school`
// points at, dated now, as a statement of the caller's transaction (if any).
void writeAuditEntry(db::Connection& school, const QString& user, const QString& modulo, const QString& document,
                     const QString& movementType);

} // namespace core
