#pragma once
// Real outside peers on 127.0.0.1 for the tests, each a Python script of this
// folder started with QProcess on a free port and stopped by its pid.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

// The Python that has the peers' modules (the system's).
QString python3();

// One peer process: `python3 <script> --port <free port> <args...>`; start()
// returns once the port accepts connections. A temporary folder of its own.
class PeerProcess {
public:
    PeerProcess();
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // script: a file name of tests/support or an absolute path.
    void start(const QString& script, const QStringList& args);
    void stop();
    int port() const { return port_; }
    qint64 pid() const { return proc_ ? proc_->processId() : 0; }
    QString dir() const { return dir_.path(); }
    bool running() const { return proc_ && proc_->state() != QProcess::NotRunning; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> proc_;
    int port_ = 0;
};

// A private CA and a server certificate for 127.0.0.1 made by openssl;
// moreNames: more subjectAltName entries of the server ("IP:127.0.0.2").
struct TestCa {
    QString ca, cert, key;
};
TestCa makeTestCa(const QString& dir, const QString& name, const QString& moreNames = {});

// The mail peer (aiosmtpd): optional STARTTLS with a certificate of the test
// CA, optional login with one account; each message saved.
class SmtpPeer {
public:
    struct Options {
        bool starttls = true;
        QString user; // empty: no login asked
        QString password;
        bool silent = false; // accepts and never answers
    };
    struct Mail {
        QString from;
        QStringList to;
        QByteArray data;
    };
    void start(const Options& o);
    void stop() { proc_.stop(); }
    int port() const { return proc_.port(); }
    // The test CA's certificate (the client's CA file).
    const QString& caFile() const;
    // Another CA's certificate, which did not sign the peer's.
    const QString& otherCaFile() const;
    std::vector<Mail> mails() const;

private:
    PeerProcess proc_;
};

// The web-panel peer (http.server): records each POST's fields in order (and
// each GET) and answers per path from a reply table (default "TRUE"); a path
// can stall or redirect.
class PanelPeer {
public:
    struct Request {
        QString path;
        std::vector<std::pair<QString, QString>> fields;
        QStringList names() const;
        QString field(const QString& name) const;
    };
    // tls: https with that certificate.
    void start(const TestCa* tls = nullptr);
    void stop() { proc_.stop(); }
    QString url() const { return QStringLiteral("%1://127.0.0.1:%2").arg(https_ ? "https" : "http").arg(proc_.port()); }
    int port() const { return proc_.port(); }
    // location: sent as the Location header (a redirect with a 3xx status).
    void reply(const QString& path, const QString& body, int status = 200, double stallSeconds = 0,
               const QString& location = {});
    void clearReplies();
    std::vector<Request> requests() const;
    void clearRequests();

private:
    void writeReplies() const;
    PeerProcess proc_;
    bool https_ = false;
    std::vector<std::pair<QString, QString>> table_; // path -> JSON value
};

// The binary's one panel peer, started at first use.
PanelPeer& sharedPanel();
// The settings pointing at it ([panel] url, tiempo_ms), and no replies or
// requests kept from an earlier test.
PanelPeer& useSharedPanel(int timeMs = 1500);

} // namespace testsupport
