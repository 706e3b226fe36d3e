#pragma once
// The staff catalogues' writes, one flow driven by a table per catalogue:
// which table, its key, the columns a save writes and the column tested on
// add. Column names come from these tables only; values are bound. Database
// errors are thrown.
#include "platform/db/query.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace academics::personal {

struct Catalogo {
    QString tabla;
    QString id;             // key column
    QStringList columnas;   // columns written, in the order of the values
    QString unica;          // column that must not repeat when a row is added; empty: none
};

extern const Catalogo kDepartamentos;   // group database
extern const Catalogo kPuestos;         // group database
extern const Catalogo kIncidencias;
extern const Catalogo kFechasInhabiles;
extern const Catalogo kHorarios;
extern const Catalogo kRelojes;

// Whether a row has `valor` in the catalogue's unique column.
bool existe(db::Query& q, const Catalogo& c, const db::Value& valor);
// Returns the new row's key.
qint64 inserta(db::Query& q, const Catalogo& c, const std::vector<db::Value>& valores);
void actualiza(db::Query& q, const Catalogo& c, const QString& id, const std::vector<db::Value>& valores);
void borra(db::Query& q, const Catalogo& c, const QString& id);

// The schedule hour rule: hours alone, as whole numbers; "00" is not chosen.
// Returns the refusal's message, empty when accepted.
QString regla_horario(int horaEntrada, int horaSalida);
// "07", "30" -> "07:30:00".
QString hora_horario(const QString& hora, const QString& minutos);

// Whether an employee names the schedule in clave_hr.
bool horario_asignado(db::Query& q, const QString& nombre);
// Deletes the schedules of that name in one statement, only while no
// employee names it; false when one does (nothing deleted).
bool borra_horario(db::Query& q, const QString& nombre);

} // namespace academics::personal
