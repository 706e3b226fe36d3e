/*
 * Runs a Python FTP server as a child process and hands tests the settings to reach it. The
 * constructor turns its limits into arguments and starts the script; writable() then fills in the
 * port of that process, and commands() reads the file whose path the script was given.
 */
#include "support/ftp_peer.h"
#include <QFile>
#include <csignal>

namespace testsupport {

FtpPeer::FtpPeer(const QString& root, int throttle, int stallAfter)
{
    QStringList args{root, QStringLiteral("--writable"), QStringLiteral("escritor:clave-escritor"),
                     QStringLiteral("--readonly"), QStringLiteral("lector:clave-lector")};
    if (throttle > 0) args << QStringLiteral("--throttle") << QString::number(throttle);
    if (stallAfter > 0) args << QStringLiteral("--stall-after") << QString::number(stallAfter);
    args << QStringLiteral("--commands") << proc_.dir() + QStringLiteral("/commands");
    proc_.start(QStringLiteral("ftp_peer.py"), args);
}

net::FtpConfig FtpPeer::writable() const
{
    net::FtpConfig c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = port();
    c.user = QStringLiteral("escritor");
    c.password = QStringLiteral("clave-escritor");
    c.connectMs = 5000;
    c.answerS = 10;
    c.stalledS = 10;
    return c;
}

net::FtpConfig FtpPeer::readonly() const
{
    // Built on writable() so that address, port and time limits stay the same and only the login
    // differs.
    net::FtpConfig c = writable();
    c.user = QStringLiteral("lector");
    c.password = QStringLiteral("clave-lector");
    return c;
}

QStringList FtpPeer::commands() const
{
    QFile f(proc_.dir() + QStringLiteral("/commands"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void FtpPeer::kill()
{
    // Without the check, a pid of 0 would send SIGKILL to the test's own process group.
    if (pid() > 0) ::kill(pid_t(pid()), SIGKILL);
    proc_.stop();
}

} // namespace testsupport
