#pragma once
// One MariaDB/MySQL connection: opens itself on its first statement, utf8mb4,
// always over TCP. What happens when the connection is lost depends on its
// policy (see OnLostConnection). Not thread-safe: the user-interface thread owns it.
#include "platform/db/error.h"
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

struct st_mysql;

namespace db {

enum class OnLostConnection {
    // Re-open and run the statement again when it cannot have been applied:
    // a read, or a write that never reached the server. Never inside a
    // transaction, and never a statement that ran out the read limit.
    Rerun,
    // Report the loss (the statement fails) and re-open on the next statement.
    Report,
};

// Isolation of a transaction. ReadCommitted: plain reads see what others
// have committed up to that moment and searches take no gap locks, for saves
// whose writers are serialised by row locks they take first.
enum class Isolation { Default, ReadCommitted };

struct ConnectionParams {
    QString host;
    int port = 3306;
    QString database;
    QString user;
    QString password; // never logged or shown
    int connectTimeoutSec = 10;
    // The longest wait for one answer of the server, and to send one piece of
    // a statement: above the server's lock wait plus the longest statement
    // (a year's bank statement loaded, a whole school's report), so that only
    // a server or network that went away runs into them (a lost connection).
    // A statement that still runs out its read limit is told once, as a
    // time-out, and ended on the server; it is never run again (see afterLoss).
    int readTimeoutSec = 120;
    int writeTimeoutSec = 120;
    // Seconds of silence after which TCP keepalive probes the server (then 3
    // probes, a third of that apart); a network that vanished under the
    // connection, idle or waiting for an answer, is found within about
    // twice this time, and so is data it sent that is never acknowledged.
    // A server that answers the probes is never cut by them, however long it
    // takes to answer; one that reads none of a load's rows is given its
    // lock-wait limit more (see streamingRows). 0: no keepalive.
    int keepAliveSec = 15;
    // With a CA file, or with tlsRequired, the session is TLS or nothing, and
    // the server's certificate and host name are verified: against tlsCaFile,
    // or the system's CAs when it is empty.
    QString tlsCaFile;
    bool tlsRequired = false;
};

class Connection {
public:
    Connection(QString name, OnLostConnection policy);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }
    OnLostConnection policy() const { return policy_; }

    // Changing a parameter closes an open connection; the next statement re-opens.
    const ConnectionParams& params() const { return p_; }
    void setParams(const ConnectionParams& p);
    void setHost(const QString& host);
    void setPort(int port);
    void setDatabase(const QString& database);

    bool isOpen() const { return m_ != nullptr; }
    void open(); // throws db::Error
    void close();

    // Whether the open connection negotiated TLS.
    bool usesTls() const;
    // The server's id of the open session (what KILL takes), 0 when closed.
    unsigned long serverThreadId() const;
    // This process's own number of the open session: a new one each time
    // the connection opens, never given twice (the server's id and the
    // handle's address are, after a server restart), 0 when closed.
    uint64_t session() const { return m_ ? session_ : 0; }

    // A transaction is open (begun, not yet committed or rolled back, and not
    // ended by the server or by the loss of its session).
    bool inTransaction() const { return inTx_ && !ended_; }
    // Starts a transaction of `isolation` on the session that will run it
    // (a session that died while idle is re-opened first, with its isolation).
    void begin(Isolation isolation = Isolation::Default);
    // Throws instead of committing when the server ended the transaction before
    // (see checkTransactionOpen): a conflict (1213), or the lost connection.
    // A COMMIT that fails leaves nothing open: the transaction is rolled back,
    // or the session closed when even that fails.
    void commit();
    void rollback(); // never throws; a lost connection has rolled back already

    // Inside a transaction, after each statement: when the server no longer
    // reports it open (a deadlock victim, a cluster's certification abort, an
    // implicit commit or rollback), the transaction is marked ended and a
    // conflict (1213) is thrown, so the save runs again whole. From then on
    // every statement and the commit throw the same until the transaction's
    // scope ends: an ended transaction is never continued in autocommit.
    void checkTransactionOpen();
    // Inside a transaction, after a statement failed with `e` (not a lost
    // connection): whether the server kept the transaction open; when it did
    // not, it is marked ended as above (nothing is thrown here).
    void noteFailureInTransaction(const Error& e);

    // The live handle, opened if needed.
    st_mysql* handle();
    // Called when the server went away under a statement sent at `sent` (e:
    // the lost connection): closes the session and answers what to report.
    // A statement that got no answer within the read limit is no lost
    // connection to run again: the server is slow, not gone, so the
    // statement is ended there (KILL QUERY from a session of its own) and
    // a time-out is answered (Error::isTimeOut). When no session reaches the
    // server (it is full), still a time-out, and the statement is ended by
    // this connection's next session before it runs anything. When the
    // answer was lost sooner, e itself.
    Error afterLoss(const Error& e, std::chrono::steady_clock::time_point sent);
    // Throws the handle's last error; `sent`: when the failed statement was sent (see afterLoss).
    [[noreturn]] void throwLast(std::optional<std::chrono::steady_clock::time_point> sent = std::nullopt);
    // While a local load streams its rows, the server may stop reading them
    // while it waits for a row lock: for the load, the limit on data left
    // unacknowledged (or held back by a closed receive window) is the
    // keepalive bound plus the session's lock-wait limit (read from the
    // server, one statement), so a load behind a held row ends as the server
    // says while a server frozen or a network gone is found within that bound.
    void streamingRows(bool on);

    // Statements run on any server by this process (each execute or plain
    // query; prepares are not counted: see db::roundTrips()).
    static uint64_t statementsSent() { return sent_.load(); }
    static void countStatement() { ++sent_; }

    // Closes every open connection of this process properly, so that the
    // server does not log them as aborted (the program calls it at exit).
    static void closeAll();

private:
    void simple(const char* sql);
    void markEnded(int code, const char* state, const QString& message);

    QString name_;
    OnLostConnection policy_;
    ConnectionParams p_;
    st_mysql* m_ = nullptr;
    uint64_t session_ = 0;
    bool inTx_ = false;
    // A statement past its read limit that could not be ended on the server
    // (no session reached it): ended by the next session before anything else.
    struct Unended {
        unsigned long id;
        std::chrono::steady_clock::time_point sent;
    };
    std::optional<Unended> unended_;
    // The server ended the open transaction: what every statement of it throws now.
    bool ended_ = false;
    int endedCode_ = 0;
    QString endedState_, endedMessage_;
    static std::atomic<uint64_t> sent_;
};

// Scope of a multi-row write: begins on construction, commit() makes it stick,
// leaving the scope without commit() rolls back.
class Transaction {
public:
    explicit Transaction(Connection& c, Isolation isolation = Isolation::Default);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& c_;
    bool done_ = false;
};

} // namespace db
