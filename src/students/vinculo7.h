#pragma once
// The parents programme Vinculo 7: registrations in user_encuesta of the
// survey database (user name and password of the survey site) and the
// validation mail that sends them. Mail settings: [correo_vinculo7].
#include "platform/db/query.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace students::vinculo7 {

// The survey site's user name: the school code and the moment as "ddmmyyhhmmss".
QString clave(const QString& homoclave, const QDateTime& moment);
// The survey site's password: a whole number from 0 to 999998 in decimal, from
// the cryptographic source.
QString pswd();

struct Record {
    QString nombre, homo, grupo, nivel, grado, maestro, celular, telefono, telwork, mail, matricula;
};

// Inserts the registration with a new password and the user name of `now`;
// when another registration of the school took that second, the next second
// is tried (a bounded number of times). Returns the user name given.
using Clock = std::function<QDateTime()>;
QString addRegistration(
    db::Query& q, const Record& r, const Clock& now = [] { return QDateTime::currentDateTime(); });

// The validation mail's HTML body for one parent (texts escaped beside the
// fixed words; the site, images, institution and tagline from the settings).
QString validationBody(const QString& name, const QString& code, const QString& pswd, const QString& fec_insc);

// Sends one validation mail: port 25 of [correo_vinculo7] host (or its
// puerto), no login and no TLS, to destino and the notification mail's
// second recipient.
void sendValidation(const QString& destination, const QString& html);

// Marks the registrations (iduser_encuesta) as validated now, in one
// statement; nothing when none. Throws db::Error.
void markValidated(db::Query& q, const QStringList& ids);

} // namespace students::vinculo7
