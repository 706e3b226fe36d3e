#pragma once
// Saving a group's monthly attendance list (asistencia_mes). A new list goes
// in one transaction as one multi-row insert, so a failure or a list saved
// first by another workstation writes nothing; an update of a saved list runs
// its row updates in one transaction. Database errors other than the list's
// unique key are thrown (db::Error).
#include "academics/attendance_rules.h"
#include "platform/db/connection.h"
#include <QString>
#include <array>
#include <vector>

namespace academics::attendance {

// The list a grid was loaded for.
struct List {
    QString id_grado;
    QString id_grupo;
    QString mes; // "Enero" .. "Diciembre"
    QString ciclo;
};

// One student row: the marks in cell order (1 ticked), the ids it carries,
// and the row key for a saved list.
struct Row {
    QString matricula;
    std::array<int, kCells> marks{};
    QString id_nivel;
    QString id_grado;
    QString id_grupo;
    QString idasistencia_mes;
};

enum class Saved { SavedList, AlreadySaved };

// Inserts every row of a new list under the list's grade, group, month and
// cycle. AlreadySaved when the unique key says a row of that list exists.
Saved saveList(db::Connection& conn, const List& list, const std::vector<Row>& rows);
// Updates the marks and ids of each row by idasistencia_mes.
void refreshList(db::Connection& conn, const std::vector<Row>& rows);

} // namespace academics::attendance
