#include "platform/db/save_token.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <stdexcept>

namespace db {

QString newSaveToken()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not start");
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), sizeof b).toHex());
}

const QString& PendingToken::forContent(const QString& content)
{
    if (token_.isEmpty() || content != content_) {
        content_ = content;
        token_ = newSaveToken();
    }
    return token_;
}

void PendingToken::settle()
{
    content_.clear();
    token_.clear();
}

qint64 savedDocument(Connection& c, const QString& token)
{
    Query q(c);
    q.sql(QStringLiteral("SELECT document FROM save_tokens WHERE token = :t"));
    q.param(":t", token).open();
    return q.eof() ? 0 : q.field("document").integer();
}

namespace {

// What tells c's open session apart from a later one at the same number:
// when the server started, by its clock, in seconds since the epoch (two
// readings of one run differ by less than a second, as its uptime counts
// whole seconds), and the client's address as the server sees it ("ip:port").
struct SessionIdentity {
    double serverStart = 0;
    QString clientAddress;
};

// Read once per session: kept under the connection with the process's own
// number of its live session (Connection::session), so a session opened
// later, even after a server restart that hands the same server id to the
// same handle's memory, is read afresh; the entry of a session gone is
// replaced by the next session's.
SessionIdentity sessionIdentity(Connection& c)
{
    static std::mutex lock;
    struct Known {
        uint64_t session = 0;
        SessionIdentity identity;
    };
    static std::map<const Connection*, Known> known;
    (void)c.handle(); // opened, so that its session has its number
    const uint64_t session = c.session();
    {
        const std::lock_guard<std::mutex> l(lock);
        if (const auto it = known.find(&c); it != known.end() && it->second.session == session)
            return it->second.identity;
    }
    Query q(c);
    q.sql(QStringLiteral("SELECT UNIX_TIMESTAMP(NOW(6)) - (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                         "WHERE VARIABLE_NAME = 'UPTIME') AS t, "
                         "(SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()) AS h"))
        .open();
    SessionIdentity f;
    if (!q.eof()) {
        f.serverStart = q.field("t").str().toDouble();
        f.clientAddress = q.field("h").str();
    }
    // A read that re-opened a lost session is of the new one.
    const std::lock_guard<std::mutex> l(lock);
    known[&c] = Known{c.session(), f};
    return f;
}

// Whether session `id` of c's server is still the one whose client the server
// saw at `address`. A number names one session at a time and grows within a
// server's run, so a live session at the number with the same client address
// is the old one; after a restart within the start time's precision the
// number can name another workstation's session, which has another address.
bool stillTheSession(Connection& c, unsigned long id, const QString& address)
{
    if (!address.contains(u':')) return true; // a socket session: no address tells sessions apart
    Query q(c);
    q.sql(QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = :id"));
    q.param(":id", static_cast<qint64>(id)).open();
    return !q.eof() && q.field("HOST").str() == address;
}

} // namespace

SessionMark sessionMark(Connection& c)
{
    const SessionIdentity f = sessionIdentity(c);
    SessionMark m;
    m.serverStart = f.serverStart;
    m.clientAddress = f.clientAddress;
    m.id = c.serverThreadId();
    return m;
}

bool endOldSession(Connection& c, const SessionMark& old)
{
    if (old.id == 0 || old.serverStart == 0) return false;
    const double started = sessionIdentity(c).serverStart;
    if (started == 0 || std::fabs(started - old.serverStart) >= 1.0) return false; // restarted since
    if (old.id >= c.serverThreadId()) return false;
    if (!stillTheSession(c, old.id, old.clientAddress)) return false;
    Query q(c);
    q.sql(QStringLiteral("KILL CONNECTION ") + QString::number(old.id));
    try {
        q.exec();
    } catch (const Error& e) {
        if (e.isLostConnection()) throw; // 1094: that session is gone already
        return false;
    }
    return true;
}

namespace {

using State = SaveOutcome::State;

// After a COMMIT whose answer was lost: the old session is ended (a COMMIT it
// is still running finishes first, one it never read is dropped), then a
// locking read waits for whatever that session held on the token's key.
SaveOutcome lookUpAfterLoss(Connection& c, const QString& token, const SessionMark& old)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            endOldSession(c, old);
            Query q(c);
            q.sql(QStringLiteral("SELECT document FROM save_tokens WHERE token = :t LOCK IN SHARE MODE"));
            q.param(":t", token).open();
            SaveOutcome out;
            out.afterLoss = true;
            out.state = q.eof() ? State::NotSaved : State::Saved;
            out.document = q.eof() ? 0 : q.field("document").integer();
            return out;
        } catch (const Error& e) {
            // A server that cannot be reached now cannot say either way.
            if (e.isConnectFailure()) break;
            if (!e.isLostConnection() && e.code() != 1205) throw;
            c.close();
        }
    }
    SaveOutcome out;
    out.state = State::Unknown;
    out.afterLoss = true;
    return out;
}

// The document saved under `token` (0: none), read on a new session when the
// read's own connection is lost; nullopt when no session could read it (lost
// again and again, or no session could be opened).
std::optional<qint64> lookUp(Connection& c, const QString& token)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            return savedDocument(c, token);
        } catch (const Error& e) {
            if (e.isConnectFailure()) break;
            if (!e.isLostConnection()) throw;
            c.close();
        }
    }
    return std::nullopt;
}

SaveOutcome saveOnceTry(Connection& c, const QString& token, const QString& kind,
                        const std::function<qint64(Connection&)>& save, TokenRow row)
{
    // No look-up before the save: a token stored already is caught by its
    // UNIQUE key (at the end, or first), or, when the save declines or fails because its
    // work was done before, by the look-up after the rollback.
    SaveOutcome out;
    const auto savedBefore = [&] {
        const std::optional<qint64> document = lookUp(c, token);
        if (!document) {
            out.state = State::Unknown;
            out.afterLoss = true;
            return true;
        }
        out.document = *document;
        if (out.document == 0) return false;
        out.state = State::AlreadySaved;
        return true;
    };
    const auto storeToken = [&](qint64 document) {
        Query q(c);
        q.sql(QStringLiteral("INSERT INTO save_tokens (token, kind, document, saved_at) VALUES (:t, :k, :d, NOW())"));
        q.param(":t", token).param(":k", kind).param(":d", document);
        try {
            q.exec();
        } catch (const Error& e) {
            if (!e.isDuplicateKey()) throw;
            return false; // this token was saved by an earlier try
        }
        return true;
    };
    try {
        qint64 document = 0;
        {
            Transaction tx(c);
            // The session's mark (a read of its own on a session's first
            // save) is taken before the save: a counter the save takes (the
            // receipt number) is then held for its last writes and the COMMIT alone.
            const SessionMark session = sessionMark(c);
            // Stored first, the token is no statement of the counter's hold.
            const bool first = row == TokenRow::First;
            if (first && !storeToken(0)) document = -1;
            if (document == 0) document = save(c);
            if (document > 0) {
                if (first || storeToken(document)) {
                    try {
                        tx.commit();
                    } catch (const Error& e) {
                        if (e.isLostConnection()) return lookUpAfterLoss(c, token, session);
                        // Only a deadlock (1213, which is also how a cluster
                        // answers a certification abort) says the COMMIT
                        // rolled everything back: the save runs again. Any
                        // other error may come after the save was stored (a
                        // cluster node cut off in mid-commit answers 1180
                        // while the others commit it), and a look-up on that
                        // node may not see it yet: the outcome is unknown,
                        // and the same token tried again decides it.
                        if (e.code() == 1213) throw;
                        out.state = State::Unknown;
                        out.afterLoss = true;
                        return out;
                    }
                    out.state = State::Saved;
                    out.document = document;
                    return out;
                }
            }
        }
        // Declined, or its token found stored: rolled back.
        savedBefore();
        return out;
    } catch (const Error& e) {
        if (isConflict(e)) throw; // rolled back whole: run again by saveOnce
        // A save that could not open its session wrote nothing now, and no
        // look-up could be made either: the user learns that it could not connect.
        if (e.isConnectFailure()) throw;
        if (!e.isLostConnection()) {
            if (savedBefore()) return out;
            throw;
        }
        // The COMMIT was never sent: the server rolls the transaction back.
        out.state = State::NotSaved;
        out.afterLoss = true;
        return out;
    }
}

} // namespace

SaveOutcome saveOnce(Connection& c, const QString& token, const QString& kind,
                     const std::function<qint64(Connection&)>& save, TokenRow row)
{
    if (token.isEmpty()) throw Error(0, "HY000", QStringLiteral("Falta la marca de guardado del importe."));
    // A try that met another workstation's locks was rolled back whole, its
    // token with it: the same token runs again and still writes once.
    const auto firstTry = std::chrono::steady_clock::now();
    for (int attempt = 1;; ++attempt) {
        try {
            return saveOnceTry(c, token, kind, save, row);
        } catch (const Error& e) {
            if (!isConflict(e)) throw;
            if (!detail::runAgain(e, attempt, firstTry)) throw Error(e.code(), e.sqlState(), conflictText());
        }
        detail::pauseBeforeRerun(attempt);
    }
}

qint64 insertOnce(Connection& c, const QString& token, const QString& kind,
                  const std::function<qint64(Connection&)>& insert)
{
    const SaveOutcome s = saveOnce(c, token, kind, insert);
    switch (s.state) {
    case State::Saved:
    case State::AlreadySaved: return s.document;
    case State::NotSaved:
        throw Error(2013, QStringLiteral("HY000"), QStringLiteral("Lost connection before the save was stored"));
    case State::Refused: return 0;
    case State::Unknown: break;
    }
    throw Error(2013, QStringLiteral("HY000"), QStringLiteral("The save's outcome is unknown")).markOutcomeUnknown();
}

} // namespace db
