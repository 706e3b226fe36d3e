/*
 * Runs net::Ftp against an FtpPeer that serves a temporary directory, and checks each outcome
 * twice where it can: in the returned FtpResult or bytes, and in the files on disk. The fixture
 * gives every FtpTest its own directory and peer, and the tests log in through the peer's writable
 * or readonly configuration. The two PeerOwner tests work as a pair: the first starts this same
 * binary again with an environment variable set, and the second, inside that process, starts a
 * peer, prints its pid and kills itself.
 */
#include "platform/net/ftp.h"
#include "support/files.h"
#include "support/ftp_peer.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::FtpPeer;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The sink always returns true, so a transfer never stops on this side. Without r a caller sees
// the bytes alone and cannot tell an empty file from a failure.
QByteArray fetch(net::Ftp& ftp, const QString& path, net::FtpResult* r = nullptr)
{
    QByteArray b;
    const net::FtpResult res = ftp.download(path, [&](const char* d, size_t n) {
        b.append(d, qsizetype(n));
        return true;
    });
    if (r) *r = res;
    return b;
}

class FtpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(root.path()).mkpath(QStringLiteral("brezal"));
        peer = std::make_unique<FtpPeer>(root.path());
    }
    // Declared before the peer, so the peer is destroyed first and the directory it serves goes
    // last.
    QTemporaryDir root;
    QTemporaryDir local;
    std::unique_ptr<FtpPeer> peer;
};

TEST_F(FtpTest, DownloadsInPiecesWithProgressInActiveMode)
{
    QByteArray data(300000, '\0');
    // The pattern repeats every 251 bytes, which divides no power-of-two block size, so a lost or
    // swapped block shows. It holds 0, 10 and 13 as well, so a line-ending conversion would show
    // too.
    for (int i = 0; i < data.size(); ++i) data[i] = char(i * 7 % 251);
    writeFile(root.filePath(QStringLiteral("brezal/un archivo;x.bin")), data);
    net::Ftp ftp(peer->writable());
    // Without this check the test could pass in passive mode and leave the active path unproved.
    ASSERT_TRUE(ftp.config().active);
    qint64 last = 0, total = 0;
    QByteArray got;
    int pieces = 0;
    const net::FtpResult r = ftp.download(
        QStringLiteral("brezal/un archivo;x.bin"),
        [&](const char* d, size_t n) {
            got.append(d, qsizetype(n));
            ++pieces;
            return true;
        },
        [&](qint64 done, qint64 t) {
            last = done;
            // A call without a positive total keeps the last known size instead of wiping it.
            if (t > 0) total = t;
            return true;
        });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(got, data);
    // One single piece would mean the whole body was gathered before the sink saw it.
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(last, data.size());
    EXPECT_EQ(total, data.size());
}

TEST_F(FtpTest, UploadRenameAndDeleteWithTheWritableAccountOnly)
{
    const QString dataFile = local.filePath(QStringLiteral("subir.bin"));
    writeFile(dataFile, "contenido de prueba");
    net::Ftp ftp(peer->writable());
    ASSERT_TRUE(ftp.upload(QStringLiteral("brezal/.tmp-subir"), dataFile).ok);
    ASSERT_TRUE(ftp.rename(QStringLiteral("brezal/.tmp-subir"), QStringLiteral("brezal/final.bin")).ok);
    EXPECT_EQ(readFile(root.filePath(QStringLiteral("brezal/final.bin"))), QByteArray("contenido de prueba"));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("brezal/.tmp-subir"))));
    EXPECT_EQ(fetch(ftp, QStringLiteral("brezal/final.bin")), QByteArray("contenido de prueba"));

    net::Ftp reader(peer->readonly());
    const net::FtpResult r = reader.upload(QStringLiteral("brezal/otro.bin"), dataFile);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.contains(QStringLiteral("clave-lector")));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("brezal/otro.bin"))));
    EXPECT_FALSE(reader.rename(QStringLiteral("brezal/final.bin"), QStringLiteral("brezal/x")).ok);
    EXPECT_FALSE(reader.remove(QStringLiteral("brezal/final.bin")).ok);
    // The refused rename and delete left both name and content alone, and reading is still allowed
    // to this account.
    EXPECT_EQ(fetch(reader, QStringLiteral("brezal/final.bin")), QByteArray("contenido de prueba"));

    ASSERT_TRUE(ftp.remove(QStringLiteral("brezal/final.bin")).ok);
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("brezal/final.bin"))));
}

TEST_F(FtpTest, FailuresAreReportedNotHidden)
{
    writeFile(root.filePath(QStringLiteral("brezal/a.bin")), QByteArray(100000, 'a'));
    net::Ftp ftp(peer->writable());
    net::FtpResult r;
    fetch(ftp, QStringLiteral("brezal/no-existe.bin"), &r);
    EXPECT_FALSE(r.ok);

    // The caller stops the transfer.
    r = ftp.download(QStringLiteral("brezal/a.bin"), [](const char*, size_t) { return false; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stopped);

    // A line break never reaches the server as a second command.
    EXPECT_FALSE(ftp.remove(QStringLiteral("brezal/a.bin\r\nDELE brezal/a.bin")).ok);
    // The text after the break names the real file, so a second command getting through would
    // delete it.
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("brezal/a.bin"))));

    net::FtpConfig bad = peer->writable();
    bad.password = QStringLiteral("equivocada");
    // fetch takes a non-const reference, which cannot bind to a temporary. Dereferencing the
    // pointer gives one that lives until the call ends.
    fetch(*std::make_unique<net::Ftp>(bad), QStringLiteral("brezal/a.bin"), &r);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.contains(QStringLiteral("equivocada")));

    // Comes last, because each step above needs a listening server.
    peer->stop();
    fetch(ftp, QStringLiteral("brezal/a.bin"), &r);
    EXPECT_FALSE(r.ok);
}

// A server that refuses TLS: with TLS required nothing of the login is sent
// and nothing is fetched; otherwise plain FTP goes on working.
TEST_F(FtpTest, RequiredTlsSendsNoPasswordToAServerWithoutIt)
{
    writeFile(root.filePath(QStringLiteral("brezal/a.bin")), QByteArray(1000, 'a'));
    net::FtpConfig required = peer->readonly();
    required.tlsRequired = true;
    net::FtpResult r;
    EXPECT_TRUE(fetch(*std::make_unique<net::Ftp>(required), QStringLiteral("brezal/a.bin"), &r).isEmpty());
    EXPECT_FALSE(r.ok);
    // AUTH shows that the client did connect and ask for TLS, so the missing USER and PASS are not
    // just the result of a failed connection.
    EXPECT_TRUE(peer->commands().contains(QStringLiteral("AUTH"))) << peer->commands().join(' ').toStdString();
    EXPECT_FALSE(peer->commands().contains(QStringLiteral("USER"))) << peer->commands().join(' ').toStdString();
    EXPECT_FALSE(peer->commands().contains(QStringLiteral("PASS"))) << peer->commands().join(' ').toStdString();

    // Must follow the command checks, since this login does send USER and PASS to the same peer.
    EXPECT_EQ(fetch(*std::make_unique<net::Ftp>(peer->readonly()), QStringLiteral("brezal/a.bin"), &r),
              QByteArray(1000, 'a'));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
}

// The owner of a peer killed outright (no destructor runs, as in a crash):
// the peer ends with it. The owner is this binary run again on the helper below.
TEST(PeerOwner, APeerEndsWithTheProcessThatStartedItWhenThatOneIsKilled)
{
    QProcess owner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUBRA_PEER_OWNER_HELPER"), QStringLiteral("1"));
    // With inherited shard variables the child could assign its only selected test to another
    // shard and run nothing.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    owner.setProcessEnvironment(env);
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PeerOwner.Helper*")});
    ASSERT_TRUE(owner.waitForFinished(60000));
    EXPECT_EQ(owner.exitStatus(), QProcess::CrashExit);
    const QByteArray out = owner.readAllStandardOutput();
    // The test framework writes to the same output, so the pid is found by its marker. "peer pid
    // 4242" gives 4242 after skipping the marker's 9 characters.
    const qsizetype at = out.indexOf("peer pid ");
    ASSERT_GE(at, 0) << out.toStdString();
    const pid_t pid = pid_t(out.mid(at + 9).split('\n').value(0).trimmed().toLongLong());
    // Text that is no number converts to 0, and kill() with 0 would signal this process's own
    // group.
    ASSERT_GT(pid, 0);
    QElapsedTimer t;
    t.start();
    while (::kill(pid, 0) == 0 && t.elapsed() < 10000) QThread::msleep(50);
    const bool alive = ::kill(pid, 0) == 0;
    // Ends a surviving peer before the failure is reported, so none is left running.
    if (alive) ::kill(pid, SIGKILL);
    EXPECT_FALSE(alive) << "the peer outlived its owner";
}

// Only as the owner of the test above: starts a peer, tells its pid, dies.
TEST(PeerOwner, HelperStartsAPeerAndIsKilled)
{
    if (qEnvironmentVariableIsEmpty("NUBRA_PEER_OWNER_HELPER")) GTEST_SKIP() << "run by the test above";
    QTemporaryDir root;
    FtpPeer peer(root.path());
    std::printf("peer pid %lld\n", static_cast<long long>(peer.pid()));
    // SIGKILL flushes no stdio buffer, and output to a pipe is held back, so the pid would be
    // lost.
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

} // namespace
