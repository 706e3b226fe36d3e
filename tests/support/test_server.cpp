/*
 * Runs one private database server per test process, driven through scripts/dbserver, with helpers
 * to load SQL, empty the tables and point the program's settings at it. The first process to find
 * the template folder out of date loads the schema into it under a file lock; each server then
 * starts on its own copy of that data. Server control (start, stop, restart) goes through
 * script(), which throws with the script's error text, while fixtures talk straight to the
 * server's socket through AdminSession. Both work on whatever folder dir_ names, which is how the
 * constructor builds the template with the same methods. Folders carry the owner's process id in
 * their name, so a later run can clear those of dead processes.
 */
#include "support/test_server.h"
#include "platform/settings.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mysql.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Binding to port 0 makes the kernel choose an unused port, and getsockname reads back which one.
// The socket is closed before returning, so the port is only likely to be free: a caller must be
// ready for its server to fail to bind.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    const int port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

// Built on the first call and destroyed at normal process exit. If the constructor throws, the
// exception reaches the caller and the next call tries again.
TestServer& TestServer::instance()
{
    static TestServer s;
    return s;
}

namespace {

// sweepDeadRuns() spells this prefix out again and counts its dashes to find the process id, so
// the two must change together.
const char* const kTestDirPrefix = "/tmp/nubra-test-";

// The operating system account running the tests; AdminSession logs in under this name with no
// password, over the socket.
QString adminUser()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
}

// What the template's contents follow from: the server script, every schema
// file and the schools; any change makes a new template.
QByteArray templateStamp()
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // The path goes in with the contents, and a NUL ends each, so renaming a file or moving text
    // from one file to the next changes the stamp too. The listing below is sorted by name because
    // the hash depends on order.
    const auto add = [&h](const QString& path) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) h.addData(path.toUtf8() + '\0' + f.readAll() + '\0');
    };
    add(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/dbserver"));
    const QDir schema(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    for (const QString& name : schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        add(schema.filePath(name));
    h.addData(TestServer::schools().join(',').toUtf8());
    return h.result().toHex();
}

// Signal 0 delivers nothing and only tests that the process exists; EPERM means it does, under
// another user. The check for a positive id comes first because kill() takes 0 and negative
// numbers as process groups, and because text that is no number converts to 0.
bool alive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Folders of test servers whose process died without cleaning up (killed by
// a time-out or Ctrl-C): their server ended with them, the folder stays.
void sweepDeadRuns()
{
    const QDir tmp(QStringLiteral("/tmp"));
    for (const QString& name : tmp.entryList({QStringLiteral("nubra-test-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The third dash-separated field: "nubra-test-4711-52" gives 4711, and so does a cluster's
        // "nubra-test-4711-cluster52".
        const qint64 owner = name.section('-', 2, 2).toLongLong();
        if (owner == ::getpid() || alive(owner)) continue;
        QFile pidFile(tmp.filePath(name) + QStringLiteral("/mysqld.pid"));
        // The owner is gone but its server may still be shutting down; its folder is left for a
        // later sweep.
        if (pidFile.open(QIODevice::ReadOnly) && alive(pidFile.readAll().trimmed().toLongLong())) continue;
        QDir(tmp.filePath(name)).removeRecursively();
    }
}

// A file copied with its zero blocks left as holes: most of a server's redo
// log (256 MB) and of its system tablespace is zeros, so each test server's
// copy takes what the template wrote, not the files' whole size.
void copySparse(const std::filesystem::path& from, const std::filesystem::path& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw std::runtime_error("cannot read " + from.string());
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
    if (out < 0) {
        ::close(in);
        throw std::runtime_error("cannot write " + to.string());
    }
    // The unit for finding holes is 64 KB: a block with a single non-zero byte is written whole.
    std::vector<char> block(1 << 16);
    off_t size = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0) ok = false;
        if (n <= 0) break;
        const bool zeros = std::all_of(block.begin(), block.begin() + n, [](char c) { return c == 0; });
        // Seeking over a zero block moves the offset without writing, which leaves the hole. A
        // short write counts as a failure.
        if (zeros ? ::lseek(out, n, SEEK_CUR) < 0 : ::write(out, block.data(), size_t(n)) != n) {
            ok = false;
            break;
        }
        size += n;
    }
    // A seek alone does not lengthen a file, so a hole at the end must be fixed by setting the
    // size. With 150000 bytes whose last 18928 are zeros, the output would otherwise stop at
    // 131072.
    ok = ok && ::ftruncate(out, size) == 0;
    ::close(in);
    // The close comes first in the condition so that it happens even after a failure; it can also
    // report a write error of its own.
    if (::close(out) != 0 || !ok) throw std::runtime_error("cannot copy " + from.string());
}

void copyTree(const QString& from, const QString& to)
{
    namespace fs = std::filesystem;
    const fs::path base(from.toStdString()), target(to.toStdString());
    fs::create_directories(target);
    // The iterator gives a folder before what is in it, so the target folder exists by the time
    // its files are copied.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(base)) {
        const fs::path dest = target / fs::relative(e.path(), base);
        if (e.is_directory())
            fs::create_directories(dest);
        else if (e.is_regular_file())
            copySparse(e.path(), dest);
        else
            fs::copy(e.path(), dest, fs::copy_options::overwrite_existing);
    }
}

// One administrator session over the server's socket, for fixtures.
class AdminSession {
public:
    AdminSession(const QString& dir, const QString& database)
    {
        m_ = mysql_init(nullptr);
        mysql_options(m_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const QByteArray user = adminUser().toLocal8Bit();
        const QByteArray socket = (dir + QStringLiteral("/mysqld.sock")).toLocal8Bit();
        const QByteArray db = database.toUtf8();
        // An empty database name means no default database. CLIENT_MULTI_STATEMENTS is what lets
        // run() send several statements in one text.
        if (!mysql_real_connect(m_, "localhost", user.constData(), nullptr, db.isEmpty() ? nullptr : db.constData(), 0,
                                socket.constData(), CLIENT_MULTI_STATEMENTS))
            fail("connect");
        // Texts typed into the statements compare as the schema's columns do.
        run("SET NAMES utf8mb4 COLLATE utf8mb4_spanish_ci");
    }
    ~AdminSession() { mysql_close(m_); }
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    // Runs one or more statements; rows of the last result set that has any
    // come back as text.
    std::vector<QStringList> run(const QByteArray& text)
    {
        std::vector<QStringList> rows;
        if (mysql_real_query(m_, text.constData(), text.size()) != 0) fail(text);
        // Each statement's result must be fetched before the connection takes another query, so
        // the loop goes on even when the rows are not wanted. An error in a later statement shows
        // up only here, after those before it have already run.
        for (;;) {
            if (MYSQL_RES* r = mysql_store_result(m_)) {
                const unsigned n = mysql_num_fields(r);
                std::vector<QStringList> these;
                while (MYSQL_ROW row = mysql_fetch_row(r)) {
                    QStringList l;
                    for (unsigned i = 0; i < n; ++i) l << QString::fromUtf8(row[i]);
                    these.push_back(l);
                }
                mysql_free_result(r);
                // An empty result set does not replace the rows of an earlier one.
                if (!these.empty()) rows = std::move(these);
            } else if (mysql_field_count(m_) != 0) {
                // No result although the statement has columns: fetching it failed. With zero
                // columns it was a statement that returns no rows, such as an INSERT.
                fail(text);
            }
            // Above 0 is an error, 0 means another result follows, and -1 means there are no more.
            const int next = mysql_next_result(m_);
            if (next > 0) fail(text);
            if (next < 0) break;
        }
        return rows;
    }

private:
    [[noreturn]] void fail(const QByteArray& what)
    {
        throw std::runtime_error("sql failed: " + std::string(mysql_error(m_)) + "\n" + what.left(2000).toStdString());
    }
    MYSQL* m_;
};

// The SQL text cut where the command-line client cuts it: a DELIMITER line
// changes the separator, a SOURCE line reads a file in its place; text under
// ";" goes to the server as one batch of statements, under another separator
// as one statement per piece.
void batches(const QString& text, std::vector<QByteArray>& out)
{
    QString delimiter = QStringLiteral(";");
    QString pending;
    const auto flush = [&] {
        if (delimiter == QLatin1String(";")) {
            if (!pending.trimmed().isEmpty()) out.push_back(pending.toUtf8());
        } else {
            // With "$$" as separator, "CREATE ... BEGIN a; b; END$$" gives one piece with its
            // inner semicolons intact, plus a blank remainder that is dropped.
            for (const QString& piece : pending.split(delimiter))
                if (!piece.trimmed().isEmpty()) out.push_back(piece.toUtf8());
        }
        pending.clear();
    };
    for (const QString& line : text.split('\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
            // What was gathered so far must be cut with the old separator before the new one takes
            // effect.
            flush();
            delimiter = t.mid(10).trimmed();
            continue;
        }
        if (t.startsWith(QLatin1String("SOURCE "), Qt::CaseInsensitive)) {
            // Sent ahead of the file's own batches, which keeps the statements in the order of the
            // text.
            flush();
            QFile f(t.mid(7).trimmed().remove(QRegularExpression(QStringLiteral(";$"))));
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("sql failed: cannot read " + f.fileName().toStdString());
            // The nested call starts with its own ";" separator, and a DELIMITER line in that file
            // does not change the one in use here.
            batches(QString::fromUtf8(f.readAll()), out);
            continue;
        }
        pending += line + '\n';
    }
    flush();
}

} // namespace

TestServer::TestServer()
{
    sweepDeadRuns();
    // The process id right after the prefix is what sweepDeadRuns() reads to tell whether the
    // folder's owner still lives.
    dir_ = QString::fromLatin1(kTestDirPrefix)
           + QStringLiteral("%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->bounded(1000000));
    QDir().mkpath(dir_);
    password_ = QString::number(QRandomGenerator::system()->generate64(), 36);

    // The schema is loaded once per build into a template folder; each server
    // starts on a copy of it. Processes started together wait for the first
    // to make it, then copy it side by side.
    const QString tpl = QStringLiteral(NUBRA_BINARY_DIR "/tests/db-template");
    QDir().mkpath(tpl);
    // The lock file lies beside the template folder, not in it, so removing the folder leaves the
    // lock in place for the processes waiting on it.
    const int lock = ::open(QFile::encodeName(tpl + QStringLiteral(".lock")).constData(), O_CREAT | O_RDWR, 0600);
    const QByteArray stamp = templateStamp();
    const auto fresh = [&] {
        QFile f(tpl + QStringLiteral("/stamp"));
        return f.open(QIODevice::ReadOnly) && f.readAll() == stamp;
    };
    ::flock(lock, LOCK_SH);
    if (!fresh()) {
        ::flock(lock, LOCK_EX);
        // Looked at again because another process may have made the template while this one waited
        // for the exclusive lock.
        if (!fresh()) {
            QDir(tpl).removeRecursively();
            QDir().mkpath(tpl);
            const QString own = dir_;
            // start(), script() and stop() act on dir_, so it names the template while that is
            // being made and must be set back on both ways out.
            dir_ = tpl;
            try {
                startOnFreePort();
                script(QStringList{QStringLiteral("create"), dir_} + schools());
                // The server is stopped before anyone copies its data folder, so the copies are
                // not taken from files still being written.
                stop();
            } catch (...) {
                dir_ = own;
                ::close(lock);
                throw;
            }
            dir_ = own;
            // The stamp is written last: a template whose making broke off has none, so the next
            // process makes it anew.
            QFile out(tpl + QStringLiteral("/stamp"));
            if (out.open(QIODevice::WriteOnly)) out.write(stamp);
        }
        ::flock(lock, LOCK_SH);
    }
    // Copied under the shared lock: several processes can copy at once, but none can get the
    // exclusive lock and remove the template meanwhile.
    copyTree(tpl + QStringLiteral("/data"), dir_ + QStringLiteral("/data"));
    ::close(lock);
    startOnFreePort();
}

void TestServer::startOnFreePort()
{
    // A port picked free can be taken by another process before our server binds it.
    for (int attempt = 1;; ++attempt) {
        port_ = freePort();
        try {
            start();
            return;
        } catch (const std::exception&) {
            // The third failure goes to the caller; the earlier ones lead to a newly picked port.
            if (attempt == 3) throw;
            stop();
        }
    }
}

TestServer::~TestServer()
{
    stop();
    QDir(dir_).removeRecursively();
}

// Runs scripts/dbserver to its end, with no time limit, and returns its standard output. Account
// names and passwords travel in the environment rather than in the arguments, which are repeated
// in the error text on failure.
QString TestServer::script(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUBRA_DB_USER"), user());
    env.insert(QStringLiteral("NUBRA_DB_PASSWORD"), password_);
    env.insert(QStringLiteral("NUBRA_SURVEY_USER"), surveyUser());
    env.insert(QStringLiteral("NUBRA_SURVEY_PASSWORD"), password_);
    env.insert(QStringLiteral("NUBRA_INVOICING_USER"), invoicingUser());
    env.insert(QStringLiteral("NUBRA_INVOICING_PASSWORD"), password_);
    // The server ends with this process, however it ends.
    env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/dbserver"), args);
    if (!input.isEmpty()) p.write(input);
    // Closing the input gives the script an end of file, so a command that reads it does not wait
    // forever.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("dbserver " + args.join(' ') + " failed: " + err).toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestServer::start(const QStringList& extraOptions)
{
    // On a running server the call does nothing, and its options are ignored; use restart() to
    // change them.
    if (running_) return;
    options_ = extraOptions;
    script(QStringList{QStringLiteral("start"), dir_, QString::number(port_)} + extraOptions);
    // Set only once the script has succeeded, since script() throws otherwise.
    running_ = true;
}

void TestServer::stop()
{
    if (!running_) return;
    script({QStringLiteral("stop"), dir_});
    running_ = false;
}

void TestServer::restart(const QStringList& extraOptions)
{
    stop();
    // An empty list repeats the options of the last start. To drop them, call stop() and then
    // start() without any.
    start(extraOptions.isEmpty() ? options_ : extraOptions);
}

void TestServer::sql(const QString& text, const QString& database)
{
    std::vector<QByteArray> parts;
    // The whole text is cut up before connecting, so a SOURCE file that cannot be read throws
    // before any statement has run.
    batches(text, parts);
    // One session runs all the batches, so session settings made in one still hold in the next.
    AdminSession s(dir_, database);
    for (const QByteArray& b : parts) s.run(b);
}

// Empties every base table outside the system schemas and sets moved counters back to 1, leaving
// the schema itself in place.
void TestServer::resetData()
{
    AdminSession s(dir_, QString());
    const QString ours = QStringLiteral(
        "table_type = 'BASE TABLE' AND table_schema NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')");
    // Only the tables that hold rows, or whose counter moved, need a statement.
    const auto tables = s.run(("SELECT table_schema, table_name, COALESCE(auto_increment, 0) > 1 "
                               "FROM information_schema.tables WHERE "
                               + ours)
                                  .toUtf8());
    QStringList probes;
    // One query probes all tables at once: each part yields its "schema.table" name if the table
    // has at least one row, and nothing if it is empty.
    for (const QStringList& t : tables)
        probes << QStringLiteral("(SELECT '%1.%2' FROM `%1`.`%2` LIMIT 1)").arg(t[0], t[1]);
    QSet<QString> filled;
    if (!probes.isEmpty())
        for (const QStringList& r : s.run(probes.join(QStringLiteral(" UNION ALL ")).toUtf8())) filled.insert(r[0]);
    // With the checks off, tables can be emptied in any order, whatever refers to them. The
    // setting belongs to this session and ends with it.
    QString work = QStringLiteral("SET FOREIGN_KEY_CHECKS = 0;");
    for (const QStringList& t : tables) {
        if (filled.contains(t[0] + '.' + t[1])) work += QStringLiteral("DELETE FROM `%1`.`%2`;").arg(t[0], t[1]);
        // Separate from the DELETE, which does not reset the counter: a table that is empty now
        // may still have handed out numbers.
        if (t[2] == QLatin1String("1"))
            work += QStringLiteral("ALTER TABLE `%1`.`%2` AUTO_INCREMENT = 1;").arg(t[0], t[1]);
    }
    s.run(work.toUtf8());
}

db::ConnectionParams TestServer::params(const QString& database) const
{
    db::ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port_;
    p.database = database;
    p.user = user();
    p.password = password_;
    p.connectTimeoutSec = 5;
    return p;
}

db::ConnectionParams TestServer::fixtureParams(const QString& database) const
{
    db::ConnectionParams p = params(database);
    p.readTimeoutSec = 0;
    p.writeTimeoutSec = 0;
    return p;
}

QString TestServer::writeSettings(const QStringList& extra, const QString& lanAddress)
{
    const QString path = dir_ + QStringLiteral("/nubra.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Narrowed to the owner before the passwords are written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList lines{
        QStringLiteral("servidor_lan=%1").arg(lanAddress),
        QStringLiteral("servidor_internet=127.0.0.9"),
        QStringLiteral("puerto_bd=%1").arg(port_),
        QStringLiteral("tiempo_conexion_ms=500"),
        QStringLiteral("[cuenta_bd]"),
        QStringLiteral("usuario=%1").arg(user()),
        QStringLiteral("password=%1").arg(password_),
        QStringLiteral("[cuenta_encuesta]"),
        QStringLiteral("usuario=%1").arg(surveyUser()),
        QStringLiteral("password=%1").arg(password_),
        QStringLiteral("[cuenta_facturacion]"),
        QStringLiteral("usuario=%1").arg(invoicingUser()),
        QStringLiteral("password=%1").arg(password_),
    };
    // Top-level keys must come before the first group.
    QStringList top, groups;
    // The first extra that opens a group sends itself and all that follow to the end of the file.
    // {"a=1", "[x]", "b=2"} puts a=1 among the top-level keys and b=2 under [x], so top-level
    // extras must be passed first.
    for (const QString& e : extra) (e.startsWith('[') || !groups.isEmpty() ? groups : top) << e;
    // The 4 is the number of top-level keys at the head of the list above; adding one there means
    // changing both calls.
    lines = QStringList{lines.mid(0, 4)} + top + lines.mid(4) + groups;
    f.write(lines.join('\n').toUtf8() + "\n");
    f.close();
    // The file is closed and the variable set before the reload. Both changes hold for the whole
    // process, so later tests see these settings until the next call.
    qputenv("NUBRA_SETTINGS", path.toLocal8Bit());
    platform::reloadSettings();
    return path;
}

} // namespace testsupport
