#pragma once
// A TCP relay on a loopback address in front of a server port, for tests that lose a
// connection at a chosen moment: once armed, the first client chunk holding a
// marker (e.g. the COMMIT command), or executing a statement prepared earlier
// on that connection whose text holds it, is forwarded to the server (or dropped) and
// the client's side is closed before the server's answer reaches it. Other
// connections, and later ones, are relayed untouched. Armed with an error
// instead, the marked command never reaches the server and the client reads
// that error as the server's answer.
#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TcpRelay {
public:
    // listenAddress: the loopback address the relay answers on.
    explicit TcpRelay(int serverPort, const char* listenAddress = "127.0.0.1");
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return port_; }
    // DropKeepServer: the marked chunk is dropped and the client cut, but the
    // server's side stays open (a network that failed between them): the
    // server's session lives on, holding what it held, until it is killed or
    // the relay ends.
    // Vanish: the network between them is gone: the marked chunk is
    // dropped, nothing of that connection passes either way from then on and
    // neither side is closed or told (the client learns only by its own
    // time-outs, the server keeps the session until it ends it), and new
    // connections are held (as holdNewConnections(true)) until released.
    // Stall: the relay stops forwarding: from the marked chunk on it reads
    // neither side any more (their data piles up until the sockets' windows
    // close) and closes neither; new connections still pass.
    enum class Cut { ForwardThenClose, DropThenClose, DropKeepServer, Vanish, Stall };
    // What an armed marker is looked for in: any client chunk, or only the
    // statements run (a text query, or the execute of a prepared statement
    // whose text holds it), never their prepare: for a write outside a
    // transaction, which is prepared anew and reaches the server only at its execute.
    enum class Match { AnyChunk, RunOnly };
    void armCut(const QByteArray& marker, Cut how, Match match = Match::AnyChunk);
    // The first client command holding `marker` is not sent on; the client
    // gets an error packet with this code, SQL state and text in its place.
    // With `applied`, the command does reach the server and is applied; only
    // its answer is replaced by the error (a server that did the work and
    // then answered that something failed).
    void armError(const QByteArray& marker, int code, const QByteArray& sqlState, const QByteArray& message,
                  bool applied = false, Match match = Match::AnyChunk);
    // Whether an armed cut has happened.
    bool cutDone() const { return done_; }
    // While held, new connections are accepted but reach the server only once released.
    void holdNewConnections(bool hold) { hold_ = hold; }
    // From the armed cut on, the relay stops listening: every later connect
    // is refused (a server that turns new sessions away), for the relay's life.
    void refuseConnectionsAfterCut() { refuseAfterCut_ = true; }

private:
    void acceptLoop();
    void pump(int client);
    void cutDoneNow(); // marks the cut done, refusing connections when asked

    int serverPort_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> armed_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> hold_{false};
    std::atomic<bool> refuseAfterCut_{false};
    std::atomic<bool> refusing_{false};
    std::mutex mu_;
    QByteArray marker_;
    Cut how_ = Cut::ForwardThenClose;
    Match match_ = Match::AnyChunk;
    QByteArray errorPacket_; // when set, the armed marker is answered with it
    bool errorAfterApply_ = false;
    std::thread acceptor_;
    std::vector<std::thread> pumps_;
};

} // namespace testsupport
