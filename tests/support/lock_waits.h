#pragma once
// Watching a save wait for a row lock: a test holds a row on one connection,
// starts a save on another (its own thread) and, once the server says that
// session waits, checks what other sessions can do meanwhile. Outcomes only,
// never timings.
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/test_server.h"
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// While alive, the program's account may read the server's transaction list
// (information_schema.INNODB_TRX needs PROCESS): connections opened meanwhile see it.
class SeeLockWaits {
public:
    SeeLockWaits() { TestServer::instance().sql(QStringLiteral("GRANT PROCESS ON *.* TO 'nubra'@'127.0.0.1'")); }
    ~SeeLockWaits()
    {
        try {
            TestServer::instance().sql(QStringLiteral("REVOKE PROCESS ON *.* FROM 'nubra'@'127.0.0.1'"));
        } catch (...) { }
    }
    SeeLockWaits(const SeeLockWaits&) = delete;
    SeeLockWaits& operator=(const SeeLockWaits&) = delete;
};

// True once the server session `session` waits for a lock (or one of its
// statements has been held up for a second); false when
// `finished` answers true first (the save ended without waiting), or after a
// minute. Needs a SeeLockWaits alive.
inline bool waitsForLock(const db::ConnectionParams& params, unsigned long session,
                         const std::function<bool()>& finished)
{
    db::Connection watch(QStringLiteral("watch-locks"), db::OnLostConnection::Report);
    watch.setParams(params);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        // The server's own word for a lock wait; its transaction list lags
        // behind at times, so a statement of that session held up for a
        // second or more counts too.
        db::Query q(watch);
        q.sql(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = :a "
                           "AND trx_state = 'LOCK WAIT') + (SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                           "WHERE ID = :b AND COMMAND IN ('Query', 'Execute') AND TIME_MS >= 1000) AS n"));
        q.param(":a", qint64(session)).param(":b", qint64(session)).open();
        if (q.field("n").integer() > 0) return true;
        if (finished()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace testsupport
