#pragma once
// Reads and writes of the families (datos_padres). Values are texts as the
// screens hold them and enter SQL as bound parameters. Database errors are
// thrown (db::Error).
#include "platform/db/query.h"
#include "platform/db/save_token.h"
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace students::families {

// Column name -> text.
using Row = std::map<QString, QString>;

// The 21 columns the family form captures, in table order.
const QStringList& capturedColumns();

// The schooling words, in list order.
const QStringList& schoolings();

// Every column of the family with that id (null gives ""); nothing without a row.
std::optional<Row> read(db::Query& q, const QString& id);

// Whether a family has exactly these father's and mother's names.
bool isDuplicate(db::Query& q, const QString& parentName, const QString& teacherName);

// Inserts the captured columns with hermanos "0" and estatus "Ninguno" (no
// pass_fweb) and returns the new id, from the insert itself; nothing when a
// family has these parents' names already (isDuplicate). Runs under the
// press's save token (db::insertOnce), checked before the names: a press
// after an unknown outcome that meets its own earlier save answers its id.
std::optional<QString> insert(db::Query& q, const Row& f, const QString& token);
// What identifies one new family for its token: its captured columns.
QString content(const Row& f);

// Writes the captured columns of the family; hermanos, estatus and pass_fweb stay.
void update(db::Query& q, const QString& id, const Row& f);

enum class Removal { Deleted, Linked, Missing };
// Deletes the family only while no student points to it, in one statement.
Removal remove(db::Query& q, const QString& id);

// The family's web-invoicing password: exists false without a family.
struct PassFweb {
    bool exists = false;
    bool null = false;
    QString content;
};
PassFweb pass_fweb(db::Query& q, const QString& id);

} // namespace students::families
