// A cluster as the group's campuses run it, one node per machine: three
// nodes made by scripts/cluster on addresses of their own (127.0.0.2, .3 and
// .4) with TLS on. Rows written on one node replicate, a node that missed a
// few catches up by IST, one that lost its state receives the whole state;
// the test reads the loopback wire between the nodes all the while and finds
// no row's text in the clear.
#include "support/test_cluster.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <map>
#include <mutex>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

// The TCP payload that goes to or from the given addresses on loopback, read
// off the interface itself (a packet socket: root only), searched as it
// passes for texts (each flow's last bytes kept, so that a text split
// between two segments is found too). Bytes are counted per port of the
// receiving side.
class LoopbackWire {
public:
    LoopbackWire(std::vector<uint32_t> addresses, std::vector<QByteArray> texts)
        : addresses_(std::move(addresses)), texts_(std::move(texts))
    {
        fd_ = ::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
        if (fd_ < 0) return;
        int size = 256 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
        sockaddr_ll ll{};
        ll.sll_family = AF_PACKET;
        ll.sll_protocol = htons(ETH_P_ALL);
        ll.sll_ifindex = int(::if_nametoindex("lo"));
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&ll), sizeof ll) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        reader_ = std::thread([this] { read(); });
    }
    ~LoopbackWire() { stop(); }
    bool open() const { return fd_ >= 0; }
    void stop()
    {
        done_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // The texts seen in the clear, and the bytes each port received.
    std::map<QByteArray, int> found() const
    {
        const std::lock_guard<std::mutex> l(mu_);
        return found_;
    }
    qint64 bytesTo(int port) const
    {
        const std::lock_guard<std::mutex> l(mu_);
        const auto i = bytes_.find(port);
        return i == bytes_.end() ? 0 : i->second;
    }
    qint64 dropped() const { return dropped_; }

private:
    void read()
    {
        std::vector<unsigned char> buf(1 << 17);
        size_t longest = 0;
        for (const QByteArray& t : texts_) longest = std::max(longest, size_t(t.size()));
        while (!done_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            sockaddr_ll from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            // Each packet on loopback passes twice: its way out is skipped.
            if (n <= 0 || from.sll_pkttype == PACKET_OUTGOING) continue;
            const size_t at = sizeof(ether_header);
            if (size_t(n) < at + sizeof(iphdr)) continue;
            iphdr ip;
            std::memcpy(&ip, buf.data() + at, sizeof ip);
            if (ip.version != 4 || ip.protocol != IPPROTO_TCP) continue;
            const auto ours = [this](uint32_t a) {
                return std::find(addresses_.begin(), addresses_.end(), ntohl(a)) != addresses_.end();
            };
            // (A node's connection without a bound source leaves from
            // 127.0.0.1: one end of ours is enough.)
            if (!ours(ip.saddr) && !ours(ip.daddr)) continue;
            const size_t tcpAt = at + size_t(ip.ihl) * 4;
            if (size_t(n) < tcpAt + sizeof(tcphdr)) continue;
            tcphdr tcp;
            std::memcpy(&tcp, buf.data() + tcpAt, sizeof tcp);
            const size_t dataAt = tcpAt + size_t(tcp.doff) * 4;
            const size_t end = std::min(size_t(n), at + size_t(ntohs(ip.tot_len)));
            if (dataAt >= end) continue;
            const QByteArray payload(reinterpret_cast<const char*>(buf.data() + dataAt), qsizetype(end - dataAt));
            const QByteArray flow = QByteArray::number(ip.saddr) + ':' + QByteArray::number(tcp.source) + '>'
                                    + QByteArray::number(ip.daddr) + ':' + QByteArray::number(tcp.dest);
            QByteArray& tail = tails_[flow];
            const QByteArray seen = tail + payload;
            const std::lock_guard<std::mutex> l(mu_);
            bytes_[ntohs(tcp.dest)] += payload.size();
            for (const QByteArray& t : texts_)
                if (seen.contains(t)) ++found_[t];
            tail = seen.right(qsizetype(longest));
        }
        tpacket_stats stats{};
        socklen_t sl = sizeof stats;
        if (::getsockopt(fd_, SOL_PACKET, PACKET_STATISTICS, &stats, &sl) == 0) dropped_ = stats.tp_drops;
    }

    std::vector<uint32_t> addresses_;
    std::vector<QByteArray> texts_;
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::thread reader_;
    mutable std::mutex mu_;
    std::map<QByteArray, int> found_;
    std::map<int, qint64> bytes_;
    std::map<QByteArray, QByteArray> tails_;
    std::atomic<qint64> dropped_{0};
};

// A private cluster of the scripts on addresses of its own, for this test.
class OwnCluster {
public:
    OwnCluster()
    {
        dir_ = QStringLiteral("/tmp/nubra-test-%1-tls%2")
                   .arg(::getpid())
                   .arg(QRandomGenerator::global()->bounded(1000000));
    }
    ~OwnCluster()
    {
        run({QStringLiteral("stop"), dir_});
        QDir(dir_).removeRecursively();
    }
    const QString& dir() const { return dir_; }
    // A run of scripts/cluster: its exit status and what it said.
    std::pair<int, QString> run(const QStringList& args, const QString& input = QString()) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
        env.insert(QStringLiteral("NUBRA_CLUSTER_DATA"),
                   QStringLiteral(NUBRA_BINARY_DIR "/tests/db-cluster-template/node1/data"));
        env.insert(QStringLiteral("NUBRA_CLUSTER_ADDRESSES"), QStringLiteral("127.0.0.2 127.0.0.3 127.0.0.4"));
        env.insert(QStringLiteral("NUBRA_CLUSTER_TLS"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/cluster"), args);
        p.write(input.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(600000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    // The last line of what statements run on a node print.
    QString sql(int node, const QString& statements) const
    {
        return run({QStringLiteral("sql"), dir_, QString::number(node), QStringLiteral("aulario_TST")}, statements)
            .second.trimmed()
            .split(QLatin1Char('\n'))
            .last();
    }
    QByteArray log(int node) const
    {
        QFile f(dir_ + QStringLiteral("/node%1/error.log").arg(node));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Node `node`'s ports: client, gcomm, IST, SST.
    std::array<int, 4> ports(int node) const
    {
        QFile f(dir_ + QStringLiteral("/ports"));
        std::array<int, 4> out{};
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QList<QByteArray> p = f.readAll().split('\n').value(node - 1).split(' ');
        for (int i = 0; i < 4; ++i) out[size_t(i)] = p.value(i).toInt();
        return out;
    }

private:
    QString dir_;
};

// Students with the marked text at the full width of their names, written
// on node 1.
QString studentsWith(const QByteArray& mark, int first)
{
    QStringList rows;
    const QString text = QString::fromUtf8(mark);
    for (int m = first; m < first + 5; ++m)
        rows << QStringLiteral("(%1, '%2', '%3', 1, '2026-2027', 'Inscripción', 'Activo', 'REF%1')")
                    .arg(m)
                    .arg(text.left(60),
                         (text + QStringLiteral(" Núñez Peña acción ")).leftJustified(100, QLatin1Char('n')));
    return QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, ciclo_escolar, tipo_insc, "
                          "status, referencia) VALUES ")
           + rows.join(QStringLiteral(", ")) + QLatin1Char(';');
}

const QByteArray kWholeTransfer = "WSREP_SST: [INFO] Proceeding with SST";

// A text sent in the clear from 127.0.0.2 to 127.0.0.3: what the wire must
// find when it is there.
void sendInTheClear(const QByteArray& text)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0), client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7f000003);
    socklen_t len = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000002);
    ::bind(client, reinterpret_cast<sockaddr*>(&from), sizeof from);
    if (::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const int served = ::accept(listener, nullptr, nullptr);
        (void)!::write(client, text.constData(), size_t(text.size()));
        char got[256];
        (void)!::read(served, got, sizeof got);
        ::close(served);
    }
    ::close(client);
    ::close(listener);
}

TEST(ClusterTls, ThreeNodesOnTheirOwnAddressesReplicateAndTransferEncrypted)
{
    if (::geteuid() != 0) GTEST_SKIP() << "reading the loopback wire takes root";
    TestCluster::instance(); // the seeded data folder the nodes start from
    const std::vector<QByteArray> marks{"MarcaReplicadaÑandú", "MarcaIncrementalÑandú", "MarcaCompletaÑandú"};
    const QByteArray control = "TextoEnClaroÑandú";
    LoopbackWire wire({0x7f000002, 0x7f000003, 0x7f000004}, {marks[0], marks[1], marks[2], control});
    ASSERT_TRUE(wire.open());
    sendInTheClear(control);
    OwnCluster c;
    const auto started = c.run({QStringLiteral("start"), c.dir()});
    ASSERT_EQ(started.first, 0) << started.second.toStdString();
    const QString status = c.run({QStringLiteral("status"), c.dir()}).second;
    EXPECT_EQ(status.count(QStringLiteral("state=Synced size=3 status=Primary")), 3) << status.toStdString();
    // Each node on its own address, no transfer bound to 127.0.0.1.
    for (int node = 1; node <= 3; ++node) {
        QFile cnf(c.dir() + QStringLiteral("/node%1/server.cnf").arg(node));
        ASSERT_TRUE(cnf.open(QIODevice::ReadOnly));
        const QByteArray options = cnf.readAll();
        EXPECT_FALSE(options.contains("bind=127.0.0.1")) << options.toStdString();
        EXPECT_TRUE(options.contains("encrypt=4")) << options.toStdString();
    }
    EXPECT_TRUE(c.sql(1, QStringLiteral("SHOW GLOBAL STATUS LIKE 'wsrep_incoming_addresses';"))
                    .contains(QStringLiteral("127.0.0.3:%1").arg(c.ports(2)[0])));

    // Replication: rows written on node 1 reach node 3.
    c.sql(1, studentsWith(marks[0], 1));
    EXPECT_TRUE(c.sql(3, QStringLiteral("SET SESSION wsrep_sync_wait = 1; SELECT COUNT(*) FROM alumnos WHERE "
                                        "apellidop LIKE 'MarcaReplicada%';"))
                    .endsWith(QLatin1Char('5')));

    // IST: node 3 stopped, rows written, node 3 started again.
    ASSERT_EQ(c.run({QStringLiteral("stop"), c.dir(), QStringLiteral("3")}).first, 0);
    c.sql(1, studentsWith(marks[1], 11));
    qsizetype logAt = c.log(3).size();
    const auto ist = c.run({QStringLiteral("restart"), c.dir(), QStringLiteral("3")});
    ASSERT_EQ(ist.first, 0) << ist.second.toStdString();
    EXPECT_FALSE(c.log(3).mid(logAt).contains(kWholeTransfer)) << "node 3 did not catch up by IST";
    EXPECT_GT(wire.bytesTo(c.ports(3)[2]), 0) << "nothing seen on node 3's IST port";

    // The whole state: node 3 lost its saved state.
    ASSERT_EQ(c.run({QStringLiteral("stop"), c.dir(), QStringLiteral("3")}).first, 0);
    ASSERT_TRUE(QFile::remove(c.dir() + QStringLiteral("/node3/data/grastate.dat")));
    c.sql(1, studentsWith(marks[2], 21));
    logAt = c.log(3).size();
    const auto sst = c.run({QStringLiteral("restart"), c.dir(), QStringLiteral("3")});
    ASSERT_EQ(sst.first, 0) << sst.second.toStdString();
    const QByteArray whole = c.log(3).mid(logAt);
    EXPECT_TRUE(whole.contains(kWholeTransfer)) << "node 3 caught up by IST";
    EXPECT_TRUE(whole.contains("encrypt='4'")) << whole.right(3000).toStdString();
    const int sstPort = c.ports(3)[3];
    EXPECT_GT(wire.bytesTo(sstPort), 1 << 20) << "less than 1 MB seen on node 3's state-transfer port";
    EXPECT_EQ(c.sql(3, QStringLiteral("SELECT COUNT(*) FROM alumnos WHERE apellidop LIKE 'Marca%';")),
              QStringLiteral("15"));
    wire.stop();
    EXPECT_EQ(wire.dropped(), 0) << "the capture missed packets";
    EXPECT_GT(wire.bytesTo(c.ports(1)[1]) + wire.bytesTo(c.ports(2)[1]) + wire.bytesTo(c.ports(3)[1]), 0)
        << "nothing seen on the replication ports";
    std::map<QByteArray, int> found = wire.found();
    EXPECT_GE(found[control], 1) << "the wire did not see a text sent in the clear";
    found.erase(control);
    QStringList clear;
    for (const auto& [text, times] : found) clear << QString::fromUtf8(text) + QStringLiteral(" %1 times").arg(times);
    EXPECT_EQ(clear, QStringList{}) << "row texts in the clear";
}

} // namespace
