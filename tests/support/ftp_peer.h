#pragma once
// A real FTP server (pyftpdlib, tests/support/ftp_peer.py) on a free 127.0.0.1
// port, serving a folder with one writable and one read-only account. Started
// by the constructor, stopped by its pid in the destructor.
#include "platform/net/ftp.h"
#include <QProcess>
#include <QString>
#include <memory>

namespace testsupport {

class FtpPeer {
public:
    // throttle: bytes per second of each transfer, 0 for no limit.
    explicit FtpPeer(const QString& root, int throttle = 0);
    ~FtpPeer();
    FtpPeer(const FtpPeer&) = delete;
    FtpPeer& operator=(const FtpPeer&) = delete;

    int port() const { return port_; }
    qint64 pid() const;
    net::FtpConfig writable() const;
    net::FtpConfig readonly() const;
    // Ends the server at once (SIGKILL), as a crash would.
    void kill();
    void stop();

    static QString python();

private:
    bool start(const QString& root, int throttle);
    std::unique_ptr<QProcess> p_;
    int port_ = 0;
};

} // namespace testsupport
