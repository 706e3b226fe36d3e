#include "core/Funciones3.h"
#include "platform/net/smtp.h"
#include "platform/settings.h"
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
    auto* l = new QVBoxLayout(this);
    l->addWidget(Memocorreo);
    FormCreate();
}

void Tfrmfunciones::FormCreate()
{
    net::globalInit();
    loadTemplate();
}

void Tfrmfunciones::loadTemplate()
{
    const QString banner = setting("imagen_banner").toHtmlEscaped();
    const QString logo = setting("imagen_logo").toHtmlEscaped();
    const QString maker = setting("liga_fabricante").toHtmlEscaped();
    const QString institution = setting("liga_institucion").toHtmlEscaped();
    const QStringList lines{
        QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"),
        QStringLiteral("<body style=\"margin:0;padding:0\">"),
        QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" align=\"center\"><tr><td align=\"center\">"),
        QStringLiteral("<table width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td></td></tr></table>"),
        QStringLiteral("<table width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"),
        QStringLiteral("<tr><td><img src=\"%1\" width=\"800\" height=\"106\" alt=\"Notificaciones al padre de Familia\"></td></tr>").arg(banner),
        QStringLiteral("<tr><td><table width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr>"),
        QStringLiteral("<td valign=\"top\"><table width=\"100%\" border=\"0\" cellpadding=\"10\" cellspacing=\"0\"><tr><td>"),
        QStringLiteral("<contenido>"),
        QStringLiteral("</td></tr></table></td>"),
        QStringLiteral("<td width=\"180\" valign=\"top\" align=\"center\"><img src=\"%1\" width=\"150\" height=\"203\" alt=\"\"></td>").arg(logo),
        QStringLiteral("</tr></table></td></tr>"),
        QStringLiteral("<tr><td><hr></td></tr>"),
        QStringLiteral("<tr><td align=\"center\"><a href=\"%1\">%1</a> | <a href=\"%2\">%2</a> | 2014</td></tr>").arg(maker, institution),
        QStringLiteral("</table>"),
        QStringLiteral("</td></tr></table>"),
        QStringLiteral("</body></html>"),
    };
    Memocorreo->setPlainText(lines.join('\n'));
}

void Tfrmfunciones::enviacorreo(const QString& contenido, const QString& correo)
{
    // The settings may have changed since start-up.
    loadTemplate();
    QString html = Memocorreo->toPlainText();
    html.replace(QStringLiteral("<contenido>"), contenido, Qt::CaseInsensitive);
    enviarmensaje(setting("usuario"), setting("password"), html, correo, QStringLiteral("Notificaciones Sistema Aulario"),
                  setting("host"));
}

void Tfrmfunciones::enviarmensaje(const QString& sUsuario, const QString& sClave, const QString& sMensaje,
                                  const QString& sDestino, const QString& sAsunto, const QString& sHost)
{
    net::SmtpServer server;
    server.host = sHost;
    server.port = setting("puerto", 587).toInt();
    server.user = sUsuario;
    server.password = sClave;
    server.startTls = true;
    server.caFile = setting("ca");
    server.connectTimeoutMs = 6000;

    net::MailMessage m;
    m.fromName = QStringLiteral("NUBRA");
    m.fromAddress = sUsuario;
    m.to << sDestino;
    const QString segundo = setting("segundo_destinatario").trimmed();
    if (!segundo.isEmpty()) m.to << segundo;
    m.subject = sAsunto;
    m.html = sMensaje;
    net::Smtp::send(server, m);
}

namespace core {

QString StringToHtml(const QString& Tex)
{
    static const QHash<QChar, QString> table{
        {QChar(0xE1), QStringLiteral("&aacute;")}, {QChar(0xE9), QStringLiteral("&eacute;")},
        {QChar(0xED), QStringLiteral("&iacute;")}, {QChar(0xF3), QStringLiteral("&oacute;")},
        {QChar(0xFA), QStringLiteral("&uacute;")}, {QChar(0xC1), QStringLiteral("&Aacute;")},
        {QChar(0xC9), QStringLiteral("&Eacute;")}, {QChar(0xCD), QStringLiteral("&Iacute;")},
        {QChar(0xD3), QStringLiteral("&Oacute;")}, {QChar(0xDA), QStringLiteral("&Uacute;")},
        {QChar(0xFC), QStringLiteral("&uuml;")},   {QChar(0xF1), QStringLiteral("&ntilde;")},
        {QChar(0xDC), QStringLiteral("&Uuml;")},   {QChar(0xD1), QStringLiteral("&Ntilde;")},
        {QChar(0xA1), QStringLiteral("&#161;")},   {QChar(0xBF), QStringLiteral("&#191;")},
        {QChar('<'), QStringLiteral("&lt;")},      {QChar('>'), QStringLiteral("&gt;")},
        {QChar('"'), QStringLiteral("&quote;")},   {QChar(0xA9), QStringLiteral("&copy;")},
        {QChar(0xAE), QStringLiteral("&reg;")},    {QChar('$'), QStringLiteral("&#36;")},
        {QChar('%'), QStringLiteral("&#37;")},     {QChar('?'), QStringLiteral("&#63;")},
        {QChar('='), QStringLiteral("&#61;")},     {QChar('@'), QStringLiteral("&#64;")},
        {QChar(0xA2), QStringLiteral("&#162;")},   {QChar(0xA3), QStringLiteral("&#163;")},
        {QChar(0x20AC), QStringLiteral("&#128;")}, {QChar('!'), QStringLiteral("&#33;")},
        {QChar('#'), QStringLiteral("&#35;")},     {QChar('/'), QStringLiteral("&#47;")},
        {QChar('\\'), QStringLiteral("&#92;")},
    };
    static const QString marker = QStringLiteral("[xSx]");
    QString s = Tex;
    s.replace(QStringLiteral("\r\n"), marker);
    QString out;
    out.reserve(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (QStringView(s).mid(i, marker.size()) == marker) {
            out += QStringLiteral("<br>");
            i += marker.size() - 1;
            continue;
        }
        const auto it = table.constFind(s.at(i));
        out += it == table.constEnd() ? QString(s.at(i)) : *it;
    }
    return out;
}

} // namespace core
