#include "support/test_cluster.h"
#include "platform/db/query.h"
#include "support/rows.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

namespace {

const QStringList kClusterSchools{QStringLiteral("TST:brz_tst"), QStringLiteral("DOS:brz_dos")};

// What the seeded data follows from: the two server scripts, the schema and
// the schools; any change seeds again.
QByteArray clusterTemplateStamp()
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    const auto add = [&h](const QString& path) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) h.addData(path.toUtf8() + '\0' + f.readAll() + '\0');
    };
    for (const char* s : {"/scripts/dbserver", "/scripts/cluster"})
        add(QStringLiteral(NUBRA_SOURCE_DIR) + QString::fromLatin1(s));
    const QDir schema(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    for (const QString& name : schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        add(schema.filePath(name));
    h.addData(kClusterSchools.join(',').toUtf8());
    return h.result().toHex();
}

// A connection of the program's account whose reads wait until the node has
// applied everything committed in the cluster before them.
struct CausalSession {
    db::Connection c{QStringLiteral("cluster-check"), db::OnLostConnection::Report};
    CausalSession(const db::ConnectionParams& p)
    {
        c.setParams(p);
        db::Query q(c);
        q.sql(QStringLiteral("SET SESSION wsrep_sync_wait = 1")).exec();
    }
};

// The database servers started on the data folder `data` or working in it.
std::vector<qint64> serversOf(const QString& data)
{
    const QString real = QFileInfo(data).canonicalFilePath();
    const QByteArray option = "--datadir=" + QFile::encodeName(data);
    const QByteArray realOption = "--datadir=" + QFile::encodeName(real);
    std::vector<qint64> out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "mariadbd") continue;
        QFile cmdline(proc.filePath(entry + QStringLiteral("/cmdline")));
        const QList<QByteArray> args =
            cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().split('\0') : QList<QByteArray>{};
        const bool started = args.contains(option) || (!real.isEmpty() && args.contains(realOption));
        const QString cwd = QFileInfo(proc.filePath(entry + QStringLiteral("/cwd"))).symLinkTarget();
        if (started || (!real.isEmpty() && cwd == real)) out.push_back(pid);
    }
    return out;
}

void killServersOf(const QString& data)
{
    for (const qint64 p : serversOf(data)) ::kill(pid_t(p), SIGKILL);
}

} // namespace

TestCluster& TestCluster::instance()
{
    static TestCluster c;
    return c;
}

QProcessEnvironment TestCluster::environment(bool passwords) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUBRA_DB_USER"), QStringLiteral("nubra"));
    for (const QString& name : {QStringLiteral("NUBRA_DB_PASSWORD"), QStringLiteral("NUBRA_SURVEY_PASSWORD"),
                                QStringLiteral("NUBRA_INVOICING_PASSWORD")}) {
        if (passwords)
            env.insert(name, password_);
        else
            env.remove(name);
    }
    // The nodes end with this process, however it ends.
    env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
    if (!template_.isEmpty())
        env.insert(QStringLiteral("NUBRA_CLUSTER_DATA"), template_ + QStringLiteral("/node1/data"));
    return env;
}

QString TestCluster::script(const QStringList& args, bool passwords, const QString& program) const
{
    QProcess p;
    p.setProcessEnvironment(environment(passwords));
    p.start(program, args);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("cluster " + args.join(' ') + " failed: " + err).toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::unique_ptr<QProcess> TestCluster::startScript(const QString& command, const QStringList& args,
                                                   const QProcessEnvironment& extra) const
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = environment(false);
    for (const QString& name : extra.keys()) env.insert(name, extra.value(name));
    p->setProcessEnvironment(env);
    p->setProperty("startedMs", QDateTime::currentMSecsSinceEpoch());
    p->start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/cluster"), QStringList{command, dir_} + args);
    p->waitForStarted();
    p->closeWriteChannel();
    return p;
}

TestCluster::ScriptRun TestCluster::finish(QProcess& p, int timeoutMs)
{
    ScriptRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(-1);
    }
    r.seconds = double(QDateTime::currentMSecsSinceEpoch() - p.property("startedMs").toLongLong()) / 1000.0;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.said = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TestCluster::ScriptRun TestCluster::run(const QString& command, const QStringList& args, int timeoutMs,
                                        const QProcessEnvironment& extra) const
{
    const std::unique_ptr<QProcess> p = startScript(command, args, extra);
    return finish(*p, timeoutMs);
}

std::vector<qint64> TestCluster::servers(int node) const
{
    return serversOf(dir_ + QStringLiteral("/node%1/data").arg(node));
}

TestCluster::TestCluster()
{
    password_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    // The seeded data folder is made once per build; processes started
    // together wait for the first to make it.
    const QString tpl = QStringLiteral(NUBRA_BINARY_DIR "/tests/db-cluster-template");
    // Close-on-exec: the servers the scripts start must not hold it.
    const int lock =
        ::open(QFile::encodeName(tpl + QStringLiteral(".lock")).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    const QByteArray stamp = clusterTemplateStamp();
    const auto fresh = [&] {
        QFile f(tpl + QStringLiteral("/stamp"));
        return f.open(QIODevice::ReadOnly) && f.readAll() == stamp;
    };
    ::flock(lock, LOCK_SH);
    if (!fresh()) {
        ::flock(lock, LOCK_EX);
        if (!fresh()) {
            QDir(tpl).removeRecursively();
            try {
                script(QStringList{QStringLiteral("seed"), tpl} + kClusterSchools);
            } catch (...) {
                // Nothing of a template that failed is left (its server
                // ends with this process): the next run makes it anew.
                killServersOf(tpl + QStringLiteral("/node1/data"));
                QDir(tpl).removeRecursively();
                ::close(lock);
                throw;
            }
            QFile out(tpl + QStringLiteral("/stamp"));
            if (out.open(QIODevice::WriteOnly)) out.write(stamp);
        }
        ::flock(lock, LOCK_SH);
    }
    template_ = tpl;
    // Ports picked free can be taken before a node binds them: a second try
    // on new ones.
    for (int attempt = 1;; ++attempt) {
        // Under the test folders' prefix, so that a run that died is swept
        // like the single servers' folders.
        dir_ = QStringLiteral("/tmp/nubra-test-%1-cluster%2")
                   .arg(::getpid())
                   .arg(QRandomGenerator::global()->bounded(1000000));
        QDir().mkpath(dir_);
        try {
            script({QStringLiteral("start"), dir_});
            break;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            // Whatever the start made goes, its servers first (by their
            // folders: one that still joins has no pid file), on each try:
            // a failed run leaves no cluster folder behind.
            for (int n = 1; n <= kNodes + 1; ++n) killServersOf(dir_ + QStringLiteral("/node%1/data").arg(n));
            QDir(dir_).removeRecursively();
            if (attempt == 2) {
                ::close(lock);
                throw;
            }
        }
    }
    ::close(lock);
    readPorts();
}

void TestCluster::readPorts()
{
    ports_.clear();
    QFile f(dir_ + QStringLiteral("/ports"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) ports_.push_back(line.split(' ').value(0).toInt());
}

TestCluster::~TestCluster()
{
    // The data goes with the folder: no clean shutdown needed. The servers
    // by their folders, not by pid files (a joining server has none yet, a
    // killed one's names a process that may be another's by now).
    for (int n = 1; n <= int(ports_.size()); ++n)
        for (const qint64 p : servers(n)) ::kill(pid_t(p), SIGKILL);
    QDir(dir_).removeRecursively();
}

int TestCluster::port(int node) const { return ports_.at(size_t(node - 1)); }

db::ConnectionParams TestCluster::params(int node, const QString& database) const
{
    db::ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port(node);
    p.database = database;
    p.user = QStringLiteral("nubra");
    p.password = password_;
    // A loaded machine (a node serving a whole transfer beside other work)
    // may take seconds to answer a connect.
    p.connectTimeoutSec = 30;
    return p;
}

void TestCluster::exec(int node, const QString& database, const QStringList& statements) const
{
    CausalSession s(params(node, database));
    db::Query q(s.c);
    for (const QString& st : statements) q.sql(st).exec();
}

QStringList TestCluster::rows(int node, const QString& database, const QString& select) const
{
    CausalSession s(params(node, database));
    return queryRows(s.c, select);
}

QString TestCluster::value(int node, const QString& database, const QString& select) const
{
    CausalSession s(params(node, database));
    return queryValue(s.c, select);
}

void TestCluster::kill(int node) { script({QStringLiteral("kill"), dir_, QString::number(node)}); }

void TestCluster::restart(int node, const QString& scripts)
{
    const QStringList args{QStringLiteral("restart"), dir_, QString::number(node)};
    if (scripts.isEmpty())
        script(args);
    else
        script(args, true, scripts + QStringLiteral("/cluster"));
}

QString TestCluster::status() const { return script({QStringLiteral("status"), dir_}); }

void TestCluster::stopAll() { script({QStringLiteral("stop"), dir_}); }

void TestCluster::startAll() { script({QStringLiteral("start"), dir_}, false); }

qint64 TestCluster::pid(int node) const
{
    QFile f(dir_ + QStringLiteral("/node%1/mysqld.pid").arg(node));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

int TestCluster::addNode()
{
    script({QStringLiteral("add"), dir_});
    readPorts();
    return int(ports_.size());
}

void TestCluster::stop(int node) { script({QStringLiteral("stop"), dir_, QString::number(node)}); }

QString TestCluster::passwordInFile() const
{
    QFile f(dir_ + QStringLiteral("/node1/passwords"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString found;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("NUBRA_DB_PASSWORD="))
            found = QString::fromUtf8(line.mid(int(qstrlen("NUBRA_DB_PASSWORD="))));
    return found;
}

void TestCluster::settle() const
{
    for (int n = 1; n <= kNodes; ++n) value(n, QString(), QStringLiteral("SELECT 1"));
}

QStringList TestCluster::checksums(int node, const QString& database, const QStringList& tables) const
{
    // Over the stored columns only: CHECKSUM TABLE also reads virtual columns,
    // whose bytes differ between servers holding the same rows.
    QStringList out;
    for (const QString& t : tables) {
        const QString cols =
            value(node, database,
                  QStringLiteral("SELECT GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION) "
                                 "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND TABLE_NAME = '%1' AND EXTRA NOT LIKE '%GENERATED%'")
                      .arg(t));
        out << t + QLatin1Char('|')
                   + rows(node, database,
                          QStringLiteral(
                              "SELECT CONCAT(COUNT(*), ':', COALESCE(BIT_XOR(CRC32(CONCAT_WS('|', %1))), 0)) FROM `%2`")
                              .arg(cols, t))
                         .join(QLatin1Char(','));
    }
    return out;
}

} // namespace testsupport
