/*
 * Runs Python scripts as child processes that play a mail server and a web panel, and exchanges
 * data with them through files in each process's folder. PeerProcess::start() picks a port,
 * launches the script and returns once it reports that it listens; stop() ends it. SmtpPeer reads
 * back stored messages, while PanelPeer rewrites a replies file and parses a request log. A single
 * shared panel serves a whole test binary, and useSharedPanel() empties its replies and log
 * between uses.
 */
#include "support/peers.h"
#include "support/test_server.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A relative name is looked up in the source tree's support folder; an absolute path passes
// unchanged.
QString supportFile(const QString& name)
{
    return QDir::isAbsolutePath(name) ? name : QStringLiteral(NUBRA_SOURCE_DIR "/tests/support/") + name;
}

} // namespace

QString python3()
{
    // The system's interpreter carries the Debian packages (aiosmtpd, pyftpdlib).
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

PeerProcess::PeerProcess() = default;

PeerProcess::~PeerProcess() { stop(); }

void PeerProcess::start(const QString& script, const QStringList& args)
{
    // A repeated start() ends the earlier peer first, so one object owns at most one process.
    stop();
    // Three tries at most, each with a new port and a new process. A peer that runs but stays
    // silent uses up 20 s per try, so the throw comes after about a minute.
    for (int attempt = 1;; ++attempt) {
        port_ = freePort();
        proc_ = std::make_unique<QProcess>();
        // Only the error channel is forwarded to the test's own output; standard output stays
        // readable here for the "ready" line.
        proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PYTHONWARNINGS"), QStringLiteral("ignore"));
        proc_->setProcessEnvironment(env);
        // The peer ends with the process that started it, however that ends
        // (a crash runs no destructor): the kernel signals it when its parent goes.
        const pid_t parent = ::getpid();
        // The modifier runs in the child between fork and exec. The death signal is tied to the
        // thread that forked, so call start() on a thread that outlives the peer.
        proc_->setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The parent may end before prctl() takes effect, and then no signal would come; a
            // changed parent id reveals that.
            if (::getppid() != parent) ::_exit(1);
        });
        proc_->start(python3(),
                     QStringList{supportFile(script), QStringLiteral("--port"), QString::number(port_)} + args);
        // A failed launch throws at once; only a peer that launched but did not report ready gets
        // another port.
        if (!proc_->waitForStarted(10000)) throw std::runtime_error("peer did not start: " + script.toStdString());
        // The peer says "ready" once it listens itself: a connection that goes
        // through may reach another process that took the port first.
        QElapsedTimer t;
        t.start();
        QByteArray said;
        // The output is collected over several reads because "ready\n" may arrive in pieces. The
        // loop also ends when the peer exits or time runs out, hence the second check after it.
        while (proc_->state() == QProcess::Running && !said.contains("ready\n") && t.elapsed() < 20000) {
            proc_->waitForReadyRead(100);
            said += proc_->readAllStandardOutput();
        }
        if (proc_->state() == QProcess::Running && said.contains("ready\n")) return;
        stop();
        // The free port may have been taken by another binary meanwhile.
        if (attempt == 3) throw std::runtime_error("peer did not listen: " + script.toStdString());
    }
}

void PeerProcess::stop()
{
    if (!proc_) return;
    if (proc_->state() != QProcess::NotRunning) {
        // Taken before waiting, since processId() answers 0 once the process has ended.
        const qint64 pid = proc_->processId();
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
        // SIGTERM gets 5 s to work, then SIGKILL follows; the last wait reaps the child before the
        // QProcess is destroyed.
        if (!proc_->waitForFinished(5000) && pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            proc_->waitForFinished(5000);
        }
    }
    proc_.reset();
}

TestCa makeTestCa(const QString& dir, const QString& name, const QString& moreNames)
{
    QProcess p;
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/make_certs"), {dir, name, moreNames});
    // A false wait covers both a script that could not be launched and one still running after 60
    // s; the exit code counts only once it has finished.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("make_certs failed: " + p.readAllStandardError().toStdString());
    return {dir + QStringLiteral("/ca.pem"), dir + QStringLiteral("/server.pem"), dir + QStringLiteral("/server.key")};
}

namespace {
// One pair of CAs per test binary: making keys is the slow part.
const std::pair<TestCa, TestCa>& testAuthorities()
{
    // Declared before the authorities so that the folder exists when they are made and, statics
    // being destroyed in reverse order, outlasts them until exit.
    static QTemporaryDir dir;
    static const std::pair<TestCa, TestCa> authorities{
        makeTestCa(dir.path() + QStringLiteral("/a"), QStringLiteral("Nubra Test CA")),
        makeTestCa(dir.path() + QStringLiteral("/b"), QStringLiteral("Other CA"))};
    return authorities;
}
} // namespace

void SmtpPeer::start(const Options& o)
{
    QStringList args{QStringLiteral("--dir"), QString()};
    PeerProcess& p = proc_;
    args[1] = p.dir() + QStringLiteral("/mail");
    if (o.silent) args << QStringLiteral("--silent");
    if (o.starttls)
        args << QStringLiteral("--tls-cert") << testAuthorities().first.cert << QStringLiteral("--tls-key")
             << testAuthorities().first.key;
    if (!o.user.isEmpty()) args << QStringLiteral("--user") << o.user << QStringLiteral("--password") << o.password;
    p.start(QStringLiteral("smtp_peer.py"), args);
}

const QString& SmtpPeer::caFile() const { return testAuthorities().first.ca; }
// start() gives the peer nothing from this second set, so a client that trusts only this file
// lacks the peer's own authority.
const QString& SmtpPeer::otherCaFile() const { return testAuthorities().second.ca; }

std::vector<SmtpPeer::Mail> SmtpPeer::mails() const
{
    std::vector<Mail> out;
    QDir d(proc_.dir() + QStringLiteral("/mail"));
    // Mails come out in the order of their file names.
    for (const QString& j : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile jf(d.filePath(j));
        jf.open(QIODevice::ReadOnly);
        const QJsonObject o = QJsonDocument::fromJson(jf.readAll()).object();
        Mail m;
        m.from = o.value(QStringLiteral("from")).toString();
        for (const auto& v : o.value(QStringLiteral("to")).toArray()) m.to << v.toString();
        // Sender and recipients come from the .json file, the message itself from the .eml file of
        // the same base name.
        QFile ef(d.filePath(QString(j).replace(QStringLiteral(".json"), QStringLiteral(".eml"))));
        ef.open(QIODevice::ReadOnly);
        m.data = ef.readAll();
        out.push_back(std::move(m));
    }
    return out;
}

QStringList PanelPeer::Request::names() const
{
    QStringList n;
    for (const auto& f : fields) n << f.first;
    return n;
}

// The first field of that name wins. A missing field and an empty one both give an empty string;
// names() tells them apart.
QString PanelPeer::Request::field(const QString& name) const
{
    for (const auto& f : fields)
        if (f.first == name) return f.second;
    return QString();
}

PanelPeer& sharedPanel()
{
    static PanelPeer p;
    if (!p.port()) p.start();
    return p;
}

PanelPeer& useSharedPanel(int timeMs)
{
    PanelPeer& p = sharedPanel();
    TestServer::instance().writeSettings(
        {QStringLiteral("[panel]"), QStringLiteral("url=") + p.url(), QStringLiteral("tiempo_ms=%1").arg(timeMs)});
    // Drops what an earlier test left behind, so set replies after calling useSharedPanel(), not
    // before.
    p.clearReplies();
    p.clearRequests();
    return p;
}

void PanelPeer::start(const TestCa* tls)
{
    // Written before the launch so that the script finds a replies file from the start, even if
    // the table is empty.
    writeReplies();
    QStringList args{QStringLiteral("--log"), proc_.dir() + QStringLiteral("/requests.jsonl"),
                     QStringLiteral("--replies"), proc_.dir() + QStringLiteral("/replies.json")};
    if (tls) args << QStringLiteral("--tls-cert") << tls->cert << QStringLiteral("--tls-key") << tls->key;
    https_ = tls != nullptr;
    proc_.start(QStringLiteral("panel_peer.py"), args);
}

void PanelPeer::reply(const QString& path, const QString& body, int status, double stallSeconds,
                      const QString& location)
{
    QJsonObject o{{QStringLiteral("body"), body},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("stall"), stallSeconds},
                  {QStringLiteral("location"), location}};
    // Keeps one entry per path: a reply of 200 for "/a" followed by one of 503 leaves just the
    // 503.
    std::erase_if(table_, [&](const auto& e) { return e.first == path; });
    table_.emplace_back(path, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    writeReplies();
}

void PanelPeer::clearReplies()
{
    table_.clear();
    writeReplies();
}

void PanelPeer::writeReplies() const
{
    QJsonObject all;
    for (const auto& [path, json] : table_) all.insert(path, QJsonDocument::fromJson(json.toUtf8()).object());
    // The text is completed under a temporary name first, so the real name never shows a
    // half-written file.
    QFile f(proc_.dir() + QStringLiteral("/replies.json.tmp"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(all).toJson());
    f.close();
    // QFile::rename() does not overwrite an existing file, so the old one has to go first.
    QFile::remove(proc_.dir() + QStringLiteral("/replies.json"));
    QFile::rename(f.fileName(), proc_.dir() + QStringLiteral("/replies.json"));
}

std::vector<PanelPeer::Request> PanelPeer::requests() const
{
    std::vector<Request> out;
    QFile f(proc_.dir() + QStringLiteral("/requests.jsonl"));
    // No log counts as no requests, which is also the state clearRequests() leaves.
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Request r;
        r.path = o.value(QStringLiteral("path")).toString();
        // Fields are [name, value] pairs, which keeps their order and repeated names:
        // [["a","1"],["a","2"]] gives two entries, and field("a") answers "1".
        for (const auto& v : o.value(QStringLiteral("fields")).toArray())
            r.fields.emplace_back(v.toArray().at(0).toString(), v.toArray().at(1).toString());
        out.push_back(std::move(r));
    }
    return out;
}

void PanelPeer::clearRequests() { QFile::remove(proc_.dir() + QStringLiteral("/requests.jsonl")); }

} // namespace testsupport
