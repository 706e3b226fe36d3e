/*
 * Registers parents for the survey site, builds and sends their validation mail, and marks
 * registrations as validated. addRegistration stores a row with asistio '0' under a user name made
 * from the school code and the clock; markValidated later sets asistio to '1' and stamps fecha.
 * validationBody just builds the HTML and sendValidation mails whatever HTML it is given, so the
 * caller joins the two. Both look up the [correo_vinculo7] settings at each call.
 */
#include "students/vinculo7.h"
#include "platform/db/error.h"
#include "platform/net/smtp.h"
#include "platform/settings.h"
#include "students/event_log.h"
#include <QRandomGenerator>

namespace students::vinculo7 {

namespace {

// Without a default, an absent setting comes back as an empty string and raises no error, so an
// unset logo leaves an empty src in the mail.
QString adjustment(const char* code, const QVariant& def = {})
{
    return platform::appSettings().value(QStringLiteral("correo_vinculo7/") + QLatin1String(code), def).toString();
}

constexpr int kAttempts = 120;

} // namespace

QString clave(const QString& homoclave, const QDateTime& moment)
{
    // Without an AM/PM mark, hh is the 24-hour clock, so morning and evening differ: 14 September
    // 2026 at 19:05:09 gives the school code followed by 140926190509.
    return homoclave + moment.toString(QStringLiteral("ddMMyyhhmmss"));
}

QString pswd() { return QString::number(QRandomGenerator::system()->bounded(999999u)); }

QString addRegistration(db::Query& q, const Record& r, const Clock& now)
{
    // The clock is read once and i seconds are added per attempt, so nothing waits. With a start
    // at 10:00:59, the second attempt's name ends in 100100.
    const QDateTime start = now();
    for (int i = 0;; ++i) {
        const QString user = clave(r.homo, start.addSecs(i));
        q.sql(QStringLiteral(
            "INSERT INTO user_encuesta (nombre, clave, pswd, homo, grupo, nivel, grado, maestro, celular, telefono,"
            " telwork, mail, asistio, matricula, fec_insc) VALUES (:nombre, :clave, :pswd, :homo, :grupo, :nivel,"
            " :grado, :maestro, :celular, :telefono, :telwork, :mail, '0', :matricula, NOW())"));
        q.param(":nombre", r.nombre);
        q.param(":clave", user);
        // Drawn inside the loop, so a repeated attempt carries a fresh password. The function
        // returns the user name alone; the password has to be read from the row.
        q.param(":pswd", pswd());
        q.param(":homo", r.homo);
        q.param(":grupo", r.grupo);
        q.param(":nivel", r.nivel);
        q.param(":grado", r.grado);
        q.param(":maestro", r.maestro);
        q.param(":celular", r.celular);
        q.param(":telefono", r.telefono);
        q.param(":telwork", r.telwork);
        q.param(":mail", r.mail);
        q.param(":matricula", r.matricula);
        try {
            q.exec();
            return user;
        } catch (const db::Error& e) {
            // A duplicate key moves on to the next second; another database error is rethrown at
            // once. At i = 119 the 120th attempt has failed and the duplicate itself is thrown,
            // which ends a loop whose for has no condition.
            if (!e.isDuplicateKey() || i + 1 >= kAttempts) throw;
        }
    }
}

QString validationBody(const QString& name, const QString& code, const QString& pswd, const QString& fec_insc)
{
    // The settings are escaped once here and inserted as they are below; escaping them again would
    // show entities to the reader.
    const QString site = events::escapeHtml(adjustment("sitio"));
    const QString institution = events::escapeHtml(adjustment("institucion"));
    const QString motto = events::escapeHtml(adjustment("lema"));
    const QString logo = events::escapeHtml(adjustment("imagen_logo"));
    const QString banner = events::escapeHtml(adjustment("imagen_banner"));
    const QString rule = QStringLiteral("<hr size=\"1\" color=\"#660000\" noshade>");
    QString h;
    h += QStringLiteral("<body>");
    h += QStringLiteral(
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\"><tr><td align=\"center\">");
    h += QStringLiteral("<table width=\"700\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">");
    h += QStringLiteral("<tr><td colspan=\"2\"><img src=\"%1\" width=\"343\" height=\"266\" alt=\"%2\">%3</td></tr>")
             .arg(logo, institution, rule);
    h += QStringLiteral("<tr><td valign=\"top\">");
    h += QStringLiteral("<h2 style=\"color:#06C\">Sistema de encuestas Vinculo 7</h2>");
    h += QStringLiteral("<h3 style=\"color:#333\">Hola %1</h3>").arg(events::escapeHtml(name));
    h +=
        QStringLiteral(
            "<p align=\"justify\">Gracias por haber  asistido y ser parte del  Programa Vinculo 7: %1<br><b>%2</b></p>")
            .arg(motto, institution);
    // The four-value arg fills the placeholders in one pass, so a value that itself contains %2 is
    // not filled again, as it would be in a chain of single calls.
    h += QStringLiteral(
             "<p>Nombre de usuario: <b>%1</b><br>Password: <b>%2</b><br>Fecha de solicitud: <b>%3.</b><br>"
             "Favor de descargar el <b><a href=\"%4/vinculo7/panel/manual-de-acceso-para-padres-de-familia.pdf\">"
             "Manual del Usuario</a></b></p>")
             .arg(events::escapeHtml(code), events::escapeHtml(pswd), events::escapeHtml(fec_insc), site);
    h += QStringLiteral("<p><b>") + QStringLiteral("Para concluir el ")
         + QStringLiteral("proceso, le informamos que obligatoriamente deber&aacute; contestar su ")
         + QStringLiteral("encuesta desde las instalaciones del Colegio antes de retirarse el ")
         + QStringLiteral("d&iacute;a de su visita. ") + QStringLiteral("</b></p>");
    h +=
        QStringLiteral("<p>Entra a este enlace para realizar la encuesta <a href=\"%1/vinculo7/\">%1/vinculo7/</a></p>")
            .arg(site);
    h += QStringLiteral("</td><td valign=\"top\"><img src=\"%1\" width=\"140\" height=\"300\" alt=\"%2\"></td></tr>")
             .arg(banner, institution);
    h += QStringLiteral(
             "<tr><td colspan=\"2\">%1<h6>%2 | Powered by Depto. de TIC | <a href=\"%3\">%3</a></h6></td></tr>")
             .arg(rule, institution, site);
    h += QStringLiteral("</table></td></tr></table></body>");
    return h;
}

void sendValidation(const QString& destination, const QString& html)
{
    net::SmtpServer server;
    server.host = adjustment("host");
    // Text that is no number becomes port 0 through toInt; 25 applies when the setting is absent.
    server.port = adjustment("puerto", 25).toInt();
    server.startTls = false;
    const QString sender = adjustment("usuario");
    net::MailMessage m;
    m.fromName = sender;
    m.fromAddress = sender;
    m.to << destination.trimmed();
    const QString secondRecipient = platform::appSettings()
                                        .value(QStringLiteral("correo_notificaciones/segundo_destinatario"))
                                        .toString()
                                        .trimmed();
    if (!secondRecipient.isEmpty()) m.to << secondRecipient;
    m.subject = QStringLiteral("Vinculo 7");
    m.html = html;
    net::Smtp::send(server, m);
}

void markValidated(db::Query& q, const QStringList& ids)
{
    // An empty IN () is an SQL syntax error, hence the early return. For two ids the marks are
    // :id0,:id1, and the values are bound by the same index.
    if (ids.isEmpty()) return;
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i) marks << QStringLiteral(":id%1").arg(i);
    q.sql(QStringLiteral("UPDATE user_encuesta SET asistio = '1', fecha = NOW() WHERE iduser_encuesta IN (%1)")
              .arg(marks.join(QLatin1Char(','))));
    for (int i = 0; i < ids.size(); ++i) q.param(marks[i], ids[i]);
    q.exec();
}

} // namespace students::vinculo7
