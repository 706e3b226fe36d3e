#pragma once
// The authorizations of the group's users (permisos on the group database):
// what the authorizations screen stores for a user and the end of the receipts
// authorization. Values are bound; database errors are thrown (db::Error).
#include "platform/db/query.h"
#include <QString>

namespace core {

// One user's authorizations, each 1 or 0.
struct Authorizations {
    QString id, username;
    int bajas = 0, bancos = 0, especiales = 0, recibos = 0;
};
// Adds the user's row or replaces its values (one statement).
void saveAuthorizations(db::Query& q, const Authorizations& a);
// The receipts authorization lasts one visit to the receipts screen: cleared, q closed after.
void endReceiptsAuthorization(db::Query& q, const QString& username);

} // namespace core
