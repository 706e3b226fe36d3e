#pragma once
// The documents each level requires (documentos) and the documents each
// student has delivered (documentos_alumnos). Values are texts as the screens
// hold them and enter SQL as bound parameters. Database errors are thrown.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include <QString>
#include <QStringList>

namespace students::documents {

// The id a new document would get: the largest + 1, "1" for an empty table.
QString nextId(db::Query& q);

// Whether the level named level (its description) already requires a document
// of that description, other than the one with id salvo (empty: any).
bool isDuplicate(db::Query& q, const QString& document, const QString& level, const QString& salvo = {});

// The id of the level with that description; empty when there is none.
QString id_nivel(db::Query& q, const QString& level);

// Writes id, documento, id_nivel. A description twice in one level, or an id
// already taken, throws db::Error with isDuplicateKey().
void insert(db::Query& q, const QString& id, const QString& document, const QString& levelId);
void update(db::Query& q, const QString& id, const QString& document, const QString& levelId);
void remove(db::Query& q, const QString& id);

// The descriptions the level named level requires, in table order.
QStringList ofLevel(db::Query& q, const QString& level);

// A student's documents of its level (by id_nivel), in table order, split into
// those still to deliver and those delivered.
struct Delivery {
    QStringList pending, delivered;
};
Delivery ofStudent(db::Query& q, const QString& enrolment, const QString& levelId);

// Records the delivered descriptions of a student of level levelId, one row
// per description in list order, in one transaction on conn. `replaceExisting` first
// removes the student's rows (the update); a new student only adds. A
// description the level no longer requires is skipped. Returns the rows written.
int saveDelivered(db::Connection& conn, const QString& enrolment, const QString& levelId, const QStringList& delivered,
                  bool replaceExisting);
// The same rows written through q inside the caller's transaction (the
// student saves hold them in theirs). Returns the rows written.
int writeDelivered(db::Query& q, const QString& enrolment, const QString& levelId, const QStringList& delivered,
                   bool replaceExisting);

} // namespace students::documents
