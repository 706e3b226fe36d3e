#pragma once
// The save and delete steps the level, grade and group catalogue screens share:
// the duplicate check (again on the unique key), the write, the result box and
// the audit entry.
#include "students/estructura.h"
#include <functional>

struct EscrituraEstructura {
    students::estructura::Tabla tabla;
    QString titulo;                     // title of the result boxes
    QString modulo;                     // audit-log module
    QString duplicado;                  // box text when the row exists already
    std::function<void()> alDuplicar;   // what the screen does after that box
};

namespace students {

// Inserts fila. Returns true when written, after the box textoHecho and the
// audit entry "ALTAS" of documento.
bool alta_estructura(const EscrituraEstructura& e, const estructura::Fila& fila, const QString& textoHecho,
                     const QString& documento);
// Updates row id with fila; the same, with the audit entry "CAMBIOS".
bool cambio_estructura(const EscrituraEstructura& e, const estructura::Fila& fila, const QString& id,
                       const QString& textoHecho, const QString& documento);

} // namespace students

struct TextosBaja {
    QString eliminado;    // the row was deleted
    QString conAlumnos;   // students refer to it
    QString conHijos;     // rows of the next table refer to it; empty: the table has none
    QString conCuotas{};       // fee-plan rows refer to it (levels only)
    QString conDocumentos{};   // documents refer to it (levels only)
};

namespace students {

// Deletes row id unless something refers to it, with the box of what happened
// and, when deleted, the audit entry of documento.
void borra_estructura(const EscrituraEstructura& e, const QString& id, const TextosBaja& textos,
                      const QString& documento);

} // namespace students
