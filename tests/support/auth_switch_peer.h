#pragma once
// A stranger posing as a MySQL server on a loopback address: it greets like a
// server without TLS and asks the client to log in with the clear-text method,
// in its greeting or by switching to it after the client's first answer. It
// keeps every byte the clients sent and refuses each login; nothing is served.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

class AuthSwitchPeer {
public:
    enum class Ask { InGreeting, BySwitch };
    explicit AuthSwitchPeer(Ask ask);
    ~AuthSwitchPeer();
    AuthSwitchPeer(const AuthSwitchPeer&) = delete;
    AuthSwitchPeer& operator=(const AuthSwitchPeer&) = delete;

    int port() const { return port_; }
    // Everything the clients sent, every connection's bytes in turn.
    QByteArray received() const;
    // Connections greeted (the host probe's included).
    int greeted() const { return greeted_; }

private:
    void serve();
    void talk(int fd);

    Ask ask_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> greeted_{0};
    mutable std::mutex mu_;
    QByteArray received_;
    std::thread thread_;
};

} // namespace testsupport
