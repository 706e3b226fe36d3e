// The outside-service layer against real peers on 127.0.0.1: the web panel's
// form POST, the plain GET, and SMTP with STARTTLS and login.
#include "platform/net/http_form.h"
#include "platform/net/http_get.h"
#include "platform/net/smtp.h"
#include "support/peers.h"
#include "support/test_server.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// One PanelPeer serves the whole suite, started once and stopped at the end. Since it is shared,
// SetUp clears the replies and recorded requests, so that the counts a test checks are its own.
class PanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer().start(); }
    static void TearDownTestSuite() { peer().stop(); }
    static PanelPeer& peer()
    {
        static PanelPeer p;
        return p;
    }
    void SetUp() override
    {
        peer().clearReplies();
        peer().clearRequests();
    }
};

TEST_F(PanelTest, SendsTheFieldsInOrderAndReturnsTheReply)
{
    peer().reply(QStringLiteral("/panel/alta.php"), QStringLiteral("TRUE\r\n"));
    // The base ends in a slash and the posted path begins with one. The path check below proves
    // that they join as one slash and not two.
    net::HttpForm http(peer().url() + QStringLiteral("/"), 3000, 5000);
    const QString r =
        http.post(QStringLiteral("/panel/alta.php"), {{QStringLiteral("nombre"), QStringLiteral("JOSÉ MARÍA")},
                                                      {QStringLiteral("apell"), QStringLiteral("PEÑA NÚÑEZ")},
                                                      {QStringLiteral("email"), QString()},
                                                      {QStringLiteral("apell"), QStringLiteral("otra")}});
    // The reply comes back untrimmed, line break included, so callers must allow for it when they
    // compare.
    EXPECT_EQ(r, QStringLiteral("TRUE\r\n"));
    const auto reqs = peer().requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, QStringLiteral("/panel/alta.php"));
    // The repeated name is sent twice in its place and the null email still goes out as a field. A
    // map of fields would lose both the order and the second "apell".
    EXPECT_EQ(reqs[0].names(), (QStringList{"nombre", "apell", "email", "apell"}));
    EXPECT_EQ(reqs[0].field(QStringLiteral("nombre")), QStringLiteral("JOSÉ MARÍA"));
    // For a repeated name, field() gives the first value.
    EXPECT_EQ(reqs[0].field(QStringLiteral("apell")), QStringLiteral("PEÑA NÚÑEZ"));
}

TEST_F(PanelTest, FailuresAreErrors)
{
    struct Case {
        const char* name;
        int status;
        double stall;
        bool closed;
    };
    const Case cases[] = {
        {"http error status", 500, 0, false},
        {"stalled peer", 200, 10, false},
        {"refused connection", 200, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body reads TRUE in each case, so a 500 whose text looks like success must still
        // throw.
        peer().reply(QStringLiteral("/x"), QStringLiteral("TRUE"), c.status, c.stall);
        const QString url = c.closed ? QStringLiteral("http://127.0.0.1:%1").arg(freePort()) : peer().url();
        net::HttpForm http(url, 1000, 1500);
        EXPECT_THROW(http.post(QStringLiteral("/x"), {{QStringLiteral("a"), QStringLiteral("b")}}), net::Error);
    }
}

// Plain http to another machine would carry the panel's mailbox passwords and
// the CURP look-up's personal data in the clear: refused before any traffic.
// Were anything sent, it would go to the loopback peer set as the proxy.
TEST_F(PanelTest, PlainHttpToAnotherMachineIsRefusedBeforeConnecting)
{
    // The environment belongs to the whole process, so the old proxy is kept to be put back for
    // later tests.
    const QByteArray proxy = qgetenv("http_proxy");
    qputenv("http_proxy", peer().url().toLatin1());
    qunsetenv("no_proxy");
    net::HttpForm http(QStringLiteral("http://192.0.2.10"), 1000, 1500);
    EXPECT_THROW(http.post(QStringLiteral("/panel/alta.php"), {{QStringLiteral("passmail"), QStringLiteral("x")}}),
                 net::Error);
    EXPECT_THROW(net::httpGet(QUrl(QStringLiteral("http://192.0.2.10/fe/crea_pdf.php")), 2), net::Error);
    // A null value means the variable was not set at all. It is then removed again, since an empty
    // proxy setting is not the same as none.
    if (proxy.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", proxy);
    // Has to be checked before the post below, which does reach this peer and would be recorded.
    EXPECT_TRUE(peer().requests().empty());
    // This machine's plain http (the demo's panel) stays allowed.
    EXPECT_EQ(net::HttpForm(peer().url(), 1000, 1500)
                  .post(QStringLiteral("/x"), {{QStringLiteral("a"), QStringLiteral("b")}}),
              QStringLiteral("TRUE"));
}

// An https address that redirects to plain http: the panel's form follows no
// redirect, the GET none to http; nothing reaches the http address.
TEST_F(PanelTest, NoRedirectLeadsFromHttpsToPlainHttp)
{
    QTemporaryDir dir;
    const TestCa ca = makeTestCa(dir.path(), QStringLiteral("Nubra Test CA"));
    PanelPeer secure;
    secure.start(&ca);
    // The redirect points at the suite's plain peer, which answers TRUE to paths with no reply
    // set. A client that followed it would therefore succeed, and the throws expected below would
    // be missing.
    secure.reply(QStringLiteral("/x"), QStringLiteral("movido"), 302, 0, peer().url() + QStringLiteral("/x"));
    net::HttpForm form(secure.url(), 3000, 5000, ca.ca);
    EXPECT_THROW(form.post(QStringLiteral("/x"), {{QStringLiteral("passmail"), QStringLiteral("x")}}), net::Error);
    EXPECT_THROW(net::httpGet(QUrl(secure.url() + QStringLiteral("/x")), 5, ca.ca), net::Error);
    // Both requests did arrive over TLS, so the errors come from the redirect and not from a
    // failed handshake.
    EXPECT_EQ(secure.requests().size(), 2u);
    EXPECT_TRUE(peer().requests().empty());
    // The same form and CA succeed on a path without a redirect, which rules out the certificate
    // as the cause of the errors above.
    EXPECT_EQ(form.post(QStringLiteral("/y"), {{QStringLiteral("a"), QStringLiteral("b")}}), QStringLiteral("TRUE"));
    EXPECT_EQ(net::httpGet(QUrl(secure.url() + QStringLiteral("/y")), 5, ca.ca).body, QByteArray("TRUE"));
    secure.stop();
}

// The body of a received single-part message, decoded.
QString htmlBody(const QByteArray& raw)
{
    // The first blank line ends the headers, and 4 skips its two CRLF pairs. The message must have
    // one. Line breaks within the base64 text need no removal, because fromBase64 skips characters
    // outside its alphabet.
    const qsizetype at = raw.indexOf("\r\n\r\n");
    return QString::fromUtf8(QByteArray::fromBase64(raw.mid(at + 4)));
}

// Returns the first header of that exact name, case included, or a null string if there is none.
// Only the head is searched, so part headers inside a multipart body are not found.
QString header(const QByteArray& raw, const char* name)
{
    QString head = QString::fromUtf8(raw.left(raw.indexOf("\r\n\r\n")));
    // A folded header continues on a line that begins with a space. Joining those lines first lets
    // the loop below see the value whole: two encoded words on two lines become one line with a
    // space between them.
    head.replace(QStringLiteral("\r\n "), QStringLiteral(" "));
    const QString key = QLatin1String(name) + QStringLiteral(": ");
    for (const QString& line : head.split(QStringLiteral("\r\n")))
        if (line.startsWith(key)) return line.mid(key.size());
    return QString();
}

// RFC 2047 words (as folded by header()) back to text.
QString decodeWords(const QString& h)
{
    // Bytes of all words are joined before the UTF-8 decoding, so a character split across two
    // words still comes out right.
    QByteArray bytes;
    // "=?UTF-8?B?" is 10 characters and "?=" is 2. For "=?UTF-8?B?w7E=?=", 16 long, mid(10, 4)
    // gives "w7E=", which decodes to ñ. A word in any other form returns a marked text, so the
    // comparison fails and shows the raw header.
    for (const QString& w : h.split(' '))
        if (w.startsWith(QStringLiteral("=?UTF-8?B?")) && w.endsWith(QStringLiteral("?=")))
            bytes += QByteArray::fromBase64(w.mid(10, w.size() - 12).toLatin1());
        else
            return QStringLiteral("not encoded: ") + h;
    return QString::fromUtf8(bytes);
}

net::MailMessage notice()
{
    net::MailMessage m;
    m.fromName = QStringLiteral("NUBRA");
    m.fromAddress = QStringLiteral("avisos@montalbo.edu.mx");
    m.to = QStringList{QStringLiteral("padre@example.mx"), QStringLiteral("copia@montalbo.edu.mx")};
    // Accented letters force encoding, and the length exceeds the 75 characters allowed to one
    // encoded word, so folding is exercised too.
    m.subject =
        QStringLiteral("Notificación de evento: ñandú y pingüino, una línea bastante larga para partirse en dos");
    m.html = QStringLiteral("<p>Evento &aacute;</p>");
    return m;
}

// The peer is built for each test but not started: a test picks its options, calls start(), and
// only then asks server() for settings, which take the port from the peer.
class MailTest : public ::testing::Test {
protected:
    SmtpPeer peer;
    // The default password is the one tlsLogin() accepts, and the CA file is the peer's own, so an
    // unchanged server() is expected to connect and log in.
    net::SmtpServer server(const QString& password = QStringLiteral("s3creta"))
    {
        net::SmtpServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = peer.port();
        s.user = QStringLiteral("avisos@montalbo.edu.mx");
        s.password = password;
        s.caFile = peer.caFile();
        return s;
    }
    SmtpPeer::Options tlsLogin()
    {
        // In order: STARTTLS offered, user, password, and whether the listener stays silent.
        return {true, QStringLiteral("avisos@montalbo.edu.mx"), QStringLiteral("s3creta"), false};
    }
};

TEST_F(MailTest, OneMessageReachesBothRecipientsOverStartTlsAndLogin)
{
    peer.start(tlsLogin());
    net::Smtp::send(server(), notice());
    const auto mails = peer.mails();
    // One mail with two recipients, not one mail for each.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, QStringLiteral("avisos@montalbo.edu.mx"));
    EXPECT_EQ(mails[0].to, (QStringList{"padre@example.mx", "copia@montalbo.edu.mx"}));
    EXPECT_EQ(header(mails[0].data, "From"), QStringLiteral("NUBRA <avisos@montalbo.edu.mx>"));
    EXPECT_EQ(decodeWords(header(mails[0].data, "Subject")), notice().subject);
    EXPECT_TRUE(header(mails[0].data, "Content-Type").startsWith(QStringLiteral("text/html; charset=UTF-8")));
    EXPECT_EQ(htmlBody(mails[0].data), notice().html);
    EXPECT_FALSE(mails[0].data.contains("\n\n")) << "bare line feeds";
}

TEST_F(MailTest, RelatedAlternativeWithoutTlsOrLogin)
{
    peer.start({false, QString(), QString(), false});
    net::MailMessage m = notice();
    m.body = net::MailMessage::Body::RelatedAlternative;
    m.plainText = QStringLiteral("Notificaciones");
    net::SmtpServer s = server();
    // STARTTLS must be turned off explicitly: settings that leave it on end in kConnectError
    // against a server without it, as the failure cases below show.
    s.startTls = false;
    // The password stays set, so it is the empty user that leaves the login out.
    s.user.clear();
    net::Smtp::send(s, m);
    const auto mails = peer.mails();
    ASSERT_EQ(mails.size(), 1u);
    const QByteArray& d = mails[0].data;
    EXPECT_TRUE(
        header(d, "Content-Type").startsWith(QStringLiteral("multipart/related; type=\"multipart/alternative\"")));
    const qsizetype alt = d.indexOf("Content-Type: multipart/alternative");
    const qsizetype plain = d.indexOf("Content-Type: text/plain");
    const qsizetype html = d.indexOf("Content-Type: text/html");
    // In multipart/alternative a reader prefers the last part it can show, so HTML has to follow
    // the plain text. A part that is absent gives -1 and fails the chain as well.
    EXPECT_TRUE(alt > 0 && plain > alt && html > plain);
    EXPECT_TRUE(d.contains(QByteArray("Notificaciones").toBase64()));
}

TEST_F(MailTest, FailuresEndInTheirErrorWithNothingDelivered)
{
    struct Case {
        const char* name;
        SmtpPeer::Options peer;
        bool stopPeer;
        bool wrongPassword;
        bool otherCa;
        const QString* error;
    };
    const QString& connect = net::kConnectError;
    const QString& sendError = net::kSendError;
    // The error tells how far the session got. A wrong password is noticed after the connection
    // stands, so it ends in kSendError; a missing or silent listener, absent STARTTLS or an
    // untrusted certificate ends in kConnectError.
    const Case cases[] = {
        {"wrong password", tlsLogin(), false, true, false, &sendError},
        {"no listener", tlsLogin(), true, false, false, &connect},
        {"listener that never answers", {true, {}, {}, true}, false, false, false, &connect},
        {"server without STARTTLS",
         {false, QStringLiteral("avisos@montalbo.edu.mx"), QStringLiteral("s3creta"), false},
         false,
         false,
         false,
         &connect},
        {"certificate of another CA", tlsLogin(), false, false, true, &connect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpPeer p;
        p.start(c.peer);
        net::SmtpServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = p.port();
        s.user = QStringLiteral("avisos@montalbo.edu.mx");
        s.password = c.wrongPassword ? QStringLiteral("otra") : QStringLiteral("s3creta");
        s.caFile = c.otherCa ? p.otherCaFile() : p.caFile();
        // Bounds the case of the silent listener, which would otherwise depend on the default
        // limit.
        s.totalTimeoutMs = 20000;
        // The port was read while the peer was up, so after the stop it is a port with nobody
        // listening.
        if (c.stopPeer) p.stop();
        try {
            net::Smtp::send(s, notice());
            ADD_FAILURE() << "sent";
        } catch (const net::Error& e) {
            EXPECT_EQ(e.message(), *c.error);
            EXPECT_FALSE(e.message().contains(QStringLiteral("s3creta")));
        }
        if (!c.stopPeer) {
            EXPECT_TRUE(p.mails().empty());
        }
    }
}

TEST_F(MailTest, LineBreaksInAddressesOrSubjectAreRefusedBeforeConnecting)
{
    // The peer is up and would accept the login, so a refusal can only come from the check of the
    // message.
    peer.start(tlsLogin());
    struct Case {
        const char* name;
        void (*spoil)(net::MailMessage&);
    };
    // Covers the three forms of a break: CRLF, a lone LF and a lone CR. The first would add a Bcc
    // header and the second a further recipient command.
    const Case cases[] = {
        {"subject", [](net::MailMessage& m) { m.subject += QStringLiteral("\r\nBcc: x@y.mx"); }},
        {"recipient", [](net::MailMessage& m) { m.to[0] += QStringLiteral("\nRCPT TO:<x@y.mx>"); }},
        {"sender", [](net::MailMessage& m) { m.fromAddress += QStringLiteral("\r"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new message each time, so that one case's damage does not make the next one pass.
        net::MailMessage m = notice();
        c.spoil(m);
        try {
            net::Smtp::send(server(), m);
            ADD_FAILURE() << "sent";
        } catch (const net::Error& e) {
            EXPECT_EQ(e.message(), net::kSendError);
        }
    }
    EXPECT_TRUE(peer.mails().empty());
}

} // namespace
