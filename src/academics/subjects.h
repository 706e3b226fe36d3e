#pragma once
// Writes of the subject catalogue (materias). Texts as the screen holds them;
// values bound; database errors other than a duplicate name are thrown.
#include "platform/db/query.h"
#include <QString>

namespace academics::subject_catalog {

struct Subject {
    QString clave;
    QString materia;
    QString clave_grado;
    QString status; // "1" / "0"
    QString tipo;   // "1" / "0"
    QString horas;
};

// False when another subject of the same grade has that name (the unique key
// answers for a row stored since any check); nothing is written then.
bool insert(db::Query& q, const Subject& m);
bool update(db::Query& q, const QString& id, const Subject& m);
// Whether a subject other than `salvo` of that grade has that name.
bool exists(db::Query& q, const QString& subject, const QString& gradeCode, const QString& salvo = {});

enum class Removal { Deleted, Assigned, Missing };
// Deletes the subject in one statement only while no teacher's list names it.
Removal remove(db::Query& q, const QString& id);

} // namespace academics::subject_catalog
