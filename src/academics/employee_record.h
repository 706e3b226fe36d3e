#pragma once
// What the staff record keeps of an employee besides the employee row: the
// fiscal data (one row per employee), the service-record events, the groups a
// teacher has in a cycle and the state of the teacher's mailbox. Values bound;
// database errors are thrown.
#include "platform/db/connection.h"
#include "platform/db/save_token.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace academics::employees {

struct FiscalData {
    QString id; // empty: not stored yet
    QString nombre_fiscal, rfc, calle, num_int, num_ext, colonia, cp, estado, municipio, pais;
};

// The employee's fiscal row, if any.
std::optional<FiscalData> readFiscal(db::Connection& c, const QString& employeeId);

enum class FiscalSave { Inserted, Updated };
// Writes the employee's one fiscal row: inserted when there is none, else
// updated, whatever `d.id` holds. `d.id` receives the row's id.
FiscalSave saveFiscal(db::Connection& c, const QString& employeeId, FiscalData& d);

struct Event {
    QString id; // empty: a new event
    QDate fecha;
    QString ciclo, actividad, detalles;
};

// The employee's events, highest id first.
std::vector<Event> events(db::Connection& c, const QString& employeeId);
// Updates the event of that id (of this employee), or inserts a new one under
// the press's save token (db::insertOnce: no key tells two entries apart, so
// a press after an unknown outcome stores it once).
void saveEventEntry(db::Connection& c, const QString& employeeId, const Event& e, const QString& token);
// What identifies one new entry for its token: the employee and every field it stores.
QString content(const QString& employeeId, const Event& e);

// Every group the employee teaches in the cycle, once, as the screens show a
// group, by level, grade and group id.
QStringList cycleGroups(db::Connection& c, const QString& employeeId, const QString& cycle);

// What the mailbox controls show for an employee's type and `correo` column.
struct MailboxState {
    bool saved;          // true: the stored user and password; false: proposed (teacher) or empty
    bool proposeAccount; // a teacher without mailbox: a proposed user and password
    bool create;         // "Crear" enabled
    QString messageText;
};
MailboxState mailboxState(int kind, bool mail);
// The proposed user name: school code, "-", the RFC's first four characters,
// the employee id, in lower case ("xyz-goma57").
QString proposedUser(const QString& homoclave, const QString& rfc, const QString& id);
// Marks the mailbox created with its user name and password.
void saveMailbox(db::Connection& c, const QString& employeeId, const QString& user, const QString& password);

} // namespace academics::employees
