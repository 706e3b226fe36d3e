/*
 * Builds a fixed HTML page in a text box and mails it over SMTP with a message body put in place
 * of a marker. The constructor makes the text box and then calls FormCreate, which starts the
 * network library and fills in the template. enviacorreo rebuilds the template, inserts the
 * content and hands the result to enviarmensaje, which sets up the server and the message and
 * sends them. Account, host, port and image addresses are read from the settings at each such
 * send.
 */
#include "core/Funciones3.h"
#include "platform/net/smtp.h"
#include "platform/settings.h"
#include "platform/ui/input_rules.h"
#include <QVBoxLayout>

Tfrmfunciones* frmfunciones = nullptr;

namespace {

QString setting(const char* key, const QVariant& def = {})
{
    return platform::appSettings().value(QStringLiteral("correo_notificaciones/") + QLatin1String(key), def).toString();
}

} // namespace

Tfrmfunciones::Tfrmfunciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfunciones"));
    Memocorreo = new QPlainTextEdit(this);
    Memocorreo->setObjectName(QStringLiteral("Memocorreo"));
    ui::writesNoColumn(Memocorreo); // the mail template, sent, never stored
    auto* l = new QVBoxLayout(this);
    l->addWidget(Memocorreo);
    // Must come after Memocorreo exists, because loadTemplate writes into it.
    FormCreate();
}

void Tfrmfunciones::FormCreate()
{
    net::globalInit();
    loadTemplate();
}

void Tfrmfunciones::loadTemplate()
{
    // Escaped because these values land inside HTML attributes: a quote in an address would
    // otherwise close src or href early. Escaping also keeps a "<contenido>" inside a setting from
    // being replaced by enviacorreo.
    const QString banner = setting("imagen_banner").toHtmlEscaped();
    const QString logo = setting("imagen_logo").toHtmlEscaped();
    const QString maker = setting("liga_fabricante").toHtmlEscaped();
    const QString institution = setting("liga_institucion").toHtmlEscaped();
    // The two links are filled by one arg call with both values, so a percent code inside the
    // first address, such as %2F, is not taken for the second placeholder.
    const QStringList lines{
        QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"),
        QStringLiteral("<body style=\"margin:0;padding:0\">"),
        QStringLiteral(
            "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" align=\"center\"><tr><td align=\"center\">"),
        QStringLiteral(
            "<table width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td></td></tr></table>"),
        QStringLiteral("<table width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"),
        QStringLiteral(
            "<tr><td><img src=\"%1\" width=\"800\" height=\"106\" alt=\"Notificaciones al padre de Familia\"></td></tr>")
            .arg(banner),
        QStringLiteral("<tr><td><table width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr>"),
        QStringLiteral(
            "<td valign=\"top\"><table width=\"100%\" border=\"0\" cellpadding=\"10\" cellspacing=\"0\"><tr><td>"),
        QStringLiteral("<contenido>"),
        QStringLiteral("</td></tr></table></td>"),
        QStringLiteral(
            "<td width=\"180\" valign=\"top\" align=\"center\"><img src=\"%1\" width=\"150\" height=\"203\" alt=\"\"></td>")
            .arg(logo),
        QStringLiteral("</tr></table></td></tr>"),
        QStringLiteral("<tr><td><hr></td></tr>"),
        QStringLiteral("<tr><td align=\"center\"><a href=\"%1\">%1</a> | <a href=\"%2\">%2</a> | 2014</td></tr>")
            .arg(maker, institution),
        QStringLiteral("</table>"),
        QStringLiteral("</td></tr></table>"),
        QStringLiteral("</body></html>"),
    };
    Memocorreo->setPlainText(lines.join('\n'));
}

void Tfrmfunciones::enviacorreo(const QString& content, const QString& mail)
{
    // The settings may have changed since start-up.
    loadTemplate();
    QString html = Memocorreo->toPlainText();
    // content goes in as it is, so the caller must pass HTML with its own text already escaped.
    html.replace(QStringLiteral("<contenido>"), content, Qt::CaseInsensitive);
    enviarmensaje(setting("usuario"), setting("password"), html, mail, QStringLiteral("Notificaciones Sistema Aulario"),
                  setting("host"));
}

void Tfrmfunciones::enviarmensaje(const QString& userName, const QString& secret, const QString& message,
                                  const QString& recipient, const QString& subjectText, const QString& sHost)
{
    net::SmtpServer server;
    server.host = sHost;
    // 587 applies only when the setting is absent; text that is not a number gives 0.
    server.port = setting("puerto", 587).toInt();
    server.user = userName;
    server.password = secret;
    server.startTls = true;
    server.caFile = setting("ca");
    server.connectTimeoutMs = 6000;

    net::MailMessage m;
    m.fromName = QStringLiteral("NUBRA");
    // The login name doubles as the sender address, so usuario must be a full mail address.
    m.fromAddress = userName;
    m.to << recipient;
    // Trimmed first, so a setting of only spaces adds no second recipient.
    const QString segundo = setting("segundo_destinatario").trimmed();
    if (!segundo.isEmpty()) m.to << segundo;
    m.subject = subjectText;
    m.html = message;
    net::Smtp::send(server, m);
}
