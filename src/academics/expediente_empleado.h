#pragma once
// What the staff record keeps of an employee besides the employee row: the
// fiscal data (one row per employee), the service-record events, the groups a
// teacher has in a cycle and the state of the teacher's mailbox. Values bound;
// database errors are thrown.
#include "platform/db/connection.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace academics::empleados {

struct DatosFiscales {
    QString id;   // empty: not stored yet
    QString nombre_fiscal, rfc, calle, num_int, num_ext, colonia, cp, estado, municipio, pais;
};

// The employee's fiscal row, if any.
std::optional<DatosFiscales> lee_fiscal(db::Connection& c, const QString& idEmpleado);

enum class GuardadoFiscal { Insertado, Actualizado };
// Writes the employee's one fiscal row: inserted when there is none, else
// updated, whatever `d.id` holds. `d.id` receives the row's id.
GuardadoFiscal guarda_fiscal(db::Connection& c, const QString& idEmpleado, DatosFiscales& d);

struct Evento {
    QString id;   // empty: a new event
    QDate fecha;
    QString ciclo, actividad, detalles;
};

// The employee's events, highest id first.
std::vector<Evento> eventos(db::Connection& c, const QString& idEmpleado);
// Updates the event of that id (of this employee), or inserts a new one.
void guarda_evento(db::Connection& c, const QString& idEmpleado, const Evento& e);

// Every group the employee teaches in the cycle, once, as the screens show a
// group, by level, grade and group id.
QStringList grupos_del_ciclo(db::Connection& c, const QString& idEmpleado, const QString& ciclo);

// What the mailbox controls show for an employee's type and `correo` column.
struct EstadoCorreo {
    bool guardado;   // true: the stored user and password; false: proposed (teacher) or empty
    bool propone;    // a teacher without mailbox: a proposed user and password
    bool crear;      // "Crear" enabled
    QString mensaje;
};
EstadoCorreo estado_correo(int tipo, bool correo);
// The proposed user name: school code, "-", the RFC's first four characters,
// the employee id, in lower case ("xyz-goma57").
QString usuario_propuesto(const QString& homoclave, const QString& rfc, const QString& id);
// Marks the mailbox created with its user name and password.
void guarda_correo(db::Connection& c, const QString& idEmpleado, const QString& usuario, const QString& password);

} // namespace academics::empleados
