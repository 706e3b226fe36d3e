#pragma once
// School cycles (cat_ciclos of the main database): "NNNN-NNNN", the second year
// the first plus one. Database errors are thrown (db::Error).
#include "platform/db/query.h"
#include <QString>
#include <QStringList>

namespace core {

// Whether the text has the cycle's shape: four digits, "-", the next year.
bool ciclo_valido(const QString& ciclo);

// Every stored cycle, ascending or newest first.
QStringList lista_ciclos(db::Query& q, bool recientesPrimero);

} // namespace core

enum class AltaCiclo { Guardado, Duplicado };

namespace core {

// Adds the cycle unless it is already stored (also when another workstation
// stored it a moment before: the unique key answers Duplicado).
AltaCiclo agrega_ciclo(db::Query& q, const QString& ciclo);

} // namespace core
