/*
 * Exercises the signed update path from end to end: the updater window, the companion library
 * check and the release tool run against an FTP server process on loopback, the test database and
 * a temporary program folder. A fixture test fills the server with publish(), which writes the
 * files, a signed record and the versionsis row, points the settings at it with startServer() or
 * configure(), then calls the form method or core::verifica_librerias() directly. Results are read
 * back from disk, memo lines, recorded messages and the marker a started program appends to.
 * Forms, session and test server are shared globals, so SetUp() puts them in a known state.
 */
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/frm_update.h"
#include "core/frm_version.h"
#include "core/sesion.h"
#include "core/system_update.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "support/ftp_peer.h"
#include "support/hashes.h"
#include "support/login.h"
#include "support/recorder.h"
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

using namespace testsupport;
using namespace core::release;

namespace {

// A copy would own the same dialog twice, and a moved window would strand the
// callbacks progress() handed out.
static_assert(!std::is_copy_constructible_v<core::ProgressWindow> && !std::is_copy_assignable_v<core::ProgressWindow>);
static_assert(!std::is_move_constructible_v<core::ProgressWindow> && !std::is_move_assignable_v<core::ProgressWindow>);

// Every instance draws its own random seed, so two instances stand for two unrelated signers. The
// seed is what signs and what a key file holds in hex; pk is the half the settings publish.
struct SigningKey {
    QByteArray seed, pk;
    SigningKey()
    {
        // The array needs its full length first: randombytes_buf() writes into raw memory and does
        // not grow it.
        seed.resize(crypto_sign_SEEDBYTES);
        randombytes_buf(seed.data(), size_t(seed.size()));
        pk = publicKeyOfSeed(seed);
    }
};

// Empty parts are kept, so blank memo lines count when a test skips ahead with mid(n), and an
// empty memo gives one empty string, not an empty list.
QStringList memo(QPlainTextEdit* m) { return m->toPlainText().split(QLatin1Char('\n')); }

// A listening socket on 127.0.0.1 that only tells whether anyone connected.
class ConnectionProbe {
public:
    // Binds and listens at once, so the port is already taken when port() is written into the
    // settings.
    ConnectionProbe()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves sin_port at 0, which asks the kernel for any free port instead of a fixed
        // one that might be in use.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(fd_, 4);
        // getsockname() reads the length as the room available and is the only way here to learn
        // which port the kernel picked.
        socklen_t len = sizeof sa;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        // The port comes back in network byte order, while the settings need it as a plain number.
        port_ = ntohs(sa.sin_port);
    }
    ~ConnectionProbe() { ::close(fd_); }
    int port() const { return port_; }
    bool someoneConnected() const
    {
        // A listening socket becomes readable once a connection waits in its queue. The kernel
        // completes the handshake without accept(), so a client that tried is seen here, and the
        // timeout of 0 makes this a look, not a wait.
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The lines that end the memo when a download was refused or broken. The tests compare whole
// lists, so the order counts as much as the text.
const QStringList kThreeLines{QStringLiteral("Error renombrando programa"),
                              QStringLiteral("No se descargo correctamente el programa"),
                              QStringLiteral("Intente descargarlo de nuevo")};

// A program folder whose path holds a blank and a ";", an FTP folder served by
// pyftpdlib, a key pair, and settings pointing at all of them.
class SystemUpdate : public ::testing::Test {
public:
    // The forms and the database come first because the later steps use the main window and the
    // session. The program is written to disk before its path is handed to the update code.
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        // A new session drops whatever an earlier test left. "localhost" is the host the tests
        // treat as the school network; the internet cases switch to 127.0.0.1.
        sesion = core::Session{};
        sesion.servidor = QStringLiteral("localhost");
        sesion.version_sistema = programVersion();
        f_menu_principal->argumentList.clear();
        f_menu_principal->show();
        // QTemporaryDir makes a folder only its owner may enter. Opening it to 0755 lets the test
        // that drops to an ordinary user still reach the program below it.
        QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // A start through an unquoted shell line would break at the blank or the semicolon, and
        // the path in the marker would then not match the program's.
        folder = base.path() + QStringLiteral("/mi programa;1");
        ftpRoot = base.path() + QStringLiteral("/ftp");
        marker = base.path() + QStringLiteral("/marcador.txt");
        QDir().mkpath(folder);
        QDir().mkpath(ftpRoot + QStringLiteral("/brezal"));
        program = folder + QStringLiteral("/nubra");
        // The two scripts differ only in their tag, so file contents tell which one is installed
        // and the marker tells which one ran.
        old = script("viejo");
        newProgram = script("nuevo");
        writeFile(program, old);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // From here the update code works on the script in the temporary folder and not on the
        // test binary.
        core::setProgramPath(program);
    }
    void TearDown() override
    {
        // The main window is shared by the whole binary: leave it as a normal start finds it.
        f_menu_principal->argumentList.clear();
        // The folder goes away with the fixture, so the path into it must not stay set for later
        // tests.
        core::setProgramPath(QString());
        f_menu_principal->argumentList.clear();
        // One test takes the write permission from this folder. Without it back, an ordinary
        // user's QTemporaryDir could not delete the files inside when base is destroyed after this
        // method.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Builds a shell script that appends "path|argument count|tag" to the marker. Started without
    // arguments, the new program writes ".../nubra|0|nuevo". Appending keeps the line of every
    // start, so a second start shows as a second line. The marker path sits in single quotes and
    // so must not hold one itself.
    QByteArray script(const char* tag) const
    {
        return QByteArray("#!/bin/sh\nprintf '%s|%s|%s\\n' \"$0\" \"$#\" ") + tag + " >> '" + marker.toUtf8() + "'\n";
    }

    // A throttle is in bytes per second; the tests that must act during a transfer pass one. Any
    // earlier server is replaced, and the settings are rewritten since the new one has its own
    // port.
    void startServer(int throttle = 0)
    {
        peer = std::make_unique<FtpPeer>(ftpRoot, throttle);
        configure(peer->port());
    }
    // Writes settings for the given port, fixture key and current account. Call it again after
    // changing account, because the name is copied into the settings text here. Tests that never
    // transfer a file pass a port without starting a server.
    void configure(int port, const QString& libs = QString(), const QStringList& more = {})
    {
        QStringList extra{QStringLiteral("servidor_ftp_lan=127.0.0.1"), QStringLiteral("puerto_ftp=%1").arg(port),
                          QStringLiteral("clave_publica_actualizacion=") + QString::fromLatin1(key.pk.toHex()),
                          QStringLiteral("librerias=") + libs,
                          QStringLiteral("clave_firma_actualizacion=") + base.path() + QStringLiteral("/firma.key")};
        // These lines must come before the section header below, or they would belong to
        // [cuenta_ftp]. They also follow the defaults, so a test can repeat a key, as the internet
        // cases do with servidor_ftp_lan.
        extra += more;
        // The password derives from the account name, so changing account switches both together.
        extra << QStringLiteral("[cuenta_ftp]") << QStringLiteral("usuario=") + account
              << QStringLiteral("password=clave-") + account;
        TestServer::instance().writeSettings(extra);
    }

    // Publishes files under a record signed by signer; servido replaces what
    // the server actually holds for a name.
    void publish(const std::map<QString, QByteArray>& files, const std::map<QString, QByteArray>& served = {},
                 const SigningKey* signer = nullptr, bool withSignature = true)
    {
        Record r;
        r.version = releaseVersion;
        for (const auto& [n, b] : files) {
            // The record describes the promised bytes even when the server is given others. With
            // served {"nubra": changed}, the hash and size are those of the good file while the
            // download delivers the changed one.
            r.files.push_back({sha256(b), b.size(), n});
            writeFile(ftpRoot + QStringLiteral("/brezal/") + n, served.count(n) ? served.at(n) : b);
        }
        // The signature covers these exact bytes, so the same array is both written to the server
        // and signed.
        const QByteArray content = writeRecord(r);
        writeFile(ftpRoot + QStringLiteral("/brezal/release.txt"), content);
        // Skipping the signature does not delete one left by an earlier call; a test that needs it
        // absent must empty the folder first. Without a signer the fixture's key signs, the one
        // whose public half configure() writes.
        if (withSignature)
            writeFile(ftpRoot + QStringLiteral("/brezal/release.sig"),
                      signature(content, (signer ? *signer : key).seed));
        // The release tool publishes the version last.
        TestServer::instance().sql(
            QStringLiteral("DELETE FROM versionsis; INSERT INTO versionsis (app, version, urgent, fecha) "
                           "VALUES ('nubra', '%1', 0, '')")
                .arg(r.version),
            QStringLiteral("kvr"));
    }

    // Hidden files are listed too, so a temporary download left behind makes an exact comparison
    // fail. Sorting by name keeps the expected lists stable.
    QStringList programFiles() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Lines of the marker the started program writes, waiting a while for it.
    QStringList marks(int expectedCount) const
    {
        QElapsedTimer t;
        t.start();
        QStringList l;
        // The started program is a separate process and may write after the click has returned.
        // The file is read at least once, then every 20 ms until enough lines are there. After 10
        // seconds the lines found so far are returned, so the caller's comparison fails showing
        // them.
        do {
            l = QString::fromUtf8(readFile(marker)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (l.size() >= expectedCount) break;
            QThread::msleep(20);
        } while (t.elapsed() < 10000);
        return l;
    }

    QString valueOf(const QString& sql)
    {
        db::Query q(dm->CONEXION_KVR);
        q.sql(sql);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.field("v").str();
    }

    // Declared first and therefore destroyed last: peer serves a folder inside base, so the server
    // is gone before the folder is removed.
    QTemporaryDir base;
    QString folder, ftpRoot, marker, program;
    QByteArray old, newProgram;
    QString account = QStringLiteral("escritor");
    QString releaseVersion = QStringLiteral("9.9"); // of the records publish() signs
    // configure() publishes its public half and publish() signs with its seed; the two must use
    // the same key for a download to be accepted.
    SigningKey key;
    // Null until a test starts a server, so peer->port() is usable only after that.
    std::unique_ptr<FtpPeer> peer;
    MessageRecorder msgs;
    ModalScript modal;
};

// Follows a good update through: download, check, swap, start of the new program, closing of the
// old one.
TEST_F(SystemUpdate, TheUpdaterInstallsTheVouchedProgramKeepsTheOldOneAndStartsTheNewOne)
{
    startServer();
    publish({{QStringLiteral("nubra"), newProgram}});
    // A copy from an earlier update is already there. It must give way to the program replaced
    // now, so .001 holds the previous version and not the one before it.
    writeFile(program + QStringLiteral(".001"), "una copia anterior");
    Fupdate->show();
    EXPECT_EQ(
        memo(Fupdate->Memo1),
        (QStringList{QString(), QStringLiteral("Para Actualizarel sistema dar  click en el boton \"Actualizar\"")}));
    Fupdate->BitBtn1Click();

    EXPECT_EQ(readFile(program), newProgram);
    EXPECT_EQ(readFile(program + QStringLiteral(".001")), old);
    // The exact list shows that the download's temporary file is gone and that no second backup
    // such as .002 was made.
    EXPECT_EQ(programFiles(), (QStringList{QStringLiteral("nubra"), QStringLiteral("nubra.001")}));
    // The downloaded file has to take over the old one's permissions; without the execute bits it
    // could not be started.
    EXPECT_EQ(QFile::permissions(program), QFile::permissions(program + QStringLiteral(".001")));
    // One line proves the new program ran, from its full path with the blank and the semicolon
    // intact, and with no arguments.
    EXPECT_EQ(marks(1), QStringList{program + QStringLiteral("|0|nuevo")});
    // "Renombrando programa" is expected here, where a .001 existed beforehand, and not in the
    // second-click test, which begins without one.
    EXPECT_EQ(memo(Fupdate->Memo1),
              (QStringList{"Conectandose al Servisor", "Buscando actualización...", "Renombrando programa",
                           "Iniciando descarga...", "Fin de la descarga..."}));
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Se va a cerrar el sistema automaticamene y vuelva a entrar")});
    EXPECT_FALSE(f_menu_principal->isVisible());
}

// Each row spoils one thing on the server and must end alike: old program in place, no leftovers,
// nothing started, the three failure lines shown and the main window closed.
TEST_F(SystemUpdate, EveryRefusedOrBrokenDownloadLeavesTheProgramUntouched)
{
    const SigningKey other;
    QByteArray changed = newProgram;
    // Index 3 is the "b" of "#!/bin/sh", giving "#!/Xin/sh". The length stays the same, so the
    // size cannot reveal the change and the hash has to.
    changed[3] = 'X';
    // 2 << 20 is 2097152 bytes. Appended to the good program, it gives a file whose beginning
    // matches the record and which only then runs past the recorded size.
    QByteArray large(2 << 20, 'g');
    struct Case {
        const char* name;
        std::function<void(SystemUpdate&)> prepare;
    };
    const std::vector<Case> cases = {
        {"a byte of the file changed",
         [&](SystemUpdate& t) {
             t.publish({{"nubra", t.newProgram}}, {{"nubra", changed}});
         }},
        {"record edited after signing",
         [&](SystemUpdate& t) {
             t.publish({{"nubra", t.newProgram}});
             QByteArray r = readFile(t.ftpRoot + "/brezal/release.txt");
             // The signature file is left as it was, so it no longer fits the text. The published
             // row still says 9.9, yet the general failure lines are expected and not the version
             // notice: the signature is judged before the version is.
             writeFile(t.ftpRoot + "/brezal/release.txt", r.replace("version 9.9", "version 9.8"));
         }},
        {"another key",
         [&](SystemUpdate& t) {
             // The record and its signature fit each other, but the signer's public half is not
             // the one in the settings.
             t.publish({{"nubra", t.newProgram}}, {}, &other);
         }},
        {"no signature",
         [&](SystemUpdate& t) {
             t.publish({{"nubra", t.newProgram}}, {}, nullptr, false);
         }},
        {"file larger than recorded",
         [&](SystemUpdate& t) {
             t.publish({{"nubra", t.newProgram}}, {{"nubra", t.newProgram + large}});
         }},
        {"file not in the record",
         [&](SystemUpdate& t) {
             // The file exists on the server, but the signed record vouches only for "otro".
             // Presence in the folder is not enough.
             t.publish({{"otro", t.newProgram}});
             writeFile(t.ftpRoot + "/brezal/nubra", t.newProgram);
         }},
        {"a program that cannot start",
         [&](SystemUpdate& t) {
             // Hash, size and signature all match here, so the download passes every check and
             // fails only when started. The old program must then be back under its name, with no
             // .001 left beside it.
             t.publish({{"nubra", QByteArray(5000, '\x01')}});
         }},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A release.sig from the previous case would otherwise still be there, and the row without
        // a signature would test a wrong signature instead of a missing one.
        QDir(ftpRoot + QStringLiteral("/brezal")).removeRecursively();
        QDir().mkpath(ftpRoot + QStringLiteral("/brezal"));
        c.prepare(*this);
        msgs.clear();
        // A failed update closes the main window, so it has to be shown again for the check below
        // to mean anything in the next case.
        f_menu_principal->show();
        Fupdate->BitBtn1Click();
        EXPECT_EQ(readFile(program), old);
        EXPECT_EQ(programFiles(), QStringList{QStringLiteral("nubra")});
        // The first two lines, about connecting and searching, are skipped because they are the
        // same whatever goes wrong later.
        EXPECT_EQ(memo(Fupdate->Memo1).mid(2),
                  (QStringList{"Iniciando descarga...", "Fin de la descarga..."} + kThreeLines));
        EXPECT_FALSE(f_menu_principal->isVisible());
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST_F(SystemUpdate, TheServerKilledMidFileLeavesTheProgramUntouched)
{
    // The script ends in a newline, so the padding is one long shell comment and the file stays a
    // valid program. 1 MiB at 100 KiB per second takes about ten seconds, ample time to kill the
    // server midway.
    const QByteArray large = newProgram + QByteArray(1 << 20, '#');
    publish({{QStringLiteral("nubra"), large}});
    startServer(100 * 1024);
    // Kill the server once the download has begun writing its temporary file.
    std::atomic<bool> done{false};
    // Read before the thread starts, so the watcher needs only a number and never touches the peer
    // object.
    const pid_t pid = pid_t(peer->pid());
    std::thread watcher([&] {
        // BitBtn1Click() holds the test thread until the update ends, so the kill must come from
        // another thread. The flag ends the loop if no temporary file ever appears.
        while (!done) {
            for (const QFileInfo& f : QDir(folder).entryInfoList({kTemporaryPrefix + "*"}, QDir::Files | QDir::Hidden))
                if (f.size() > 0) {
                    ::kill(pid, SIGKILL);
                    return;
                }
            // A short pause keeps the watcher from using a whole core while still reacting long
            // before the transfer could finish.
            QThread::msleep(5);
        }
    });
    Fupdate->BitBtn1Click();
    // Must be set before join(), which would otherwise wait forever on a watcher that never saw
    // the file.
    done = true;
    watcher.join();
    EXPECT_EQ(readFile(program), old);
    EXPECT_EQ(programFiles(), QStringList{QStringLiteral("nubra")});
    // Skips the two connection lines and the two download lines; what remains is the same ending
    // as for a refused file.
    EXPECT_EQ(memo(Fupdate->Memo1).mid(4), kThreeLines);
}

TEST_F(SystemUpdate, AProgramFolderThatCannotBeWrittenLeavesTheUpdaterOpen)
{
    startServer();
    publish({{QStringLiteral("nubra"), newProgram}});
    // Mode 0555: the program can still be read and started, but no file can be created or renamed
    // in its folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::ExeOther);
    // Root writes anywhere: act as an ordinary user for the file checks.
    const bool root = ::geteuid() == 0;
    // setfsuid() changes only the identity used for file access, and only for this thread. The
    // process stays root, which is why the matching call after the click can take it back.
    if (root) ::setfsuid(65534);
    Fupdate->BitBtn1Click();
    if (root) ::setfsuid(0);
    // The memo stops before "Iniciando descarga...", and the window stays open with no message, so
    // the user can try again.
    EXPECT_EQ(memo(Fupdate->Memo1), (QStringList{"Conectandose al Servisor", "Buscando actualización..."}));
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(f_menu_principal->isVisible());
    EXPECT_EQ(readFile(program), old);
}

TEST_F(SystemUpdate, TheLibraryCheckFetchesMissingFilesInListOrderAndOnlyVouchedOnes)
{
    startServer();
    // Replaces the settings startServer() wrote, which name no libraries. The blank after the
    // comma is not part of the name.
    configure(peer->port(), QStringLiteral("liba.so, libb.so"));
    publish({{QStringLiteral("liba.so"), "AAAA"}, {QStringLiteral("libb.so"), "BBBB"}});
    core::verifica_librerias();
    // One notice per missing file, in the order of the setting.
    EXPECT_EQ(msgs.texts(), (QStringList{"URGENTE!!!, Requiere actualizar unas Librerias liba.so",
                                         "URGENTE!!!, Requiere actualizar unas Librerias libb.so"}));
    EXPECT_EQ(readFile(folder + "/liba.so"), QByteArray("AAAA"));
    EXPECT_EQ(readFile(folder + "/libb.so"), QByteArray("BBBB"));

    // A tampered file is not kept, and the next "Entrar" tries again.
    QFile::remove(folder + "/libb.so");
    // "BBBX" has the same four bytes of length as the recorded "BBBB", so only the hash can refuse
    // it. The file was removed first because a library already present is not fetched.
    publish({{QStringLiteral("liba.so"), "AAAA"}, {QStringLiteral("libb.so"), "BBBB"}},
            {{QStringLiteral("libb.so"), "BBBX"}});
    msgs.clear();
    core::verifica_librerias();
    EXPECT_EQ(msgs.texts(), QStringList{"URGENTE!!!, Requiere actualizar unas Librerias libb.so"});
    EXPECT_FALSE(QFile::exists(folder + "/libb.so"));
    // liba.so from the first round stays, and neither the refused file nor its temporary one is
    // left.
    EXPECT_EQ(programFiles(), (QStringList{"liba.so", "nubra"}));
    publish({{QStringLiteral("liba.so"), "AAAA"}, {QStringLiteral("libb.so"), "BBBB"}});
    msgs.clear();
    core::verifica_librerias();
    EXPECT_EQ(msgs.texts(), QStringList{"URGENTE!!!, Requiere actualizar unas Librerias libb.so"});
    EXPECT_EQ(readFile(folder + "/libb.so"), QByteArray("BBBB"));

    // All present: no notice and no connection.
    ConnectionProbe listener;
    configure(listener.port(), QStringLiteral("liba.so,libb.so"));
    msgs.clear();
    core::verifica_librerias();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_FALSE(listener.someoneConnected());
}

// The update folder over the internet host is TLS or nothing, whatever
// tls_ftp_requerido says: a server there that refuses TLS never sees the
// account. On the school network the setting keeps its meaning.
TEST_F(SystemUpdate, OverTheInternetHostTheUpdateFolderIsTlsOrNothing)
{
    struct Case {
        const char* name;
        QString servidor;  // the host the workstation works over
        QStringList lines; // settings beside the update folder's
        bool accountSent;  // USER (and the library) reach the plain-FTP server
    };
    // The peer refuses AUTH TLS; it answers on 127.0.0.1, chosen as the
    // internet host or as the school network's update server.
    const QStringList internet{"servidor_internet=127.0.0.1", "servidor_ftp_lan=127.0.0.9"};
    const Case cases[] = {
        {"internet host, setting unset", "127.0.0.1", internet, false},
        {"internet host, setting false", "127.0.0.1", internet + QStringList{"tls_ftp_requerido=false"}, false},
        {"internet host, setting true", "127.0.0.1", internet + QStringList{"tls_ftp_requerido=true"}, false},
        {"school network, setting unset", "localhost", {}, true},
        {"school network, setting true", "localhost", {"tls_ftp_requerido=true"}, false},
    };
    // Each row gets a fresh server, so the recorded commands belong to that row alone, and the
    // library is removed so that there is something to fetch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + "/liba.so");
        startServer();
        // Must follow startServer(), whose own settings have neither the library nor the lines of
        // this row.
        configure(peer->port(), QStringLiteral("liba.so"), c.lines);
        publish({{QStringLiteral("liba.so"), "AAAA"}});
        sesion.servidor = c.servidor;
        msgs.clear();
        core::verifica_librerias();
        EXPECT_EQ(msgs.texts(), QStringList{"URGENTE!!!, Requiere actualizar unas Librerias liba.so"});
        const QStringList commands = peer->commands();
        // Without this check a row expecting no USER would also pass if the client had never
        // connected.
        EXPECT_FALSE(commands.isEmpty()) << "the peer was reached";
        EXPECT_EQ(commands.contains(QStringLiteral("USER")), c.accountSent) << commands.join(' ').toStdString();
        EXPECT_FALSE(commands.contains(QStringLiteral("PASS")) && !c.accountSent);
        EXPECT_EQ(QFile::exists(folder + "/liba.so"), c.accountSent);
    }

    // The updater goes the same way: over the internet host nothing reaches
    // the plain-FTP server but the refused AUTH, and the program stays.
    startServer();
    configure(peer->port(), QString(), internet);
    publish({{QStringLiteral("nubra"), newProgram}});
    sesion.servidor = QStringLiteral("127.0.0.1");
    Fupdate->BitBtn1Click();
    EXPECT_FALSE(peer->commands().contains(QStringLiteral("USER"))) << peer->commands().join(' ').toStdString();
    EXPECT_EQ(readFile(program), old);
    EXPECT_FALSE(QFile::exists(marker));
}

// A signed record of another version put back in the update folder would
// roll the program back: only the version published in versionsis installs.
TEST_F(SystemUpdate, OnlyThePublishedVersionIsInstalled)
{
    // The signed record is version 9.9 in every row and only the published row changes. With 10.1
    // published, a correctly signed 9.9 is refused.
    struct Case {
        const char* name;
        const char* published; // nullptr: no row
        bool install;
    };
    // The row that installs has to be last: it replaces the program, and the others compare it
    // with the old one.
    const Case cases[] = {
        {"an older signed record replayed", "10.1", false},
        {"nothing published", nullptr, false},
        {"the published version", "9.9", true},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publish({{QStringLiteral("nubra"), newProgram}});
        // Runs after publish(), which itself sets the row to the record's version and would undo
        // this change.
        TestServer::instance().sql(
            c.published ? QStringLiteral("UPDATE versionsis SET version = '%1'").arg(QLatin1String(c.published))
                        : QStringLiteral("DELETE FROM versionsis"),
            QStringLiteral("kvr"));
        msgs.clear();
        f_menu_principal->show();
        Fupdate->BitBtn1Click();
        if (c.install) {
            EXPECT_EQ(readFile(program), newProgram);
            EXPECT_FALSE(f_menu_principal->isVisible());
            continue;
        }
        // With no row at all, the notice says "ninguna" where the published version would stand.
        const QString notice =
            QStringLiteral("La actualización del servidor no es la versión publicada (%1): no se instaló.")
                .arg(c.published ? QLatin1String(c.published) : QLatin1String("ninguna"));
        EXPECT_EQ(msgs.texts(), QStringList{notice});
        EXPECT_TRUE(memo(Fupdate->Memo1).contains(notice));
        EXPECT_EQ(readFile(program), old);
        EXPECT_EQ(programFiles(), QStringList{QStringLiteral("nubra")});
        EXPECT_TRUE(f_menu_principal->isVisible()) << "the program goes on untouched";
        EXPECT_FALSE(QFile::exists(marker));
    }
}

// An older signed release published again (record and versionsis row) would
// roll the workstations back to its faults: neither the program nor a
// companion file of it is installed, and the updater says why.
TEST_F(SystemUpdate, AnOlderSignedReleaseIsNotInstalled)
{
    startServer();
    configure(peer->port(), QStringLiteral("liba.so"));
    // Set before publish(), which copies it into both the record and the row. The two then agree,
    // so the published-version check passes and only the comparison with the running program can
    // refuse.
    releaseVersion = QStringLiteral("1.2013.12.31");
    // Guards the premise: if the program's own version did not count as newer than this one, the
    // test would prove nothing.
    ASSERT_EQ(versionOrder(releaseVersion, programVersion()), VersionOrder::Older) << programVersion().toStdString();
    publish({{QStringLiteral("nubra"), newProgram}, {QStringLiteral("liba.so"), "AAAA"}});
    Fupdate->BitBtn1Click();
    const QString notice = QStringLiteral("La actualización del servidor (versión 1.2013.12.31) es anterior a este "
                                          "programa (versión %1): no se instaló.")
                               .arg(programVersion());
    // An assertion that stops the test, because the next line reads messages[0] and needs it to
    // exist.
    ASSERT_EQ(msgs.texts(), QStringList{notice});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Actualiza sistema"));
    EXPECT_EQ(memo(Fupdate->Memo1).mid(2), (QStringList{"Iniciando descarga...", notice}));
    EXPECT_EQ(readFile(program), old);
    EXPECT_TRUE(f_menu_principal->isVisible()) << "the program goes on untouched";
    EXPECT_FALSE(QFile::exists(marker));

    msgs.clear();
    core::verifica_librerias();
    // The library check shows only its usual notice and gives no reason. The folder listing is
    // what shows that liba.so was refused.
    EXPECT_EQ(msgs.texts(), QStringList{"URGENTE!!!, Requiere actualizar unas Librerias liba.so"});
    EXPECT_EQ(programFiles(), QStringList{QStringLiteral("nubra")});
}

// A signed release whose version is not dotted numbers cannot be told older
// or newer than this program: neither the program nor a companion file of it
// is installed, and the updater says why.
TEST_F(SystemUpdate, AReleaseWhoseVersionCannotBeComparedIsNotInstalled)
{
    startServer();
    configure(peer->port(), QStringLiteral("liba.so"));
    // The first two would pass for an old and a new version if their suffix were ignored, and the
    // third has no number at all. All three must be refused, not guessed at.
    for (const char* version : {"1.2013.01.01-rc", "9.9-rc1", "versión nueva"}) {
        SCOPED_TRACE(version);
        // publish() puts the same text into record and row, so the published-version check cannot
        // be what refuses it.
        releaseVersion = QString::fromUtf8(version);
        publish({{QStringLiteral("nubra"), newProgram}, {QStringLiteral("liba.so"), "AAAA"}});
        msgs.clear();
        Fupdate->BitBtn1Click();
        const QString notice =
            QStringLiteral("La versión de la actualización del servidor (%1) no se puede comparar con la de este "
                           "programa (%2): una versión son números separados por puntos, como 1.2014.08.08. "
                           "No se instaló.")
                .arg(releaseVersion, programVersion());
        ASSERT_EQ(msgs.texts(), QStringList{notice});
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Actualiza sistema"));
        EXPECT_EQ(memo(Fupdate->Memo1).mid(2), (QStringList{"Iniciando descarga...", notice}));
        EXPECT_EQ(readFile(program), old);
        EXPECT_TRUE(f_menu_principal->isVisible()) << "the program goes on untouched";
        EXPECT_FALSE(QFile::exists(marker));

        msgs.clear();
        core::verifica_librerias();
        EXPECT_EQ(msgs.texts(), QStringList{"URGENTE!!!, Requiere actualizar unas Librerias liba.so"});
        EXPECT_EQ(programFiles(), QStringList{QStringLiteral("nubra")});
    }
}

// Library names with folder parts are refused when the setting is read: a
// clear message names the setting, the other names are fetched as before, and
// nothing is asked again for the refused ones at the next "Entrar".
TEST_F(SystemUpdate, LibraryNamesWithFolderPartsAreRefused)
{
    startServer();
    // "../evil.so" would land in the folder above the program's, which is why that place is
    // checked at the end.
    configure(peer->port(), QStringLiteral("../evil.so, sub/x.so, .., liba.so"));
    publish({{QStringLiteral("liba.so"), "AAAA"}});
    const QString notice =
        QStringLiteral("El ajuste \"librerias\" tiene nombres que no son de un archivo de la carpeta del "
                       "programa y no se usan: ../evil.so, sub/x.so, ..");
    core::verifica_librerias();
    // The refused names are listed together in one message, which comes before any download
    // begins.
    EXPECT_EQ(msgs.texts(), (QStringList{notice, "URGENTE!!!, Requiere actualizar unas Librerias liba.so"}));
    EXPECT_EQ(readFile(folder + "/liba.so"), QByteArray("AAAA"));
    msgs.clear();
    core::verifica_librerias();
    // liba.so is present by now, so the only message left is about the setting itself.
    EXPECT_EQ(msgs.texts(), QStringList{notice});
    EXPECT_FALSE(QFile::exists(base.path() + "/evil.so"));
    EXPECT_EQ(programFiles(), (QStringList{"liba.so", "nubra"}));
}

// The update server stops sending in the middle of the file: the transfer
// ends after a few seconds without a byte, the program is untouched, and the
// window keeps handling events while nothing arrives.
TEST_F(SystemUpdate, AStalledServerEndsTheDownloadAndTheWindowKeepsAnswering)
{
    // The peer stops after 64 KiB of a file of more than 1 MiB, so the transfer can end only
    // through the client's own limit.
    constexpr int kStop = 64 * 1024;
    publish({{QStringLiteral("nubra"), newProgram + QByteArray(1 << 20, '#')}});
    peer = std::make_unique<FtpPeer>(ftpRoot, 0, kStop);
    configure(peer->port());
    // This limit is what ends the transfer below; holding it to five seconds also bounds how long
    // the test and a user wait.
    EXPECT_LE(core::ftpDownloads(sesion.servidor).stalledS, 5);
    int duringStop = 0;
    QTimer poll;
    poll.setInterval(20);
    // The timer belongs to the thread that downloads, so it fires only if the download lets events
    // through. A tick counts once the temporary file has reached the stopping point, when no more
    // bytes are coming.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (const QFileInfo& f : QDir(folder).entryInfoList({kTemporaryPrefix + "*"}, QDir::Files | QDir::Hidden))
            if (f.size() >= kStop) ++duringStop;
    });
    poll.start();
    Fupdate->BitBtn1Click();
    poll.stop();
    EXPECT_EQ(readFile(program), old);
    EXPECT_EQ(programFiles(), QStringList{QStringLiteral("nubra")});
    EXPECT_EQ(memo(Fupdate->Memo1).mid(4), kThreeLines);
    // Three ticks of 20 ms are far fewer than fit in the stall, which leaves room for a slow
    // machine.
    EXPECT_GE(duringStop, 3) << "events handled while the server sent nothing";
}

// A second click on "Actualizar" while the download runs (its progress handles
// events, and the progress window shows only later) starts nothing, and a
// second run reached anyway is refused: the update that downloaded installs,
// and the kept copy is the previous program.
TEST_F(SystemUpdate, ASecondClickDuringTheDownloadStartsNothing)
{
    // About a second and a half at the peer's pace, so that a busy machine still
    // sees the download's temporary file before it ends.
    const QByteArray large = newProgram + QByteArray(384 * 1024, '#');
    publish({{QStringLiteral("nubra"), large}});
    // 384 KiB at 256 KiB per second gives the second and a half mentioned above.
    startServer(256 * 1024);
    Fupdate->show();
    bool clicked = false;
    QTimer poll;
    poll.setInterval(10);
    // Runs inside the first click, from the events the download handles. The temporary file is the
    // sign that the transfer is under way.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clicked || QDir(folder).entryList({kTemporaryPrefix + "*"}, QDir::Files | QDir::Hidden).isEmpty()) return;
        // Set before the clicks, so that a tick arriving while they run does not start another
        // round.
        clicked = true;
        EXPECT_FALSE(Fupdate->BitBtn1->isEnabled()) << "while the download runs";
        // A disabled button ignores click(). The direct call after it goes around the button, so
        // the method has to refuse a second run by itself.
        Fupdate->BitBtn1->click();
        Fupdate->BitBtn1Click();
    });
    poll.start();
    Fupdate->BitBtn1->click();
    poll.stop();
    // If the poll had never caught the download, the checks below would pass without testing a
    // second click.
    EXPECT_TRUE(clicked) << "the download ran long enough for a second click";
    EXPECT_EQ(readFile(program), large);
    // A second install would have moved the new program into .001 and lost the old one.
    EXPECT_EQ(readFile(program + QStringLiteral(".001")), old);
    EXPECT_EQ(marks(1), QStringList{program + QStringLiteral("|0|nuevo")});
    // A single set of lines: the refused run neither cleared the memo nor wrote to it.
    EXPECT_EQ(memo(Fupdate->Memo1), (QStringList{"Conectandose al Servisor", "Buscando actualización...",
                                                 "Iniciando descarga...", "Fin de la descarga..."}));
    // The button has to come back after the run, or no further attempt would be possible from this
    // window.
    EXPECT_TRUE(Fupdate->BitBtn1->isEnabled());
}

TEST_F(SystemUpdate, UrgentUpdateQuestionAsATable)
{
    // Only the database is asked here, so no server is started and the port is never used.
    configure(21);
    struct Case {
        const char* name;
        QString row;
        bool expected;
    };
    // Putting "x" before the running version gives text that is no dotted number yet still counts
    // as different: the question is whether the two are unlike, not which is newer.
    const QString v = programVersion();
    const std::vector<Case> cases = {
        {"same version, urgent", QStringLiteral("('nubra', '%1', 1, '')").arg(v), false},
        {"different, not urgent", QStringLiteral("('nubra', 'x%1', 0, '')").arg(v), false},
        {"different, urgent", QStringLiteral("('nubra', 'x%1', 1, '')").arg(v), true},
        {"no row", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row of the previous case must go first, which also leaves the table empty for the
        // last one.
        TestServer::instance().sql(QStringLiteral("DELETE FROM versionsis"), QStringLiteral("kvr"));
        if (!c.row.isEmpty())
            TestServer::instance().sql(QStringLiteral("INSERT INTO versionsis (app, version, urgent, fecha) VALUES ")
                                           + c.row,
                                       QStringLiteral("kvr"));
        EXPECT_EQ(core::requiere_actualizacion(dm->query_kvr1, sesion.version_sistema), c.expected);
    }
}

TEST_F(SystemUpdate, TheMainWindowShowRunsTheReleaseToolOrTheUpdater)
{
    configure(21);
    addUser({.username = "admin", .password = "pw", .tipo = 1, .coordinacion = 0, .hescuela = "TST", .nombre = {}});
    TestServer::instance().sql(
        QStringLiteral("INSERT INTO versionsis (app, version, urgent, fecha) VALUES ('nubra', '%1', 0, '')")
            .arg(programVersion()),
        QStringLiteral("kvr"));

    // "registra": the release tool, then the end.
    f_menu_principal->argumentList = {QStringLiteral("registra")};
    // Stopped by hand, so that its state afterwards tells whether FormShow() started it.
    f_menu_principal->Timer1->stop();
    modal.on("f_login", logsIn("admin", "pw"));
    // The handler runs the tool's two steps itself, so the test does not wait for the timer. The
    // published version equals the program's, so nothing is uploaded and no FTP server is needed.
    modal.on("FVersion", [](QDialog& d) {
        static_cast<TFVersion&>(d).FormShow();
        static_cast<TFVersion&>(d).Timer1Timer();
        return 0;
    });
    f_menu_principal->FormShow();
    EXPECT_EQ(modal.shown, (QStringList{"f_login", "FVersion"}));
    // Skips the heading: the system name, the current version and a blank line.
    EXPECT_EQ(memo(FVersion->Memo1).mid(3), (QStringList{"Consultando la versión.", "Es la misma Versión.", "Fin."}));
    EXPECT_FALSE(f_menu_principal->isVisible());
    EXPECT_FALSE(f_menu_principal->Timer1->isActive());

    // An urgent published version: the notice, then the updater, then the menu.
    TestServer::instance().sql(QStringLiteral("UPDATE versionsis SET version = 'otra', urgent = 1"),
                               QStringLiteral("kvr"));
    // With the argument still there, FormShow() would take the release path again. The window was
    // closed by the first half and is shown again.
    f_menu_principal->argumentList.clear();
    f_menu_principal->show();
    modal.shown.clear();
    modal.on("f_login", logsIn("admin", "pw"));
    // Closes the updater without updating; the main window must then carry on to its menu, which
    // the running Timer1 shows.
    modal.on("Fupdate", [](QDialog&) { return 0; });
    f_menu_principal->FormShow();
    EXPECT_EQ(modal.shown, (QStringList{"f_login", "Fupdate"}));
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("URGENTE!!!, Requiere actualizar su sistema ")});
    EXPECT_TRUE(f_menu_principal->Timer1->isActive());
}

TEST_F(SystemUpdate, ReleasePublishesASignedRecordThenTheRow)
{
    startServer();
    writeFile(base.path() + "/firma.key", key.seed.toHex());
    // The release tool refuses a key file that others may read, so the permissions are narrowed
    // before the first run.
    QFile::setPermissions(base.path() + "/firma.key", QFile::ReadOwner | QFile::WriteOwner);
    // Leaves exactly one row, not urgent, whose version the caller picks to differ from the
    // program's.
    auto row = [&](const QString& version) {
        TestServer::instance().sql(QStringLiteral("DELETE FROM versionsis"), QStringLiteral("kvr"));
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO versionsis (app, version, urgent, fecha) VALUES ('nubra', '%1', 0, '')")
                .arg(version),
            QStringLiteral("kvr"));
    };
    // Runs the release from start to end without waiting for the timer and returns the whole memo,
    // heading included.
    auto runRelease = [&](const QStringList& args) {
        f_menu_principal->argumentList = args;
        FVersion->FormShow();
        FVersion->Timer1Timer();
        return memo(FVersion->Memo1);
    };
    const QString v = programVersion();
    const QStringList start{"Sistema Nubra ", "Versión actual " + v, ""};
    const QStringList correct{"Consultando la versión.",     "Cargando al ftp.", "Correcto...",
                              "Actualizando Base de Datos.", "Correcto...",      "Fin."};

    // 0.1 differs from the program's version, so there is something to publish.
    row(QStringLiteral("0.1"));
    EXPECT_EQ(runRelease({"registra", "urgente"}), start + correct);
    EXPECT_FALSE(FVersion->Timer1->isActive());
    EXPECT_EQ(valueOf("SELECT urgent AS v FROM versionsis"), "1");
    EXPECT_EQ(valueOf("SELECT version AS v FROM versionsis"), v);
    EXPECT_EQ(valueOf("SELECT fecha AS v FROM versionsis"), QDate::currentDate().toString("yyyy-MM-dd"));
    // The record verifies with the public key and names the uploaded file.
    const QByteArray content = readFile(ftpRoot + "/brezal/release.txt");
    const QByteArray sig = readFile(ftpRoot + "/brezal/release.sig");
    // The check below reads that many bytes from the array whatever its length, so a short file
    // has to stop the test here.
    ASSERT_EQ(sig.size(), crypto_sign_BYTES);
    // Calls libsodium directly, so an error shared by the program's own signing and checking could
    // not hide.
    EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                          reinterpret_cast<const unsigned char*>(content.constData()),
                                          static_cast<unsigned long long>(content.size()),
                                          reinterpret_cast<const unsigned char*>(key.pk.constData())),
              0);
    EXPECT_EQ(readFile(ftpRoot + "/brezal/nubra"), old);
    // A record line is the hash in hex, the size and the name, parted by single blanks and ended
    // by a newline.
    EXPECT_TRUE(content.contains(sha256(old).toHex() + ' ' + QByteArray::number(old.size()) + " nubra\n"));
    EXPECT_TRUE(content.startsWith("version " + v.toUtf8() + '\n'));
    const QStringList server = QDir(ftpRoot + "/brezal").entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // No temporary upload may stay in the folder the workstations read.
    EXPECT_EQ(server, (QStringList{"nubra", "release.sig", "release.txt"}));

    // The same version again: nothing uploaded.
    writeFile(program, newProgram);
    // The program on disk has changed but its version has not, and the version alone decides: the
    // server keeps the old file and the same record.
    EXPECT_EQ(runRelease({"registra"}),
              (start + QStringList{"Consultando la versión.", "Es la misma Versión.", "Fin."}));
    EXPECT_EQ(readFile(ftpRoot + "/brezal/nubra"), old);
    EXPECT_EQ(readFile(ftpRoot + "/brezal/release.txt"), content);

    row(QStringLiteral("0.2"));
    EXPECT_EQ(runRelease({"registra"}), start + correct);
    EXPECT_EQ(valueOf("SELECT urgent AS v FROM versionsis"), "0");
    EXPECT_EQ(readFile(ftpRoot + "/brezal/nubra"), newProgram);

    // The read-only account: the row stays.
    row(QStringLiteral("0.3"));
    // The account has to change before configure(), which copies it into the settings. The program
    // is set back to the old script, so an upload that got through would show on the server.
    account = QStringLiteral("lector");
    configure(peer->port());
    writeFile(program, old);
    EXPECT_EQ(runRelease({"registra"}),
              (start + QStringList{"Consultando la versión.", "Cargando al ftp.", "Error al cargar al ftp.", "Fin."}));
    // The row must not move when the upload fails, or the workstations would be sent after a
    // version the folder does not hold.
    EXPECT_EQ(valueOf("SELECT version AS v FROM versionsis"), "0.3");
    EXPECT_EQ(readFile(ftpRoot + "/brezal/nubra"), newProgram);

    // A signing key others may read: nothing uploaded, and the line says how to close it.
    account = QStringLiteral("escritor");
    configure(peer->port());
    const QString keyFile = base.path() + "/firma.key";
    // Mode 0604: one read bit for others is enough for a refusal, and the message names the file
    // and the command that closes it.
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_EQ(runRelease({"registra"}),
              (start
               + QStringList{"Consultando la versión.",
                             QStringLiteral("El archivo de la clave de firma %1 guarda una clave secreta y otros "
                                            "usuarios del equipo pueden leerlo: no se usa. Ciérrelo para que solo su "
                                            "dueño lo lea (chmod 600 %1) y vuelva a abrir el programa.")
                                 .arg(keyFile),
                             "Fin."}));
    EXPECT_EQ(valueOf("SELECT version AS v FROM versionsis"), "0.3");
    EXPECT_EQ(readFile(ftpRoot + "/brezal/nubra"), newProgram);

    // No key file at all.
    QFile::remove(keyFile);
    EXPECT_EQ(runRelease({"registra"}),
              (start + QStringList{"Consultando la versión.", "No se encontró la clave de firma.", "Fin."}));
    EXPECT_EQ(readFile(ftpRoot + "/brezal/nubra"), newProgram);
}

// Whoever may change the signing key chooses the key releases are signed
// with: a key file that group or others may write, or that another account
// than the running one or root owns, is not used; the line names the file and the fix.
TEST_F(SystemUpdate, ASigningKeyFileOthersMayChangeIsRefused)
{
    // Each row gives the key file one mode and owner and expects either a refusal line or a
    // published release.
    startServer();
    const QString keyFile = base.path() + "/firma.key";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The message tells the user which account should own the file, so the expected text needs the
    // name of the one running the test.
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString writable = QStringLiteral("El archivo de la clave de firma %1 lo pueden cambiar otros usuarios del "
                                            "equipo: no se usa. Quite ese permiso para que solo su dueño lo cambie "
                                            "(chmod go-w %1) y vuelva a abrir el programa.")
                                 .arg(keyFile);
    const QString foreign = QStringLiteral("El archivo de la clave de firma %1 es de otra cuenta del equipo (nobody), "
                                           "que puede cambiarlo: no se usa. Hágalo de la cuenta que abre el programa "
                                           "(chown %2 %1) y vuelva a abrir el programa.")
                                .arg(keyFile, me);
    using P = QFileDevice;
    struct Case {
        const char* name;
        P::Permissions mode;
        bool ownedByNobody;
        QString line; // empty: the release is published
    };
    const Case cases[] = {
        {"0622", P::ReadOwner | P::WriteOwner | P::WriteGroup | P::WriteOther, false, writable},
        {"0620 of a shared group", P::ReadOwner | P::WriteOwner | P::WriteGroup, false, writable},
        {"0600 owned by nobody", P::ReadOwner | P::WriteOwner, true, foreign},
        {"0400 of the running account", P::ReadOwner, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ownedByNobody && ::geteuid() != 0) continue; // giving a file away takes root
        // Writing over the old file would keep its owner and group from the previous row; a new
        // one starts as the running account's.
        QFile::remove(keyFile);
        // With the uploaded program removed, finding it later proves that this row published it.
        QFile::remove(ftpRoot + "/brezal/nubra");
        // A published row moves the version to the program's own, after which the tool would stop
        // at "Es la misma Versión." before it reads the key.
        TestServer::instance().sql(QStringLiteral("DELETE FROM versionsis; INSERT INTO versionsis (app, version, "
                                                  "urgent, fecha) VALUES ('nubra', '0.1', 0, '')"),
                                   QStringLiteral("kvr"));
        writeFile(keyFile, key.seed.toHex());
        ASSERT_TRUE(QFile::setPermissions(keyFile, c.mode));
        if (c.ownedByNobody) {
            // A group of -1 leaves the group as it is, so only the owner is foreign in this row.
            ASSERT_EQ(::chown(QFile::encodeName(keyFile).constData(), nobody->pw_uid, gid_t(-1)), 0);
        }
        // The running account's own group may write as the account does: a
        // key its group may write is given a group with other members.
        if (c.mode & P::WriteGroup) {
            const group* shared = ::getgrnam("nogroup");
            // Handing the file to a group the account need not belong to takes root, and the group
            // has to exist. Otherwise the row that needs it cannot be set up and is left out.
            if (::geteuid() != 0 || !shared) continue;
            ASSERT_EQ(::chown(QFile::encodeName(keyFile).constData(), uid_t(-1), shared->gr_gid), 0);
        }
        f_menu_principal->argumentList = {"registra"};
        FVersion->FormShow();
        FVersion->Timer1Timer();
        const QStringList lines = memo(FVersion->Memo1).mid(3);
        if (c.line.isEmpty()) {
            // value() gives an empty string when the list is too short, so a missing line fails
            // the comparison instead of reading past the end.
            EXPECT_EQ(lines.value(1), QStringLiteral("Cargando al ftp."));
            EXPECT_EQ(readFile(ftpRoot + "/brezal/nubra"), old);
        } else {
            EXPECT_EQ(lines, (QStringList{"Consultando la versión.", c.line, "Fin."}));
            EXPECT_FALSE(QFile::exists(ftpRoot + "/brezal/nubra"));
        }
    }
}

// The signing key is read through the one open it is checked on: swapped for
// another account's after the settings were loaded, or swung between the own
// key and a stranger's while it is read, the stranger's seed is never returned.
TEST(SigningKey, AKeySwappedOrSwungWhileReadIsNeverUsed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "another account's file takes root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("firma.key"));
    const QByteArray own = QFile::encodeName(dir.filePath(QStringLiteral("propia.key")));
    const QByteArray strangers = QFile::encodeName(dir.filePath(QStringLiteral("ajena.key")));
    // spare is where the next file is prepared. Renaming it over name replaces the key in one
    // step, so a reader finds either the old or the new file and never a gap.
    const QByteArray name = QFile::encodeName(keyFile), spare = QFile::encodeName(dir.filePath(QStringLiteral("x")));
    const SigningKey mine, theirs;
    writeFile(QFile::decodeName(own), mine.seed.toHex());
    ASSERT_TRUE(QFile::setPermissions(QFile::decodeName(own), QFile::ReadOwner | QFile::WriteOwner));
    writeFile(QFile::decodeName(strangers), theirs.seed.toHex());
    // Mode 0666 together with a foreign owner gives two grounds for refusal. The message expected
    // below is the one about the owner.
    ASSERT_TRUE(QFile::setPermissions(QFile::decodeName(strangers), QFile::ReadOwner | QFile::WriteOwner
                                                                        | QFile::ReadGroup | QFile::WriteGroup
                                                                        | QFile::ReadOther | QFile::WriteOther));
    ASSERT_EQ(::chown(strangers.constData(), nobody->pw_uid, gid_t(-1)), 0);
    const QString foreign = QStringLiteral("El archivo de la clave de firma %1 es de otra cuenta del equipo (nobody), "
                                           "que puede cambiarlo: no se usa. Hágalo de la cuenta que abre el programa "
                                           "(chown %2 %1) y vuelva a abrir el programa.")
                                .arg(keyFile, QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    // A hard link is the same file under a second name, so it has the owner and mode of the own
    // key and is accepted.
    ASSERT_EQ(::link(own.constData(), name.constData()), 0);
    TestServer::instance().writeSettings({QStringLiteral("clave_firma_actualizacion=") + keyFile});
    QString refusal;
    // Shows that the setup works, so the refusals that follow come from the swap and not from the
    // settings.
    EXPECT_EQ(core::readSigningSeed(&refusal), mine.seed);

    // Swapped after the start.
    ASSERT_EQ(::link(strangers.constData(), spare.constData()), 0);
    // The settings are not written again: the path is the same and only the file behind it has
    // changed, so the checks have to be made at each reading.
    ASSERT_EQ(::rename(spare.constData(), name.constData()), 0);
    EXPECT_TRUE(core::readSigningSeed(&refusal).isEmpty());
    EXPECT_EQ(refusal, foreign);

    // Swung while read: a link repointed, or a file renamed over it.
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "a link repointed" : "a file renamed over");
        std::atomic<bool> stop{false};
        // Keeps exchanging the file on a second thread while this one reads it. Even turns install
        // the own key and odd ones the stranger's.
        std::thread swinger([&] {
            for (int i = 0; !stop; ++i) {
                const QByteArray& to = i % 2 ? strangers : own;
                ::unlink(spare.constData());
                // Both kinds of swap are tried because they go wrong in different places: a link
                // can point elsewhere between two lookups of the path, while a rename puts another
                // file under it. If preparing the link fails, that turn changes nothing.
                if (links ? ::symlink(to.constData(), spare.constData()) == 0
                          : ::link(to.constData(), spare.constData()) == 0)
                    ::rename(spare.constData(), name.constData());
            }
        });
        int used = 0, refused = 0, strangersUsed = 0;
        // Many readings are needed because a swap has to fall between two steps of one of them to
        // matter.
        for (int i = 0; i < 2000; ++i) {
            refusal.clear();
            const QByteArray seed = core::readSigningSeed(&refusal);
            // Only two outcomes are right: the own seed, or no seed with the message about the
            // owner. Anything else, such as an empty seed with another message, counts as a
            // failure too.
            if (seed == mine.seed) {
                ++used;
            } else if (seed.isEmpty() && refusal == foreign) {
                ++refused;
            } else {
                ++strangersUsed;
            }
        }
        // Ends the swinging before join(), which would otherwise never return.
        stop = true;
        swinger.join();
        // How many readings were accepted or refused depends on the scheduler, so those counts are
        // only printed to help explain a failure.
        EXPECT_EQ(strangersUsed, 0) << used << " used, " << refused << " refused";
    }
    // The settings outlive this test, while the key file they name is deleted with dir.
    TestServer::instance().writeSettings();
}

} // namespace
