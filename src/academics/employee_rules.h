#pragma once
// The employee record's rules, apart from the screen: the type, fee-paid and
// hours rules with the ordered checks of an add or a change (first failing
// check -> its message, title, icon, tab and field), the assignment rule, and
// the add itself, which tests the clock number, key and RFC against other rows
// and inserts in turns on a written row so that two workstations cannot add
// one of them twice. Database errors are thrown.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace academics::employees {

struct Employee {
    int tipo = 1; // 1 administrative, 2 teacher, 3 tutor
    bool honorarios = false;
    QString clave, nombre, paternal, maternal, rfc, curp, imss, id_checador;
    bool alta = true; // status "ALTA"
    QDate ingreso, baja;
    QString direccion, cp, estado, ciudad, tel_casa, celular, email;
    QDate fecha_nac;
    QString sexo, edo_civil, tipo_sangre, ocupacion, observaciones;
    QString profesion, egresado, estudios, cedula_profesional;
    QString horas, cost; // as typed
    QString clave_hr;    // chosen schedule name; empty: none chosen
};

// Tabs of the screen a refusal sends the user to.
enum class Tab { NoTab, EmployeeData, PersonalData };

// The box a refusal is shown in: a plain notice (no title, no icon), or an
// information box under its title.
enum class Box { Notice, Information };

struct Rejection {
    QString messageText;
    QString titleText; // empty for a notice
    Box box = Box::Notice;
    Tab tab = Tab::NoTab;
    QString field; // objectName of the field to focus; empty: none
    bool operator==(const Rejection&) const = default;
};

enum class Operation { Alta, Change };

// Whether the payroll key and the IMSS number are asked of this type.
bool askPassword(int kind, bool feePaid);
// Tutors are always fee-paid, administrative staff never.
bool isFeePaid(int kind, bool feePaid);

// The checks of an add or a change that need no other row, in the screen's
// order. `clockUsed` answers the add's clock-number test (step 9), which
// stands between them; a change passes none.
std::optional<Rejection> review(const Employee& e, Operation op,
                                const std::function<bool(const QString&)>& clockUsed = {});

// The row as stored from what the screen holds: a tutor always fee-paid and
// administrative staff never, a schedule for administrative staff only, no
// drop date while "ALTA". An add also leaves what the type and fee-paid
// choices leave in a new record: a key only where the type asks for one,
// hours and pay 0 unless fee-paid. A change writes the key, hours and pay the
// loaded record shows, also where their fields are disabled.
Employee normalise(Employee e, Operation op = Operation::Alta);

// The add: its turn taken on a row every add writes (the "Empleados" row of
// docfolios, so two workstations, also on two servers of a cluster, never add
// one employee twice), every check of the add, then the insert, in one
// transaction (run again after a deadlock). Returns the refusal, or nothing
// and the new id in *id.
std::optional<Rejection> add(db::Connection& c, const Employee& e, qint64* id = nullptr);
// The change: the checks of a change, the assignment rule, then the update.
std::optional<Rejection> update(db::Connection& c, const QString& id, const Employee& e, int savedType,
                                bool insertSaved);

// Whether a change from the stored type and status to the chosen ones is
// barred because the employee has subjects or group assignments (any cycle).
bool lockedChange(db::Connection& c, const QString& id, int savedType, bool insertSaved, const Employee& e);

inline const QString kAssigned = QStringLiteral(
    "No es posible cambiar el tipo de empleado a administrativo o cambiar el status si el empleado tiene "
    "asignaturas o esta asignado a un grupo.");

} // namespace academics::employees
