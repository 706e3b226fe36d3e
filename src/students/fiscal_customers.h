#pragma once
// Fiscal customers (cat_datos_fiscales of the school database) and the state
// and municipality catalogues of the group database they point to. Values are
// texts and enter SQL as bound parameters. Database errors are thrown.
#include "platform/db/query.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace students::fiscal {

struct Customer {
    QString id, nombre, rfc, calle, num_int, num_ext, colonia, cp, municipio, pais;
};

// The customer with that id; nothing without a row.
std::optional<Customer> read(db::Query& q, const QString& id);

// The name of a customer with that RFC other than the one with id salvo
// (empty: any); nothing when there is none.
std::optional<QString> rfcOfAnother(db::Query& q, const QString& rfc, const QString& salvo = {});

// Insert (returns the new id, from the insert itself) and update write every
// column but id; pais is always "MEXICO". An RFC taken by another customer
// throws db::Error with isDuplicateKey().
QString insert(db::Query& q, const Customer& c);
void update(db::Query& q, const Customer& c);
void remove(db::Query& q, const QString& id);

// Group database: the state names in table order; the municipality names of the
// state named state (by its ESTADO code), ordered by name.
QStringList states(db::Query& kvr);
QStringList municipalities(db::Query& kvr, const QString& state);
// The ID of the municipality of that name within the state named state (the
// first by ID); empty when there is none.
QString id_municipio(db::Query& kvr, const QString& municipality, const QString& state);

struct Location {
    QString municipio, estado;
};
// The names of a municipality (by ID) and of its state; nothing without them.
std::optional<Location> location(db::Query& kvr, const QString& municipalityId);

} // namespace students::fiscal
