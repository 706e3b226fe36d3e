#include "support/tcp_relay.h"
#include <QHash>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Follows the MySQL protocol of one relayed connection far enough to know
// each prepared statement's text: a statement prepared once and then only
// executed carries its text in the prepare alone, so a cut at a statement
// must also recognise the execute of a statement prepared earlier.
class StatementTexts {
public:
    // Client bytes: records prepares, returns the texts of the statements
    // these bytes execute.
    QList<QByteArray> fromClient(const QByteArray& bytes)
    {
        QList<QByteArray> executed;
        client_ += bytes;
        QByteArray payload;
        int seq = 0;
        while (next(client_, &payload, &seq)) {
            if (seq != 0 || payload.isEmpty()) continue; // not the start of a command
            const auto cmd = uchar(payload[0]);
            if (cmd == kPrepare) {
                pending_ = payload.mid(1);
                preparing_ = true;
                server_.clear();
            } else if ((cmd == kExecute || cmd == kClose) && payload.size() >= 5) {
                const quint32 id = le32(payload, 1);
                if (cmd == kClose)
                    texts_.remove(id);
                else if (texts_.contains(id))
                    executed.append(texts_.value(id));
            }
        }
        return executed;
    }

    // Server bytes: the first answer to a prepare names its statement id.
    void fromServer(const QByteArray& bytes)
    {
        if (!preparing_) return;
        server_ += bytes;
        QByteArray payload;
        int seq = 0;
        if (!next(server_, &payload, &seq)) return;
        if (payload.size() >= 5 && payload[0] == '\0') texts_.insert(le32(payload, 1), pending_);
        preparing_ = false;
        server_.clear();
    }

private:
    static constexpr uchar kPrepare = 0x16, kExecute = 0x17, kClose = 0x19;

    static quint32 le32(const QByteArray& b, int at)
    {
        return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
               | quint32(uchar(b[at + 3])) << 24;
    }

    // Takes one whole packet off the front of buf.
    static bool next(QByteArray& buf, QByteArray* payload, int* seq)
    {
        if (buf.size() < 4) return false;
        const int len = int(uchar(buf[0]) | uchar(buf[1]) << 8 | uchar(buf[2]) << 16);
        if (buf.size() < 4 + len) return false;
        *seq = uchar(buf[3]);
        *payload = buf.mid(4, len);
        buf.remove(0, 4 + len);
        return true;
    }

    QByteArray client_, server_, pending_;
    bool preparing_ = false;
    QHash<quint32, QByteArray> texts_;
};

} // namespace

TcpRelay::TcpRelay(int serverPort, const char* listenAddress) : serverPort_(serverPort)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (::inet_pton(AF_INET, listenAddress, &sa.sin_addr) != 1 || (ntohl(sa.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("relay: a loopback address is needed");
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("relay: cannot listen");
    socklen_t len = sizeof sa;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

TcpRelay::~TcpRelay()
{
    stop_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    std::lock_guard<std::mutex> l(mu_);
    for (std::thread& t : pumps_) t.join();
}

void TcpRelay::armCut(const QByteArray& marker, Cut how, Match match)
{
    std::lock_guard<std::mutex> l(mu_);
    marker_ = marker;
    how_ = how;
    match_ = match;
    errorPacket_.clear();
    errorAfterApply_ = false;
    done_ = false;
    armed_ = true;
}

void TcpRelay::armError(const QByteArray& marker, int code, const QByteArray& sqlState, const QByteArray& message,
                        bool applied, Match match)
{
    // ERR packet: 0xff, the code (2 bytes), '#', the 5-character state, the
    // text; sequence 1, the first answer to a command.
    QByteArray payload;
    payload += char(0xff);
    payload += char(code & 0xff);
    payload += char((code >> 8) & 0xff);
    payload += '#';
    payload += sqlState.left(5);
    payload += message;
    QByteArray packet;
    packet += char(payload.size() & 0xff);
    packet += char((payload.size() >> 8) & 0xff);
    packet += char((payload.size() >> 16) & 0xff);
    packet += char(1);
    packet += payload;
    std::lock_guard<std::mutex> l(mu_);
    marker_ = marker;
    how_ = Cut::DropKeepServer;
    match_ = match;
    errorPacket_ = packet;
    errorAfterApply_ = applied;
    done_ = false;
    armed_ = true;
}

void TcpRelay::cutDoneNow()
{
    // Before the client sees the cut, so that its next connect is refused.
    if (refuseAfterCut_ && !refusing_.exchange(true)) ::shutdown(listenFd_, SHUT_RDWR);
    done_ = true;
}

void TcpRelay::acceptLoop()
{
    while (!stop_) {
        if (refusing_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int client = ::accept(listenFd_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> l(mu_);
        pumps_.emplace_back([this, client] { pump(client); });
    }
}

void TcpRelay::pump(int client)
{
    while (hold_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(uint16_t(serverPort_));
    if (::connect(server, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(client);
        ::close(server);
        return;
    }
    char buf[65536];
    StatementTexts statements;
    bool clientOpen = true;
    bool answerPending = false;
    QByteArray answerInstead; // the error that replaces the server's next answer
    bool vanished = false;    // nothing passes any more; both sides stay open
    while (!stop_ && !vanished) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        const int n = ::poll(clientOpen ? p : p + 1, clientOpen ? 2 : 1, 100);
        if (n <= 0) continue;
        if (clientOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(client, buf, sizeof buf, 0);
            if (got <= 0) break;
            const QByteArray chunk(buf, got);
            const QList<QByteArray> executed = statements.fromClient(chunk);
            bool cut = false;
            Cut how = Cut::ForwardThenClose;
            QByteArray errorPacket;
            bool errorAfterApply = false;
            if (armed_) {
                std::lock_guard<std::mutex> l(mu_);
                const auto holdsMarker = [&] {
                    // The command byte of the chunk's first packet: a text query is 0x03.
                    const bool textQuery = chunk.size() > 4 && uchar(chunk[4]) == 0x03;
                    if ((match_ == Match::AnyChunk || textQuery) && chunk.contains(marker_)) return true;
                    for (const QByteArray& text : executed)
                        if (text.contains(marker_)) return true;
                    return false;
                };
                if (armed_ && holdsMarker()) {
                    armed_ = false;
                    cut = true;
                    how = how_;
                    errorPacket = errorPacket_;
                    errorAfterApply = errorAfterApply_;
                    if (how == Cut::Vanish) hold_ = true; // the workstation's whole network is gone
                }
            }
            if (cut && !errorPacket.isEmpty() && errorAfterApply) {
                ::send(server, buf, size_t(got), MSG_NOSIGNAL);
                answerInstead = errorPacket;
                continue;
            }
            if (cut && !errorPacket.isEmpty()) {
                cutDoneNow();
                ::send(client, errorPacket.constData(), size_t(errorPacket.size()), MSG_NOSIGNAL);
                continue;
            }
            if (!cut || how == Cut::ForwardThenClose) ::send(server, buf, size_t(got), MSG_NOSIGNAL);
            if (cut && how == Cut::Vanish) {
                cutDoneNow();
                vanished = true;
                break;
            }
            if (cut && how == Cut::Stall) {
                cutDoneNow();
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                break;
            }
            if (cut && how == Cut::ForwardThenClose) {
                // The client is cut when the server's answer arrives, so the
                // command has surely been applied and only its answer is lost.
                answerPending = true;
            } else if (cut) {
                cutDoneNow(); // before the client can notice the cut
                ::shutdown(client, SHUT_RDWR);
                ::close(client);
                clientOpen = false;
                if (how == Cut::DropKeepServer) continue; // until the server ends the session
                break;
            }
        }
        const pollfd& s = p[1]; // poll() filled it in either call
        if (s.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(server, buf, sizeof buf, 0);
            if (got <= 0) break;
            if (!clientOpen) break;
            statements.fromServer(QByteArray(buf, got));
            if (!answerInstead.isEmpty()) { // the answer of the marked command (a short OK): replaced
                cutDoneNow();               // before the client reads it, so that it is done once the client knows
                ::send(client, answerInstead.constData(), size_t(answerInstead.size()), MSG_NOSIGNAL);
                answerInstead.clear();
                continue;
            }
            if (answerPending) { // the answer of the cut command: discarded
                cutDoneNow();
                ::shutdown(client, SHUT_RDWR);
                ::close(client);
                clientOpen = false;
                break;
            }
            ::send(client, buf, size_t(got), MSG_NOSIGNAL);
        }
    }
    while (!stop_ && vanished && (clientOpen || server >= 0)) {
        // Whatever either side sends is thrown away, and neither learns of
        // the other's close: the server keeps the session until it ends it
        // itself, the client until its own time-outs give up.
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        pollfd* first = clientOpen ? p : p + 1;
        const nfds_t n = nfds_t(int(clientOpen) + int(server >= 0));
        if (::poll(first, n, 100) <= 0) continue;
        if (clientOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (::recv(client, buf, sizeof buf, 0) <= 0) {
                ::close(client);
                clientOpen = false;
            }
        }
        if (server >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (::recv(server, buf, sizeof buf, 0) <= 0) {
                ::close(server);
                server = -1;
            }
        }
    }
    if (clientOpen) ::close(client);
    if (server >= 0) ::close(server);
}

} // namespace testsupport
