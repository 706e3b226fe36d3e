#include "core/conexiones.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using testsupport::TestServer;

namespace {

// A listening socket on a loopback address, standing for a database server.
struct Listener {
    Listener(const char* address, int port, int backlog = 16)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(quint16(port));
        ::inet_pton(AF_INET, address, &sa.sin_addr);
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
        for (int i = 0; i < 8; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(quint16(port));
            ::inet_pton(AF_INET, address, &sa.sin_addr);
            ::connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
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
        Listener lan("127.0.0.2", port);
        Listener local("127.0.0.1", port);
        ASSERT_TRUE(lan.ok && local.ok);
        EXPECT_EQ(core::chooseServer("127.0.0.2", "db.example.org", port, 500), QStringLiteral("127.0.0.2"));
        EXPECT_EQ(core::chooseServer("127.0.0.3", "db.example.org", port, 500), QStringLiteral("localhost"));
        EXPECT_EQ(core::chooseServer("", "db.example.org", port, 500), QStringLiteral("localhost"));
    }
    EXPECT_EQ(core::chooseServer("127.0.0.2", "db.example.org", port, 500), QStringLiteral("db.example.org"));
    EXPECT_FALSE(core::puerto_abierto(QStringLiteral("not an address"), port, 500));
}

TEST(HostChoice, AProbeThatGetsNoAnswerGivesUpWithinItsTimeout)
{
    const int port = testsupport::freePort();
    Listener silent("127.0.0.5", port, 0);
    ASSERT_TRUE(silent.ok);
    silent.fillQueue("127.0.0.5", port);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(core::chooseServer("127.0.0.5", "db.example.org", port, 300), QStringLiteral("db.example.org"));
    EXPECT_LT(t.elapsed(), 3000);
}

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
    const QString documento = QStringLiteral("1'); DELETE FROM log; --");
    dm->log(modulo, documento, QStringLiteral("ALTAS"));
    dm->log(QStringLiteral("Alumnos"), QStringLiteral("-"), QStringLiteral("CAMBIOS"));

    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT usuario, fecha, modulo, documento, tipo_mov FROM log ORDER BY id")).open();
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.field("usuario").str(), QStringLiteral("capturista"));
    EXPECT_EQ(q.field("modulo").str(), modulo);
    EXPECT_EQ(q.field("documento").str(), documento);
    EXPECT_EQ(q.field("tipo_mov").str(), QStringLiteral("ALTAS"));
    const QDateTime first = q.field("fecha").dateTime();
    EXPECT_LE(qAbs(first.secsTo(QDateTime::currentDateTime())), 5);
    q.next();
    EXPECT_LE(first.secsTo(q.field("fecha").dateTime()), 1);
}

} // namespace
