#pragma once
// The group's user accounts (coordinacion on the group database): the users
// screen's add, change and delete, and the login's replacement of a password
// still stored in clear. Passwords arrive hashed (password_hash.h). Values are
// bound; database errors are thrown (db::Error), except the duplicate below.
#include "platform/db/query.h"
#include "platform/db/value.h"
#include <QString>
#include <optional>

namespace core {

// The columns of an account that the users screen writes, as it holds them:
// the flags "1" or "0", the catalogue ids NULL when none was found.
struct UserAccount {
    QString paternalSurname, maternalSurname, nombre;
    db::Value idDepto, positionId;
    QString correo, mensajero, deruna, comunicado, hcontrol, email, domain;
    db::Value tipo;
    QString telefono, ext, ip, coordinacion, hescuela, status;
};
// False when the user name is taken (the unique key, also by another
// workstation since the screen looked): nothing written.
bool addUser(db::Query& q, const UserAccount& a, const QString& username, const QString& passwordHash);
// The account's columns; the password too when a new hash is given.
void changeUser(db::Query& q, const UserAccount& a, const QString& username,
                const std::optional<QString>& passwordHash);
void removeUser(db::Query& q, const QString& username);
// Stores the hash in place of the account's password.
void replacePassword(db::Query& q, const QString& id, const QString& passwordHash);

} // namespace core
