/*
 * Runs the database layer against a live server: parameter parsing, typed values, transactions,
 * lost connections, statement reuse, TLS, account rights and shutdown. Fixture tests start with
 * freshly built tables and work through one connection that may re-run statements, while row
 * counts come from a second session and so see committed data. Loss is provoked by restarting the
 * server or by killing the session from another connection, and then results, session ids and row
 * counts show whether a statement ran again. The server object is shared by the tests, so a
 * restart in one ends the sessions that others left open.
 */
#include "platform/db/query.h"
#include "platform/db/statements.h"
#include "support/test_server.h"
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <thread>

using testsupport::TestServer;

namespace {

// Holds the connection under test and the helpers that look at the server from outside it. The
// helpers open connections of their own because the tested one may be blocked, dead or inside a
// transaction.
class Db : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first test to get here starts the server and later ones reuse it, so the tables have
        // to be rebuilt each time.
        auto& s = TestServer::instance();
        if (!s.running()) s.start();
        // The two engines matter: InnoDB lets rows in t be rolled back, while MyISAM keeps the
        // rows a broken statement had already put into slow.
        s.sql(QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, "
                             "txt VARCHAR(200), n INT, d DATE, ts DATETIME, m DECIMAL(12,2), big LONGTEXT) ENGINE=InnoDB;"
                             "DROP TABLE IF EXISTS slow; CREATE TABLE slow (v INT) ENGINE=MyISAM;"),
              QStringLiteral("aulario_TST"));
        conn.setParams(s.params(QStringLiteral("aulario_TST")));
    }
    // Counts through a new session, so uncommitted rows of the tested connection are not included.
    // The table name is joined to the text because an identifier cannot be a bound parameter; pass
    // plain literals.
    qint64 count(const QString& table)
    {
        db::Connection c(QStringLiteral("count"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        db::Query q(c);
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).open();
        return q.field("n").integer();
    }
    // Kills the connection `id` from another session after `ms`.
    std::thread killLater(qint64 id, int ms)
    {
        // Captures by value since the thread outlives this call. The caller must join the returned
        // thread before it is destroyed, or std::terminate ends the process.
        return std::thread([id, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            db::Connection c(QStringLiteral("killer"), db::OnLostConnection::Report);
            c.setParams(TestServer::instance().params(QString()));
            db::Query q(c);
            q.sql(QStringLiteral("KILL CONNECTION :id")).param(":id", id).exec();
        });
    }
    // Polls up to 100 times with 50 ms pauses, about 5 s, and also returns when that time runs
    // out, without reporting a failure.
    void waitSessionGone(qint64 id)
    {
        db::Connection c(QStringLiteral("watcher"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(QString()));
        db::Query q(c);
        for (int i = 0; i < 100; ++i) {
            // COUNT(*) yields one row even when nothing matches, so the field can be read without
            // testing eof() first.
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = :id"))
                .param(":id", id).open();
            if (q.field("n").integer() == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Asks the session itself for its id. A new session gets a new id, so comparing two results
    // tells whether the connection was replaced in between. The call also opens a connection that
    // is not open yet.
    qint64 connectionId(db::Connection& c)
    {
        db::Query q(c);
        q.sql(QStringLiteral("SELECT CONNECTION_ID() AS id")).open();
        return q.field("id").integer();
    }
    // Rerun is the policy under test in most fixture cases; tests about reporting a loss build
    // their own connection.
    db::Connection conn{QStringLiteral("school"), db::OnLostConnection::Rerun};
};

TEST(DbParse, NamedParametersBecomePositional)
{
    // The order list holds one lower-cased name per question mark, so ":Y" is listed as "y" and
    // "SELECT :a, :a" gives "a" twice, because each mark needs its own value. Markers inside
    // quotes, backticks or comments stay as text, as does a double colon.
    struct Case { const char* name; const char* in; const char* out; QStringList order; };
    const Case cases[] = {
        {"simple", "SELECT * FROM a WHERE x = :x AND y = :Y", "SELECT * FROM a WHERE x = ? AND y = ?", {"x", "y"}},
        {"repeated", "SELECT :a, :a", "SELECT ?, ?", {"a", "a"}},
        {"inside quotes", "SELECT ':no', \":no\", `:no` FROM t WHERE a = :yes", "SELECT ':no', \":no\", `:no` FROM t WHERE a = ?", {"yes"}},
        {"escaped quote", "SELECT 'it''s :no', 'a\\':no' , :p", "SELECT 'it''s :no', 'a\\':no' , ?", {"p"}},
        {"time literal", "SELECT '10:30:00', :t", "SELECT '10:30:00', ?", {"t"}},
        {"comment", "SELECT 1 -- :no\n, :p /* :no */", "SELECT 1 -- :no\n, ? /* :no */", {"p"}},
        {"double colon", "SELECT a::b", "SELECT a::b", {}},
    };
    for (const auto& c : cases) {
        QStringList order;
        // The text and the order are checked separately: a right text with a wrong order would
        // bind values to the wrong columns.
        EXPECT_EQ(db::Query::toPositional(QString::fromUtf8(c.in), &order), QString::fromUtf8(c.out)) << c.name;
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST(DbParse, ReadOnlyStatements)
{
    EXPECT_TRUE(db::isReadOnlyStatement(QStringLiteral("  select 1")));
    EXPECT_TRUE(db::isReadOnlyStatement(QStringLiteral("SHOW TABLES")));
    // Starting with SELECT is not enough: FOR UPDATE takes row locks that belong to the session
    // and its transaction.
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("SELECT * FROM docfolios FOR UPDATE")));
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("INSERT INTO t VALUES (1)")));
    // A procedure may write, and the call text does not tell, so it counts as a write.
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("CALL AplicaSaldo(1)")));
    // INTO @x stores a session variable, so this SELECT has an effect beyond its result.
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("SELECT 1 INTO @x")));
}

TEST_F(Db, ValuesTravelAsBoundParametersAndComeBackTyped)
{
    // Quotes, a semicolon, a comment mark and accented letters would break or change the statement
    // if the value were pasted into the SQL text.
    const QString tricky = QStringLiteral("O'Brien \"x\" ; DROP TABLE t; -- ñ á");
    db::Query q(conn);
    q.sql(QStringLiteral("INSERT INTO t (txt, n, d, ts, m, big) VALUES (:txt, :n, :d, :ts, :m, :big)"));
    // The amount is in cents, so -123456 is stored as -1234.56 in the DECIMAL(12,2) column. The
    // 5000 characters check that a long text comes back whole.
    q.param(":txt", tricky).param(":n", 42).param(":d", QDate(2026, 2, 28))
        .param(":ts", QDateTime(QDate(2026, 12, 15), QTime(13, 4, 5))).param(":m", Money::fromCents(-123456))
        .param(":big", QString(5000, QLatin1Char('x')));
    // exec() returns the number of affected rows.
    EXPECT_EQ(q.exec(), 1u);
    // Taken before q is given its next statement, which needs this id as a parameter.
    const uint64_t id = q.lastInsertId();
    EXPECT_GT(id, 0u);

    q.sql(QStringLiteral("SELECT id, txt, n, d, ts, m, big, NULL AS nada FROM t WHERE id = :id")).param(":id", id).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("txt").str(), tricky);
    // Column lookup ignores case: the column is named n.
    EXPECT_EQ(q.field("N").integer(), 42);
    EXPECT_EQ(q.field("d").date(), QDate(2026, 2, 28));
    EXPECT_EQ(q.field("ts").dateTime(), QDateTime(QDate(2026, 12, 15), QTime(13, 4, 5)));
    EXPECT_EQ(q.field("m").money(), Money::fromCents(-123456));
    EXPECT_EQ(q.field("big").str().size(), 5000);
    EXPECT_TRUE(q.field("nada").isNull());
    // QString compares null and empty strings as equal, so isNull() on the field is what tells
    // NULL from an empty text.
    EXPECT_EQ(q.field("nada").str(), QString());
    EXPECT_THROW(q.field("missing"), db::Error);
    // open() already stands on the first row, so one next() moves past the single result.
    q.next();
    EXPECT_TRUE(q.eof());
    // One row left also shows that the DROP TABLE inside the text was stored and not run.
    EXPECT_EQ(count(QStringLiteral("t")), 1);
}

TEST_F(Db, ErrorsCarryServerCodeAndAMissingParameterIsRefused)
{
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT * FROM no_such_table"));
    try {
        q.open();
        FAIL();
    } catch (const db::Error& e) {
        // 1146 with state 42S02 is the server's answer for a table that does not exist.
        EXPECT_EQ(e.code(), 1146);
        EXPECT_EQ(e.sqlState(), QStringLiteral("42S02"));
    }
    // No value is given for :a, so open() must throw instead of running with a gap.
    q.sql(QStringLiteral("SELECT :a"));
    EXPECT_THROW(q.open(), db::Error);
    q.sql(QStringLiteral("INSERT INTO t (id) VALUES (1)")).exec();
    try {
        // Runs the same INSERT again without a new sql() call, so id 1 collides with the row just
        // stored.
        q.exec();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isDuplicateKey());
    }
}

TEST_F(Db, TransactionCommitsOrRollsBackOnUnwind)
{
    db::Query q(conn);
    {
        // Leaves the block without commit(), so the destructor has to undo both inserts.
        db::Transaction tx(conn);
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('a')")).exec();
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('b')")).exec();
    }
    EXPECT_EQ(count(QStringLiteral("t")), 0);
    try {
        db::Transaction tx(conn);
        q.sql(QStringLiteral("INSERT INTO t (id, txt) VALUES (5, 'a')")).exec();
        // The repeated id 5 throws before commit() is reached. Unwinding destroys tx, which rolls
        // back the first insert too, and the count below is 0 rather than 1.
        q.sql(QStringLiteral("INSERT INTO t (id, txt) VALUES (5, 'dup')")).exec();
        tx.commit();
    } catch (const db::Error&) {
    }
    EXPECT_EQ(count(QStringLiteral("t")), 0);
    {
        db::Transaction tx(conn);
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('kept')")).exec();
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("t")), 1);
}

TEST_F(Db, StoredProcedureResultsAreRead)
{
    // The body is a single statement, so the script needs no change of delimiter.
    TestServer::instance().sql(QStringLiteral("DROP PROCEDURE IF EXISTS p; CREATE PROCEDURE p(IN a INT) SELECT a * 2 AS doble;"),
                               QStringLiteral("aulario_TST"));
    db::Query q(conn);
    // A CALL sends its rows and then a closing status result. Both have to be read off before the
    // session accepts another statement, which the SELECT below relies on.
    q.sql(QStringLiteral("CALL p(:a)")).param(":a", 21).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("doble").integer(), 42);
    q.sql(QStringLiteral("SELECT 1 AS uno")).open();   // the connection is usable afterwards
    EXPECT_EQ(q.field("uno").integer(), 1);
}

TEST_F(Db, ServerRestartUnderAnOpenConnection)
{
    db::Query q(conn);
    // Opens a session first, so that the restart has one to break.
    q.sql(QStringLiteral("SELECT 1 AS uno")).open();
    TestServer::instance().restart();
    // A read is run again on a new connection.
    q.sql(QStringLiteral("SELECT 2 AS dos")).open();
    EXPECT_EQ(q.field("dos").integer(), 2);
    TestServer::instance().restart();
    // A write that never reached the server is sent once, on the new connection.
    q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('once')")).exec();
    // Exactly 1 rules out both a lost insert and a doubled one.
    EXPECT_EQ(count(QStringLiteral("t")), 1);
}

TEST_F(Db, ConnectionsThatReportTheLossReopenOnTheNextStatement)
{
    db::Connection survey(QStringLiteral("survey"), db::OnLostConnection::Report);
    survey.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    db::Query q(survey);
    q.sql(QStringLiteral("SELECT 1 AS uno")).open();
    TestServer::instance().restart();
    // sql() sends nothing by itself; the loss shows up in open().
    q.sql(QStringLiteral("SELECT 2 AS dos"));
    try {
        q.open();
        FAIL() << "the loss must be reported";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isLostConnection()) << e.code();
    }
    // The same query and connection objects are used again: after the reported error the next
    // statement opens a new session.
    q.sql(QStringLiteral("SELECT 3 AS tres")).open();
    EXPECT_EQ(q.field("tres").integer(), 3);
}

TEST_F(Db, AReadKilledMidwayIsRunAgain)
{
    const qint64 id = connectionId(conn);
    std::thread killer = killLater(id, 300);
    db::Query q(conn);
    // The sleep lasts 1 s and the kill comes after about 300 ms, so it lands while the read is
    // running. The second run is not disturbed and returns 7.
    q.sql(QStringLiteral("SELECT SLEEP(1) AS s, 7 AS v")).open();
    killer.join();
    EXPECT_EQ(q.field("v").integer(), 7);
    // A changed id proves the kill hit; without this check a kill that missed would pass as well.
    EXPECT_NE(connectionId(conn), id);
}

TEST_F(Db, AWriteInterruptedAfterItWasSentIsNotRunAgain)
{
    const qint64 id = connectionId(conn);
    // Rows of a non-transactional table stay as the statement inserts them, so a
    // second run would show as more rows.
    std::thread killer = killLater(id, 500);
    db::Query q(conn);
    // Each row waits 0.3 s, so six rows need about 1.8 s and the kill at 500 ms falls in the
    // middle. The seq_1_to_6 table comes from MariaDB's sequence engine.
    q.sql(QStringLiteral("INSERT INTO slow (v) SELECT seq FROM seq_1_to_6 WHERE SLEEP(0.3) = 0"));
    EXPECT_THROW(q.exec(), db::Error);
    killer.join();
    // The client sees the loss as soon as the socket closes; the killed session
    // may still finish its current row, so count once it has ended.
    waitSessionGone(id);
    const qint64 applied = count(QStringLiteral("slow"));
    EXPECT_LT(applied, 6);
    // Longer than the 0.3 s one row takes, so a second run would have added at least one row by
    // the next count.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(count(QStringLiteral("slow")), applied);
}

TEST_F(Db, NothingIsRunAgainInsideATransaction)
{
    db::Query q(conn);
    db::Transaction tx(conn);
    q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('in tx')")).exec();
    // The server discards the uncommitted insert along with the session.
    TestServer::instance().restart();
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM t"));
    // Outside a transaction this read would be run again. Here that would return 0 rows and hide
    // that the insert was lost, so the error has to reach the caller.
    EXPECT_THROW(q.open(), db::Error);
    // The flag must be cleared although tx still exists, since its transaction died with the
    // session.
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(count(QStringLiteral("t")), 0);
}

// A statement run again on one session is only executed: one round trip
// instead of a prepare and an execute. Writes outside a transaction keep their
// prepare, which is what lets a write that never reached a dead server be re-run.
TEST_F(Db, StatementsRunAgainOnASessionAreOnlyExecuted)
{
    // Switches reuse on for this test and sets it to false on leaving, even by an exception, so
    // that later tests do not inherit it.
    struct Reuse {
        Reuse() { db::setStatementReuse(true); }
        ~Reuse() { db::setStatementReuse(false); }
    } reuse;
    db::Query q(conn);
    q.sql(QStringLiteral("INSERT INTO t (txt, n) VALUES ('a', 1), ('b', 2), ('c', 3)")).exec();
    // Returns how far the round trip counter moved while f ran: 2 for prepare plus execute, 1 for
    // execute alone.
    auto trips = [](const std::function<void()>& f) {
        const uint64_t r0 = db::roundTrips();
        f();
        return db::roundTrips() - r0;
    };
    // The SQL text is the same on each call and just the bound value changes, which is what makes
    // reuse possible. No matching row gives an empty string.
    auto leer = [&](int n) {
        q.sql(QStringLiteral("SELECT txt FROM t WHERE n = :n")).param(":n", n).open();
        return q.eof() ? QString() : q.field("txt").str();
    };
    auto escribir = [&](int n) {
        q.sql(QStringLiteral("UPDATE t SET txt = CONCAT(txt, '+') WHERE n = :n")).param(":n", n).exec();
    };
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(1), "a"); }), 2u) << "first time: prepare and execute";
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(2), "b"); }), 1u) << "again with another value: execute only";
    EXPECT_EQ(trips([&] { escribir(1); }), 2u);
    EXPECT_EQ(trips([&] { escribir(2); }), 2u) << "a write outside a transaction is prepared each time";
    {
        db::Transaction tx(conn);
        EXPECT_EQ(trips([&] { escribir(3); }), 2u);
        EXPECT_EQ(trips([&] { escribir(3); }), 1u) << "inside a transaction a write is reused";
        tx.commit();
    }
    // Both updates in the transaction took effect, the prepared one and the reused one: c became
    // c+ and then c++.
    EXPECT_EQ(leer(3), "c++");

    // The table changes under a kept statement: the next run sees the new table.
    TestServer::instance().sql(QStringLiteral("ALTER TABLE t MODIFY txt VARCHAR(300); UPDATE t SET txt = 'nuevo' WHERE n = 2"),
                               QStringLiteral("aulario_TST"));
    EXPECT_EQ(leer(2), "nuevo");
    // A kept statement that fails is dropped, and prepared again once it can run.
    TestServer::instance().sql(QStringLiteral("RENAME TABLE t TO t_x"), QStringLiteral("aulario_TST"));
    EXPECT_THROW(leer(2), db::Error);
    TestServer::instance().sql(QStringLiteral("RENAME TABLE t_x TO t"), QStringLiteral("aulario_TST"));
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(2), "nuevo"); }), 2u);

    // The session killed: kept statements go with it and the read is run again.
    std::thread killer = killLater(connectionId(conn), 0);
    // Joining first means the kill has been issued before the next read, which then finds its
    // session lost.
    killer.join();
    EXPECT_EQ(leer(1), "a+");
    // One trip, because the read just above already prepared this statement on the new session.
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(1), "a+"); }), 1u);
}

TEST(DbTls, ConnectsOverTlsWithAVerifiedServerCertificate)
{
    auto& s = TestServer::instance();
    const QString dir = s.dir() + QStringLiteral("/tls");
    QDir().mkpath(dir);
    const QString script = QStringLiteral(
        "set -e; cd '%1';"
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Nubra Test CA' -keyout ca.key -out ca.pem 2>/dev/null;"
        "openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout server.key -out server.csr 2>/dev/null;"
        "printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf;"
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf -out server.pem 2>/dev/null;"
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Other CA' -keyout other.key -out other.pem 2>/dev/null")
                               .arg(dir);
    ASSERT_EQ(QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script}), 0);
    s.restart({QStringLiteral("--ssl-ca=") + dir + QStringLiteral("/ca.pem"),
               QStringLiteral("--ssl-cert=") + dir + QStringLiteral("/server.pem"),
               QStringLiteral("--ssl-key=") + dir + QStringLiteral("/server.key")});

    db::ConnectionParams p = s.params(QString());
    p.tlsCaFile = dir + QStringLiteral("/ca.pem");
    p.tlsRequired = true;
    db::Connection c(QStringLiteral("tls"), db::OnLostConnection::Report);
    c.setParams(p);
    db::Query q(c);
    q.sql(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")).open();
    // Asked after the first statement, since that is what opens the connection.
    EXPECT_TRUE(c.usesTls());
    EXPECT_FALSE(q.field("Value").str().isEmpty());

    // This CA did not sign the server's certificate, so open() must fail on verification although
    // the server also offers TLS.
    p.tlsCaFile = dir + QStringLiteral("/other.pem");
    db::Connection bad(QStringLiteral("tls-bad"), db::OnLostConnection::Report);
    bad.setParams(p);
    EXPECT_THROW(bad.open(), db::Error);
}

} // namespace

// The private server's accounts: root never over TCP, the program's account
// only on the program's databases, the invoicing account read only.
TEST(DbAccounts, RootOnlyThroughTheSocketAndEachAccountOnItsDatabases)
{
    auto& s = TestServer::instance();
    if (!s.running()) s.start();
    // Keeps the server's connection settings and replaces just the account, so cases differ by
    // user, password and database.
    auto as = [&](const QString& user, const QString& password, const QString& database) {
        db::ConnectionParams p = s.params(database);
        p.user = user;
        p.password = password;
        return p;
    };
    // A positive refusedWith is the exact error expected; a negative one means that the login
    // itself is refused, for which either of two codes is accepted.
    struct Case {
        const char* name;
        db::ConnectionParams account;
        const char* sql;
        int refusedWith;   // 0: allowed
    };
    const QString pw = s.password();
    // 1044 is a refused database and 1142 a refused command on a table, so the code also shows at
    // which level access was stopped.
    const Case cases[] = {
        {"root over TCP, no password", as("root", "", QString()), "SELECT 1", -1},
        {"root over TCP, the program's password", as("root", pw, QString()), "SELECT 1", -1},
        {"program: a school database", as(s.user(), pw, "aulario_TST"), "SELECT COUNT(*) FROM alumnos", 0},
        {"program: the group database", as(s.user(), pw, "kvr"), "SELECT COUNT(*) FROM colegios", 0},
        {"program: the main database", as(s.user(), pw, "aulario"), "SELECT 1", 0},
        {"program: a company database", as(s.user(), pw, "brz_tst"), "SELECT 1", 0},
        {"program: a new school database", as(s.user(), pw, QString()), "CREATE DATABASE IF NOT EXISTS aulario_NVA", 0},
        {"program: the server's own tables", as(s.user(), pw, QString()), "SELECT COUNT(*) FROM mysql.user", 1142},
        {"program: a database of no one", as(s.user(), pw, QString()), "CREATE DATABASE otra", 1044},
        {"program: the invoicing database", as(s.user(), pw, QString()), "SELECT 1 FROM facturacion.dual_check", 1142},
        {"invoicing: reads", as(s.invoicingUser(), pw, "facturacion"), "SELECT 1", 0},
        {"invoicing: cannot write", as(s.invoicingUser(), pw, "facturacion"), "CREATE TABLE x (a INT)", 1142},
        {"survey: its database", as(s.surveyUser(), pw, "encuestaorvanta"), "SELECT 1", 0},
        {"survey: not the schools'", as(s.surveyUser(), pw, "aulario_TST"), "SELECT 1", 1044},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Connection conn(QStringLiteral("cuenta"), db::OnLostConnection::Report);
        conn.setParams(c.account);
        // Stays 0 when nothing throws, which matches the value for allowed.
        int code = 0;
        try {
            // The connection opens inside the try, so a refused login and a refused statement both
            // end up in code.
            db::Query q(conn);
            q.sql(QString::fromLatin1(c.sql)).exec();
        } catch (const db::Error& e) {
            code = e.code();
        }
        if (c.refusedWith < 0)
            EXPECT_TRUE(code == 1045 || code == 1698) << "root was let in over TCP (code " << code << ")";
        else
            EXPECT_EQ(code, c.refusedWith);
    }
    // Removes the database created by the new school case, so it does not stay behind on the
    // shared server.
    s.sql(QStringLiteral("DROP DATABASE IF EXISTS aulario_NVA"));
}
namespace {

// At exit every open connection is closed the proper way: the server sees
// each session end without counting it as aborted.
TEST_F(Db, CloseAllEndsEverySessionWithoutAnAbort)
{
    db::Connection other(QStringLiteral("group"), db::OnLostConnection::Report);
    other.setParams(TestServer::instance().params(QString()));
    // Asking for the ids also opens both sessions, so closeAll() has something to close.
    const qint64 ids[] = {connectionId(conn), connectionId(other)};
    db::Connection watcher(QStringLiteral("watcher"), db::OnLostConnection::Report);
    watcher.setParams(TestServer::instance().params(QString()));
    db::Query w(watcher);
    // The server raises this counter when a client goes away without saying goodbye.
    auto aborted = [&w] {
        w.sql(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Aborted_clients'")).open();
        return w.field("Value").integer();
    };
    // Runs on the watcher, which closeAll() closes too; its next statement opens it again.
    auto alive = [&w](qint64 id) {
        w.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = :id"))
            .param(":id", id).open();
        return w.field("n").integer() > 0;
    };
    // A baseline is needed because the counter is global and earlier tests may have raised it.
    const qint64 before = aborted();

    db::Connection::closeAll();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_FALSE(other.isOpen());
    // The server ends a session shortly after the client closes it, so wait up to 200 times 10 ms,
    // about 2 s, for each. The counter is compared after that, once an abort would have been
    // counted.
    for (qint64 id : ids)
        for (int i = 0; i < 200 && alive(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (qint64 id : ids) EXPECT_FALSE(alive(id)) << id;
    EXPECT_EQ(aborted(), before);
}

} // namespace
