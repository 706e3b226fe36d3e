#pragma once
// Adding a school: the colegios row and the seed catalogues of its company
// database, in one transaction on the group connection.
#include "platform/db/connection.h"
#include "platform/db/value.h"
#include <QString>
#include <utility>
#include <vector>

// The colegios columns an add or a change writes, in order, with their values.
using ColumnasColegio = std::vector<std::pair<QString, db::Value>>;

// Inserts the school and seeds `bdEmpresa`.conceptos (8 rows) and
// com_movimientos (15 rows) with homo = homoclabe. Returns the new id_colegio.
// Throws db::Error; nothing stays written then.
qint64 agrega_colegio(db::Connection& kvr, const ColumnasColegio& columnas, const QString& bdEmpresa, const QString& homoclabe);

// Which message a duplicate-key error of colegios stands for: 20 (name), 21 (code), 0 other.
int mensaje_duplicado_colegio(const QString& errorMessage);
