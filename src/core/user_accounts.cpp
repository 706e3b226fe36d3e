/*
 * Writes account rows of the coordinacion table through a query object the caller supplies. Each
 * function first sets the SQL text, then binds its placeholders, then runs the statement. Insert
 * and update share accountValues for the common columns and bind the user name and password
 * themselves. Rows are found by username, except in replacePassword, which goes by id.
 */
#include "core/user_accounts.h"
#include "platform/db/query.h"

namespace core {

namespace {
// Binds the placeholders that the INSERT and the UPDATE have in common. The names must match both
// statements, so a new column has to be added here and in both texts. :username and :password are
// left to the callers because the UPDATE does not always contain :password.
void accountValues(db::Query& q, const UserAccount& a)
{
    q.param(":apellido_paterno", a.paternalSurname);
    q.param(":apellido_materno", a.maternalSurname);
    q.param(":nombre", a.nombre);
    q.param(":id_depto", a.idDepto);
    q.param(":id_puesto", a.positionId);
    q.param(":correo", a.correo);
    q.param(":mensajero", a.mensajero);
    q.param(":deruna", a.deruna);
    q.param(":comunicado", a.comunicado);
    q.param(":hcontrol", a.hcontrol);
    q.param(":email", a.email);
    q.param(":domain", a.domain);
    q.param(":tipo", a.tipo);
    q.param(":telefono", a.telefono);
    q.param(":ext", a.ext);
    q.param(":ip", a.ip);
    q.param(":coordinacion", a.coordinacion);
    q.param(":hescuela", a.hescuela);
    q.param(":status", a.status);
}
} // namespace

bool addUser(db::Query& q, const UserAccount& a, const QString& username, const QString& passwordHash)
{
    q.sql(QStringLiteral(
        "INSERT INTO coordinacion (apellido_paterno, apellido_materno, nombre, username, password, id_depto, "
        "id_puesto, correo, mensajero, deruna, comunicado, hcontrol, email, domain, tipo, telefono, ext, ip, "
        "coordinacion, hescuela, status) VALUES (:apellido_paterno, :apellido_materno, :nombre, :username, "
        ":password, :id_depto, :id_puesto, :correo, :mensajero, :deruna, :comunicado, :hcontrol, :email, "
        ":domain, :tipo, :telefono, :ext, :ip, :coordinacion, :hescuela, :status)"));
    accountValues(q, a);
    q.param(":username", username);
    q.param(":password", passwordHash);
    // A taken user name comes back as false here instead of as a thrown error, so callers must
    // look at the result.
    return db::execUnlessDuplicate(q);
}

void changeUser(db::Query& q, const UserAccount& a, const QString& username, const std::optional<QString>& passwordHash)
{
    // The username only selects the row and is not among the columns set, so an account cannot be
    // renamed here.
    q.sql(QStringLiteral(
              "UPDATE coordinacion SET apellido_paterno = :apellido_paterno, apellido_materno = :apellido_materno, "
              "nombre = :nombre, id_depto = :id_depto, id_puesto = :id_puesto, correo = :correo, "
              "mensajero = :mensajero, deruna = :deruna, comunicado = :comunicado, hcontrol = :hcontrol, "
              "email = :email, domain = :domain, tipo = :tipo, telefono = :telefono, ext = :ext, ip = :ip, "
              "coordinacion = :coordinacion, hescuela = :hescuela, status = :status")
          + (passwordHash ? QStringLiteral(", password = :password") : QString())
          + QStringLiteral(" WHERE username = :username"));
    accountValues(q, a);
    // Must test the same condition that added ", password = :password" to the text, so that
    // placeholder and value appear together. Without a hash the stored password stays as it is; an
    // empty string still counts as given and would be written.
    if (passwordHash) q.param(":password", *passwordHash);
    q.param(":username", username);
    q.exec();
}

// A name that matches no row deletes nothing, and the caller is not told.
void removeUser(db::Query& q, const QString& username)
{
    q.sql(QStringLiteral("DELETE FROM coordinacion WHERE username = :u"));
    q.param(":u", username);
    q.exec();
}

// Touches the password column alone, so the rest of the account keeps its values.
void replacePassword(db::Query& q, const QString& id, const QString& passwordHash)
{
    q.sql(QStringLiteral("UPDATE coordinacion SET password = :password WHERE id = :id"));
    q.param(":password", passwordHash);
    q.param(":id", id);
    q.exec();
}

} // namespace core
