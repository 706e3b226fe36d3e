// The server scripts run as root write only in folders no other account can
// change: a DIR (or a folder above it) that another account owns or can write
// is refused, naming the folder and the fix, before anything is made, written
// or signalled there; and a link put in place of a file they write is never
// written through.
#include "support/test_server.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server_scripts {

struct Outcome {
    int code;
    QString said;
};

Outcome runScript(const QString& script, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A server started all the same ends with this process.
    env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
    env.remove(QStringLiteral("NUBRA_DB_RUN_AS"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/") + script, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(300000)) ADD_FAILURE() << script.toStdString() << " did not end";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

// Every entry under `dir` (hidden ones and links too): its name, and its
// size or the link's target.
QStringList tree(const QString& dir)
{
    QStringList l;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        l << f.filePath() + QStringLiteral(" ")
                 + (f.isSymLink() ? QStringLiteral("-> ") + f.symLinkTarget() : QString::number(f.size()));
    }
    l.sort();
    return l;
}

// Alive and not a zombie: a process killed but not yet collected is dead.
bool alive(qint64 pid)
{
    const QString stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(QLatin1Char(')'));
    return end > 0 && stat.mid(end + 2, 1) != QLatin1String("Z");
}

uid_t stranger()
{
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}

// A file of root's that a planted link points at, which must stay as it is.
struct RootFile {
    QString path;
    static constexpr const char* kText = "línea de root que nadie más escribe\n";
    explicit RootFile(const QString& p) : path(p)
    {
        writeText(path, kText);
        ::chmod(QFile::encodeName(path).constData(), 0644);
    }
    void expectUnchanged() const
    {
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(fileText(path), QString::fromUtf8(kText)) << "written through the link";
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "its mode was changed through the link";
    }
};

// The commands of both scripts that write in DIR or signal what it names.
QList<QStringList> writingCommands(const QString& dir)
{
    return {{QStringLiteral("cluster"), QStringLiteral("seed"), dir},
            {QStringLiteral("cluster"), QStringLiteral("start"), dir},
            {QStringLiteral("cluster"), QStringLiteral("stop"), dir},
            {QStringLiteral("cluster"), QStringLiteral("stop"), dir, QStringLiteral("1")},
            {QStringLiteral("cluster"), QStringLiteral("kill"), dir, QStringLiteral("1")},
            {QStringLiteral("cluster"), QStringLiteral("restart"), dir, QStringLiteral("1")},
            {QStringLiteral("cluster"), QStringLiteral("add"), dir},
            {QStringLiteral("dbserver"), QStringLiteral("start"), dir, QString::number(testsupport::freePort())},
            {QStringLiteral("dbserver"), QStringLiteral("accounts"), dir}};
}

Outcome run(const QStringList& command) { return runScript(command.first(), command.mid(1)); }

class ServerScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "another account's folder is made by root";
        ASSERT_TRUE(base_.isValid());
        target_.emplace(path(QStringLiteral("de-root.txt")));
        // A process that a pid file of DIR names: it must live on.
        sleeper_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(sleeper_.waitForStarted());
    }
    void TearDown() override
    {
        if (sleeper_.state() != QProcess::NotRunning) {
            sleeper_.kill();
            sleeper_.waitForFinished();
        }
    }
    QString path(const QString& name) const { return base_.path() + QLatin1Char('/') + name; }
    QString folder(const QString& name, mode_t mode, uid_t owner = 0)
    {
        const QString p = path(name);
        EXPECT_TRUE(QDir().mkpath(p));
        ::chmod(QFile::encodeName(p).constData(), mode);
        EXPECT_EQ(::chown(QFile::encodeName(p).constData(), owner, owner == 0 ? 0 : gid_t(-1)), 0);
        return p;
    }
    // What a stranger leaves in a cluster's DIR: the lock a link to root's
    // file, node 1's pid file naming another process.
    void plant(const QString& dir)
    {
        ASSERT_TRUE(QFile::link(target_->path, dir + QStringLiteral("/lock")));
        writeText(dir + QStringLiteral("/ports"), "10001 10002 10003 10004\n");
        ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/node1")));
        writeText(dir + QStringLiteral("/node1/mysqld.pid"), QByteArray::number(sleeper_.processId()) + '\n');
    }
    void expectNothingDone(const QString& dir, const QStringList& before)
    {
        target_->expectUnchanged();
        EXPECT_EQ(tree(dir), before);
        EXPECT_TRUE(alive(sleeper_.processId())) << "the process the pid file names was signalled";
    }

    QTemporaryDir base_;
    std::optional<RootFile> target_;
    QProcess sleeper_;
};

// As root, in a DIR another account made or can write, or under a folder
// that one can change: each command that writes is refused with the folder at
// fault and the fix named, nothing is made or written, nothing signalled. A
// folder above with the sticky bit (as /tmp) is the owner's exception, not
// another account's sticky folder nor a sticky DIR.
TEST_F(ServerScripts, AFolderAnotherAccountCanChangeIsRefusedBeforeAnythingIsDone)
{
    struct Case {
        const char* name;
        QString dir;
        QString fault; // the folder the refusal names
    };
    const QString openAbove = folder(QStringLiteral("abierta-arriba"), 0777);
    const QString strangersAbove = folder(QStringLiteral("ajena-arriba"), 0755, stranger());
    const QString strangersSticky = folder(QStringLiteral("pegajosa-ajena"), 01777, stranger());
    const QString open = folder(QStringLiteral("abierta"), 0777);
    const QString viaLink = path(QStringLiteral("enlace"));
    EXPECT_TRUE(QFile::link(folder(QStringLiteral("abierta-2"), 0777), viaLink));
    const Case cases[] = {
        {"made by another account", folder(QStringLiteral("ajena"), 0755, stranger()), {}},
        {"others can write it", open, {}},
        {"its group can write it", folder(QStringLiteral("de-grupo"), 0775), {}},
        {"a sticky folder others can write, as DIR", folder(QStringLiteral("pegajosa"), 01777), {}},
        {"named through a link to a folder others can write", viaLink, {}},
        {"under a folder others can write", folder(QStringLiteral("abierta-arriba/dir"), 0755), openAbove},
        {"under another account's folder", folder(QStringLiteral("ajena-arriba/dir"), 0755), strangersAbove},
        {"under another account's sticky folder", folder(QStringLiteral("pegajosa-ajena/dir"), 0755), strangersSticky},
    };
    for (const Case& c : cases) {
        plant(c.dir);
        const QStringList before = tree(c.dir);
        for (const QStringList& command : writingCommands(c.dir)) {
            SCOPED_TRACE(std::string(c.name) + ": " + command.join(' ').toStdString());
            const Outcome r = run(command);
            EXPECT_EQ(r.code, 1);
            const QString fault = c.fault.isEmpty() ? c.dir : c.fault;
            EXPECT_TRUE(
                r.said.startsWith(command.first() + QStringLiteral(": ") + c.dir + QStringLiteral(" is refused: ")))
                << r.said.toStdString();
            EXPECT_TRUE(
                r.said.contains(QStringLiteral("other accounts than root can change ") + fault + QStringLiteral(" (")))
                << r.said.toStdString();
            EXPECT_TRUE(
                r.said.contains(QStringLiteral("use a folder that only root can write, as every folder above it")))
                << r.said.toStdString();
            expectNothingDone(c.dir, before);
        }
    }
    // A DIR still to be made under a folder another account owns is not made.
    const QString fresh = strangersAbove + QStringLiteral("/nueva");
    for (const QStringList& command : writingCommands(fresh)) {
        if (command[1] == QLatin1String("stop") || command[1] == QLatin1String("kill")
            || command[1] == QLatin1String("accounts"))
            continue;
        SCOPED_TRACE(command.join(' ').toStdString());
        const Outcome r = run(command);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.said.contains(QStringLiteral("can change ") + strangersAbove
                                    + QStringLiteral(" (the account nobody owns it)")))
            << r.said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(fresh));
    }
}

// A DIR of root's under a sticky folder of root's (as every test folder under
// /tmp) is the owner's own: the command runs, and the lock holds its name.
TEST_F(ServerScripts, ADirUnderAStickyFolderOfRootsRuns)
{
    const QString dir = folder(QStringLiteral("pegajosa/dir"), 0755);
    ::chmod(QFile::encodeName(path(QStringLiteral("pegajosa"))).constData(), 01777);
    writeText(dir + QStringLiteral("/ports"), "10001 10002 10003 10004\n");
    const Outcome r = runScript(QStringLiteral("cluster"), {QStringLiteral("stop"), dir});
    EXPECT_EQ(r.code, 0) << r.said.toStdString();
    EXPECT_TRUE(fileText(dir + QStringLiteral("/lock")).startsWith(QStringLiteral("stop, process ")))
        << fileText(dir + QStringLiteral("/lock")).toStdString();
}

// In root's own DIR, a link put in place of the lock is refused by every
// command that takes the lock; the file it points at stays as it was.
TEST_F(ServerScripts, ALinkInPlaceOfTheLockIsNeverWrittenThrough)
{
    const QString dir = folder(QStringLiteral("propia"), 0755);
    plant(dir);
    const QStringList before = tree(dir);
    for (const QStringList& command : writingCommands(dir)) {
        if (command.first() != QLatin1String("cluster")) continue;
        SCOPED_TRACE(command.join(' ').toStdString());
        const Outcome r = run(command);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.said.contains(dir + QStringLiteral("/lock is not a plain file"))) << r.said.toStdString();
        expectNothingDone(dir, before);
    }
}

// A server started in root's own DIR with a link in place of its install
// log writes a log of its own there; a link in place of its passwords is
// refused before anything starts. The files they point at stay as they were.
TEST_F(ServerScripts, ALinkInPlaceOfTheInstallLogOrThePasswordsIsNeverWrittenThrough)
{
    const QString dir = folder(QStringLiteral("servidor"), 0755);
    ASSERT_TRUE(QFile::link(target_->path, dir + QStringLiteral("/install.log")));
    const QString port = QString::number(testsupport::freePort());
    Outcome r = runScript(QStringLiteral("dbserver"), {QStringLiteral("start"), dir, port});
    EXPECT_EQ(r.code, 0) << r.said.toStdString();
    target_->expectUnchanged();
    const QFileInfo log(dir + QStringLiteral("/install.log"));
    EXPECT_FALSE(log.isSymLink());
    EXPECT_TRUE(fileText(log.filePath()).contains(QStringLiteral("system tables")))
        << fileText(log.filePath()).toStdString();
    EXPECT_EQ(fileText(dir + QStringLiteral("/passwords")).count(QLatin1Char('\n')), 3);
    runScript(QStringLiteral("dbserver"), {QStringLiteral("stop"), dir});

    const QString other = folder(QStringLiteral("servidor-2"), 0755);
    ASSERT_TRUE(QFile::link(target_->path, other + QStringLiteral("/passwords")));
    const QStringList before = tree(other);
    for (const QString& command : {QStringLiteral("start"), QStringLiteral("accounts")}) {
        SCOPED_TRACE(command.toStdString());
        r = runScript(QStringLiteral("dbserver"), {command, other, port});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.said.contains(other + QStringLiteral("/passwords is not a plain file"))) << r.said.toStdString();
        target_->expectUnchanged();
        EXPECT_EQ(tree(other), before) << "nothing made, no server started";
    }
}

} // namespace server_scripts

namespace server_scripts {

// The demo as a user starts it, every peer and its database server for real;
// only the build is a stand-in, whose program lists the processes running
// beside it and ends. No password of its settings file is on a command line
// (every account reads those), the FTP server's neither, and that server
// takes its account's password all the same.
TEST(DemoScript, TheProcessListHoldsNoPassword)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString stubs = base.filePath(QStringLiteral("stubs"));
    const QString build = base.filePath(QStringLiteral("build"));
    const QString home = base.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(stubs) && QDir().mkpath(build) && QDir().mkpath(home));
    const auto script = [](const QString& path, const QByteArray& text) {
        writeText(path, "#!/bin/sh\n" + text);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script(stubs + QStringLiteral("/cmake"), "exit 0\n");
    script(stubs + QStringLiteral("/ninja"), "exit 0\n");
    script(build + QStringLiteral("/nubra"), "exec ps -eww -o args=\n");
    writeText(build + QStringLiteral("/CMakeCache.txt"), "NUBRA_VERSION:STRING=3.1.4\n");

    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/datos"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("NUBRA_TEST_BUILD"), build);
    env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
    demo.setProcessEnvironment(env);
    // A session of its own: the peers it leaves running end with it below.
    demo.start(QStringLiteral("setsid"), {QStringLiteral(NUBRA_SOURCE_DIR "/scripts/demo")});
    ASSERT_TRUE(demo.waitForStarted());
    const pid_t group = pid_t(demo.processId());
    const QString data = home + QStringLiteral("/datos/nubra/demo-db");
    const auto cleanup = qScopeGuard([&] {
        runScript(QStringLiteral("dbserver"), {QStringLiteral("stop"), data});
        ::kill(-group, SIGTERM);
    });
    ASSERT_TRUE(demo.waitForFinished(300000));
    const QString processes = QString::fromUtf8(demo.readAllStandardOutput());
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();

    const QString ini = fileText(home + QStringLiteral("/config/nubra/demo.ini"));
    QStringList passwords;
    for (const QString& line : ini.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("password=")) && line.size() > 9) passwords << line.mid(9);
    EXPECT_EQ(passwords.size(), 5) << ini.toStdString(); // the three databases', the mail's and the FTP's
    const qsizetype ftpAt = ini.indexOf(QLatin1String("[cuenta_ftp]"));
    const QString ftpPassword =
        ini.mid(ftpAt).section(QLatin1String("password="), 1, 1).section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(ftpPassword.isEmpty()) << ini.toStdString();
    EXPECT_TRUE(processes.contains(QStringLiteral("ftp_peer.py"))) << processes.toStdString();
    for (const QString& pw : passwords)
        EXPECT_FALSE(processes.contains(pw)) << "on a command line:\n" << processes.toStdString();

    // The FTP server took the password all the same (given here through the
    // environment too).
    const QString ftpPort = ini.section(QLatin1String("puerto_ftp="), 1, 1).section(QLatin1Char('\n'), 0, 0);
    QProcess login;
    QProcessEnvironment loginEnv = QProcessEnvironment::systemEnvironment();
    loginEnv.insert(QStringLiteral("CLAVE"), ftpPassword);
    login.setProcessEnvironment(loginEnv);
    login.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import ftplib, os, sys; f = ftplib.FTP(); f.connect('127.0.0.1', "
                                "int(sys.argv[1]), timeout=10); print(f.login('nubraftp', "
                                "os.environ['CLAVE']))"),
                 ftpPort});
    ASSERT_TRUE(login.waitForFinished(30000));
    EXPECT_TRUE(login.readAllStandardOutput().startsWith("230")) << login.readAllStandardError().toStdString();
}

} // namespace server_scripts
