#pragma once
// The FTP peer (pyftpdlib, ftp_peer.py) serving a folder with one writable and
// one read-only account.
#include "platform/net/ftp.h"
#include "support/peers.h"
#include <QString>
#include <QStringList>

namespace testsupport {

class FtpPeer {
public:
    // throttle: bytes per second of each transfer, 0 for no limit.
    // stallAfter: downloads send that many bytes, then nothing more (0: whole).
    explicit FtpPeer(const QString& root, int throttle = 0, int stallAfter = 0);

    // The names of the commands the peer received, in order (FTP servers
    // without TLS, as this one: AUTH is refused).
    QStringList commands() const;

    int port() const { return proc_.port(); }
    qint64 pid() const { return proc_.pid(); }
    net::FtpConfig writable() const;
    net::FtpConfig readonly() const;
    // Ends the server at once (SIGKILL), as a crash would.
    void kill();
    void stop() { proc_.stop(); }

private:
    PeerProcess proc_;
};

} // namespace testsupport
