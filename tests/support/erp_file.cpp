/*
 * Builds Firebird databases for tests with isql-fb and runs private Firebird servers on the
 * loopback address. Scripts, databases and server roots share one temporary folder, made on first
 * use. erpFile creates a database and returns parameters for opening it as a file;
 * ErpServer::params turns those into parameters for reaching the same file through a server. An
 * ErpServer prepares its root, configuration and security database before start() forks the
 * server, and it can then be paused, resumed, killed and started again.
 */
#include "support/erp_file.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

// The lock folder is set in the test's own environment, which the isql-fb children inherit, so it
// must be in place before the first of them runs. The folder is deleted when the program's statics
// are destroyed.
QTemporaryDir& folder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/nubra-erp-XXXXXX"));
        if (!d->isValid()) throw std::runtime_error("no temporary folder for the ERP file");
        const QString lock = d->path() + QStringLiteral("/lock");
        QDir().mkpath(lock);
        qputenv("FIREBIRD_LOCK", lock.toUtf8());
        return d;
    }();
    return *dir;
}

constexpr const char* kServerPassword = "clave-de-prueba";
const QString kFirebirdRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// -b makes isql-fb stop at the first error and exit with a failure code; without it a half-run
// script could pass. The merged channels put its error text into the exception.
void isql(const QString& scriptPath)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), scriptPath});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("isql-fb failed: " + p.readAll().toStdString());
}

// A script of the same name is overwritten, which works because each isql-fb run ends before the
// next script is written. The file is flushed and closed on return, before isql-fb reads it.
QString writeScript(const QString& name, const QString& text)
{
    const QString path = folder().path() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the ERP script");
    f.write(text.toUtf8());
    return path;
}

} // namespace

erp::Params erpFile(const QString& name, const QStringList& scripts)
{
    const QString file = folder().path() + QLatin1Char('/') + name + QStringLiteral(".fdb");
    // CREATE DATABASE refuses a file that exists, so one left by an earlier call with this name
    // goes first.
    QFile::remove(file);
    const QString data = QStringLiteral(NUBRA_SOURCE_DIR "/tests/data/erp/");
    QString text = QStringLiteral("SET SQL DIALECT 3;\nCREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                                  "INPUT '%2';\n")
                       .arg(file, data + QStringLiteral("erp.sql"));
    for (const QString& s : scripts) text += QStringLiteral("INPUT '%1';\n").arg(data + s);
    text += QStringLiteral("COMMIT;\n");
    isql(writeScript(name + QStringLiteral("-create.sql"), text));
    erp::Params p;
    p.database = file;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

// `sqlText` must end its own statements, as only a line break and the COMMIT follow it. Both
// values go in by one arg() call, so a "%1" inside the SQL stays as written.
void erpSql(const erp::Params& p, const QString& sqlText)
{
    const QString text = QStringLiteral("CONNECT '%1' USER 'SYSDBA';\n%2\nCOMMIT;\n").arg(p.database, sqlText);
    isql(writeScript(QStringLiteral("extra.sql"), text));
}

ErpServer::ErpServer(Login login)
{
    const bool legacy = login == Login::Legacy;
    static int made = 0; // each server of the binary a root of its own
    root_ = folder().path() + QStringLiteral("/server-%1").arg(++made);
    QDir().mkpath(root_ + QStringLiteral("/lock"));
    // The engine, its plugins, character sets and messages are the system's.
    for (const char* name : {"plugins", "intl", "firebird.msg", "plugins.conf", "UDF", "lib"})
        QFile::link(kFirebirdRoot + QLatin1Char('/') + QLatin1String(name),
                    root_ + QLatin1Char('/') + QLatin1String(name));
    port_ = freePort();
    QFile conf(root_ + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the Firebird server's configuration");
    // The configuration must be written before isql-fb runs below: the embedded engine reads from
    // it where the security database is and which plugin manages its users.
    conf.write(QStringLiteral("RemoteBindAddress = 127.0.0.1\nRemoteServicePort = %1\n"
                              "SecurityDatabase = %2/security3.fdb\nServerMode = Super\n%3")
                   .arg(port_)
                   .arg(root_, legacy ? QStringLiteral("AuthServer = Legacy_Auth\nUserManager = Legacy_UserManager\n"
                                                       "WireCrypt = Disabled\n")
                                      : QStringLiteral("AuthServer = Srp\nUserManager = Srp\n"))
                   .toUtf8());
    conf.close();
    QFile(root_ + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);
    // The security database, made by the embedded engine under this root.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root_);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root_ + QStringLiteral("/lock"));
    // The legacy login's users table is the engine's own script (it holds SYSDBA).
    const QString script = writeScript(
        QStringLiteral("security.sql"),
        QStringLiteral("CREATE DATABASE '%1/security3.fdb';\nCOMMIT;\n%2 USER SYSDBA PASSWORD '%3';\nCOMMIT;\n")
            .arg(root_,
                 legacy ? QStringLiteral("INPUT '/usr/share/firebird/3.0/security.sql';\nALTER")
                        : QStringLiteral("CREATE"),
                 QLatin1String(kServerPassword)));
    // isql() is not used here because this run needs the server's own root and lock folder in its
    // environment, not the test's.
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), QStringLiteral("-i"), script});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("the Firebird server's security database: " + p.readAll().toStdString());
    start();
}

ErpServer::~ErpServer()
{
    if (pid_ > 0) {
        ::kill(pid_t(pid_), SIGCONT);
        kill();
    }
}

erp::Params ErpServer::params(const erp::Params& file) const
{
    erp::Params p = file;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port_;
    p.user = QStringLiteral("SYSDBA");
    p.password = QLatin1String(kServerPassword);
    return p;
}

void ErpServer::start()
{
    if (pid_ > 0) return;
    // Everything the child needs is made before the fork: it only execs.
    std::vector<QByteArray> env;
    // Inherited values are left out so that the ones added below are not duplicates. Comparing up
    // to the "=" keeps other variables that merely begin with FIREBIRD.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "FIREBIRD=", 9) != 0 && std::strncmp(*e, "FIREBIRD_LOCK=", 14) != 0) env.emplace_back(*e);
    env.push_back("FIREBIRD=" + root_.toLocal8Bit());
    env.push_back("FIREBIRD_LOCK=" + (root_ + QStringLiteral("/lock")).toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The parent-death signal set in the child follows the thread that forks, not the whole
    // process, so start() belongs on a thread that outlives the server's use.
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start the Firebird server");
    // _exit skips the static destructors, which in the child would delete the test's temporary
    // folder. A failed exec shows in the parent only as the wait below running out.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // the server ends with the test, however it ends
        ::execle("/usr/sbin/firebird", "firebird", static_cast<char*>(nullptr), envp.data());
        ::_exit(127);
    }
    pid_ = pid;
    // Ready once it takes connections.
    for (int i = 0; i < 400; ++i) {
        // Each try takes a new socket, since one whose connect failed should not be reused. 400
        // tries with 25 ms between them wait about 10 seconds.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(uint16_t(port_));
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        ::close(fd);
        if (up) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("the Firebird server did not start");
}

// The server must be running: with pid_ at 0 the signal would go to the test's whole process
// group. While stopped, the kernel still completes connections to the listening port, but nothing
// answers them.
void ErpServer::pause() { ::kill(pid_t(pid_), SIGSTOP); }

void ErpServer::resume() { ::kill(pid_t(pid_), SIGCONT); }

// Waiting for the process leaves no zombie and ensures it is gone on return. With pid_ back at 0,
// start() can run the server again on the same port and root.
void ErpServer::kill()
{
    if (pid_ <= 0) return;
    ::kill(pid_t(pid_), SIGKILL);
    ::waitpid(pid_t(pid_), nullptr, 0);
    pid_ = 0;
}

} // namespace testsupport
