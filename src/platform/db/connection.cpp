#include "platform/db/connection.h"
#include "platform/db/bulk_load.h"
#include "platform/db/statements.h"
#include "platform/keepalive.h"
#include <algorithm>
#include <errmsg.h>
#include <mutex>
#include <mysql.h>
#include <set>

namespace db {

std::atomic<uint64_t> Connection::sent_{0};

namespace {
struct LibraryInit {
    LibraryInit() { mysql_library_init(0, nullptr, nullptr); }
};

// Every live connection object. Connections are made and dropped on worker
// threads too (each thread owns its own), so the set itself is locked. Made
// once and never destroyed: a static owner of a connection made before it
// (a map of a test fixture, a global holder) drops its connection after
// every other static has gone.
struct Live {
    std::mutex lock;
    std::set<Connection*> connections;
};
Live& live()
{
    static Live* const l = new Live;
    return *l;
}

int socketOf(MYSQL* m)
{
    int fd = -1;
    if (!m || mariadb_get_infov(m, MARIADB_CONNECTION_SOCKET, &fd) != 0) return -1;
    return fd;
}

// Keepalive on the session's socket: a network gone under an idle
// connection, or under one waiting for its answer, is found after `idleSec`
// of silence and three unanswered probes; data sent and never acknowledged
// is given up after the same time.
void keepAlive(MYSQL* m, int idleSec)
{
    if (idleSec <= 0) return;
    const int fd = socketOf(m);
    platform::keepAlive(fd, idleSec);
    platform::limitUnacknowledged(fd, idleSec);
}

} // namespace

namespace {

// On session `m`: ends the statement that session `id` has run for `ranMs`
// milliseconds or more; true once it is ended or runs no longer, false when
// the server could not be asked (the query or the KILL failed). Only a
// statement running since then is ended: after a restart the number may name
// another session, whose statement is younger.
bool endStatement(MYSQL* m, unsigned long id, qint64 ranMs)
{
    const QByteArray find = QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID = %1 "
                                           "AND COMMAND IN ('Query', 'Execute') AND TIME_MS >= %2")
                                .arg(id)
                                .arg(std::max<qint64>(ranMs, 0))
                                .toLatin1();
    Connection::countStatement();
    db::countRoundTrip();
    if (mysql_real_query(m, find.constData(), (unsigned long)find.size()) != 0) return false;
    MYSQL_RES* res = mysql_store_result(m);
    if (!res) return false;
    const bool running = mysql_num_rows(res) > 0;
    mysql_free_result(res);
    if (!running) return true;
    const QByteArray kill = QByteArrayLiteral("KILL QUERY ") + QByteArray::number(qulonglong(id));
    Connection::countStatement();
    db::countRoundTrip();
    if (mysql_real_query(m, kill.constData(), (unsigned long)kill.size()) == 0) return true;
    return mysql_errno(m) == 1094; // ER_NO_SUCH_THREAD: it ended meanwhile
}

// The same from a session of its own, opened for it; false also when no
// session reached the server (it refuses new ones when full).
bool killStatement(const ConnectionParams& p, unsigned long id, qint64 ranMs)
{
    ConnectionParams q = p;
    q.readTimeoutSec = std::clamp(p.readTimeoutSec, 1, 10);
    q.writeTimeoutSec = std::clamp(p.writeTimeoutSec, 1, 10);
    q.keepAliveSec = 0;
    Connection killer(QStringLiteral("fin-de-consulta"), OnLostConnection::Report);
    killer.setParams(q);
    try {
        return endStatement(killer.handle(), id, ranMs);
    } catch (const Error&) {
        return false;
    }
}

// How long, by the server's clock roughly, a statement sent at `sent` has run.
qint64 ranSince(std::chrono::steady_clock::time_point sent)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count()
           - 1000;
}

} // namespace

void Connection::closeAll()
{
    Live& l = live();
    std::lock_guard<std::mutex> g(l.lock);
    for (Connection* c : l.connections) c->close();
}

Connection::Connection(QString name, OnLostConnection policy) : name_(std::move(name)), policy_(policy)
{
    static LibraryInit init;
    Live& l = live();
    std::lock_guard<std::mutex> g(l.lock);
    l.connections.insert(this);
}

Connection::~Connection()
{
    close();
    Live& l = live();
    std::lock_guard<std::mutex> g(l.lock);
    l.connections.erase(this);
}

void Connection::setParams(const ConnectionParams& p)
{
    close();
    p_ = p;
}
void Connection::setHost(const QString& host)
{
    if (host != p_.host) {
        close();
        unended_.reset(); // its number means nothing on another server
        p_.host = host;
    }
}
void Connection::setPort(int port)
{
    if (port != p_.port) {
        close();
        p_.port = port;
    }
}
void Connection::setDatabase(const QString& database)
{
    if (database != p_.database) {
        close();
        p_.database = database;
    }
}

void Connection::open()
{
    if (m_) return;
    MYSQL* m = mysql_init(nullptr);
    if (!m) throw Error(2008, "HY000", "Out of memory opening a database connection");
    const unsigned int timeout = unsigned(p_.connectTimeoutSec > 0 ? p_.connectTimeoutSec : 10);
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // A server or network that went away ends the wait as a lost connection,
    // never holding the workstation (or its transaction's outcome) for ever.
    if (p_.readTimeoutSec > 0) {
        const unsigned int read = unsigned(p_.readTimeoutSec);
        mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &read);
    }
    if (p_.writeTimeoutSec > 0) {
        const unsigned int write = unsigned(p_.writeTimeoutSec);
        mysql_optionsv(m, MYSQL_OPT_WRITE_TIMEOUT, &write);
    }
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // "localhost" means this workstation's server over TCP, never a local socket.
    const unsigned int tcp = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &tcp);
    my_bool off = 0;
    mysql_optionsv(m, MYSQL_OPT_RECONNECT, &off);
    // Local loads serve only rows the program armed for that statement (db::loadLocalRows).
    const unsigned int localLoad = 1;
    mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &localLoad);
    detail::serveOnlyArmedRows(m);
    // Only login methods that never put the password itself on the wire (the
    // servers' accounts use the first): a server, or a stranger posing as
    // one, that asks for the clear-text or dialog methods is refused before
    // anything is sent.
    mysql_optionsv(m, MARIADB_OPT_RESTRICTED_AUTH, "mysql_native_password,client_ed25519");
    const QByteArray ca = p_.tlsCaFile.toLocal8Bit();
    if (!ca.isEmpty()) mysql_optionsv(m, MYSQL_OPT_SSL_CA, ca.constData());
    // A CA given, or TLS required: TLS with the server's certificate and host
    // name verified (against the system's CAs when no file is given). The
    // library never falls back to a plain session then.
    if (!ca.isEmpty() || p_.tlsRequired) {
        my_bool on = 1;
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
    const QByteArray host = (p_.host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : p_.host).toUtf8();
    const QByteArray user = p_.user.toUtf8();
    const QByteArray pass = p_.password.toUtf8();
    const QByteArray dbn = p_.database.toUtf8();
    if (!mysql_real_connect(m, host.constData(), user.constData(), pass.constData(),
                            dbn.isEmpty() ? nullptr : dbn.constData(), unsigned(p_.port), nullptr,
                            CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
        // The server's message names the account, never the password.
        Error e(int(mysql_errno(m)), QString::fromUtf8(mysql_sqlstate(m)), QString::fromUtf8(mysql_error(m)));
        mysql_close(m);
        throw e;
    }
    keepAlive(m, p_.keepAliveSec);
    // A statement that ran out the read limit and could not be ended then
    // still holds its locks: it is ended before this connection runs anything.
    if (unended_) {
        if (!endStatement(m, unended_->id, ranSince(unended_->sent)) && isLostConnectionCode(int(mysql_errno(m)))) {
            Error e(int(mysql_errno(m)), QString::fromUtf8(mysql_sqlstate(m)), QString::fromUtf8(mysql_error(m)));
            mysql_close(m);
            throw e;
        }
        unended_.reset();
    }
    // A transaction open when its session was lost stays marked ended (see
    // close()): a new session never carries on with its statements.
    m_ = m;
    static std::atomic<uint64_t> sessions{0};
    session_ = ++sessions;
}

void Connection::close()
{
    // Statements belong to the session: closed before it, never reused after.
    detail::forgetStatements(this);
    if (m_) {
        mysql_close(m_);
        m_ = nullptr;
    }
    // The server rolls back what the lost session had open; until its scope
    // ends, the transaction's statements fail rather than run on a new session.
    if (inTx_ && !ended_)
        markEnded(2013, "HY000", QStringLiteral("Lost connection to the server inside a transaction"));
}

bool Connection::usesTls() const { return m_ && mysql_get_ssl_cipher(m_) != nullptr; }

unsigned long Connection::serverThreadId() const { return m_ ? mysql_thread_id(m_) : 0; }

MYSQL* Connection::handle()
{
    if (inTx_ && ended_) throw Error(endedCode_, endedState_, endedMessage_);
    open();
    return m_;
}

void Connection::streamingRows(bool on)
{
    if (p_.keepAliveSec <= 0) return;
    const int fd = socketOf(m_);
    if (fd < 0) return;
    if (!on) {
        platform::limitUnacknowledged(fd, p_.keepAliveSec);
        return;
    }
    // A load stops being read only while the server waits for a lock, and
    // one wait ends within the session's lock-wait limit (granted, or 1205):
    // a window closed longer than that plus the keepalive bound is a server
    // or network that went away.
    qint64 lockWaitSec = 50; // InnoDB's own default, should the session not say
    countStatement();
    db::countRoundTrip();
    if (mysql_query(m_, "SELECT @@innodb_lock_wait_timeout") == 0) {
        if (MYSQL_RES* res = mysql_store_result(m_)) {
            if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0]) lockWaitSec = QByteArray(row[0]).toLongLong();
            mysql_free_result(res);
        }
    }
    platform::limitUnacknowledged(fd, p_.keepAliveSec, lockWaitSec);
}

Error Connection::afterLoss(const Error& e, std::chrono::steady_clock::time_point sent)
{
    const unsigned long id = serverThreadId();
    close();
    const auto waited = std::chrono::steady_clock::now() - sent;
    // The wait for the answer alone can reach the limit: a loss found sooner
    // (a reset, keepalive) is the network's.
    if (p_.readTimeoutSec <= 0 || id == 0 || waited < std::chrono::seconds(p_.readTimeoutSec)) return e;
    // Past the limit it is a time-out, whether or not it could be ended now:
    // never run again. One left running (a full server takes no session to
    // end it) is ended first thing on this connection's next session.
    if (killStatement(p_, id, ranSince(sent))) {
        unended_.reset();
        return Error(e.code(), QStringLiteral("HYT00"),
                     QStringLiteral("No answer within the read time-out (%1 s); the statement was ended on the server")
                         .arg(p_.readTimeoutSec));
    }
    unended_ = Unended{id, sent};
    return Error(e.code(), QStringLiteral("HYT00"),
                 QStringLiteral("No answer within the read time-out (%1 s); the statement could not be ended on the "
                                "server yet, and is ended before this connection's next statement")
                     .arg(p_.readTimeoutSec));
}

void Connection::throwLast(std::optional<std::chrono::steady_clock::time_point> sent)
{
    Error e(int(mysql_errno(m_)), QString::fromUtf8(mysql_sqlstate(m_)), QString::fromUtf8(mysql_error(m_)));
    if (e.isLostConnection()) {
        if (sent) throw afterLoss(e, *sent);
        close();
    } else {
        noteFailureInTransaction(e);
    }
    throw e;
}

void Connection::markEnded(int code, const char* state, const QString& message)
{
    ended_ = true;
    endedCode_ = code;
    endedState_ = QString::fromLatin1(state);
    endedMessage_ = message;
}

void Connection::checkTransactionOpen()
{
    if (!inTx_ || ended_ || !m_) return;
    unsigned int status = 0;
    if (mariadb_get_infov(m_, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return;
    if (status & SERVER_STATUS_IN_TRANS) return;
    // The server rolled the transaction back (or committed it) and answered
    // without an error: what the save wrote so far is not all there, and the
    // rest must not go on in autocommit.
    markEnded(1213, "40001", QStringLiteral("The server ended the transaction; the save runs again"));
    throw Error(endedCode_, endedState_, endedMessage_);
}

void Connection::noteFailureInTransaction(const Error& e)
{
    if (!inTx_ || ended_ || !m_ || e.isLostConnection()) return;
    // A deadlock victim's transaction is always rolled back whole.
    if (e.code() == 1213) {
        markEnded(1213, "40001", e.message());
        return;
    }
    // An error packet carries no status: a statement that changes nothing
    // tells whether the transaction survived (a lock wait time-out with
    // innodb_rollback_on_timeout, a cluster's abort, does not).
    countStatement();
    db::countRoundTrip();
    if (mysql_query(m_, "DO 0") != 0) {
        if (isLostConnectionCode(int(mysql_errno(m_))))
            close();
        else
            markEnded(1213, "40001", QStringLiteral("The transaction's state is unknown after an error"));
        return;
    }
    unsigned int status = 0;
    if (mariadb_get_infov(m_, MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 && !(status & SERVER_STATUS_IN_TRANS))
        markEnded(1213, "40001", QStringLiteral("The server ended the transaction after an error"));
}

void Connection::simple(const char* sql)
{
    MYSQL* m = handle();
    countStatement();
    db::countRoundTrip();
    if (mysql_query(m, sql) != 0) throwLast();
}

void Connection::begin(Isolation isolation)
{
    if (inTx_)
        throw Error(0, "25000",
                    QStringLiteral("Ya hay una transacción abierta en la conexión ") + name_ + QLatin1Char('.'));
    // The level applies to the session's next transaction only: it goes to
    // the session that starts it.
    const auto start = [&] {
        if (isolation == Isolation::ReadCommitted) simple("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        simple("START TRANSACTION");
    };
    try {
        start();
    } catch (const Error& e) {
        // Nothing has been written yet: a connection that died while idle may
        // be re-opened for a new transaction.
        if (!e.isLostConnection() || policy_ != OnLostConnection::Rerun) throw;
        start();
    }
    inTx_ = true;
    ended_ = false;
}

void Connection::commit()
{
    if (!inTx_)
        throw Error(0, "25000",
                    QStringLiteral("No hay una transacción abierta en la conexión ") + name_ + QLatin1Char('.'));
    if (ended_ || !m_) {
        // Nothing to commit: the server ended it, and whatever ran after that
        // was refused. The save failed.
        inTx_ = false;
        ended_ = false;
        throw Error(endedCode_, endedState_, endedMessage_);
    }
    countStatement();
    db::countRoundTrip();
    const bool committed = mysql_query(m_, "COMMIT") == 0;
    // The transaction is over whatever the answer; until it is known, it is open.
    inTx_ = false;
    ended_ = false;
    statementAnswered(QStringLiteral("COMMIT"));
    if (committed) return;
    Error e(int(mysql_errno(m_)), QString::fromUtf8(mysql_sqlstate(m_)), QString::fromUtf8(mysql_error(m_)));
    // Only a deadlock (1213, also how a cluster answers a certification
    // abort) says the COMMIT rolled everything back. Any other answer may
    // come after the server stored it (a cluster node cut off in mid-commit
    // answers 1180 while the others commit it; a lost answer tells nothing):
    // its outcome is unknown, and the save is not run again.
    if (e.code() != 1213) e.markOutcomeUnknown();
    if (e.isLostConnection()) {
        close(); // the server rolls back what it did not commit
        throw e;
    }
    // A COMMIT refused before it ran leaves the server's transaction open under
    // whatever this session sends next: it is rolled back here, or the
    // session is closed when even that fails.
    countStatement();
    db::countRoundTrip();
    if (mysql_query(m_, "ROLLBACK") != 0) close();
    throw e;
}

void Connection::rollback()
{
    if (!inTx_) return;
    inTx_ = false;
    ended_ = false;
    if (!m_) return;
    countStatement();
    db::countRoundTrip();
    if (mysql_query(m_, "ROLLBACK") != 0 && isLostConnectionCode(int(mysql_errno(m_)))) close();
    statementAnswered(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Connection& c, Isolation isolation) : c_(c) { c_.begin(isolation); }

Transaction::~Transaction()
{
    if (!done_) c_.rollback();
}

void Transaction::commit()
{
    // A failed commit has rolled back or closed already; the scope's end does nothing more.
    c_.commit();
    done_ = true;
}

} // namespace db
