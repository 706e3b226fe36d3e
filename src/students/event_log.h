#pragma once
// The student event log: the table bitacora_eventos, the notice an event
// sends, the address test of the parents' addresses and the listing of a
// student's events with their subject.
#include "platform/db/query.h"
#include "platform/db/save_token.h"
#include "platform/net/smtp.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace students::events {

// The thirteen event types in list order.
const QStringList& eventTypes();

// The one way event dates are stored: "yyyy/mm/dd", so text ranges order as dates.
QString dateText(const QDate& d);

// Whether an address is acceptable for the parents' notice: an atom or quoted
// local part, an at sign and two or more letter-led labels.
bool ValidEmail(const QString& mail);

// "<", ">", "&" and quotes as entities; nothing else changes.
QString escapeHtml(const QString& content);

struct Event {
    QString matricula;
    QDate fecha_registro;
    QString tipo_evento;
    QDate fecha_sucedio;
    QString evento; // the details, as typed (line breaks kept)
    QString persona_reporta;
    QString area;
    QString id_materia; // empty: none
    QString asignatura; // the chosen subject's name, empty when none
};

// Inserts the event under the press's save token (db::insertOnce: a press
// after an unknown outcome stores it once) and returns its key.
qint64 insert(db::Query& q, const Event& e, const QString& token);
// What identifies one event for its token: every field the screen saves.
QString content(const Event& e);

// The HTML notice of the event (details through StringToHtml, every
// remaining carriage return as "</br>").
QString notice(const Event& e);

// The family's acceptable addresses of the student, each trimmed and followed by ";".
QString parentMailboxes(db::Query& q, const QString& enrolment);

// The parents' notice: the SMTP server of the settings ([correo_bitacora]
// host and puerto, default 25), no login and no TLS, sender its usuario;
// multipart/related with the subject as plain text and html as HTML part.
void sendParentsNotice(const QString& targets, const QString& subject, const QString& html);
net::SmtpServer eventLogServer();

// One listed event as the student form's grid shows it, its dates in the short date format.
struct Row {
    QString fecha_registro, tipo_evento, fecha_sucedio, evento, persona_reporta, area, asignatura;
};
struct Filter {
    std::optional<QString> tipo;                  // one type
    std::optional<std::pair<QDate, QDate>> dates; // fecha_sucedio from .. to, both included
};
// The student's events in table order, each with its active subject as
// "materia grade level" (empty when none or inactive), in one statement.
std::vector<Row> list(db::Query& q, const QString& enrolment, const Filter& f = {});

} // namespace students::events
