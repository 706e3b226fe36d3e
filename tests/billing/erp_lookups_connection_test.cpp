// The ERP look-ups over a connection to a Firebird server of the test's own
// on loopback, seen through a relay that records every byte: which login
// method and wire the connection accepts, how long it waits for the server,
// and which socket takes its keepalive.
#include "billing/dmm.h"
#include "billing/erp_lookups.h"
#include "platform/db/retry.h"
#include "platform/errors.h"
#include "support/erp_file.h"
#include "support/test_server.h"
#include <QByteArray>
#include <QDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

int loopbackSocketTo(int port, const char* address = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &sa.sin_addr);
    sa.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Relays loopback connections to a server port and keeps what crossed each
// way. `onAccept` runs on the relay's thread for each connection, before it
// reaches the server.
class RecordingErpRelay {
public:
    explicit RecordingErpRelay(int serverPort, std::function<void()> onAccept = {})
        : serverPort_(serverPort), onAccept_(std::move(onAccept))
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), len) != 0 || ::listen(listenFd_, 8) != 0
            || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            throw std::runtime_error("the recording relay cannot listen");
        port_ = ntohs(sa.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~RecordingErpRelay()
    {
        stop_ = true;
        acceptor_.join();
        for (std::thread& t : pumps_) t.join();
        ::close(listenFd_);
    }
    RecordingErpRelay(const RecordingErpRelay&) = delete;
    RecordingErpRelay& operator=(const RecordingErpRelay&) = delete;

    int port() const { return port_; }
    QByteArray fromClient() const
    {
        const std::lock_guard<std::mutex> l(lock_);
        return fromClient_;
    }
    QByteArray fromServer() const
    {
        const std::lock_guard<std::mutex> l(lock_);
        return fromServer_;
    }

private:
    void acceptLoop()
    {
        while (!stop_) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listenFd_, nullptr, nullptr);
            if (client < 0) continue;
            if (onAccept_) onAccept_();
            pumps_.emplace_back([this, client] { pump(client); });
        }
    }
    void pump(int client)
    {
        const int server = loopbackSocketTo(serverPort_);
        char buf[65536];
        while (!stop_ && server >= 0) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            bool closed = false;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    closed = true;
                    break;
                }
                {
                    const std::lock_guard<std::mutex> l(lock_);
                    (i == 0 ? fromClient_ : fromServer_).append(buf, n);
                }
                if (::write(i == 0 ? server : client, buf, size_t(n)) != n) closed = true;
            }
            if (closed) break;
        }
        if (server >= 0) ::close(server);
        ::close(client);
    }

    int serverPort_;
    std::function<void()> onAccept_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    QByteArray fromClient_, fromServer_;
    std::thread acceptor_;
    std::vector<std::thread> pumps_;
};

// What the legacy login sends for the test server's password: its DES crypt
// with the legacy salt "9z", the salt left off.
const QByteArray kLegacyHash = QByteArrayLiteral("YwWtbhb/iJU");
const QString kArticle = QStringLiteral("LIBRO MATEMATICAS 1");

// A stranger, or a server older than Firebird 3, offers the legacy login and
// no encryption: without the setting the look-up is served as before (the
// hash and the rows cross in the clear); with it the connection is refused
// before the hash is sent. A current server is reached with the setting, and
// its rows cross encrypted.
TEST(ErpConnectionProtection, TheSettingRefusesTheLegacyLoginAndAClearWire)
{
    struct Case {
        const char* name;
        ErpServer::Login server;
        bool required;
        bool served;
        bool hashSent;
        bool rowsInTheClear;
    };
    const std::vector<Case> cases = {
        {"legacy server, setting off", ErpServer::Login::Legacy, false, true, true, true},
        {"legacy server, setting on", ErpServer::Login::Legacy, true, false, false, false},
        {"current server, setting on", ErpServer::Login::Current, true, true, false, false},
        {"current server, setting off", ErpServer::Login::Current, false, true, false, false},
    };
    const erp::Params file = erpFile(QStringLiteral("erp-protegida"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErpServer server(c.server);
        const erp::Params served = server.params(file);
        RecordingErpRelay relay(served.port);
        // The connection as the program makes it from the settings file; off is the default.
        QStringList lines = {
            QStringLiteral("erp_servidor=%1").arg(served.host), QStringLiteral("erp_puerto=%1").arg(relay.port()),
            QStringLiteral("erp_base=%1").arg(served.database), QStringLiteral("erp_usuario=%1").arg(served.user),
            QStringLiteral("erp_password=%1").arg(served.password)};
        if (c.required) lines << QStringLiteral("erp_cifrado_requerido=true");
        TestServer::instance().writeSettings(lines);
        erp::Database erp;
        erp.setParams(TDMM::parameters());
        TestServer::instance().writeSettings();
        QString name;
        try {
            name = billing::NombreArticulo(erp, 101);
            EXPECT_TRUE(c.served) << "served over a login or wire the setting refuses";
        } catch (const erp::Error& e) {
            EXPECT_FALSE(c.served) << e.what();
        }
        erp.close();
        EXPECT_EQ(name, c.served ? kArticle : QString());
        EXPECT_EQ(relay.fromClient().contains(kLegacyHash), c.hashSent);
        EXPECT_EQ(relay.fromServer().contains(kArticle.toUtf8()), c.rowsInTheClear);
    }
}

} // namespace

namespace {

// The read limit bounds each wait for the server, as the MariaDB
// connections' does: a healthy server that sends a long result slowly, each
// part sooner than the limit, is read to its end however long the whole
// takes; one that keeps the statement's first answer past the limit is
// cancelled there and told so, and the connection goes on; one stopped in
// the middle of the result (it answers not even the cancel) ends the
// look-up as a lost connection, and the next one connects again.
TEST(ErpReadLimit, BoundsEachWaitNotTheWholeResult)
{
    struct Case {
        const char* name;
        int rows, rowMs, firstMs;
        int stopAfterMs; // 0: the server is not stopped
        QString told;    // empty: every row read
        double within;   // seconds past the limit at most, when told
    };
    const std::vector<Case> cases = {
        {"rows slower in total than the limit, each sooner", 24, 100, 100, 0, QString(), 0},
        {"a first row later than the limit", 1, 100, 4000, 0, db::timeOutText(), 1.5},
        {"the server stopped in the middle of the result", 24, 100, 100, 600, db::lostConnectionText(), 3.5},
    };
    ErpServer server;
    erp::Params p = server.params(
        erpFile(QStringLiteral("erp-lenta"), {QStringLiteral("rows.sql"), QStringLiteral("slow_rows.sql")}));
    p.readTimeoutSec = 1;
    erp::Database erp;
    erp.setParams(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        erp::Query q(erp);
        q.sql(QStringLiteral("SELECT N, PAD FROM SLOW_ROWS(?, ?, 8000, ?)"))
            .param(qint64(c.rows))
            .param(qint64(c.rowMs))
            .param(qint64(c.firstMs));
        std::atomic<bool> ended{false};
        // Stops the server once rows are coming; lets it go on after the
        // look-up ended (or after a while, if it never does).
        std::thread stopper([&] {
            if (c.stopAfterMs <= 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.stopAfterMs));
            server.pause();
            for (int i = 0; i < 200 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            server.resume();
        });
        const auto start = std::chrono::steady_clock::now();
        QString told;
        try {
            q.open();
        } catch (const erp::Error& e) {
            told = errors::userText(e);
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ended = true;
        stopper.join();
        EXPECT_EQ(told, c.told);
        if (c.told.isEmpty()) {
            EXPECT_EQ(q.rowCount(), c.rows);
            EXPECT_GT(took, p.readTimeoutSec + 1.0) << "the whole result within the limit shows nothing";
        } else {
            EXPECT_LT(took, p.readTimeoutSec + c.within);
        }
        // The statement alone was ended, or the attachment dropped: the next look-up is answered.
        EXPECT_EQ(billing::NombreArticulo(erp, 101), kArticle);
    }
}

} // namespace

namespace {

int socketOption(int fd, int level, int name)
{
    int v = -1;
    socklen_t len = sizeof v;
    ::getsockopt(fd, level, name, &v, &len);
    return v;
}

// This process's socket connected to `address`:`port`, other than `besides`, or -1.
int socketConnectedTo(const char* address, int port, int besides)
{
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& e : entries) {
        const int fd = e.toInt();
        struct stat st { };
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (fd == besides || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)
            || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET)
            continue;
        in_addr want{};
        ::inet_pton(AF_INET, address, &want);
        if (ntohs(peer.sin_port) == port && peer.sin_addr.s_addr == want.s_addr) return fd;
    }
    return -1;
}

// Keepalive goes on the ERP connection's own socket alone: a socket that
// another thread opened while that connection was being made, to the same
// host on another port or to another host on the same port, keeps the
// options it had; so does one to the ERP server itself, when two sockets to
// it appeared and neither is known to be the connection's.
TEST(ErpKeepAlive, OnTheConnectionsOwnSocketOnly)
{
    enum class Peer { AnotherPort, AnotherHost, TheErpServer };
    struct Case {
        const char* name;
        Peer peer; // of the other thread's socket
    };
    const std::vector<Case> cases = {
        {"the same host, another port", Peer::AnotherPort},
        {"another host, the same port", Peer::AnotherHost},
        {"the ERP server itself", Peer::TheErpServer},
    };
    ErpServer server;
    const erp::Params served = server.params(erpFile(QStringLiteral("erp-keepalive")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* address = c.peer == Peer::AnotherHost ? "127.0.0.2" : "127.0.0.1";
        // Written on the relay's thread.
        std::atomic<int> peerPort{0}, other{-1}, otherKeepAlive{-1}, otherIdle{-1};
        // The other thread: the relay's, which opens its socket as the ERP's connection reaches it.
        RecordingErpRelay relay(served.port, [&] {
            if (other >= 0) return;
            other = loopbackSocketTo(peerPort, address);
            otherKeepAlive = socketOption(other, SOL_SOCKET, SO_KEEPALIVE);
            otherIdle = socketOption(other, IPPROTO_TCP, TCP_KEEPIDLE);
        });
        int listener = -1;
        if (c.peer == Peer::TheErpServer) {
            peerPort = relay.port();
        } else {
            listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            ::inet_pton(AF_INET, address, &sa.sin_addr);
            sa.sin_port = htons(uint16_t(c.peer == Peer::AnotherHost ? relay.port() : 0));
            socklen_t len = sizeof sa;
            ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), len), 0);
            ASSERT_EQ(::listen(listener, 4), 0);
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
            peerPort = ntohs(sa.sin_port);
        }

        erp::Params p = served;
        p.port = relay.port();
        p.keepAliveSec = 7;
        {
            erp::Database erp;
            erp.setParams(p);
            EXPECT_EQ(billing::NombreArticulo(erp, 101), kArticle);
            ASSERT_GE(other, 0) << "the other thread opened no socket during the connect";
            EXPECT_EQ(socketOption(other, SOL_SOCKET, SO_KEEPALIVE), otherKeepAlive);
            EXPECT_EQ(socketOption(other, IPPROTO_TCP, TCP_KEEPIDLE), otherIdle);
            if (c.peer != Peer::TheErpServer) {
                const int own = socketConnectedTo("127.0.0.1", relay.port(), other);
                ASSERT_GE(own, 0);
                EXPECT_EQ(socketOption(own, SOL_SOCKET, SO_KEEPALIVE), 1);
                EXPECT_EQ(socketOption(own, IPPROTO_TCP, TCP_KEEPIDLE), 7);
                EXPECT_EQ(socketOption(own, IPPROTO_TCP, TCP_KEEPINTVL), 2);
                EXPECT_EQ(socketOption(own, IPPROTO_TCP, TCP_KEEPCNT), 3);
            }
        }
        ::close(other);
        if (listener >= 0) ::close(listener);
    }
}

} // namespace
