#pragma once
// A real deadlock on the test server, for saves that must run again whole
// after one. A trigger on a table the save writes makes the save, after its
// first row there, update a probe row that another session (the holder)
// holds; the holder, heavier than any save of the tests (it has updated many
// rows first), then asks for the table's rows, which the save holds: the
// server ends the save's transaction as the deadlock's victim, the holder
// gets the rows and commits, and the save, run again, goes through.
#include "platform/db/query.h"
#include "support/test_server.h"
#include <QString>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

namespace testsupport {

// A server status counter (SHOW GLOBAL STATUS needs no privilege).
inline qint64 serverStatus(db::Connection& c, const char* name)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT VARIABLE_VALUE AS v FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = :n"))
        .param(":n", QString::fromLatin1(name))
        .open();
    return q.eof() ? 0 : q.field("v").integer();
}

// Waits (a few seconds at most) until some session waits for a row lock.
inline bool waitForRowLockWait(const db::ConnectionParams& params)
{
    db::Connection watch(QStringLiteral("watch"), db::OnLostConnection::Report);
    watch.setParams(params);
    for (int i = 0; i < 1000; ++i) {
        if (serverStatus(watch, "INNODB_ROW_LOCK_CURRENT_WAITS") > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class ForcedDeadlock {
public:
    // `table` (of `database`) is written by the save: event "INSERT" or "UPDATE".
    ForcedDeadlock(QString database, QString table, const QString& event)
        : database_(std::move(database)), table_(std::move(table))
    {
        TestServer::instance().sql(
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS deadlock_probe (id INT PRIMARY KEY, n INT NOT NULL DEFAULT 0) ENGINE=InnoDB;"
                "INSERT IGNORE INTO deadlock_probe (id) SELECT seq FROM seq_1_to_301;"
                "DROP TRIGGER IF EXISTS deadlock_probe_t;"
                "CREATE TRIGGER deadlock_probe_t AFTER %1 ON %2 FOR EACH ROW "
                "UPDATE deadlock_probe SET n = n + 1 WHERE id = 1;")
                .arg(event, table_),
            database_);
    }
    ~ForcedDeadlock()
    {
        TestServer::instance().sql(
            QStringLiteral("DROP TRIGGER IF EXISTS deadlock_probe_t; DROP TABLE IF EXISTS deadlock_probe;"), database_);
    }
    ForcedDeadlock(const ForcedDeadlock&) = delete;
    ForcedDeadlock& operator=(const ForcedDeadlock&) = delete;

    // Runs save() on this thread (it may show forms) with the holder on
    // another; answers how many deadlocks the server counted meanwhile.
    qint64 around(const std::function<void()>& save)
    {
        const db::ConnectionParams params = TestServer::instance().params(database_);
        db::Connection counter(QStringLiteral("counter"), db::OnLostConnection::Report);
        counter.setParams(params);
        const qint64 before = serverStatus(counter, "INNODB_DEADLOCKS");
        std::latch holding(1);
        std::thread holder([&] {
            db::Connection h(QStringLiteral("holder"), db::OnLostConnection::Report);
            h.setParams(params);
            bool held = false;
            try {
                db::Transaction tx(h);
                db::Query q(h);
                q.sql(QStringLiteral("UPDATE deadlock_probe SET n = n + 1 WHERE id > 1")).exec();
                q.sql(QStringLiteral("UPDATE deadlock_probe SET n = n + 1 WHERE id = 1")).exec();
                held = true;
                holding.count_down();
                waitForRowLockWait(params); // the save waits for the probe row
                q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table_ + QStringLiteral(" FOR UPDATE")).open();
                tx.commit();
            } catch (const db::Error&) {
                if (!held) holding.count_down(); // the save then meets no deadlock, which the count shows
            }
        });
        holding.wait();
        struct Join {
            std::thread& t;
            ~Join() { t.join(); }
        } join{holder};
        save();
        return serverStatus(counter, "INNODB_DEADLOCKS") - before;
    }

private:
    QString database_;
    QString table_;
};

} // namespace testsupport
