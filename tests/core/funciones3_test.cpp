// The notification mail routines against a real SMTP peer with STARTTLS and
// login, and the text-to-HTML table.
#include "core/Funciones3.h"
#include "platform/net/error.h"
#include "support/peers.h"
#include "support/test_server.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Each pair runs the whole conversion, so one row can pin several characters at once. Only the
// pair \r\n becomes <br>: in "a\rb\nc" the lone \r and the lone \n come out as they went in. The
// marker [xSx] also gives <br>, and a bare ampersand passes unchanged.
TEST(StringToHtml, Table)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a<br>b")},
        {QStringLiteral("Ñu ú > x"), QStringLiteral("&Ntilde;u &uacute; &gt; x")},
        {QStringLiteral("a & b"), QStringLiteral("a & b")},
        {QStringLiteral("\"€\""), QStringLiteral("&quote;&#128;&quote;")},
        {QStringLiteral("¿Qué? ¡Sí!"), QStringLiteral("&#191;Qu&eacute;&#63; &#161;S&iacute;&#33;")},
        {QStringLiteral("x[xSx]y"), QStringLiteral("x<br>y")},
        {QStringLiteral("a\rb\nc"), QStringLiteral("a\rb\nc")},
        {QStringLiteral("<p>=$%@#/\\"), QStringLiteral("&lt;p&gt;&#61;&#36;&#37;&#64;&#35;&#47;&#92;")},
        {QStringLiteral("ÁÉÍÓÚáéíóúüÜñ©®¢£"),
         QStringLiteral("&Aacute;&Eacute;&Iacute;&Oacute;&Uacute;&aacute;&eacute;&iacute;&oacute;&uacute;&uuml;&Uuml;"
                        "&ntilde;&copy;&reg;&#162;&#163;")},
    };
    for (const Case& c : cases) EXPECT_EQ(core::StringToHtml(c.in), c.out) << c.in.toStdString();
}

class SendMail : public ::testing::Test {
protected:
    SmtpPeer peer;
    // Writes the mail section of the settings that enviacorreo runs on. The port comes from the
    // peer, and both tests start the peer before calling this. The password is a parameter so that
    // a test can make it differ from the one the peer accepts.
    void configure(const QString& password, const QString& ca)
    {
        TestServer::instance().writeSettings({
            QStringLiteral("[correo_notificaciones]"),
            QStringLiteral("host=127.0.0.1"),
            QStringLiteral("puerto=%1").arg(peer.port()),
            QStringLiteral("usuario=notificaciones@montalbo.edu.mx"),
            QStringLiteral("password=%1").arg(password),
            QStringLiteral("segundo_destinatario=direccion@montalbo.edu.mx"),
            QStringLiteral("ca=%1").arg(ca),
            QStringLiteral("imagen_banner=https://img.example/banner.png"),
            QStringLiteral("imagen_logo=https://img.example/logo.png"),
            QStringLiteral("liga_fabricante=https://fabricante.example"),
            QStringLiteral("liga_institucion=https://institucion.example"),
        });
    }
};

TEST_F(SendMail, WrapsTheContentInTheTemplateForTwoRecipients)
{
    peer.start({true, QStringLiteral("notificaciones@montalbo.edu.mx"), QStringLiteral("clave-1"), false});
    configure(QStringLiteral("clave-1"), peer.caFile());
    Tfrmfunciones f;
    f.enviacorreo(QStringLiteral("<b>Evento: Conducta</b>"), QStringLiteral("orientacion@montalbo.edu.mx"));
    const auto mails = peer.mails();
    // Stops the test here when no mail arrived, because the lines below index mails[0].
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, QStringLiteral("notificaciones@montalbo.edu.mx"));
    // The call names one recipient; the second comes from segundo_destinatario in the settings.
    // The list comparison also fixes their order.
    EXPECT_EQ(mails[0].to, (QStringList{"orientacion@montalbo.edu.mx", "direccion@montalbo.edu.mx"}));
    const QByteArray& d = mails[0].data;
    // From may be the very first header, with no line break before it, hence the second
    // alternative.
    EXPECT_TRUE(d.contains("\r\nFrom: NUBRA <notificaciones@montalbo.edu.mx>\r\n") || d.startsWith("From: NUBRA <"));
    EXPECT_TRUE(d.contains("Subject: Notificaciones Sistema Aulario\r\n"));
    // The body starts four bytes after the start of the blank-line separator. Qt's default
    // decoding skips characters outside the base64 alphabet, so line breaks in the encoded body do
    // no harm.
    const QString html = QString::fromUtf8(QByteArray::fromBase64(d.mid(d.indexOf("\r\n\r\n") + 4)));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Evento: Conducta</b>")));
    // The placeholder must be gone in whatever letter case the template writes it.
    EXPECT_FALSE(html.contains(QStringLiteral("<contenido>"), Qt::CaseInsensitive));
    EXPECT_TRUE(html.contains(QStringLiteral("https://img.example/banner.png")));
    EXPECT_TRUE(html.contains(QStringLiteral("Notificaciones al padre de Familia")));
    EXPECT_TRUE(html.contains(QStringLiteral("https://institucion.example</a> | 2014")));
}

TEST_F(SendMail, AWrongPasswordEndsInTheSendError)
{
    peer.start({true, QStringLiteral("notificaciones@montalbo.edu.mx"), QStringLiteral("clave-1"), false});
    configure(QStringLiteral("otra"), peer.caFile());
    Tfrmfunciones f;
    try {
        f.enviacorreo(QStringLiteral("x"), QStringLiteral("orientacion@montalbo.edu.mx"));
        // Reached only when enviacorreo returns without throwing. The failure is not fatal, so the
        // check on the peer's mails still runs.
        ADD_FAILURE() << "sent";
    } catch (const net::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error al enviar el mensaje."));
    }
    EXPECT_TRUE(peer.mails().empty());
}

} // namespace
