#include "support/ftp_peer.h"
#include "support/test_server.h"
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <stdexcept>

namespace testsupport {

QString FtpPeer::python()
{
    // The Debian interpreter has the python3-* packages; another one first in
    // PATH may not.
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(debian) ? debian : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

FtpPeer::FtpPeer(const QString& root, int throttle)
{
    // A port picked free can be taken before the server binds it.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (start(root, throttle)) return;
    throw std::runtime_error("the FTP peer did not start");
}

bool FtpPeer::start(const QString& root, int throttle)
{
    p_ = std::make_unique<QProcess>();
    port_ = freePort();
    QStringList args{QStringLiteral(NUBRA_SOURCE_DIR "/tests/support/ftp_peer.py"), root, QString::number(port_),
                     QStringLiteral("--writable"), QStringLiteral("escritor:clave-escritor"),
                     QStringLiteral("--readonly"), QStringLiteral("lector:clave-lector")};
    if (throttle > 0) args << QStringLiteral("--throttle") << QString::number(throttle);
    p_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_->start(python(), args);
    if (!p_->waitForStarted(10000)) return false;
    QByteArray out;
    while (!out.contains("ready") && p_->state() == QProcess::Running && p_->waitForReadyRead(15000))
        out += p_->readAllStandardOutput();
    if (out.contains("ready")) return true;
    stop();
    return false;
}

FtpPeer::~FtpPeer()
{
    stop();
}

qint64 FtpPeer::pid() const
{
    return p_ ? p_->processId() : 0;
}

net::FtpConfig FtpPeer::writable() const
{
    net::FtpConfig c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port_;
    c.user = QStringLiteral("escritor");
    c.password = QStringLiteral("clave-escritor");
    c.conexionMs = 5000;
    c.respuestaS = 10;
    c.estancadoS = 10;
    return c;
}

net::FtpConfig FtpPeer::readonly() const
{
    net::FtpConfig c = writable();
    c.user = QStringLiteral("lector");
    c.password = QStringLiteral("clave-lector");
    return c;
}

void FtpPeer::kill()
{
    if (p_ && p_->state() != QProcess::NotRunning) {
        ::kill(pid_t(p_->processId()), SIGKILL);
        p_->waitForFinished(10000);
    }
}

void FtpPeer::stop()
{
    if (p_ && p_->state() != QProcess::NotRunning) {
        ::kill(pid_t(p_->processId()), SIGTERM);
        if (!p_->waitForFinished(10000)) kill();
    }
}

} // namespace testsupport
