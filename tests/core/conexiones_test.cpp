/*
 * Checks how the data module finds its database server, with which limits and protection it
 * connects, and how it writes the log. Host choice is tried against bare sockets on loopback
 * addresses, the other parts against the real test server, a relay to it or a peer that imitates
 * one. Settings are read when a Tdm is constructed, so the tests write them first and build a
 * module of their own afterwards. Constructing one also changes sesion.servidor, which is shared
 * by the whole program; the tests that do so put both the settings and that value back at the end.
 */
#include "core/conexiones.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/auth_switch_peer.h"
#include "support/peers.h"
#include "support/tcp_relay.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using testsupport::TestServer;

namespace {

// A listening socket on a loopback address, standing for a database server.
struct Listener {
    // Never accepts a connection. The kernel completes the handshake for a listening socket by
    // itself, which is all a probe for an open port needs.
    Listener(const char* address, int port, int backlog = 16)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Lets the port be bound again at once, even if connections from an earlier use are still
        // winding down.
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(quint16(port));
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        // A constructor cannot use ASSERT, so the outcome is kept in `ok` and the test must check
        // it before relying on the listener.
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd, backlog) == 0;
    }
    ~Listener()
    {
        for (int c : clients) ::close(c);
        ::close(fd);
    }
    // Connections that are never accepted, until the queue is full and a new
    // connect gets no answer.
    void fillQueue(const char* address, int port)
    {
        // Eight attempts are more than a backlog of 0 can hold. They are non-blocking, since the
        // later ones would otherwise wait here for an answer that does not come.
        for (int i = 0; i < 8; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(quint16(port));
            ::inet_pton(AF_INET, address, &sa.sin_addr);
            ::connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
            // Kept open until the destructor runs: a closed client would no longer help to keep
            // the queue full.
            clients.push_back(c);
            ::usleep(20000);
        }
    }
    int fd = -1;
    bool ok = false;
    std::vector<int> clients;
};

TEST(HostChoice, PrefersTheLanServerThenThisWorkstationThenTheInternetHost)
{
    const int port = testsupport::freePort();
    {
        // Both listeners use the same port and differ only in address, because chooseServer takes
        // a single port for all the hosts.
        Listener lan("127.0.0.2", port);
        Listener local("127.0.0.1", port);
        ASSERT_TRUE(lan.ok && local.ok);
        EXPECT_EQ(core::chooseServer("127.0.0.2", "db.example.org", port, 500), QStringLiteral("127.0.0.2"));
        EXPECT_EQ(core::chooseServer("127.0.0.3", "db.example.org", port, 500), QStringLiteral("localhost"));
        EXPECT_EQ(core::chooseServer("", "db.example.org", port, 500), QStringLiteral("localhost"));
    }
    // The block above has closed both listeners. The internet host is now the answer although
    // nothing listens for it here: it is the last resort.
    EXPECT_EQ(core::chooseServer("127.0.0.2", "db.example.org", port, 500), QStringLiteral("db.example.org"));
    EXPECT_FALSE(core::puerto_abierto(QStringLiteral("not an address"), port, 500));
}

// A closed port refuses at once, but a full queue stays silent, and only the probe's own time
// limit can end that wait.
TEST(HostChoice, AProbeThatGetsNoAnswerGivesUpWithinItsTimeout)
{
    const int port = testsupport::freePort();
    Listener silent("127.0.0.5", port, 0);
    ASSERT_TRUE(silent.ok);
    silent.fillQueue("127.0.0.5", port);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(core::chooseServer("127.0.0.5", "db.example.org", port, 300), QStringLiteral("db.example.org"));
    // Ten times the 300 ms limit, so a slow machine does not fail the test, while a wait left to
    // the system's much longer connect timeout would.
    EXPECT_LT(t.elapsed(), 3000);
}

// The database connections' limits come from the settings, with defaults
// above the longest statement; a shorter read limit ends a longer statement
// as a lost connection, and keepalive probes start after the set silence.
TEST(DatabaseLimits, EveryConnectionTakesItsTimeOutsAndKeepaliveFromTheSettings)
{
    struct Case {
        const char* name;
        QStringList lines;
        int read, write, keepAlive;
    };
    // The second row uses three different values, so two settings swapped by mistake would show.
    const Case cases[] = {
        {"defaults", {}, 120, 120, 15},
        {"set", {"tiempo_lectura_s=1", "tiempo_escritura_s=9", "keepalive_s=7"}, 1, 9, 7},
    };
    const QString server = sesion.servidor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the Tdm below, which takes its limits from the settings as it is built.
        TestServer::instance().writeSettings(c.lines);
        Tdm module;
        for (db::Connection* k : {&module.CONEXION_COLEGIO, &module.CONEXION_PRINCIPAL, &module.CONEXION_KVR,
                                  &module.Conexion_Brezal_Emp, &module.CONEXION_LIME_SURVEY, &module.Facturacion}) {
            EXPECT_EQ(k->params().readTimeoutSec, c.read) << k->name().toStdString();
            EXPECT_EQ(k->params().writeTimeoutSec, c.write) << k->name().toStdString();
            EXPECT_EQ(k->params().keepAliveSec, c.keepAlive) << k->name().toStdString();
        }
        db::Query q(module.CONEXION_KVR);
        // The socket exists only once the connection is open; params() above shows what was asked
        // for, the socket options show what took effect.
        q.sql(QStringLiteral("SELECT 1 AS uno")).open();
        int fd = -1, on = 0, idle = 0;
        socklen_t len = sizeof on;
        ASSERT_EQ(mariadb_get_infov(module.CONEXION_KVR.handle(), MARIADB_CONNECTION_SOCKET, &fd), 0);
        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &len);
        // getsockopt writes the size back into len, so it is set again before the second call.
        len = sizeof idle;
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &len);
        EXPECT_EQ(on, 1);
        EXPECT_EQ(idle, c.keepAlive);
        // Runs only for the row with a limit of 1 second, where SLEEP(3) is sure to outlast it.
        // With the default of 120 the statement would simply finish.
        if (c.read < 3) {
            try {
                q.sql(QStringLiteral("SELECT SLEEP(3) AS s")).open();
                ADD_FAILURE() << "a statement longer than the read limit was waited for";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.isLostConnection()) << e.code();
            }
        }
    }
    TestServer::instance().writeSettings();
    sesion.servidor = server;
}

// Every connection of a data module made from the settings: how many opened,
// and whether each that opened uses TLS.
struct Opened {
    int count = 0;
    // Starts as true and stays so when nothing opens, so it means something only together with
    // count.
    bool allTls = true;
};
Opened openEveryConnection()
{
    Tdm module;
    Opened r;
    for (db::Connection* k : {&module.CONEXION_COLEGIO, &module.CONEXION_PRINCIPAL, &module.CONEXION_KVR,
                              &module.Conexion_Brezal_Emp, &module.CONEXION_LIME_SURVEY, &module.Facturacion}) {
        // Caught one by one, so a connection that fails does not keep the others from being tried.
        try {
            k->open();
            ++r.count;
            r.allTls = r.allTls && k->usesTls();
        } catch (const db::Error&) { }
    }
    return r;
}

// A server that offers TLS with a certificate of a private CA, which the
// system does not trust: over the internet host, and with tls_requerido, a
// session is TLS with that certificate verified, host name included, or none.
TEST(DatabaseTls, TheInternetHostAndARequiredTlsTakeOnlyAVerifiedServer)
{
    auto& server = TestServer::instance();
    QTemporaryDir dir;
    const testsupport::TestCa ca = testsupport::makeTestCa(
        dir.path() + QStringLiteral("/ca"), QStringLiteral("Nubra Test CA"), QStringLiteral("IP:127.0.0.2"));
    server.restart({QStringLiteral("--ssl-ca=") + ca.ca, QStringLiteral("--ssl-cert=") + ca.cert,
                    QStringLiteral("--ssl-key=") + ca.key});
    // The internet host: answered on an address of its own, the LAN and this
    // workstation's port closed, so the data module picks it.
    testsupport::TcpRelay named(server.port(), "127.0.0.2");
    // Leads to the same server and certificate as the other relay. Only the address differs, so a
    // refusal here comes from the check of the host name.
    testsupport::TcpRelay unnamed(server.port(), "127.0.0.3");
    const auto internet = [](const testsupport::TcpRelay& r, const char* host) {
        return QStringList{QStringLiteral("servidor_internet=%1").arg(QLatin1String(host)),
                           QStringLiteral("puerto_bd=%1").arg(r.port())};
    };
    const QString caLine = QStringLiteral("tls_ca=") + ca.ca;
    struct Case {
        const char* name;
        QStringList lines;
        bool opens;
    };
    const Case cases[] = {
        {"this workstation's server, nothing asked", {}, true},
        {"internet host, the system's CAs", internet(named, "127.0.0.2"), false},
        {"internet host, its CA", internet(named, "127.0.0.2") << caLine, true},
        {"internet host its certificate does not name", internet(unnamed, "127.0.0.3") << caLine, false},
        {"tls_requerido, the system's CAs", {QStringLiteral("tls_requerido=true")}, false},
        {"tls_requerido, its CA", {QStringLiteral("tls_requerido=true"), caLine}, true},
    };
    const QString servidor = sesion.servidor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.writeSettings(c.lines);
        const Opened o = openEveryConnection();
        // All six or none: a single connection that opened without the verified certificate would
        // be enough to fail.
        EXPECT_EQ(o.count, c.opens ? 6 : 0);
        // The first row asks for no TLS, so only its count is checked.
        if (c.opens && !c.lines.isEmpty()) {
            EXPECT_TRUE(o.allTls);
        }
    }
    server.writeSettings();
    sesion.servidor = servidor;
}

// A stranger posing as the database server asks for the clear-text login
// method, in its greeting or by a switch: the password is never sent, on the
// LAN as anywhere.
TEST(DatabaseLogin, AServerAskingForTheClearTextMethodNeverGetsThePassword)
{
    using testsupport::AuthSwitchPeer;
    auto& server = TestServer::instance();
    const QString servidor = sesion.servidor;
    for (const AuthSwitchPeer::Ask ask : {AuthSwitchPeer::Ask::InGreeting, AuthSwitchPeer::Ask::BySwitch}) {
        SCOPED_TRACE(ask == AuthSwitchPeer::Ask::InGreeting ? "in the greeting" : "by a switch");
        AuthSwitchPeer stranger(ask);
        server.writeSettings({QStringLiteral("puerto_bd=%1").arg(stranger.port())}, QStringLiteral("127.0.0.1"));
        {
            Tdm module;
            // Makes sure the module really picked the stranger. Otherwise the failed login below
            // would prove nothing about the password.
            ASSERT_EQ(sesion.servidor, QStringLiteral("127.0.0.1"));
            EXPECT_THROW(module.CONEXION_KVR.open(), db::Error);
        }
        EXPECT_GE(stranger.greeted(), 2) << "the probe and the login reach the stranger";
        // Searches the raw bytes the stranger received, so the password would be found in
        // whichever packet it was sent.
        EXPECT_FALSE(stranger.received().contains(server.password().toUtf8()));
    }
    server.writeSettings();
    sesion.servidor = servidor;
}

// The log is written through dm into the unit's own database, so the unit has to be set before a
// test logs anything. The user name comes from the session, not from the call.
class AuditLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::createProgramForms();
        TestServer::instance().resetData();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        sesion.username = QStringLiteral("capturista");
    }
};

TEST_F(AuditLog, StoresTextsVerbatimAndRunsNothingTheyContain)
{
    const QString modulo = QStringLiteral("Catalogo \"Niveles\" d'Arc");
    // Pasted into a statement as it is, this text would close the value and the bracket, empty the
    // table and comment out the rest.
    const QString document = QStringLiteral("1'); DELETE FROM log; --");
    dm->log(modulo, document, QStringLiteral("ALTAS"));
    dm->log(QStringLiteral("Alumnos"), QStringLiteral("-"), QStringLiteral("CAMBIOS"));

    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT usuario, fecha, modulo, documento, tipo_mov FROM log ORDER BY id")).open();
    // Two rows mean the DELETE inside the first text was stored and not run, and that the second
    // entry was still written normally.
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.field("usuario").str(), QStringLiteral("capturista"));
    EXPECT_EQ(q.field("modulo").str(), modulo);
    EXPECT_EQ(q.field("documento").str(), document);
    EXPECT_EQ(q.field("tipo_mov").str(), QStringLiteral("ALTAS"));
    const QDateTime first = q.field("fecha").dateTime();
    // The log time is compared with this machine's clock, with five seconds to spare for a slow
    // run.
    EXPECT_LE(qAbs(first.secsTo(QDateTime::currentDateTime())), 5);
    q.next();
    EXPECT_LE(first.secsTo(q.field("fecha").dateTime()), 1);
}

} // namespace
