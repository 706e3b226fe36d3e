#pragma once
// Reads and writes of the families (datos_padres). Values are texts as the
// screens hold them and enter SQL as bound parameters. Database errors are
// thrown (db::Error).
#include "platform/db/query.h"
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace students::padres {

// Column name -> text.
using Fila = std::map<QString, QString>;

// The 21 columns the family form captures, in table order.
const QStringList& columnas_capturadas();

// The schooling words, in list order.
const QStringList& escolaridades();

// Every column of the family with that id (null gives ""); nothing without a row.
std::optional<Fila> lee(db::Query& q, const QString& id);

// Whether a family has exactly these father's and mother's names.
bool duplicado(db::Query& q, const QString& pa_nombre, const QString& ma_nombre);

// Inserts the captured columns with hermanos "0" and estatus "Ninguno" (no
// pass_fweb) and returns the new id, from the insert itself.
QString inserta(db::Query& q, const Fila& f);

// Writes the captured columns of the family; hermanos, estatus and pass_fweb stay.
void actualiza(db::Query& q, const QString& id, const Fila& f);

enum class Baja { Eliminada, Enlazada, NoExiste };
// Deletes the family only while no student points to it, in one statement.
Baja borra(db::Query& q, const QString& id);

// The family's web-invoicing password: existe false without a family.
struct PassFweb {
    bool existe = false;
    bool nulo = false;
    QString texto;
};
PassFweb pass_fweb(db::Query& q, const QString& id);

} // namespace students::padres
