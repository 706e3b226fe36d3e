// The server scripts run as root write only in folders no other account can
// change: a DIR (or a folder above it) that another account owns or can write
// is refused, naming the folder and the fix, before anything is made, written
// or signalled there; so is a DIR reached through a link another account
// owns, naming the link; a link put in place of a file they write is never
// written through, and a stop follows no link to another server's data. The
// demo knows its own processes, never by a pid file alone.
#include "support/test_server.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace server_scripts {

struct Outcome {
    int code;
    QString said;
};

// EXTRA: variables set for the script, over this process's.
Outcome runScript(const QString& script, const QStringList& args, const QProcessEnvironment& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A server started all the same ends with this process.
    env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
    env.remove(QStringLiteral("NUBRA_DB_RUN_AS"));
    env.insert(extra);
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
    // P given to the group "nogroup", nobody's own: a group others are in.
    static QString sharedGroup(const QString& p)
    {
        const group* g = ::getgrnam("nogroup");
        EXPECT_NE(g, nullptr);
        if (g) {
            EXPECT_EQ(::chown(QFile::encodeName(p).constData(), uid_t(-1), g->gr_gid), 0);
        }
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
        {"a group of more than one account can write it", sharedGroup(folder(QStringLiteral("de-grupo"), 0775)), {}},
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

// Every entry under `dir` with its mode, owner and bytes (or a link's
// target): what a command refused must leave as it was.
QStringList contents(const QString& dir)
{
    QStringList l;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        struct stat st { };
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0) continue;
        QString what;
        if (S_ISLNK(st.st_mode))
            what = QStringLiteral("-> ") + QFileInfo(p).symLinkTarget();
        else if (S_ISREG(st.st_mode))
            what =
                QString::fromLatin1(QCryptographicHash::hash(fileText(p).toUtf8(), QCryptographicHash::Sha256).toHex());
        l << QStringLiteral("%1 %2 %3 %4").arg(p).arg(st.st_mode, 0, 8).arg(st.st_uid).arg(what);
    }
    l.sort();
    return l;
}

mode_t modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A system account of the test's own (besides nobody), removed at the end.
class TestAccount {
public:
    static constexpr const char* kName = "nubra-enlaces";
    TestAccount()
    {
        QProcess::execute(QStringLiteral("useradd"),
                          {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                           QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(kName)});
        const passwd* pw = ::getpwnam(kName);
        uid_ = pw ? pw->pw_uid : uid_t(-1);
    }
    ~TestAccount() { QProcess::execute(QStringLiteral("userdel"), {QString::fromLatin1(kName)}); }
    TestAccount(const TestAccount&) = delete;
    TestAccount& operator=(const TestAccount&) = delete;
    uid_t uid() const { return uid_; }

private:
    uid_t uid_;
};

// A link of OWNER's at `link`, pointing at `target`, made anew over whatever
// is there (by a rename, as its owner would swing it).
void swingLink(const QString& link, const QString& target, uid_t owner)
{
    const QByteArray fresh = QFile::encodeName(link + QStringLiteral(".nuevo"));
    ::unlink(fresh.constData());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), fresh.constData()), 0);
    ASSERT_EQ(::lchown(fresh.constData(), owner, gid_t(-1)), 0);
    ASSERT_EQ(::rename(fresh.constData(), QFile::encodeName(link).constData()), 0);
}

// While it lives, the owner of the link `link` moves it: swung from one
// target to the other, or exchanged in place with a folder of its own
// (renameat2 RENAME_EXCHANGE), so that the name is a link one moment and a
// folder the next.
class LinkMover {
public:
    LinkMover(QString link, QString a, QString b, QString ownFolder, uid_t owner)
        : thread_(
            [this, link = std::move(link), a = std::move(a), b = std::move(b), folder = std::move(ownFolder), owner] {
                const QByteArray l = QFile::encodeName(link), f = QFile::encodeName(folder);
                for (unsigned i = 0; !stop_; ++i) {
                    // Swung, swung back, exchanged for the folder, and back.
                    if (i % 4 >= 2)
                        ::renameat2(AT_FDCWD, l.constData(), AT_FDCWD, f.constData(), RENAME_EXCHANGE);
                    else
                        swingLink(link, i % 4 ? b : a, owner);
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
            })
    { }
    ~LinkMover()
    {
        stop_ = true;
        thread_.join();
    }
    LinkMover(const LinkMover&) = delete;
    LinkMover& operator=(const LinkMover&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Every command of the scripts that takes a DIR, the demo aside.
QList<QStringList> everyCommand(const QString& dir)
{
    QList<QStringList> l = writingCommands(dir);
    for (const char* c : {"stop", "servers", "create", "sql", "upgrade"})
        l.append({QStringLiteral("dbserver"), QString::fromLatin1(c), dir});
    l.append({QStringLiteral("cluster"), QStringLiteral("status"), dir});
    l.append({QStringLiteral("cluster"), QStringLiteral("sql"), dir, QStringLiteral("1")});
    l.append({QStringLiteral("make_certs"), dir});
    return l;
}

// The demo with stand-ins for the build (the program: `program`, a shell
// text) and the folders of HOME: its settings and data under `config` and
// `data` (XDG_CONFIG_HOME, XDG_DATA_HOME), in a session of its own. The
// output is the program's.
struct DemoRun {
    int code = -1;
    QString out, err;
    pid_t session = 0;
    // The peers it leaves running end with its session; its server with this process.
    void end() const
    {
        if (session > 0) ::kill(-session, SIGTERM);
    }
};

// LEAVE: the peers it started go on until end().
DemoRun runDemo(const QString& base, const QString& config, const QString& data, const QByteArray& program = "exit 0\n",
                bool leave = false)
{
    const QString stubs = base + QStringLiteral("/stubs");
    const QString build = base + QStringLiteral("/build");
    const QString home = base + QStringLiteral("/home");
    QDir().mkpath(stubs);
    QDir().mkpath(build);
    QDir().mkpath(home);
    const auto script = [](const QString& path, const QByteArray& text) {
        writeText(path, "#!/bin/sh\n" + text);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script(stubs + QStringLiteral("/cmake"), "exit 0\n");
    script(stubs + QStringLiteral("/ninja"), "exit 0\n");
    script(build + QStringLiteral("/nubra"), program);
    writeText(build + QStringLiteral("/CMakeCache.txt"), "NUBRA_VERSION:STRING=3.1.4\n");
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("NUBRA_TEST_BUILD"), build);
    env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
    env.remove(QStringLiteral("NUBRA_DB_RUN_AS"));
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral("setsid"), {QStringLiteral(NUBRA_SOURCE_DIR "/scripts/demo")});
    DemoRun r;
    if (!demo.waitForStarted()) return r;
    r.session = pid_t(demo.processId());
    if (!demo.waitForFinished(300000)) ADD_FAILURE() << "the demo did not end";
    r.code = demo.exitStatus() == QProcess::NormalExit ? demo.exitCode() : -1;
    r.out = QString::fromUtf8(demo.readAllStandardOutput());
    r.err = QString::fromUtf8(demo.readAllStandardError());
    if (!leave) r.end();
    return r;
}

// As root, a DIR reached through a link that another account owns (nobody,
// or an account of the test's), in a sticky folder of root's where that
// account may make it (as /tmp): every command of the scripts is refused
// naming the link, and nothing is written where the link points, neither
// while it stays nor while its owner swings it between two folders of root's
// or exchanges it in place with a folder of its own. A link of root's there
// is root's own choice, and is followed.
TEST_F(ServerScripts, ADirReachedThroughAnotherAccountsLinkIsRefusedNamingIt)
{
    const TestAccount account;
    ASSERT_NE(account.uid(), uid_t(-1)) << "useradd failed";
    struct Case {
        const char* name;
        mode_t sticky;
        uid_t owner;
    };
    const Case cases[] = {{"nobody's link in a folder like /tmp", 01777, stranger()},
                          {"a test account's link in a sticky folder of root's group", 01775, account.uid()}};
    // Root's folders the links point at: what a cluster, a server and the
    // certificates would find and write there.
    const QString roots[] = {folder(QStringLiteral("de-root-1"), 0755), folder(QStringLiteral("de-root-2"), 0755)};
    for (const QString& r : roots) {
        plant(r);
        QFile::remove(r + QStringLiteral("/lock"));
        for (const char* f : {"lock", "ca.key", "ca.pem", "server.key", "server.pem", "mysqld.pid", "passwords"})
            writeText(r + QLatin1Char('/') + QLatin1String(f), "archivo de root\n");
        writeText(r + QStringLiteral("/mysqld.pid"), QByteArray::number(sleeper_.processId()) + '\n');
        ASSERT_TRUE(QDir().mkpath(r + QStringLiteral("/data")));
    }
    const auto snapshot = [&] { return contents(roots[0]) + contents(roots[1]); };
    const QStringList before = snapshot();
    int round = 0;
    for (const Case& c : cases) {
        const QString sticky = folder(QStringLiteral("pegajosa-%1").arg(++round), c.sticky);
        const QString link = sticky + QStringLiteral("/dir");
        const QString own = folder(QStringLiteral("pegajosa-%1/suya").arg(round), 0755, c.owner);
        swingLink(link, roots[0], c.owner);
        const auto expectRefused = [&](const QString& script, const Outcome& r, bool still) {
            EXPECT_EQ(r.code, 1) << r.said.toStdString();
            // The demo's first folder is its data's, under XDG_DATA_HOME.
            const QString dir = script == QLatin1String("demo") ? link + QStringLiteral("/nubra") : link;
            EXPECT_TRUE(r.said.contains(script + QStringLiteral(": ") + dir + QStringLiteral(" is refused: ")))
                << r.said.toStdString();
            if (still) {
                EXPECT_TRUE(r.said.contains(QStringLiteral("its way passes through the link ") + link
                                            + QStringLiteral(", which another account than root")))
                    << r.said.toStdString();
            }
            EXPECT_EQ(snapshot(), before);
            target_->expectUnchanged();
            EXPECT_TRUE(alive(sleeper_.processId())) << "the process a pid file there names was signalled";
        };
        for (const QStringList& command : everyCommand(link)) {
            SCOPED_TRACE(std::string(c.name) + ": " + command.join(' ').toStdString());
            expectRefused(command.first(), run(command), true);
        }
        {
            SCOPED_TRACE(std::string(c.name) + ": demo");
            const DemoRun d = runDemo(path(QStringLiteral("demo-%1").arg(round)), link, link);
            expectRefused(QStringLiteral("demo"), {d.code, d.err}, true);
        }
        {
            const LinkMover mover(link, roots[0], roots[1], own, c.owner);
            for (int i = 0; i < 4; ++i) {
                for (const QStringList& command : everyCommand(link)) {
                    SCOPED_TRACE(std::string(c.name) + ", the link moving: " + command.join(' ').toStdString());
                    expectRefused(command.first(), run(command), false);
                }
            }
            SCOPED_TRACE(std::string(c.name) + ", the link moving: demo");
            const DemoRun d = runDemo(path(QStringLiteral("demo-%1").arg(round)), link, link);
            expectRefused(QStringLiteral("demo"), {d.code, d.err}, false);
        }
    }

    // Root's own link in the sticky folder is followed: the certificates are
    // made where it points.
    const QString mine = folder(QStringLiteral("pegajosa-1/propios"), 0755);
    const QString rootsLink = path(QStringLiteral("pegajosa-1/enlace-de-root"));
    ASSERT_TRUE(QFile::link(mine, rootsLink));
    const Outcome r = runScript(QStringLiteral("make_certs"), {rootsLink});
    EXPECT_EQ(r.code, 0) << r.said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(mine + QStringLiteral("/ca.key")));
    EXPECT_TRUE(QFileInfo(rootsLink).isSymLink());
}

// A stop on a folder whose data folder is a link to another server's, and
// whose pid file names that server: refused before anything is signalled,
// whether the folder is another account's (the check of every command) or
// the server account's own, which passes that check, or root's own with a
// server of its own running; the other server lives, and so does this one.
TEST_F(ServerScripts, AStopFollowsNoDataLinkToAnotherServersFolder)
{
    const QString a = folder(QStringLiteral("servidor-a"), 0755);
    const QString b = folder(QStringLiteral("servidor-b"), 0755);
    for (const QString& d : {a, b}) {
        const Outcome r = runScript(QStringLiteral("dbserver"),
                                    {QStringLiteral("start"), d, QString::number(testsupport::freePort())});
        ASSERT_EQ(r.code, 0) << r.said.toStdString();
    }
    const auto pidOf = [](const QString& d) {
        return fileText(d + QStringLiteral("/mysqld.pid")).trimmed().toLongLong();
    };
    const qint64 pidA = pidOf(a), pidB = pidOf(b);
    const auto cleanup = qScopeGuard([&] {
        QFile::remove(b + QStringLiteral("/data"));
        QDir().rename(b + QStringLiteral("/data-propia"), b + QStringLiteral("/data"));
        writeText(b + QStringLiteral("/mysqld.pid"), QByteArray::number(pidB) + '\n');
        for (const QString& d : {a, b}) runScript(QStringLiteral("dbserver"), {QStringLiteral("stop"), d});
    });
    ASSERT_TRUE(alive(pidA) && alive(pidB));

    // B's folder turned so: its data folder moved aside, a link to A's in its
    // place, A's number in its pid file.
    ASSERT_TRUE(QDir().rename(b + QStringLiteral("/data"), b + QStringLiteral("/data-propia")));
    ASSERT_TRUE(QFile::link(a + QStringLiteral("/data"), b + QStringLiteral("/data")));
    writeText(b + QStringLiteral("/mysqld.pid"), QByteArray::number(pidA) + '\n');
    const auto strangers = [&](const QString& name) {
        const QString d = folder(name, 0755, stranger());
        EXPECT_TRUE(QFile::link(a + QStringLiteral("/data"), d + QStringLiteral("/data")));
        writeText(d + QStringLiteral("/mysqld.pid"), QByteArray::number(pidA) + '\n');
        return d;
    };
    QProcessEnvironment asNobody;
    asNobody.insert(QStringLiteral("NUBRA_DB_RUN_AS"), QString::fromLocal8Bit(::getpwuid(stranger())->pw_name));
    struct Case {
        const char* name;
        QString dir;
        QProcessEnvironment env;
        QString says;
    };
    const QString other = strangers(QStringLiteral("ajena"));
    const QString servers = strangers(QStringLiteral("del-servidor"));
    const Case cases[] = {
        {"another account's folder", other, {}, other + QStringLiteral(" is refused: other accounts than root")},
        {"the server account's folder", servers, asNobody, servers + QStringLiteral("/data is a link to ") + a},
        {"root's own folder with its own server", b, {}, b + QStringLiteral("/data is a link to ") + a},
    };
    for (const Case& c : cases) {
        for (const char* command : {"stop", "servers"}) {
            SCOPED_TRACE(std::string(c.name) + ": " + command);
            const Outcome r = runScript(QStringLiteral("dbserver"), {QString::fromLatin1(command), c.dir}, c.env);
            EXPECT_EQ(r.code, 1) << r.said.toStdString();
            EXPECT_TRUE(r.said.contains(c.says)) << r.said.toStdString();
            EXPECT_TRUE(alive(pidA)) << "the other folder's server was stopped";
            EXPECT_TRUE(alive(pidB));
        }
    }
}

// Under root, a server run as the database's account starts in a new DIR:
// the folders it writes in are made that account's, and it stops again. (In
// /tmp: a private TMPDIR is closed to that account.)
TEST_F(ServerScripts, AServerRunAsTheDatabaseAccountStartsInANewDir)
{
    if (!::getpwnam("mysql")) GTEST_SKIP() << "no mysql account";
    const QTemporaryDir reachable(QStringLiteral("/tmp/nubra-como-mysql-XXXXXX"));
    ASSERT_TRUE(reachable.isValid());
    ::chmod(QFile::encodeName(reachable.path()).constData(), 0755);
    const QString dir = reachable.filePath(QStringLiteral("como-mysql/nueva"));
    QProcessEnvironment asMysql;
    asMysql.insert(QStringLiteral("NUBRA_DB_RUN_AS"), QStringLiteral("mysql"));
    const Outcome r = runScript(QStringLiteral("dbserver"),
                                {QStringLiteral("start"), dir, QString::number(testsupport::freePort())}, asMysql);
    const auto cleanup = qScopeGuard([&] {
        runScript(QStringLiteral("dbserver"), {QStringLiteral("stop"), dir}, asMysql);
    });
    ASSERT_EQ(r.code, 0) << r.said.toStdString();
    EXPECT_EQ(QFileInfo(dir).owner(), QStringLiteral("mysql"));
    EXPECT_EQ(QFileInfo(reachable.filePath(QStringLiteral("como-mysql"))).owner(), QStringLiteral("root"));
    EXPECT_EQ(runScript(QStringLiteral("dbserver"), {QStringLiteral("servers"), dir}, asMysql).code, 0);
    const Outcome stop = runScript(QStringLiteral("dbserver"), {QStringLiteral("stop"), dir}, asMysql);
    EXPECT_EQ(stop.code, 0) << stop.said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/mysqld.pid")));
}

// Under a umask of 002 (Debian's, for accounts whose group is their own) an
// account's folders are writable by its own private group, which no one else
// is in: a DIR so made is the account's own and the script runs in it. Once
// that group has another member, or is another account's own group too, the
// same DIR is refused, naming it. (In /tmp: a private TMPDIR is closed to the
// test's account.)
TEST_F(ServerScripts, ADirOfTheAccountsOwnGroupRunsAndIsRefusedOnceTheGroupIsShared)
{
    // An account of this test's own (the other tests' may be in use by a
    // shard running beside this one), with the group Debian gives it.
    const QString name = QStringLiteral("nubra-grupo-1");
    const auto account = [](const QStringList& more) {
        return QProcess::execute(QStringLiteral("useradd"),
                                 QStringList{QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                             QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin")}
                                     + more);
    };
    ASSERT_EQ(account({name}), 0);
    const auto drop = qScopeGuard([&] { QProcess::execute(QStringLiteral("userdel"), {name}); });
    const passwd* pw = ::getpwnam("nubra-grupo-1");
    ASSERT_NE(pw, nullptr);
    const uid_t uid = pw->pw_uid;
    const gid_t own = pw->pw_gid;
    const group* g = ::getgrgid(own);
    ASSERT_NE(g, nullptr);
    const QString groupName = QString::fromLatin1(g->gr_name);
    ASSERT_EQ(groupName, name) << "no group of its own";
    const QTemporaryDir reachable(QStringLiteral("/tmp/nubra-grupo-propio-XXXXXX"));
    ASSERT_TRUE(reachable.isValid());
    ::chmod(QFile::encodeName(reachable.path()).constData(), 0755);
    const QString mine = reachable.filePath(QStringLiteral("suya"));
    ASSERT_TRUE(QDir().mkpath(mine));
    ASSERT_EQ(::chown(QFile::encodeName(mine).constData(), uid, own), 0);
    ::chmod(QFile::encodeName(mine).constData(), 0775);
    // The scripts as the account reaches them: the checkout may lie in a
    // folder closed to it.
    const QString scripts = reachable.filePath(QStringLiteral("scripts"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    for (const char* script : {"make_certs", "folders"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/") + QLatin1String(script),
                                scripts + QLatin1Char('/') + QLatin1String(script)));
    const auto asAccount = [&](const QString& dir) {
        QProcess p;
        p.start(QStringLiteral("runuser"),
                {QStringLiteral("-u"), name, QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"),
                 QStringLiteral("umask 002 && exec \"$0\" \"$1\""), scripts + QStringLiteral("/make_certs"), dir});
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) ADD_FAILURE() << "make_certs did not end";
        return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                       QString::fromUtf8(p.readAllStandardError())};
    };
    struct Case {
        const char* name;
        QString dir;
    };
    const Case alone[] = {{"its DIR of mode 775", mine}, {"a DIR it makes under it", mine + QStringLiteral("/nueva")}};
    for (const Case& c : alone) {
        SCOPED_TRACE(c.name);
        const Outcome r = asAccount(c.dir);
        EXPECT_EQ(r.code, 0) << r.said.toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.dir + QStringLiteral("/server.pem")));
    }
    EXPECT_EQ(QFileInfo(mine + QStringLiteral("/nueva")).permissions() & QFileDevice::WriteGroup,
              QFileDevice::Permissions{})
        << "a folder the script makes is not its group's";

    const auto expectRefused = [&](const char* name) {
        SCOPED_TRACE(name);
        QFile::remove(mine + QStringLiteral("/server.pem"));
        const Outcome r = asAccount(mine);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.said.contains(QStringLiteral("can change ") + mine + QStringLiteral(" (its group can write it")))
            << r.said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral("/server.pem")));
    };
    ASSERT_EQ(QProcess::execute(QStringLiteral("gpasswd"), {QStringLiteral("-a"), QStringLiteral("nobody"), groupName}),
              0);
    expectRefused("nobody a member of its group");
    QProcess::execute(QStringLiteral("gpasswd"), {QStringLiteral("-d"), QStringLiteral("nobody"), groupName});
    // Another account whose own group it is.
    const QString other = QStringLiteral("nubra-grupo-2");
    ASSERT_EQ(account({QStringLiteral("-g"), groupName, other}), 0);
    const auto dropOther = qScopeGuard([&] { QProcess::execute(QStringLiteral("userdel"), {other}); });
    expectRefused("another account's own group too");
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

// The commands on a cluster of a DIR that holds none (no ports file, or no
// DIR at all) say so, with no shell error.
TEST(ClusterScript, ACommandOnAFolderWithoutAClusterSaysSo)
{
    const QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    for (const QString& dir : {base.path(), base.filePath(QStringLiteral("ninguna"))}) {
        for (const QStringList& args : QList<QStringList>{{QStringLiteral("stop"), dir},
                                                          {QStringLiteral("stop"), dir, QStringLiteral("1")},
                                                          {QStringLiteral("kill"), dir, QStringLiteral("1")},
                                                          {QStringLiteral("status"), dir}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const Outcome r = runScript(QStringLiteral("cluster"), args);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.said, QStringLiteral("cluster: %1 holds no cluster (no %1/ports, which cluster start writes): "
                                             "nothing to %2\n")
                                  .arg(dir, args.first()));
        }
    }
}

// Pid files left by an earlier demo that name a live process not the
// demo's (a database server's pid file a sleep, the peers' a Python running
// something else): the demo starts its server and every peer, and that
// process lives. The signing key's folder is the owner's alone; the panel's
// log holds no password sent, and only its owner reads it.
TEST(DemoScript, StalePidFilesNamingAnotherProcessAreNotTakenForItsOwn)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString data = base.filePath(QStringLiteral("datos"));
    const QString share = data + QStringLiteral("/nubra");
    QProcess sleeper, python;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import time; time.sleep(600)")});
    ASSERT_TRUE(sleeper.waitForStarted() && python.waitForStarted());
    const auto stop = qScopeGuard([&] {
        runScript(QStringLiteral("dbserver"), {QStringLiteral("stop"), share + QStringLiteral("/demo-db")});
        for (QProcess* p : {&sleeper, &python}) {
            p->kill();
            p->waitForFinished();
        }
    });
    // Folders of the owner's alone, whatever the umask.
    for (const QString& f : {data, share, share + QStringLiteral("/demo-db"), share + QStringLiteral("/demo-peers")}) {
        ASSERT_TRUE(QDir().mkpath(f));
        ::chmod(QFile::encodeName(f).constData(), 0755);
    }
    writeText(share + QStringLiteral("/demo-db/mysqld.pid"), QByteArray::number(sleeper.processId()) + '\n');
    for (const char* f : {"demo-peers/panel.pid", "demo-peers/mail.pid", "demo-peers/sink25.pid", "demo-ftp.pid"})
        writeText(share + QLatin1Char('/') + f, QByteArray::number(python.processId()) + '\n');

    const DemoRun d =
        runDemo(base.path(), base.filePath(QStringLiteral("config")), data, "exec ps -eww -o pid=,args=\n", true);
    const auto end = qScopeGuard([&] { d.end(); });
    ASSERT_EQ(d.code, 0) << d.err.toStdString();
    EXPECT_TRUE(alive(sleeper.processId()) && alive(python.processId())) << "the process the pid files named ended";
    // Each peer runs, and its pid file now names it.
    const QStringList processes = d.out.split(QLatin1Char('\n'));
    const auto runs = [&](const QString& pidFile, const QString& what) {
        const QString pid = fileText(share + QLatin1Char('/') + pidFile).trimmed();
        const QStringList line =
            processes.filter(QRegularExpression(QStringLiteral("^\\s*") + pid + QStringLiteral(" ")));
        EXPECT_EQ(line.size(), 1) << pidFile.toStdString() << " names " << pid.toStdString();
        EXPECT_TRUE(line.join(QString()).contains(what)) << line.join(QString()).toStdString();
    };
    runs(QStringLiteral("demo-db/mysqld.pid"), QStringLiteral("mariadbd"));
    runs(QStringLiteral("demo-peers/panel.pid"), QStringLiteral("panel_peer.py"));
    runs(QStringLiteral("demo-peers/mail.pid"), QStringLiteral("smtp_peer.py"));
    runs(QStringLiteral("demo-peers/sink25.pid"), QStringLiteral("smtp_peer.py"));
    runs(QStringLiteral("demo-ftp.pid"), QStringLiteral("ftp_peer.py"));

    // A second start finds each of them running, and starts none again.
    const QStringList pidFiles{QStringLiteral("demo-db/mysqld.pid"), QStringLiteral("demo-peers/panel.pid"),
                               QStringLiteral("demo-peers/mail.pid"), QStringLiteral("demo-peers/sink25.pid"),
                               QStringLiteral("demo-ftp.pid")};
    QStringList pids;
    for (const QString& f : pidFiles) pids << fileText(share + QLatin1Char('/') + f).trimmed();
    const DemoRun again = runDemo(base.path(), base.filePath(QStringLiteral("config")), data, "exit 0\n", true);
    const auto endAgain = qScopeGuard([&] { again.end(); });
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    for (qsizetype i = 0; i < pidFiles.size(); ++i) {
        EXPECT_EQ(fileText(share + QLatin1Char('/') + pidFiles[i]).trimmed(), pids[i]) << pidFiles[i].toStdString();
        EXPECT_TRUE(alive(pids[i].toLongLong())) << pidFiles[i].toStdString();
    }

    EXPECT_EQ(modeOf(share + QStringLiteral("/demo-keys")), 0700u);

    // A mailbox made through the panel: its password is not in the log.
    const QString ini = fileText(base.filePath(QStringLiteral("config/nubra/demo.ini")));
    const QString port =
        ini.section(QLatin1String("[panel]\nurl=http://127.0.0.1:"), 1, 1).section(QLatin1Char('\n'), 0, 0);
    QProcess post;
    post.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-F"), QStringLiteral("email=ana"), QStringLiteral("-F"),
                QStringLiteral("passmail=Clave-Secreta-2026"),
                QStringLiteral("http://127.0.0.1:%1/panel/alta_coordinacion_vexor.php").arg(port)});
    ASSERT_TRUE(post.waitForFinished(30000));
    EXPECT_EQ(post.readAllStandardOutput(), "TRUE");
    const QString log = share + QStringLiteral("/demo-peers/panel-requests.jsonl");
    EXPECT_TRUE(fileText(log).contains(QStringLiteral("\"email\", \"ana\""))) << fileText(log).toStdString();
    EXPECT_FALSE(fileText(log).contains(QStringLiteral("Clave-Secreta-2026"))) << fileText(log).toStdString();
    EXPECT_EQ(modeOf(log), 0600u);
}

} // namespace server_scripts
