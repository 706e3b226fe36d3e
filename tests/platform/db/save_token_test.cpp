// A money save runs once: its token is stored with it, a lost COMMIT is looked
// up, a second try of the same token writes nothing. The losses are real: a
// relay closes the client's side at the chosen command.
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/save_token.h"
#include "support/tcp_relay.h"
#include "support/test_server.h"
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

using testsupport::TcpRelay;
using testsupport::TestServer;
using State = db::SaveOutcome::State;

namespace {

const QByteArray kCommit = QByteArray("\x03") + "COMMIT"; // the COMMIT command packet

class SaveToken : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = TestServer::instance();
        if (!s.running()) s.start();
        s.sql(QStringLiteral("DROP TABLE IF EXISTS pagos; CREATE TABLE pagos (id INT AUTO_INCREMENT PRIMARY KEY, "
                             "importe DECIMAL(12,2)) ENGINE=InnoDB; DELETE FROM save_tokens;"),
              QStringLiteral("aulario_TST"));
        db::ConnectionParams p = s.params(QStringLiteral("aulario_TST"));
        p.port = relay.port();
        conn.setParams(p);
    }
    qint64 count(const QString& table)
    {
        db::Connection c(QStringLiteral("count"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        db::Query q(c);
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).open();
        return q.field("n").integer();
    }
    db::SaveOutcome save(const QString& token, bool refuse = false)
    {
        return db::saveOnce(conn, token, QStringLiteral("pago"), [refuse](db::Connection& c) -> qint64 {
            db::Query q(c);
            q.sql(QStringLiteral("INSERT INTO pagos (importe) VALUES (:i)"))
                .param(":i", platform::Money::fromUnits(10))
                .exec();
            return refuse ? 0 : qint64(q.lastInsertId());
        });
    }

    TcpRelay relay{TestServer::instance().port()};
    db::Connection conn{QStringLiteral("cobro"), db::OnLostConnection::Rerun};
};

TEST_F(SaveToken, TokensAreRandomHex)
{
    const QString a = db::newSaveToken(), b = db::newSaveToken();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QByteArray::fromHex(a.toLatin1()).toHex() == a.toLatin1());
}

// Each way a save can end, then the same token tried again.
TEST_F(SaveToken, LostCommitIsLookedUpAndATokenSavesOnce)
{
    struct Case {
        const char* name;
        std::optional<TcpRelay::Cut> cut;
        QByteArray at;
        State first;
        bool afterLoss;
    };
    const Case cases[] = {
        {"no loss", std::nullopt, {}, State::Saved, false},
        {"COMMIT applied, answer lost", TcpRelay::Cut::ForwardThenClose, kCommit, State::Saved, true},
        {"COMMIT never reached the server", TcpRelay::Cut::DropThenClose, kCommit, State::NotSaved, true},
        {"lost before the COMMIT", TcpRelay::Cut::DropThenClose, "INSERT INTO pagos", State::NotSaved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer::instance().sql(QStringLiteral("DELETE FROM pagos; DELETE FROM save_tokens;"),
                                   QStringLiteral("aulario_TST"));
        const QString token = db::newSaveToken();
        if (c.cut) relay.armCut(c.at, *c.cut);
        const db::SaveOutcome first = save(token);
        EXPECT_EQ(c.cut.has_value(), relay.cutDone());
        EXPECT_EQ(first.state, c.first);
        EXPECT_EQ(first.afterLoss, c.afterLoss);
        const qint64 written = c.first == State::Saved ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("pagos")), written);
        EXPECT_EQ(count(QStringLiteral("save_tokens")), written);
        if (written) {
            EXPECT_GT(first.document, 0);
        }

        // Saving again with the same token never writes a second time.
        const db::SaveOutcome again = save(token);
        EXPECT_EQ(again.state, written ? State::AlreadySaved : State::Saved);
        if (written) {
            EXPECT_EQ(again.document, first.document);
        }
        EXPECT_EQ(count(QStringLiteral("pagos")), 1);
        EXPECT_EQ(db::savedDocument(conn, token), written ? first.document : again.document);
    }
}

// A save under a token stored before declines (its work was done by the
// earlier try), and the connection is lost under the look-up that follows:
// the outcome is the token's true one, looked up again on a new session, or
// unknown when the server cannot be reached at all; never "not saved".
TEST_F(SaveToken, ALookUpLostAfterADeclinedSaveTellsTheTrueOutcome)
{
    struct Case {
        const char* name;
        db::OnLostConnection policy;
        bool serverGone; // after the cut no new connection reaches the server
        State outcome;
    };
    const Case cases[] = {
        {"lost once, a connection that reports the loss", db::OnLostConnection::Report, false, State::AlreadySaved},
        {"lost once, a connection that runs reads again", db::OnLostConnection::Rerun, false, State::AlreadySaved},
        {"the server out of reach", db::OnLostConnection::Rerun, true, State::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer::instance().sql(QStringLiteral("DELETE FROM pagos; DELETE FROM save_tokens;"),
                                   QStringLiteral("aulario_TST"));
        db::ConnectionParams p = conn.params();
        p.connectTimeoutSec = 2;
        p.readTimeoutSec = 2;
        db::Connection k(QStringLiteral("cobro-2"), c.policy);
        k.setParams(p);
        const QString token = db::newSaveToken();
        const auto payment = [](bool refuse) {
            return [refuse](db::Connection& x) -> qint64 {
                db::Query q(x);
                q.sql(QStringLiteral("INSERT INTO pagos (importe) VALUES (:i)"))
                    .param(":i", platform::Money::fromUnits(10))
                    .exec();
                return refuse ? 0 : qint64(q.lastInsertId());
            };
        };
        const db::SaveOutcome first = db::saveOnce(k, token, QStringLiteral("pago"), payment(false));
        ASSERT_EQ(first.state, State::Saved);
        relay.armCut("SELECT document FROM save_tokens", TcpRelay::Cut::DropThenClose);
        if (c.serverGone) relay.holdNewConnections(true);
        const db::SaveOutcome again = db::saveOnce(k, token, QStringLiteral("pago"), payment(true));
        relay.holdNewConnections(false);
        EXPECT_TRUE(relay.cutDone());
        EXPECT_EQ(again.state, c.outcome);
        if (c.outcome == State::AlreadySaved) {
            EXPECT_EQ(again.document, first.document);
        }
        EXPECT_EQ(count(QStringLiteral("pagos")), 1);
        EXPECT_FALSE(k.inTransaction());
    }
}

// A COMMIT answered with an error. A deadlock (also a cluster's certification
// abort) says the transaction was rolled back: the save runs again at once.
// Any other error may come after the server stored the save (a cluster node
// cut off in mid-commit), or before it ran: the outcome is unknown, and the
// same token tried again decides it, writing once.
TEST_F(SaveToken, ACommitErrorThatDoesNotSayRolledBackLeavesTheOutcomeToTheNextTry)
{
    struct Case {
        const char* name;
        int code;
        const char* sqlState;
        const char* message;
        bool applied; // the server stored the save, then answered the error
        State first, again;
    };
    const Case cases[] = {
        {"1180 after the COMMIT was applied", 1180, "HY000", "Got error 6 \"No such device or address\" during COMMIT",
         true, State::Unknown, State::AlreadySaved},
        {"1180 before the COMMIT ran", 1180, "HY000", "Got error 6 \"No such device or address\" during COMMIT", false,
         State::Unknown, State::Saved},
        {"a node out of its cluster's primary component", 1047, "08S01",
         "WSREP has not yet prepared node for application use", true, State::Unknown, State::AlreadySaved},
        {"interrupted", 1317, "70100", "Query execution was interrupted", true, State::Unknown, State::AlreadySaved},
        {"a certification abort: run again", 1213, "40001", "Deadlock: wsrep aborted transaction", false, State::Saved,
         State::AlreadySaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer::instance().sql(QStringLiteral("DELETE FROM pagos; DELETE FROM save_tokens;"),
                                   QStringLiteral("aulario_TST"));
        const QString token = db::newSaveToken();
        relay.armError(kCommit, c.code, c.sqlState, c.message, c.applied);
        const db::SaveOutcome first = save(token);
        EXPECT_TRUE(relay.cutDone());
        EXPECT_EQ(first.state, c.first);
        EXPECT_FALSE(conn.inTransaction());
        const qint64 stored = c.applied || c.first == State::Saved ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("pagos")), stored);
        EXPECT_EQ(count(QStringLiteral("save_tokens")), stored);

        const db::SaveOutcome again = save(token);
        EXPECT_EQ(again.state, c.again);
        EXPECT_EQ(count(QStringLiteral("pagos")), 1);
        EXPECT_EQ(count(QStringLiteral("save_tokens")), 1);
        EXPECT_EQ(db::savedDocument(conn, token), again.document);
    }
}

TEST_F(SaveToken, RefusedSaveWritesNothing)
{
    EXPECT_EQ(save(db::newSaveToken(), true).state, State::Refused);
    EXPECT_EQ(count(QStringLiteral("pagos")), 0);
    EXPECT_EQ(count(QStringLiteral("save_tokens")), 0);
    EXPECT_THROW(save(QString()), db::Error) << "a save without its token";
}

// A try that meets another workstation's locks is rolled back whole and run
// again under the same token: the payment is written once.
TEST_F(SaveToken, AConflictRunsTheSaveAgainAndStillWritesOnce)
{
    struct Case {
        int code;
        int failingTries;
        bool saved;
    };
    const Case cases[] = {{1213, 1, true}, {1205, db::kConflictTries - 1, true}, {1213, db::kConflictTries, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " x" << c.failingTries);
        TestServer::instance().sql(QStringLiteral("DELETE FROM pagos; DELETE FROM save_tokens;"),
                                   QStringLiteral("aulario_TST"));
        const QString token = db::newSaveToken();
        int tries = 0;
        const auto payment = [&](db::Connection& k) -> qint64 {
            db::Query q(k);
            q.sql(QStringLiteral("INSERT INTO pagos (importe) VALUES (:i)"))
                .param(":i", platform::Money::fromUnits(10))
                .exec();
            if (++tries <= c.failingTries)
                throw db::Error(c.code, QStringLiteral("40001"), QStringLiteral("Deadlock found"));
            return qint64(q.lastInsertId());
        };
        if (c.saved) {
            const db::SaveOutcome out = db::saveOnce(conn, token, QStringLiteral("pago"), payment);
            EXPECT_EQ(out.state, State::Saved);
            EXPECT_EQ(db::saveOnce(conn, token, QStringLiteral("pago"), payment).state, State::AlreadySaved);
        } else {
            try {
                db::saveOnce(conn, token, QStringLiteral("pago"), payment);
                ADD_FAILURE() << "a save that always meets locks reports it";
            } catch (const db::Error& e) {
                EXPECT_EQ(db::userText(e), db::conflictText());
                EXPECT_EQ(e.message(), db::conflictText());
            }
        }
        EXPECT_EQ(tries, std::min(c.failingTries + 1, db::kConflictTries) + (c.saved ? 1 : 0));
        EXPECT_EQ(count(QStringLiteral("pagos")), c.saved ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("save_tokens")), c.saved ? 1 : 0);
        EXPECT_FALSE(conn.inTransaction());
    }
}

// The COMMIT is lost and the server restarts before the save looks its token
// up; meanwhile another workstation connects and gets the number the save's
// session had. The look-up must leave that workstation's session alone.
TEST_F(SaveToken, AfterARestartTheLookUpEndsNoOtherWorkstationsSession)
{
    const db::ConnectionParams direct = TestServer::instance().params(QStringLiteral("aulario_TST"));
    // A fresh server run first: session numbers are small, so that the run
    // after the next restart soon hands out the save's number again.
    TestServer::instance().restart();
    db::ConnectionParams p = conn.params();
    p.connectTimeoutSec = 120;
    conn.setParams(p);
    db::Query(conn).sql(QStringLiteral("SELECT 1")).open();
    const unsigned long number = conn.serverThreadId();

    std::unique_ptr<db::Connection> other;
    relay.armCut(kCommit, TcpRelay::Cut::DropThenClose);
    relay.holdNewConnections(true);
    std::thread server([&] {
        while (!relay.cutDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        TestServer::instance().restart();
        for (int i = 0; i < 200 && !other; ++i) {
            auto c = std::make_unique<db::Connection>(QStringLiteral("puesto-b"), db::OnLostConnection::Report);
            c->setParams(direct);
            c->open();
            if (c->serverThreadId() >= number) other = std::move(c);
        }
        relay.holdNewConnections(false);
    });
    const db::SaveOutcome out = save(db::newSaveToken());
    server.join();
    EXPECT_EQ(out.state, State::NotSaved);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->serverThreadId(), number);
    db::Query q(*other);
    EXPECT_NO_THROW(q.sql(QStringLiteral("SELECT 1 AS uno")).open()) << "the other workstation's session was ended";
    EXPECT_EQ(count(QStringLiteral("pagos")), 0);
}

// A save's session is marked, the server restarts and hands the same number
// to the same connection's new session (whose handle may sit where the old
// one did); that session's COMMIT is then lost on its way, the server keeping
// the session with the counter row it wrote. The look-up must know the new
// session for what it is and end it, so that another cashier saves at once.
TEST_F(SaveToken, AfterARestartThatReusesTheSessionNumberALostCommitsSessionIsEnded)
{
    auto& server = TestServer::instance();
    const db::ConnectionParams direct = server.params(QStringLiteral("aulario_TST"));
    unsigned long savedOn = 0; // the session the last save ran on
    const auto counted = [&savedOn](db::Connection& c, const QString& token) {
        return db::saveOnce(c, token, QStringLiteral("pago"), [&savedOn](db::Connection& x) -> qint64 {
            savedOn = x.serverThreadId();
            db::Query q(x);
            q.sql(QStringLiteral("INSERT INTO pagos (importe) VALUES (:i)"))
                .param(":i", platform::Money::fromUnits(10))
                .exec();
            const qint64 id = qint64(q.lastInsertId());
            q.sql(QStringLiteral("UPDATE contador SET n = n + 1 WHERE id = 1")).exec();
            return id;
        });
    };
    // A fresh run, so that the numbers are small and the next run reaches them soon.
    server.restart();
    server.sql(QStringLiteral("DROP TABLE IF EXISTS contador; CREATE TABLE contador (id INT PRIMARY KEY, n INT) "
                              "ENGINE=InnoDB; INSERT INTO contador VALUES (1, 0);"),
               QStringLiteral("aulario_TST"));
    // The save's session takes a number past those a start uses of its own.
    for (int i = 0; i < 20; ++i) {
        db::Connection c(QStringLiteral("antes"), db::OnLostConnection::Report);
        c.setParams(direct);
        c.open();
    }
    ASSERT_EQ(counted(conn, db::newSaveToken()).state, State::Saved); // marks the session
    const unsigned long number = conn.serverThreadId();

    server.restart();
    // Lock waits as short as a test allows, for every session from now on.
    server.sql(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 2"));
    struct LockWaitBack {
        ~LockWaitBack() { TestServer::instance().sql(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 50")); }
    } back;
    // Sessions of other workstations take the numbers below the save's.
    std::vector<std::unique_ptr<db::Connection>> others;
    for (int i = 0; i < 200; ++i) {
        auto c = std::make_unique<db::Connection>(QStringLiteral("puesto-%1").arg(i), db::OnLostConnection::Report);
        c->setParams(direct);
        c->open();
        const unsigned long id = c->serverThreadId();
        others.push_back(std::move(c));
        if (id + 1 >= number) break;
    }
    ASSERT_EQ(others.back()->serverThreadId() + 1, number) << "the restart numbered past the save's session";

    relay.armCut(kCommit, TcpRelay::Cut::DropKeepServer);
    const db::SaveOutcome lost = counted(conn, db::newSaveToken());
    ASSERT_TRUE(relay.cutDone());
    ASSERT_EQ(savedOn, number) << "the new session took another number";
    EXPECT_EQ(lost.state, State::NotSaved) << "the lost COMMIT's session was not ended";

    db::Connection cashier(QStringLiteral("otra-caja"), db::OnLostConnection::Report);
    cashier.setParams(direct);
    db::SaveOutcome other;
    EXPECT_NO_THROW(other = counted(cashier, db::newSaveToken())) << "the counter is still held";
    EXPECT_EQ(other.state, State::Saved);
    db::Query q(cashier);
    q.sql(QStringLiteral("SELECT n FROM contador")).open();
    EXPECT_EQ(q.field("n").integer(), 2);
    EXPECT_EQ(count(QStringLiteral("pagos")), 2);
}

} // namespace
