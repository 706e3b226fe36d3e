#include "platform/db/binding.h"
#include "platform/db/bulk_load.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/save_token.h"
#include "platform/db/statements.h"
#include "support/forced_deadlock.h"
#include "support/tcp_relay.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using testsupport::TestServer;

namespace {

// Statement reuse on for a scope, then back as it was.
struct ReuseOn {
    const bool before = db::statementReuse();
    ReuseOn() { db::setStatementReuse(true); }
    ~ReuseOn() { db::setStatementReuse(before); }
};

class Db : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = TestServer::instance();
        if (!s.running()) s.start();
        s.sql(
            QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, "
                           "txt VARCHAR(200), n INT, d DATE, ts DATETIME, m DECIMAL(12,2), big LONGTEXT) ENGINE=InnoDB;"
                           "DROP TABLE IF EXISTS slow; CREATE TABLE slow (v INT) ENGINE=MyISAM;"),
            QStringLiteral("aulario_TST"));
        conn.setParams(s.params(QStringLiteral("aulario_TST")));
    }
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
        return std::thread([id, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            db::Connection c(QStringLiteral("killer"), db::OnLostConnection::Report);
            c.setParams(TestServer::instance().params(QString()));
            db::Query q(c);
            q.sql(QStringLiteral("KILL CONNECTION :id")).param(":id", id).exec();
        });
    }
    void waitSessionGone(qint64 id)
    {
        db::Connection c(QStringLiteral("watcher"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(QString()));
        db::Query q(c);
        for (int i = 0; i < 100; ++i) {
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = :id"))
                .param(":id", id)
                .open();
            if (q.field("n").integer() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    qint64 connectionId(db::Connection& c)
    {
        db::Query q(c);
        q.sql(QStringLiteral("SELECT CONNECTION_ID() AS id")).open();
        return q.field("id").integer();
    }
    db::Connection conn{QStringLiteral("school"), db::OnLostConnection::Rerun};
};

TEST(DbParse, NamedParametersBecomePositional)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
        QStringList order;
    };
    const Case cases[] = {
        {"simple", "SELECT * FROM a WHERE x = :x AND y = :Y", "SELECT * FROM a WHERE x = ? AND y = ?", {"x", "y"}},
        {"repeated", "SELECT :a, :a", "SELECT ?, ?", {"a", "a"}},
        {"inside quotes",
         "SELECT ':no', \":no\", `:no` FROM t WHERE a = :yes",
         "SELECT ':no', \":no\", `:no` FROM t WHERE a = ?",
         {"yes"}},
        {"escaped quote", "SELECT 'it''s :no', 'a\\':no' , :p", "SELECT 'it''s :no', 'a\\':no' , ?", {"p"}},
        {"time literal", "SELECT '10:30:00', :t", "SELECT '10:30:00', ?", {"t"}},
        {"comment", "SELECT 1 -- :no\n, :p /* :no */", "SELECT 1 -- :no\n, ? /* :no */", {"p"}},
        {"double colon", "SELECT a::b", "SELECT a::b", {}},
    };
    for (const auto& c : cases) {
        QStringList order;
        EXPECT_EQ(db::Query::toPositional(QString::fromUtf8(c.in), &order), QString::fromUtf8(c.out)) << c.name;
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST(DbParse, ReadOnlyStatements)
{
    EXPECT_TRUE(db::isReadOnlyStatement(QStringLiteral("  select 1")));
    EXPECT_TRUE(db::isReadOnlyStatement(QStringLiteral("SHOW TABLES")));
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("SELECT * FROM docfolios FOR UPDATE")));
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("INSERT INTO t VALUES (1)")));
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("CALL AplicaSaldo(1)")));
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("SELECT 1 INTO @x")));
    // Report statements: a common table expression, comments and brackets before the first word.
    EXPECT_TRUE(db::isReadOnlyStatement(QStringLiteral("WITH t AS (SELECT 1 AS a) SELECT a FROM t")));
    EXPECT_TRUE(db::isReadOnlyStatement(QStringLiteral("/* totals */ SELECT 1")));
    EXPECT_TRUE(db::isReadOnlyStatement(QStringLiteral("-- totals\n(SELECT 1) UNION (SELECT 2)")));
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("WITH t AS (SELECT 1 AS a) SELECT a FROM t FOR UPDATE")));
    EXPECT_FALSE(db::isReadOnlyStatement(QStringLiteral("/* SELECT */ DELETE FROM t")));
}

TEST_F(Db, ValuesTravelAsBoundParametersAndComeBackTyped)
{
    const QString tricky = QStringLiteral("O'Brien \"x\" ; DROP TABLE t; -- ñ á");
    db::Query q(conn);
    q.sql(QStringLiteral("INSERT INTO t (txt, n, d, ts, m, big) VALUES (:txt, :n, :d, :ts, :m, :big)"));
    q.param(":txt", tricky)
        .param(":n", 42)
        .param(":d", QDate(2026, 2, 28))
        .param(":ts", QDateTime(QDate(2026, 12, 15), QTime(13, 4, 5)))
        .param(":m", platform::Money::fromCents(-123456))
        .param(":big", QString(5000, QLatin1Char('x')));
    EXPECT_EQ(q.exec(), 1u);
    const uint64_t id = q.lastInsertId();
    EXPECT_GT(id, 0u);

    q.sql(QStringLiteral("SELECT id, txt, n, d, ts, m, big, NULL AS nada FROM t WHERE id = :id"))
        .param(":id", id)
        .open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("txt").str(), tricky);
    EXPECT_EQ(q.field("N").integer(), 42);
    EXPECT_EQ(q.field("d").date(), QDate(2026, 2, 28));
    EXPECT_EQ(q.field("ts").date(), QDate(2026, 12, 15));
    EXPECT_EQ(q.field("ts").dateTime(), QDateTime(QDate(2026, 12, 15), QTime(13, 4, 5)));
    EXPECT_EQ(q.field("m").money(), platform::Money::fromCents(-123456));
    EXPECT_EQ(q.field("big").str().size(), 5000);
    EXPECT_TRUE(q.field("nada").isNull());
    EXPECT_EQ(q.field("nada").str(), QString());
    EXPECT_THROW(q.field("missing"), db::Error);
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(count(QStringLiteral("t")), 1);
}

// The one-row form a multi-row INSERT is sent in; anything else is sent whole.
TEST(DbParse, MultiRowInsertsOfLikeRowsTakeTheirOneRowForm)
{
    struct Case {
        const char* name;
        const char* sql;
        int params;
        const char* oneRow;
        int rows;
    };
    const Case cases[] = {
        {"like rows", "INSERT INTO t (a, b) VALUES (?, ?), (?, ?),(?, ?)", 6, "INSERT INTO t (a, b) VALUES (?, ?)", 3},
        {"literals, functions and quotes in each row",
         " insert into t (a, b, c) values (?, 'x), (y', IFNULL(?, 0)), (?, 'x), (y', IFNULL(?, 0))", 4,
         " insert into t (a, b, c) values (?, 'x), (y', IFNULL(?, 0))", 2},
        {"one row", "INSERT INTO t (a) VALUES (?)", 1, nullptr, 0},
        {"rows unlike", "INSERT INTO t (a, b) VALUES (?, ?), (?, 1)", 3, nullptr, 0},
        {"a clause after the rows", "INSERT INTO t (a) VALUES (?), (?) ON DUPLICATE KEY UPDATE a = VALUES(a)", 2,
         nullptr, 0},
        {"from a select", "INSERT INTO t (a) SELECT ? UNION SELECT ?", 2, nullptr, 0},
        {"a comment", "INSERT INTO t (a) VALUES (?), /* x */ (?)", 2, nullptr, 0},
        {"not an insert", "REPLACE INTO t (a) VALUES (?), (?)", 2, nullptr, 0},
        {"rows without values", "INSERT INTO t (a) VALUES (1), (1)", 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto shape = db::detail::bulkInsertShape(QByteArray(c.sql), c.params);
        ASSERT_EQ(shape.has_value(), c.oneRow != nullptr) << c.name;
        if (!shape) continue;
        EXPECT_EQ(shape->oneRow, QByteArray(c.oneRow)) << c.name;
        EXPECT_EQ(shape->rows, c.rows) << c.name;
    }
}

// A multi-row INSERT of bound values stores every row as written, whichever
// way it travels: NULLs and every type among the rows, literals in each row, a
// column mixing numbers and text, a clause after the rows; a row the server
// refuses leaves none written.
TEST_F(Db, AMultiRowInsertStoresEveryRowAsBound)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(7, 30, 5));
    struct Row {
        db::Value txt, n, d, ts, m;
    };
    struct Case {
        const char* name;
        const char* group; // one row; %1 numbers its parameters
        const char* after; // text after the rows
        std::vector<Row> rows;
        QStringList stored; // txt|n|d|ts|m of each row, N for NULL
    };
    const QString tricky = QStringLiteral("O'Brien, (x) ñ");
    const Case cases[] = {
        {"every type and NULLs",
         "(:t%1, :n%1, :d%1, :s%1, :m%1)",
         "",
         {{tricky, 1, QDate(2026, 2, 28), at, platform::Money::fromCents(-123456)},
          {db::Value(), db::Value(), QDate(), QDateTime(), db::Value()},
          {QString(), -7, QDate(2026, 12, 31), at.addDays(1), platform::Money::fromCents(5)}},
         {tricky + "|1|2026-02-28|2026-03-01 07:30:05|-1234.56", "N|N|N|N|N",
          "|-7|2026-12-31|2026-03-02 07:30:05|0.05"}},
        {"literals and functions in each row",
         "(UPPER(:t%1), :n%1 + 1, '2026-01-01', NULL, 2.50)",
         "",
         {{"a", 1, {}, {}, {}}, {"b", 2, {}, {}, {}}},
         {"A|2|2026-01-01|N|2.50", "B|3|2026-01-01|N|2.50"}},
        {"a column of numbers and text",
         "(:t%1, :n%1, NULL, NULL, NULL)",
         "",
         {{"a", 1, {}, {}, {}}, {"b", "2", {}, {}, {}}},
         {"a|1|N|N|N", "b|2|N|N|N"}},
        {"a clause after the rows",
         "(:t%1, :n%1, NULL, NULL, NULL)",
         " ON DUPLICATE KEY UPDATE n = VALUES(n)",
         {{"a", 1, {}, {}, {}}, {"b", 2, {}, {}, {}}},
         {"a|1|N|N|N", "b|2|N|N|N"}},
        {"a refused row",
         "(:t%1, :n%1, NULL, NULL, NULL)",
         "",
         {{"a", 1, {}, {}, {}}, {QString(201, QLatin1Char('x')), 2, {}, {}, {}}, {"c", 3, {}, {}, {}}},
         {}},
    };
    db::Query q(conn);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestServer::instance().sql(QStringLiteral("TRUNCATE t"), QStringLiteral("aulario_TST"));
        QStringList groups;
        for (size_t r = 0; r < k.rows.size(); ++r) groups << QString::fromUtf8(k.group).arg(r);
        q.sql(QStringLiteral("INSERT INTO t (txt, n, d, ts, m) VALUES ") + groups.join(QStringLiteral(", "))
              + QString::fromUtf8(k.after));
        for (size_t r = 0; r < k.rows.size(); ++r) {
            const QString i = QString::number(r);
            const Row& w = k.rows[r];
            q.param(":t" + i, w.txt)
                .param(":n" + i, w.n)
                .param(":d" + i, w.d)
                .param(":s" + i, w.ts)
                .param(":m" + i, w.m);
        }
        if (k.stored.isEmpty()) {
            EXPECT_THROW(q.exec(), db::Error);
        } else {
            EXPECT_EQ(q.exec(), uint64_t(k.rows.size()));
            EXPECT_EQ(q.lastInsertId(), 1u) << "the first row's id, as for one statement";
        }
        q.sql(QStringLiteral("SELECT CONCAT_WS('|', IFNULL(txt, 'N'), IFNULL(n, 'N'), IFNULL(d, 'N'), IFNULL(ts, 'N'), "
                             "IFNULL(m, 'N')) AS r FROM t ORDER BY id"))
            .open();
        QStringList stored;
        for (; !q.eof(); q.next()) stored << q.field("r").str();
        EXPECT_EQ(stored, k.stored);
    }
}

// Rows through the server's bulk path come back as sent; a row the table
// would change or refuse, or a server that takes no local load, gives no
// count (the caller rolls back); and no file is ever sent, whatever the
// server asks for.
TEST_F(Db, ALocalLoadStoresRowsAsSentAndSendsNoFile)
{
    auto& server = TestServer::instance();
    const QStringList columns{QStringLiteral("txt"), QStringLiteral("n"), QStringLiteral("d"), QStringLiteral("m")};
    const auto saved = [&] {
        db::Query q(conn);
        q.sql(QStringLiteral(
                  "SELECT CONCAT_WS('|', HEX(txt), IFNULL(n, 'N'), IFNULL(d, 'N'), IFNULL(m, 'N')) AS r FROM t "
                  "ORDER BY id"))
            .open();
        QStringList out;
        for (; !q.eof(); q.next()) out << q.field("r").str();
        return out;
    };
    const auto hex = [](const QString& s) { return QString::fromLatin1(s.toUtf8().toHex().toUpper()); };
    const QString odd = QStringLiteral("a\tb\nc\rd\\e \\N O'Brien ñ") + QChar(0) + QStringLiteral("z");
    db::LoadRows loadRows;
    loadRows.text(odd).integer(-7).date(QDate(2026, 2, 28)).money(platform::Money::fromCents(-123456)).endRow();
    loadRows.text(QString()).integer(0).date(QDate()).money(platform::Money()).endRow();
    loadRows.text(QStringLiteral("\\N"))
        .integer(1)
        .date(QDate(2026, 12, 31))
        .money(platform::Money::fromCents(5))
        .endRow();
    {
        db::Transaction tx(conn);
        EXPECT_EQ(db::loadLocalRows(conn, QStringLiteral("t"), columns, loadRows), std::optional<uint64_t>(3));
        tx.commit();
    }
    EXPECT_EQ(saved(),
              (QStringList{hex(odd) + "|-7|2026-02-28|-1234.56", "|0|N|0.00", hex("\\N") + "|1|2026-12-31|0.05"}));
    EXPECT_THROW(db::loadLocalRows(conn, QStringLiteral("t"), columns, loadRows), std::logic_error);

    struct Case {
        const char* name;
        const char* global;
        QString txt;
    };
    const Case refused[] = {
        {"a value too long for its column", "1", QString(201, QLatin1Char('x'))},
        {"a server that takes no local load", "0", QStringLiteral("ok")},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        server.sql(QStringLiteral("SET GLOBAL local_infile = %1;").arg(QString::fromLatin1(k.global)));
        server.sql(QStringLiteral("TRUNCATE t"), QStringLiteral("aulario_TST"));
        db::LoadRows oneRow;
        oneRow.text(k.txt).integer(1).date(QDate(2026, 1, 1)).money(platform::Money()).endRow();
        db::Transaction tx(conn);
        EXPECT_EQ(db::loadLocalRows(conn, QStringLiteral("t"), columns, oneRow), std::nullopt);
    }
    server.sql(QStringLiteral("SET GLOBAL local_infile = 1;"));
    EXPECT_EQ(count(QStringLiteral("t")), 0);

    // A statement (or a server) that asks for a file of this workstation gets none.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secreto.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secreto\n");
    }
    db::Query q(conn);
    q.sql(QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE t (txt)").arg(path));
    EXPECT_THROW(q.exec(), db::Error);
    EXPECT_EQ(count(QStringLiteral("t")), 0);
}

// Rows written on demand, a few at a time while the server reads them: every
// row arrives once and in order across many refills; a bad row in a late
// refill still gives no count; what the writer throws ends the session and
// leaves nothing stored; a writer of no rows sends no statement.
TEST_F(Db, ALocalLoadWrittenOnDemandStoresEveryRowOnceAndEndsOnAFailure)
{
    const QStringList columns{QStringLiteral("txt"), QStringLiteral("n"), QStringLiteral("d"), QStringLiteral("m")};
    // 5,000 rows of some 130 bytes, 7 per refill: far more than one read of the client library.
    constexpr int kRows = 5000, kPerRound = 7;
    const auto source = [&](int badAt, int failOnRound, int& batches) {
        return db::RowSource([=, &batches, i = 0](db::LoadRows& f) mutable {
            if (++batches == failOnRound) throw std::runtime_error("writer failed");
            for (int k = 0; k < kPerRound && i < kRows; ++k, ++i) {
                const QString txt = i == badAt
                                        ? QString(201, QLatin1Char('x'))
                                        : QStringLiteral("fila %1 ").arg(i) + QString(100, QLatin1Char('a' + i % 26));
                f.text(txt)
                    .integer(i)
                    .date(QDate(2026, 1, 1).addDays(i % 365))
                    .money(platform::Money::fromCents(i))
                    .endRow();
            }
            return i < kRows;
        });
    };
    {
        int batches = 0;
        db::Transaction tx(conn);
        EXPECT_EQ(db::loadLocalRows(conn, QStringLiteral("t"), columns, source(-1, -1, batches)),
                  std::optional<uint64_t>(kRows));
        tx.commit();
        EXPECT_EQ(batches, (kRows + kPerRound - 1) / kPerRound);
    }
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT COUNT(*) AS c, COUNT(DISTINCT n) AS u, SUM(n) AS s, MIN(n) AS lo, MAX(n) AS hi, "
                         "SUM(n <> id - (SELECT MIN(id) FROM t)) AS desorden, "
                         "SUM(txt <> CONCAT('fila ', n, ' ', REPEAT(CHAR(97 + n MOD 26), 100))) AS distintas, "
                         "SUM(m * 100 <> n) AS montos FROM t"))
        .open();
    EXPECT_EQ(q.field("c").integer(), kRows);
    EXPECT_EQ(q.field("u").integer(), kRows);
    EXPECT_EQ(q.field("s").integer(), qint64(kRows) * (kRows - 1) / 2);
    EXPECT_EQ(q.field("lo").integer(), 0);
    EXPECT_EQ(q.field("hi").integer(), kRows - 1);
    EXPECT_EQ(q.field("desorden").integer(), 0);
    EXPECT_EQ(q.field("distintas").integer(), 0);
    EXPECT_EQ(q.field("montos").integer(), 0);

    TestServer::instance().sql(QStringLiteral("TRUNCATE t"), QStringLiteral("aulario_TST"));
    {
        SCOPED_TRACE("a value too long in a late refill");
        int batches = 0;
        db::Transaction tx(conn);
        EXPECT_EQ(db::loadLocalRows(conn, QStringLiteral("t"), columns, source(4321, -1, batches)), std::nullopt);
    }
    EXPECT_EQ(count(QStringLiteral("t")), 0);
    for (const int failingBatch : {1, 2, 300}) {
        SCOPED_TRACE(failingBatch);
        int batches = 0;
        {
            db::Transaction tx(conn);
            EXPECT_THROW(db::loadLocalRows(conn, QStringLiteral("t"), columns, source(-1, failingBatch, batches)),
                         std::runtime_error);
        }
        EXPECT_EQ(batches, failingBatch);
        EXPECT_EQ(count(QStringLiteral("t")), 0);
        q.sql(QStringLiteral("SELECT 1 AS uno")).open(); // the connection goes on, on a new session
        EXPECT_EQ(q.field("uno").integer(), 1);
    }
    {
        // As many statements as an empty transaction's.
        const auto statements = [&](const std::function<void()>& inside) {
            const uint64_t before = db::Connection::statementsSent();
            db::Transaction tx(conn);
            inside();
            tx.commit();
            return db::Connection::statementsSent() - before;
        };
        const uint64_t emptyCount = statements([] {});
        EXPECT_EQ(statements([&] {
                      EXPECT_EQ(
                          db::loadLocalRows(conn, QStringLiteral("t"), columns, [](db::LoadRows&) { return false; }),
                          std::optional<uint64_t>(0));
                  }),
                  emptyCount);
    }
    EXPECT_EQ(count(QStringLiteral("t")), 0);
}

// A load of more rows than the sockets' buffers hold meets a row another
// session holds: the server stops reading while it waits, and the
// connection, whose server answers every probe, waits with it. Keepalive is
// short here so that its limit on data left unacknowledged (4 s) lies well
// inside the wait. The load ends as the server says: a lock wait time-out, or
// every row stored once the row is free.
TEST_F(Db, ALargeLoadThatWaitsForALockedRowEndsAsTheServerSays)
{
    struct Case {
        const char* name;
        bool freed; // the holder commits during the wait
        int code;   // what the load ends with (0: stored)
    };
    const Case cases[] = {{"the lock wait runs out", false, 1205}, {"the row is freed", true, 0}};
    constexpr int kRows = 100000;
    const QString text(150, QLatin1Char('x'));
    db::LoadRows rows;
    rows.reserve(qsizetype(kRows) * 160);
    for (int i = 1; i <= kRows; ++i) rows.integer(i).text(text).endRow();
    ASSERT_GT(rows.bytes().size(), 10 * 1024 * 1024);
    const db::ConnectionParams params = TestServer::instance().params(QStringLiteral("aulario_TST"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer::instance().sql(QStringLiteral("DELETE FROM t; INSERT INTO t (id, txt) VALUES (1, 'held')"),
                                   QStringLiteral("aulario_TST"));
        db::Connection holder(QStringLiteral("holder"), db::OnLostConnection::Report);
        holder.setParams(params);
        holder.begin();
        db::Query(holder).sql(QStringLiteral("DELETE FROM t WHERE id = 1")).exec();
        db::ConnectionParams p = params;
        p.keepAliveSec = 1;
        db::Connection loader(QStringLiteral("carga"), db::OnLostConnection::Rerun);
        loader.setParams(p);
        db::Query(loader).sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 6")).exec();
        std::atomic<bool> ended{false};
        std::thread release([&] {
            if (!c.freed) {
                while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                holder.rollback();
                return;
            }
            testsupport::waitForRowLockWait(params);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            holder.commit();
        });
        int code = 0;
        std::optional<uint64_t> stored;
        try {
            db::Transaction tx(loader);
            stored =
                db::loadLocalRows(loader, QStringLiteral("t"), {QStringLiteral("id"), QStringLiteral("txt")}, rows);
            tx.commit();
        } catch (const db::Error& e) {
            code = e.code();
        }
        ended = true;
        release.join();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(count(QStringLiteral("t")), c.freed ? kRows : 1);
        if (c.freed) {
            EXPECT_EQ(stored, std::optional<uint64_t>(kRows));
        }
    }
}

// A read that gets no answer within its connection's read limit: the user
// waits that limit once and reads that the server took too long; the
// statement is never run again and does not run on, unseen, on the server.
TEST_F(Db, AStatementPastItsReadLimitIsToldOnceAndEndedOnTheServer)
{
    TestServer::instance().sql(
        // Short sleeps, so that no wait of the server notices the client's close; run as
        // the program's account, which sees and ends only its own statements.
        QStringLiteral(
            "DROP FUNCTION IF EXISTS slow_read; CREATE FUNCTION slow_read() RETURNS INT NOT DETERMINISTIC "
            "MODIFIES SQL DATA SQL SECURITY INVOKER BEGIN DECLARE i INT DEFAULT 0; INSERT INTO slow (v) VALUES (1); "
            "WHILE i < 20 DO SET i = i + 1 + SLEEP(1); END WHILE; RETURN i; END"),
        QStringLiteral("aulario_TST"));
    db::ConnectionParams p = TestServer::instance().params(QStringLiteral("aulario_TST"));
    p.readTimeoutSec = 2;
    for (const db::OnLostConnection policy : {db::OnLostConnection::Rerun, db::OnLostConnection::Report}) {
        SCOPED_TRACE(policy == db::OnLostConnection::Rerun ? "re-runs reads" : "reports losses");
        TestServer::instance().sql(QStringLiteral("DELETE FROM slow"), QStringLiteral("aulario_TST"));
        db::Connection c(QStringLiteral("escuela"), policy);
        c.setParams(p);
        QString told;
        try {
            db::Query(c).sql(QStringLiteral("SELECT slow_read() AS s")).open();
            ADD_FAILURE() << "the statement outlived its read limit";
        } catch (const db::Error& e) {
            told = db::userText(e);
        }
        EXPECT_EQ(told, QStringLiteral("El servidor de base de datos tardó demasiado en responder. Intente de nuevo."));
        db::Connection watch(QStringLiteral("watch"), db::OnLostConnection::Report);
        watch.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        qint64 running = -1;
        for (int i = 0; i < 100 && running != 0; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            db::Query q(watch);
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                                 "WHERE INFO LIKE '%slow_read()%' AND ID <> CONNECTION_ID()"))
                .open();
            running = q.field("n").integer();
        }
        EXPECT_EQ(running, 0) << "the statement still runs on the server";
        // (Its table stays locked while it runs.)
        EXPECT_EQ(count(QStringLiteral("slow")), 1) << "the statement ran once";
        // The connection serves the next statement.
        db::Query q(c);
        q.sql(QStringLiteral("SELECT 7 AS v")).open();
        EXPECT_EQ(q.field("v").integer(), 7);
    }
}

// The same at max_connections: no session can be opened to end the
// statement. The user still reads that the server took too long (never that
// it could not connect), the error does not claim the statement was ended,
// and once a session can be opened again the connection ends it before it
// runs its next statement.
TEST_F(Db, AReadPastItsLimitOnAFullServerIsToldAsATimeOutAndEndedBeforeTheNextStatement)
{
    TestServer::instance().sql(
        QStringLiteral(
            "DROP FUNCTION IF EXISTS slow_read; CREATE FUNCTION slow_read() RETURNS INT NOT DETERMINISTIC "
            "MODIFIES SQL DATA SQL SECURITY INVOKER BEGIN DECLARE i INT DEFAULT 0; INSERT INTO slow (v) VALUES (1); "
            "WHILE i < 30 DO SET i = i + 1 + SLEEP(1); END WHILE; RETURN i; END"),
        QStringLiteral("aulario_TST"));
    db::Connection watch(QStringLiteral("watch"), db::OnLostConnection::Report);
    watch.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    const auto running = [&] {
        db::Query q(watch);
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                             "WHERE INFO LIKE '%slow_read()%' AND ID <> CONNECTION_ID()"))
            .open();
        return q.field("n").integer();
    };
    const auto rows = [&] {
        db::Query q(watch);
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM slow")).open();
        return q.field("n").integer();
    };
    db::Query max(watch);
    max.sql(QStringLiteral("SELECT @@max_connections AS n")).open();
    const qint64 maxBefore = max.field("n").integer();
    struct MaxBack {
        qint64 n;
        ~MaxBack() { TestServer::instance().sql(QStringLiteral("SET GLOBAL max_connections = %1").arg(n)); }
    } back{maxBefore};
    db::ConnectionParams p = TestServer::instance().params(QStringLiteral("aulario_TST"));
    p.readTimeoutSec = 2;
    for (const db::OnLostConnection policy : {db::OnLostConnection::Rerun, db::OnLostConnection::Report}) {
        SCOPED_TRACE(policy == db::OnLostConnection::Rerun ? "re-runs reads" : "reports losses");
        db::Query(watch).sql(QStringLiteral("DELETE FROM slow")).exec();
        db::Connection c(QStringLiteral("escuela"), policy);
        c.setParams(p);
        db::Query(c).sql(QStringLiteral("SELECT 1")).open();
        // The server full: every session it allows is open.
        db::Query now(watch);
        now.sql(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Threads_connected'")).open();
        TestServer::instance().sql(QStringLiteral("SET GLOBAL max_connections = %1").arg(now.field(1).integer() + 3));
        std::vector<std::unique_ptr<db::Connection>> fill;
        const auto fillUp = [&] {
            for (bool full = false; !full && fill.size() < 20;) {
                auto k = std::make_unique<db::Connection>(QStringLiteral("otra"), db::OnLostConnection::Report);
                k->setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
                try {
                    k->open();
                    fill.push_back(std::move(k));
                } catch (const db::Error& e) {
                    EXPECT_EQ(e.code(), 1040) << e.message().toStdString();
                    full = true;
                }
            }
        };
        // Again once the sessions closed just before have gone from the server.
        fillUp();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fillUp();
        QString told, detail;
        try {
            db::Query(c).sql(QStringLiteral("SELECT slow_read() AS s")).open();
            ADD_FAILURE() << "the statement outlived its read limit";
        } catch (const db::Error& e) {
            told = db::userText(e);
            detail = e.message();
        }
        EXPECT_EQ(told, QStringLiteral("El servidor de base de datos tardó demasiado en responder. Intente de nuevo."));
        EXPECT_FALSE(detail.contains(QStringLiteral("was ended"))) << detail.toStdString();
        EXPECT_EQ(running(), 1) << "no session could end it yet"; // (its table stays locked while it runs)

        // A session free again: the next statement ends the old one first.
        ASSERT_FALSE(fill.empty());
        fill.pop_back();
        db::Query q(c);
        for (int i = 0;; ++i) { // the server frees the slot a moment after the close
            try {
                q.sql(QStringLiteral("SELECT 7 AS v")).open();
                break;
            } catch (const db::Error& e) {
                if (e.code() != 1040 || i == 50) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        EXPECT_EQ(q.field("v").integer(), 7);
        qint64 left = -1;
        for (int i = 0; i < 100 && left != 0; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            left = running();
        }
        EXPECT_EQ(left, 0) << "the statement still runs on the server";
        EXPECT_EQ(rows(), 1) << "it ran once";
        fill.clear();
        TestServer::instance().sql(QStringLiteral("SET GLOBAL max_connections = %1").arg(maxBefore));
    }
}

TEST_F(Db, ErrorsCarryServerCodeAndAMissingParameterIsRefused)
{
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT * FROM no_such_table"));
    try {
        q.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), 1146);
        EXPECT_EQ(e.sqlState(), QStringLiteral("42S02"));
    }
    q.sql(QStringLiteral("SELECT :a"));
    EXPECT_THROW(q.open(), db::Error);
    q.sql(QStringLiteral("INSERT INTO t (id) VALUES (1)")).exec();
    try {
        q.exec();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isDuplicateKey());
    }
}

TEST_F(Db, AWriteRefusedOnAUniqueKeyAnswersFalseAndAnyOtherErrorThrows)
{
    db::Query q(conn);
    q.sql(QStringLiteral("INSERT INTO t (id, txt) VALUES (7, 'a')"));
    EXPECT_TRUE(db::execUnlessDuplicate(q));
    q.sql(QStringLiteral("INSERT INTO t (id, txt) VALUES (7, 'b')"));
    EXPECT_FALSE(db::execUnlessDuplicate(q));
    q.sql(QStringLiteral("SELECT txt FROM t WHERE id = 7")).open();
    EXPECT_EQ(q.field("txt").str(), QStringLiteral("a"));
    q.sql(QStringLiteral("INSERT INTO t (no_such_column) VALUES (1)"));
    EXPECT_THROW(db::execUnlessDuplicate(q), db::Error);
}

TEST_F(Db, TransactionCommitsOrRollsBackOnUnwind)
{
    db::Query q(conn);
    {
        db::Transaction tx(conn);
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('a')")).exec();
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('b')")).exec();
    }
    EXPECT_EQ(count(QStringLiteral("t")), 0);
    try {
        db::Transaction tx(conn);
        q.sql(QStringLiteral("INSERT INTO t (id, txt) VALUES (5, 'a')")).exec();
        q.sql(QStringLiteral("INSERT INTO t (id, txt) VALUES (5, 'dup')")).exec();
        tx.commit();
    } catch (const db::Error&) { }
    EXPECT_EQ(count(QStringLiteral("t")), 0);
    {
        db::Transaction tx(conn);
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('kept')")).exec();
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("t")), 1);
}

// Two sessions take two rows in opposite orders: the server ends one of them
// with a deadlock, and that save runs again whole once the other committed.
TEST_F(Db, ASaveThatMeetsADeadlockRunsAgainWhole)
{
    TestServer::instance().sql(QStringLiteral("INSERT INTO t (id, n) VALUES (1, 0), (2, 0)"),
                               QStringLiteral("aulario_TST"));
    std::barrier both(2);
    std::atomic<int> tries{0};
    std::atomic<int> failures{0};
    const auto side = [&](int first, int second) {
        db::Connection c(QStringLiteral("puesto"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
        bool met = false;
        try {
            db::inTransaction(c, [&](db::Transaction& tx) {
                ++tries;
                db::Query q(c);
                q.sql(QStringLiteral("UPDATE t SET n = n + 1 WHERE id = :i")).param(":i", first).exec();
                if (!met) {
                    met = true;
                    both.arrive_and_wait(); // each holds its first row now
                }
                q.sql(QStringLiteral("UPDATE t SET n = n + 1 WHERE id = :i")).param(":i", second).exec();
                tx.commit();
            });
        } catch (const db::Error&) {
            ++failures;
        }
    };
    std::thread a(side, 1, 2), b(side, 2, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(tries.load(), 3) << "the deadlocked save ran once more";
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT SUM(n) AS n FROM t")).open();
    EXPECT_EQ(q.field("n").integer(), 4);
}

// Which errors run the save again, how often, and what the user then reads;
// nothing a failed try wrote survives.
TEST_F(Db, OnlyLockConflictsRunASaveAgainAndTheUserReadsSpanish)
{
    struct Case {
        int code;
        int failingTries;
        int tries;
        bool ok;
    };
    const Case cases[] = {
        {1213, 2, 3, true},
        {1205, db::kConflictTries - 1, db::kConflictTries, true},
        {1213, 99, db::kConflictTries, false},
        {1205, 99, db::kConflictTries, false},
        {1062, 1, 1, false},
        {2013, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " x" << c.failingTries);
        TestServer::instance().sql(QStringLiteral("DELETE FROM t"), QStringLiteral("aulario_TST"));
        int tries = 0;
        bool ok = true;
        try {
            const int r = db::inTransaction(conn, [&](db::Transaction& tx) {
                db::Query q(conn);
                q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('try')")).exec();
                if (++tries <= c.failingTries)
                    throw db::Error(c.code, QStringLiteral("HY000"),
                                    QStringLiteral("Deadlock found when trying to get lock"));
                tx.commit();
                return 7;
            });
            EXPECT_EQ(r, 7);
        } catch (const db::Error& e) {
            ok = false;
            EXPECT_EQ(e.code(), c.code);
            if (db::isConflict(e)) {
                EXPECT_EQ(e.message(), db::conflictText());
            }
            EXPECT_FALSE(db::userText(e).contains(QStringLiteral("Deadlock")));
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(count(QStringLiteral("t")), c.ok ? 1 : 0);
        EXPECT_FALSE(conn.inTransaction());
    }
    // A body returning without its commit writes nothing.
    db::inTransaction(conn, [&](db::Transaction&) {
        db::Query(conn).sql(QStringLiteral("INSERT INTO t (txt) VALUES ('x')")).exec();
    });
    EXPECT_EQ(count(QStringLiteral("t")), 0);
}

// The server ends a save's transaction under one of its statements and
// answers without an error (a cluster's abort under a read does), or with an
// error the save swallows: the save never goes on in autocommit, its commit
// never claims success, and it runs again whole. Each case ends the
// transaction on the first try only; the save writes 'a' before and 'b'
// after (or, with nothing after, commits at once).
TEST_F(Db, ATransactionTheServerEndedIsNeverContinued)
{
    auto& server = TestServer::instance();
    server.sql(QStringLiteral("DROP TABLE IF EXISTS lk; CREATE TABLE lk (id INT PRIMARY KEY, n INT) ENGINE=InnoDB;"
                              "INSERT INTO lk SELECT seq, 0 FROM seq_100_to_120;"
                              "DROP PROCEDURE IF EXISTS ends_tx;"
                              "CREATE PROCEDURE ends_tx(IN x INT) BEGIN ROLLBACK; SELECT x AS x; END"),
               QStringLiteral("aulario_TST"));
    const db::ConnectionParams params = server.params(QStringLiteral("aulario_TST"));
    // This session becomes a deadlock's victim: a heavier transaction holds
    // rows 101..120 and waits for row 100, which this one holds; this one then
    // asks for row 101.
    const auto deadlockVictim = [&](db::Connection& c) {
        db::Connection other(QStringLiteral("other"), db::OnLostConnection::Report);
        other.setParams(params);
        db::Transaction otx(other);
        db::Query(other).sql(QStringLiteral("UPDATE lk SET n = n + 1 WHERE id BETWEEN 101 AND 120")).exec();
        db::Query(c).sql(QStringLiteral("UPDATE lk SET n = n + 1 WHERE id = :id")).param(":id", 100).exec();
        std::thread waits([&] {
            try {
                db::Query(other).sql(QStringLiteral("UPDATE lk SET n = n + 1 WHERE id = :id")).param(":id", 100).exec();
                otx.commit();
            } catch (const db::Error&) { }
        });
        testsupport::waitForRowLockWait(params);
        const auto joinOther = qScopeGuard([&] { waits.join(); });
        db::Query(c).sql(QStringLiteral("UPDATE lk SET n = n + 1 WHERE id = :id")).param(":id", 101).exec();
    };
    struct Case {
        const char* name;
        std::function<void(db::Connection&)> end;
        bool writesAfter;
    };
    const Case cases[] = {
        {"a statement sent as text rolls back, writes follow",
         [](db::Connection& c) { db::Query(c).sql(QStringLiteral("ROLLBACK")).exec(); }, true},
        {"a statement sent as text rolls back, the commit follows",
         [](db::Connection& c) { db::Query(c).sql(QStringLiteral("ROLLBACK")).exec(); }, false},
        {"a prepared statement answering rows rolls back, writes follow",
         [](db::Connection& c) { db::Query(c).sql(QStringLiteral("CALL ends_tx(:x)")).param(":x", 7).open(); }, true},
        {"a prepared statement answering rows rolls back, the commit follows",
         [](db::Connection& c) { db::Query(c).sql(QStringLiteral("CALL ends_tx(:x)")).param(":x", 7).open(); }, false},
        {"a deadlock's victim, its error swallowed, writes follow", deadlockVictim, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.sql(QStringLiteral("DELETE FROM t"), QStringLiteral("aulario_TST"));
        int tries = 0;
        db::inTransaction(conn, [&](db::Transaction& tx) {
            ++tries;
            db::Query q(conn);
            q.sql(QStringLiteral("INSERT INTO t (txt) VALUES (:v)")).param(":v", QStringLiteral("a")).exec();
            if (!k.writesAfter)
                q.sql(QStringLiteral("INSERT INTO t (txt) VALUES (:v)")).param(":v", QStringLiteral("b")).exec();
            if (tries == 1) {
                try {
                    k.end(conn);
                } catch (const db::Error& e) {
                    EXPECT_TRUE(db::isConflict(e)) << e.code(); // swallowed, as careless code would
                }
            }
            if (k.writesAfter)
                q.sql(QStringLiteral("INSERT INTO t (txt) VALUES (:v)")).param(":v", QStringLiteral("b")).exec();
            tx.commit();
        });
        EXPECT_EQ(tries, 2) << "the save ran again whole";
        db::Connection check(QStringLiteral("check"), db::OnLostConnection::Report);
        check.setParams(params);
        db::Query q(check);
        q.sql(QStringLiteral("SELECT GROUP_CONCAT(txt ORDER BY id) AS v FROM t")).open();
        EXPECT_EQ(q.field("v").str(), QStringLiteral("a,b"));
        EXPECT_FALSE(conn.inTransaction());
    }

    // A session lost inside a transaction, its error swallowed: the rest of
    // the save does not run on a new session, and the commit fails.
    server.sql(QStringLiteral("DELETE FROM t"), QStringLiteral("aulario_TST"));
    {
        db::Transaction tx(conn);
        db::Query q(conn);
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES (:v)")).param(":v", QStringLiteral("a")).exec();
        const qint64 id = connectionId(conn);
        killLater(id, 0).join();
        waitSessionGone(id);
        try {
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM t")).open();
        } catch (const db::Error&) { }
        EXPECT_THROW(q.sql(QStringLiteral("INSERT INTO t (txt) VALUES (:v)")).param(":v", QStringLiteral("b")).exec(),
                     db::Error);
        try {
            tx.commit();
            ADD_FAILURE() << "the commit claimed success";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.isLostConnection()) << e.code();
        }
    }
    EXPECT_EQ(count(QStringLiteral("t")), 0);
    db::Query after(conn);
    after.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('next save')")).exec();
    EXPECT_EQ(count(QStringLiteral("t")), 1) << "the next statement outside a transaction reconnects";
}

// A COMMIT that fails with an error that is neither a lost connection nor a
// conflict (the relay answers it with the server's "error during COMMIT" and
// the server never sees it): the transaction is rolled back (or its session
// closed), so nothing of it stays open under the next statements.
TEST_F(Db, ACommitThatFailsLeavesNoTransactionOpen)
{
    testsupport::TcpRelay relay(TestServer::instance().port());
    for (const db::OnLostConnection policy : {db::OnLostConnection::Rerun, db::OnLostConnection::Report}) {
        SCOPED_TRACE(policy == db::OnLostConnection::Rerun ? "rerun" : "report");
        TestServer::instance().sql(QStringLiteral("DELETE FROM t"), QStringLiteral("aulario_TST"));
        db::ConnectionParams p = TestServer::instance().params(QStringLiteral("aulario_TST"));
        p.port = relay.port();
        db::Connection c(QStringLiteral("commit-falla"), policy);
        c.setParams(p);
        db::Query q(c);
        try {
            db::Transaction tx(c);
            q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('a')")).exec();
            relay.armError(QByteArray("\x03") + "COMMIT", 1180, "HY000",
                           "Got error 4 \"Interrupted system call\" during COMMIT");
            tx.commit();
            ADD_FAILURE() << "the commit claimed success";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), 1180);
        }
        EXPECT_TRUE(relay.cutDone());
        EXPECT_FALSE(c.inTransaction());
        q.sql(QStringLiteral("SELECT @@in_transaction AS t")).open();
        EXPECT_EQ(q.field("t").integer(), 0) << "the session is still inside the failed transaction";
        q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('b')")).exec();
        EXPECT_EQ(count(QStringLiteral("t")), 1) << "the next write outside a transaction is stored, alone";
    }
}

// A save that asks for READ COMMITTED on a connection whose session died
// while idle, found out at its START TRANSACTION: the transaction re-opened
// on the new session still reads what others commit meanwhile.
TEST_F(Db, TheAskedIsolationHoldsOnTheSessionThatRunsTheSave)
{
    testsupport::TcpRelay relay(TestServer::instance().port());
    db::ConnectionParams p = TestServer::instance().params(QStringLiteral("aulario_TST"));
    p.port = relay.port();
    db::Connection c(QStringLiteral("aislamiento"), db::OnLostConnection::Rerun);
    c.setParams(p);
    db::Query(c).sql(QStringLiteral("SELECT 1")).open();
    db::Connection other(QStringLiteral("otra"), db::OnLostConnection::Report);
    other.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    relay.armCut("START TRANSACTION", testsupport::TcpRelay::Cut::DropThenClose);
    qint64 before = -1, after = -1;
    db::inTransaction(
        c,
        [&](db::Transaction& tx) {
            db::Query q(c);
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM t")).open();
            before = q.field("n").integer();
            db::Query(other).sql(QStringLiteral("INSERT INTO t (txt) VALUES ('committed meanwhile')")).exec();
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM t")).open();
            after = q.field("n").integer();
            tx.commit();
        },
        db::Isolation::ReadCommitted);
    EXPECT_TRUE(relay.cutDone());
    EXPECT_EQ(after, before + 1) << "the save ran in REPEATABLE READ";
}

// Another workstation holds the row a save needs for longer than the
// server's lock wait: the save is run again only within a bounded time, not
// once per lock wait up to its five tries, and then tells the user in Spanish.
TEST_F(Db, ASaveThatWaitsOnALockRunsAgainWithinABoundedTime)
{
    TestServer::instance().sql(QStringLiteral("INSERT INTO t (id, n) VALUES (1, 0)"), QStringLiteral("aulario_TST"));
    db::Connection holder(QStringLiteral("holder"), db::OnLostConnection::Report);
    holder.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    db::Transaction held(holder);
    db::Query(holder).sql(QStringLiteral("UPDATE t SET n = n + 1 WHERE id = 1")).exec();
    db::Query(conn).sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3")).exec();
    int tries = 0;
    try {
        db::inTransaction(conn, [&](db::Transaction& tx) {
            ++tries;
            db::Query(conn).sql(QStringLiteral("UPDATE t SET n = n + 10 WHERE id = 1")).exec();
            tx.commit();
        });
        ADD_FAILURE() << "the save went through a held row";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), 1205);
        EXPECT_EQ(db::userText(e), db::conflictText());
    }
    EXPECT_GE(tries, 2) << "a lock wait time-out is run again";
    EXPECT_LT(tries, db::kConflictTries) << "each try waited a whole lock wait";
    held.commit();
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT n FROM t WHERE id = 1")).open();
    EXPECT_EQ(q.field("n").integer(), 1);
}

// A save waits on a row another session holds for longer than the re-run
// window and is then that session's deadlock victim (the other, heavier one
// asks for the row the save wrote): the save runs again and is stored once,
// through either road a save takes.
TEST_F(Db, ADeadlockAfterALongLockWaitStillRunsTheSaveAgain)
{
    auto& server = TestServer::instance();
    server.sql(QStringLiteral("DROP TABLE IF EXISTS lk; CREATE TABLE lk (id INT PRIMARY KEY, n INT) ENGINE=InnoDB;"
                              "INSERT INTO lk SELECT seq, 0 FROM seq_1_to_301;"),
               QStringLiteral("aulario_TST"));
    const db::ConnectionParams params = server.params(QStringLiteral("aulario_TST"));
    const QString tokenSave = QStringLiteral("saveOnce");
    for (const QString& road : {QStringLiteral("inTransaction"), tokenSave}) {
        SCOPED_TRACE(road.toStdString());
        server.sql(QStringLiteral("DELETE FROM t; UPDATE lk SET n = 0; DELETE FROM save_tokens;"),
                   QStringLiteral("aulario_TST"));
        std::latch holding(1);
        std::atomic<bool> deadlockAsked{false};
        std::thread holder([&] {
            db::Connection h(QStringLiteral("holder"), db::OnLostConnection::Report);
            h.setParams(params);
            db::Transaction tx(h);
            db::Query q(h);
            q.sql(QStringLiteral("UPDATE lk SET n = n + 1 WHERE id > 1")).exec();
            q.sql(QStringLiteral("UPDATE lk SET n = n + 1 WHERE id = 1")).exec();
            const auto held = std::chrono::steady_clock::now();
            holding.count_down();
            testsupport::waitForRowLockWait(params);
            std::this_thread::sleep_until(held + db::kRerunWindow + std::chrono::seconds(1));
            deadlockAsked = true;
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM t FOR UPDATE")).open();
            tx.commit();
        });
        holding.wait();
        int tries = 0;
        const auto body = [&](db::Connection& c) -> qint64 {
            ++tries;
            db::Query q(c);
            q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('receipt')")).exec();
            const qint64 id = qint64(q.lastInsertId());
            q.sql(QStringLiteral("UPDATE lk SET n = n + 10 WHERE id = 1")).exec();
            return id;
        };
        QString failure;
        try {
            if (road == tokenSave) {
                EXPECT_EQ(db::saveOnce(conn, db::newSaveToken(), QStringLiteral("recibo"), body).state,
                          db::SaveOutcome::State::Saved);
            } else {
                db::inTransaction(conn, [&](db::Transaction& tx) {
                    body(conn);
                    tx.commit();
                });
            }
        } catch (const db::Error& e) {
            failure = db::userText(e);
        }
        holder.join();
        EXPECT_TRUE(deadlockAsked.load());
        EXPECT_EQ(failure, QString());
        EXPECT_EQ(tries, 2) << "the deadlock victim ran once more";
        EXPECT_EQ(count(QStringLiteral("t")), 1);
        db::Query q(conn);
        q.sql(QStringLiteral("SELECT n FROM lk WHERE id = 1")).open();
        EXPECT_EQ(q.field("n").integer(), 11);
    }
}

// What the default error box shows for the server errors a user can meet:
// never the server's own English words.
TEST_F(Db, ServerErrorsReachTheUserInSpanish)
{
    const auto fails = [&](const QString& sql) -> db::Error {
        try {
            db::Query(conn).sql(sql).exec();
        } catch (const db::Error& e) {
            return e;
        }
        ADD_FAILURE() << sql.toStdString();
        return db::Error(0, {}, {});
    };
    db::Query(conn).sql(QStringLiteral("INSERT INTO t (id) VALUES (1)")).exec();
    struct Case {
        QString sql;
        int code;
        QString text;
    };
    const Case cases[] = {
        {"INSERT INTO t (id) VALUES (1)", 1062, "Ya existe un registro con esos datos."},
        {"SELECT * FROM no_existe", 1146, "La base de datos de la unidad no está completa o no existe."},
        {"INSERT INTO t (id, n) VALUES (2, 'abc')", 1366, "Un valor capturado no es válido para la base de datos."},
        {"SELEC 1", 1064, "Error de la base de datos (código 1064). Intente de nuevo o avise al administrador."},
    };
    for (const Case& c : cases) {
        const db::Error e = fails(c.sql);
        EXPECT_EQ(e.code(), c.code) << c.sql.toStdString();
        EXPECT_EQ(db::userText(e), c.text) << c.sql.toStdString();
        EXPECT_NE(db::userText(e), e.message()) << "the server's words stay in message()";
    }
    for (int code : {1213, 1205})
        EXPECT_EQ(db::userText(
                      db::Error(code, "40001", "Deadlock found when trying to get lock; try restarting transaction")),
                  db::conflictText());
    EXPECT_EQ(db::userText(db::Error(2013, "HY000", "Lost connection to server during query")),
              QStringLiteral("Se perdió la conexión con el servidor de base de datos. Intente de nuevo."));
    // A cluster node that is still joining (or rejoining) its cluster.
    EXPECT_EQ(db::userText(db::Error(1047, "08S01", "WSREP has not yet prepared node for application use")),
              QStringLiteral("El servidor de base de datos todavía no está listo para trabajar. Espere unos segundos e "
                             "intente de nuevo."));
}

// The group's servers are MySQL servers started with their default modes: the
// private server runs with them too, so a statement that a MySQL server
// refuses (a column neither grouped nor aggregated, a zero date) fails here.
TEST_F(Db, TheProgramsSessionsRunUnderTheModesOfTheGroupsServers)
{
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT @@SESSION.sql_mode AS m")).open();
    QStringList modes = q.field("m").str().split(QLatin1Char(','), Qt::SkipEmptyParts);
    modes.sort();
    EXPECT_EQ(modes.join(QLatin1Char(',')).toStdString(),
              "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION,NO_ZERO_DATE,NO_ZERO_IN_DATE,ONLY_FULL_GROUP_BY,"
              "STRICT_TRANS_TABLES");
    struct Case {
        const char* sql;
        int code; // 0: runs
    };
    const Case cases[] = {
        {"SELECT id, txt FROM t GROUP BY id", 1055},       {"SELECT id, MAX(txt) AS txt FROM t GROUP BY id", 0},
        {"INSERT INTO t (d) VALUES ('0000-00-00')", 1292}, {"INSERT INTO t (d) VALUES ('2024-00-10')", 1292},
        {"INSERT INTO t (n) VALUES (1 / 0)", 1365},
    };
    for (const Case& c : cases) {
        int code = 0;
        try {
            db::Query(conn).sql(QString::fromLatin1(c.sql)).exec();
        } catch (const db::Error& e) {
            code = e.code();
        }
        EXPECT_EQ(code, c.code) << c.sql;
    }
}

TEST_F(Db, StoredProcedureResultsAreRead)
{
    TestServer::instance().sql(
        QStringLiteral("DROP PROCEDURE IF EXISTS p; CREATE PROCEDURE p(IN a INT) SELECT a * 2 AS doble;"),
        QStringLiteral("aulario_TST"));
    db::Query q(conn);
    q.sql(QStringLiteral("CALL p(:a)")).param(":a", 21).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("doble").integer(), 42);
    q.sql(QStringLiteral("SELECT 1 AS uno")).open(); // the connection is usable afterwards
    EXPECT_EQ(q.field("uno").integer(), 1);
}

TEST_F(Db, ServerRestartUnderAnOpenConnection)
{
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT 1 AS uno")).open();
    TestServer::instance().restart();
    // A read is run again on a new connection.
    q.sql(QStringLiteral("SELECT 2 AS dos")).open();
    EXPECT_EQ(q.field("dos").integer(), 2);
    TestServer::instance().restart();
    // A write that never reached the server is sent once, on the new connection.
    q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('once')")).exec();
    EXPECT_EQ(count(QStringLiteral("t")), 1);
}

TEST_F(Db, ConnectionsThatReportTheLossReopenOnTheNextStatement)
{
    db::Connection survey(QStringLiteral("survey"), db::OnLostConnection::Report);
    survey.setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    db::Query q(survey);
    q.sql(QStringLiteral("SELECT 1 AS uno")).open();
    TestServer::instance().restart();
    q.sql(QStringLiteral("SELECT 2 AS dos"));
    try {
        q.open();
        FAIL() << "the loss must be reported";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.isLostConnection()) << e.code();
    }
    q.sql(QStringLiteral("SELECT 3 AS tres")).open();
    EXPECT_EQ(q.field("tres").integer(), 3);
}

TEST_F(Db, DatesAreReadFromTheServersText)
{
    const std::pair<const char*, QDate> cases[] = {
        {"2026-02-28", QDate(2026, 2, 28)},
        {"2026-12-15 13:04:05", QDate(2026, 12, 15)},
        {"2026/03/04", QDate(2026, 3, 4)},
        {"0000-00-00", QDate()},
        {"2026-02-30", QDate()},
        {"20x6-01-01", QDate()},
    };
    db::Query q(conn);
    for (const auto& [text, date] : cases) {
        q.sql(QStringLiteral("SELECT :t AS d")).param(":t", QString::fromLatin1(text)).open();
        EXPECT_EQ(q.field("d").date(), date) << text;
    }
}

TEST_F(Db, AReadKilledMidwayIsRunAgain)
{
    const qint64 id = connectionId(conn);
    std::thread killer = killLater(id, 300);
    db::Query q(conn);
    q.sql(QStringLiteral("SELECT SLEEP(1) AS s, 7 AS v")).open();
    killer.join();
    EXPECT_EQ(q.field("v").integer(), 7);
    EXPECT_NE(connectionId(conn), id);
}

TEST_F(Db, AWriteInterruptedAfterItWasSentIsNotRunAgain)
{
    const qint64 id = connectionId(conn);
    // Rows of a non-transactional table stay as the statement inserts them, so a
    // second run would show as more rows.
    std::thread killer = killLater(id, 500);
    db::Query q(conn);
    q.sql(QStringLiteral("INSERT INTO slow (v) SELECT seq FROM seq_1_to_6 WHERE SLEEP(0.3) = 0"));
    EXPECT_THROW(q.exec(), db::Error);
    killer.join();
    // The client sees the loss as soon as the socket closes; the killed session
    // may still finish its current row, so count once it has ended.
    waitSessionGone(id);
    const qint64 applied = count(QStringLiteral("slow"));
    EXPECT_LT(applied, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(count(QStringLiteral("slow")), applied);
}

// One rule for every write: one whose answer is lost after it was sent is
// never run again; outside a transaction (where it commits itself) it may
// have been stored, so it is of unknown outcome and told so, whether the
// connection was lost or the server answered 1180 on a live one; inside a
// transaction the loss rolled it back and is told as a lost connection. A
// read lost the same way is run again, and a write the server refused
// (1205, 1062) keeps its own code and text.
TEST_F(Db, AWriteWhoseAnswerIsLostOutsideATransactionIsOfUnknownOutcome)
{
    testsupport::TcpRelay relay(TestServer::instance().port());
    using Cut = testsupport::TcpRelay::Cut;
    using Match = testsupport::TcpRelay::Match;
    struct Case {
        const char* name;
        bool inTransaction;
        std::function<void()> arm;
        int stored;   // rows of t after the statement
        bool unknown; // told of unknown outcome; else what userText gives for its code
        QString told;
    };
    const QByteArray insert = "INSERT INTO t";
    const Case cases[] = {
        {"the answer lost with the connection", false,
         [&] { relay.armCut(insert, Cut::ForwardThenClose, Match::RunOnly); }, 1, true, db::unknownOutcomeText()},
        {"1180 after it was applied", false,
         [&] { relay.armError(insert, 1180, "HY000", "Got error 6 during COMMIT", true, Match::RunOnly); }, 1, true,
         db::unknownOutcomeText()},
        {"a lock wait the server answered", false,
         [&] { relay.armError(insert, 1205, "HY000", "Lock wait timeout exceeded", false, Match::RunOnly); }, 0, false,
         db::conflictText()},
        {"inside a transaction, the answer lost with the connection", true,
         [&] { relay.armCut(insert, Cut::ForwardThenClose, Match::RunOnly); }, 0, false, db::lostConnectionText()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestServer::instance().sql(QStringLiteral("DELETE FROM t"), QStringLiteral("aulario_TST"));
        db::ConnectionParams p = TestServer::instance().params(QStringLiteral("aulario_TST"));
        p.port = relay.port();
        db::Connection c(QStringLiteral("respuesta-perdida"), db::OnLostConnection::Rerun);
        c.setParams(p);
        db::Query q(c);
        q.sql(QStringLiteral("SELECT 1")).open();
        k.arm();
        try {
            std::optional<db::Transaction> tx;
            if (k.inTransaction) tx.emplace(c);
            q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('una vez')")).exec();
            ADD_FAILURE() << "the write claimed success";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.isOutcomeUnknown(), k.unknown);
            EXPECT_EQ(db::userText(e), k.told);
        }
        EXPECT_TRUE(relay.cutDone());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(count(QStringLiteral("t")), k.stored) << "never run again";
        // The connection goes on: a read lost the same way is run again.
        relay.armCut("SELECT COUNT(*)", Cut::ForwardThenClose);
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM t")).open();
        EXPECT_EQ(q.field("n").integer(), k.stored);
    }
    // The unknown outcome names no cause it cannot know: the same text follows
    // a lost connection and an error of a live one.
    EXPECT_FALSE(db::unknownOutcomeText().contains(QStringLiteral("conexión")));
}

TEST_F(Db, NothingIsRunAgainInsideATransaction)
{
    db::Query q(conn);
    db::Transaction tx(conn);
    q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('in tx')")).exec();
    TestServer::instance().restart();
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM t"));
    EXPECT_THROW(q.open(), db::Error);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(count(QStringLiteral("t")), 0);
}

// A statement run again on one session is only executed: one round trip
// instead of a prepare and an execute. Writes outside a transaction keep their
// prepare, which is what lets a write that never reached a dead server be re-run.
TEST_F(Db, StatementsRunAgainOnASessionAreOnlyExecuted)
{
    const ReuseOn reuse;
    db::Query q(conn);
    q.sql(QStringLiteral("INSERT INTO t (txt, n) VALUES ('a', 1), ('b', 2), ('c', 3)")).exec();
    auto trips = [](const std::function<void()>& f) {
        const uint64_t r0 = db::roundTrips();
        f();
        return db::roundTrips() - r0;
    };
    auto leer = [&](int n) {
        q.sql(QStringLiteral("SELECT txt FROM t WHERE n = :n")).param(":n", n).open();
        return q.eof() ? QString() : q.field("txt").str();
    };
    auto write = [&](int n) {
        q.sql(QStringLiteral("UPDATE t SET txt = CONCAT(txt, '+') WHERE n = :n")).param(":n", n).exec();
    };
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(1), "a"); }), 2u) << "first time: prepare and execute";
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(2), "b"); }), 1u) << "again with another value: execute only";
    EXPECT_EQ(trips([&] { write(1); }), 2u);
    EXPECT_EQ(trips([&] { write(2); }), 2u) << "a write outside a transaction is prepared each time";
    {
        db::Transaction tx(conn);
        EXPECT_EQ(trips([&] { write(3); }), 2u);
        EXPECT_EQ(trips([&] { write(3); }), 1u) << "inside a transaction a write is reused";
        tx.commit();
    }
    EXPECT_EQ(leer(3), "c++");

    // The table changes under a kept statement: the next run sees the new table.
    TestServer::instance().sql(
        QStringLiteral("ALTER TABLE t MODIFY txt VARCHAR(300); UPDATE t SET txt = 'nuevo' WHERE n = 2"),
        QStringLiteral("aulario_TST"));
    EXPECT_EQ(leer(2), "nuevo");
    // A kept statement that fails is dropped, and prepared again once it can run.
    TestServer::instance().sql(QStringLiteral("RENAME TABLE t TO t_x"), QStringLiteral("aulario_TST"));
    EXPECT_THROW(leer(2), db::Error);
    TestServer::instance().sql(QStringLiteral("RENAME TABLE t_x TO t"), QStringLiteral("aulario_TST"));
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(2), "nuevo"); }), 2u);

    // The session killed: kept statements go with it and the read is run again.
    std::thread killer = killLater(connectionId(conn), 0);
    killer.join();
    EXPECT_EQ(leer(1), "a+");
    EXPECT_EQ(trips([&] { EXPECT_EQ(leer(1), "a+"); }), 1u);
}

// A statement without values goes as text: one round trip the first time too,
// nothing kept for it, and its rows read exactly as the prepared form's. A
// write without values outside a transaction keeps its prepare (see above).
TEST_F(Db, AStatementWithoutValuesGoesAsTextInOneRoundTrip)
{
    const ReuseOn reuse;
    db::Query q(conn);
    q.sql(QStringLiteral(
              "INSERT INTO t (txt, n, d, ts, m) VALUES ('ñandú', 1, '2026-03-05', '2026-03-05 08:09:10', -12.5), "
              "(NULL, 2, NULL, NULL, NULL)"))
        .exec();
    auto trips = [](const std::function<void()>& f) {
        const uint64_t r0 = db::roundTrips();
        f();
        return db::roundTrips() - r0;
    };
    const QString cols = QStringLiteral("SELECT txt, n, d, ts, m, n / 3 AS q, CAST(n AS DOUBLE) / 4 AS f, "
                                        "SEC_TO_TIME(n * 61) AS h FROM t");
    auto rows = [&](db::Query& r) {
        QStringList out;
        for (r.first(); !r.eof(); r.next()) {
            QStringList c;
            for (int i = 0; i < r.columnCount(); ++i)
                c << (r.field(i).isNull() ? QStringLiteral("<null>") : r.field(i).str());
            out << c.join(QLatin1Char('|'));
        }
        return out;
    };
    const int kept = db::detail::keptStatements(&conn);
    EXPECT_EQ(trips([&] { q.sql(cols + QStringLiteral(" ORDER BY n")).open(); }), 1u);
    const QStringList asText = rows(q);
    db::Query b(conn);
    b.sql(cols + QStringLiteral(" WHERE n >= :n ORDER BY n")).param(":n", 0).open();
    EXPECT_EQ(asText, rows(b)) << "the same texts either way";
    ASSERT_EQ(asText.size(), 2);
    q.first();
    EXPECT_EQ(q.columnName(0), QStringLiteral("txt"));
    EXPECT_EQ(q.field(QStringLiteral("d")).date(), QDate(2026, 3, 5));
    EXPECT_EQ(q.field(QStringLiteral("m")).money(), platform::Money::fromCents(-1250));
    EXPECT_EQ(db::detail::keptStatements(&conn), kept + 1) << "only the read with a value is kept";

    {
        db::Transaction tx(conn);
        EXPECT_EQ(
            trips([&] { EXPECT_EQ(q.sql(QStringLiteral("INSERT INTO t (txt) VALUES ('x'), ('y')")).exec(), 2u); }), 1u);
        EXPECT_GT(q.lastInsertId(), 0u);
        tx.commit();
    }
    EXPECT_EQ(trips([&] { q.sql(QStringLiteral("UPDATE t SET n = 9 WHERE txt = 'x'")).exec(); }), 2u)
        << "a write alone keeps its prepare";
    // Statements that run once: a report's read without values, however it
    // opens, and the isolation of a save's transaction go as text.
    for (const char* once : {"WITH x AS (SELECT n FROM t) SELECT COUNT(*) AS c FROM x",
                             "/* report */ SELECT COUNT(*) AS c FROM t", "-- report\n(SELECT COUNT(*) AS c FROM t)"}) {
        EXPECT_EQ(trips([&] { q.sql(QString::fromLatin1(once)).open(); }), 1u) << once;
        EXPECT_EQ(q.rowCount(), 1) << once;
    }
    const int keptNow = db::detail::keptStatements(&conn);
    EXPECT_EQ(trips([&] {
                  db::inTransaction(
                      conn, [](db::Transaction& tx) { tx.commit(); }, db::Isolation::ReadCommitted);
              }),
              3u)
        << "the isolation, begin, commit";
    EXPECT_EQ(db::detail::keptStatements(&conn), keptNow);
    EXPECT_THROW(q.sql(QStringLiteral("SELECT nada FROM t")).open(), db::Error);
    EXPECT_EQ(q.columnCount(), 0);
}

// A kept statement whose session is lost answers as its fresh prepare would:
// inside a transaction the loss is reported and nothing is re-run or written,
// a read is run again on a new session, and the lost session's statements are
// dropped. A write outside a transaction is never kept, so a loss at its
// prepare still re-runs it safely.
TEST_F(Db, AKeptStatementOnALostSessionActsAsAFreshPrepare)
{
    const ReuseOn reuse;
    testsupport::TcpRelay relay(TestServer::instance().port());
    db::Connection c(QStringLiteral("relayed"), db::OnLostConnection::Rerun);
    db::ConnectionParams p = TestServer::instance().params(QStringLiteral("aulario_TST"));
    p.port = relay.port();
    c.setParams(p);
    db::Query q(c);
    auto writeInTx = [&] {
        db::Transaction tx(c);
        q.sql(QStringLiteral("INSERT INTO t (txt, n) VALUES ('in tx', :n)")).param(":n", 1).exec();
        tx.commit();
    };
    auto writeAlone = [&] {
        q.sql(QStringLiteral("INSERT INTO t (txt, n) VALUES ('alone', :n)")).param(":n", 2).exec();
    };
    auto read = [&] {
        q.sql(QStringLiteral("SELECT COUNT(*) AS k FROM t WHERE n >= :n")).param(":n", 0).open();
        return q.field("k").integer();
    };
    using Cut = testsupport::TcpRelay::Cut;
    struct Case {
        const char* name;
        std::function<void()> run;
        QByteArray marker;
        Cut cut;
        bool lost;   // the loss reaches the caller
        int written; // rows the run adds
    };
    const Case cases[] = {
        {"kept write in a transaction, dropped", writeInTx, "VALUES ('in tx'", Cut::DropThenClose, true, 0},
        {"kept write in a transaction, answer lost", writeInTx, "VALUES ('in tx'", Cut::ForwardThenClose, true, 0},
        {"kept read, dropped", [&] { read(); }, "FROM t WHERE n >=", Cut::DropThenClose, false, 0},
        {"kept read, answer lost", [&] { read(); }, "FROM t WHERE n >=", Cut::ForwardThenClose, false, 0},
        {"write alone, lost at its prepare", writeAlone, "VALUES ('alone'", Cut::DropThenClose, false, 1},
        {"write alone, prepare's answer lost", writeAlone, "VALUES ('alone'", Cut::ForwardThenClose, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeInTx();
        writeInTx();
        const qint64 rows = read();
        ASSERT_EQ(db::detail::keptStatements(&c), 2) << "the transaction's write and the read are kept";
        relay.armCut(k.marker, k.cut);
        bool lost = false;
        try {
            k.run();
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.isLostConnection()) << e.what();
            lost = true;
        }
        EXPECT_TRUE(relay.cutDone());
        EXPECT_EQ(lost, k.lost);
        EXPECT_FALSE(c.inTransaction());
        EXPECT_EQ(count(QStringLiteral("t")), rows + k.written);
        // Nothing of the lost session is used again: the next runs prepare anew and work.
        EXPECT_LE(db::detail::keptStatements(&c), 1);
        const uint64_t r0 = db::roundTrips();
        writeInTx();
        EXPECT_EQ(db::roundTrips() - r0, 4u) << "begin, prepare, execute, commit";
        EXPECT_EQ(read(), rows + k.written + 1);
    }
}

TEST(DbTls, ConnectsOverTlsWithAVerifiedServerCertificate)
{
    auto& s = TestServer::instance();
    const QString dir = s.dir() + QStringLiteral("/tls");
    QDir().mkpath(dir);
    const QString script =
        QStringLiteral(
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
    EXPECT_TRUE(c.usesTls());
    EXPECT_FALSE(q.field("Value").str().isEmpty());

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
    auto as = [&](const QString& user, const QString& password, const QString& database) {
        db::ConnectionParams p = s.params(database);
        p.user = user;
        p.password = password;
        return p;
    };
    struct Case {
        const char* name;
        db::ConnectionParams account;
        const char* sql;
        int refusedWith; // 0: allowed
    };
    const QString pw = s.password();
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
        int code = 0;
        try {
            db::Query q(conn);
            q.sql(QString::fromLatin1(c.sql)).exec();
        } catch (const db::Error& e) {
            code = e.code();
        }
        if (c.refusedWith < 0) {
            EXPECT_TRUE(code == 1045 || code == 1698) << "root was let in over TCP (code " << code << ")";
        } else {
            EXPECT_EQ(code, c.refusedWith);
        }
    }
    s.sql(QStringLiteral("DROP DATABASE IF EXISTS aulario_NVA"));
}
namespace {

// At exit every open connection is closed the proper way: the server sees
// each session end without counting it as aborted.
// The private server's program accounts never get an empty password: a first
// start without passwords generates strong ones, kept in an owner-only file of
// the server folder; later starts without one leave them alone; a password
// given is set and kept.
TEST(DbAccounts, PasswordsAreGeneratedOnceKeptAndNeverEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/srv");
    const int port = testsupport::freePort();
    const auto dbserver = [&](const QStringList& args, const QMap<QString, QString>& passwords) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"NUBRA_DB_PASSWORD", "NUBRA_SURVEY_PASSWORD", "NUBRA_INVOICING_PASSWORD"})
            env.remove(QString::fromLatin1(v));
        for (auto it = passwords.begin(); it != passwords.end(); ++it) env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/dbserver"), args);
        p.waitForFinished(300000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    const auto kept = [&] {
        QFile f(folder + QStringLiteral("/passwords"));
        QMap<QString, QString> m;
        if (!f.open(QIODevice::ReadOnly)) return m;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const int eq = line.indexOf('='); eq > 0)
                m[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
        return m;
    };
    const auto logsIn = [&](const QString& user, const QString& password) {
        db::Connection c(QStringLiteral("cuenta"), db::OnLostConnection::Report);
        db::ConnectionParams p;
        p.host = QStringLiteral("127.0.0.1");
        p.port = port;
        p.user = user;
        p.password = password;
        c.setParams(p);
        try {
            c.open();
            return true;
        } catch (const db::Error&) {
            return false;
        }
    };
    const QStringList start{QStringLiteral("start"), folder, QString::number(port)};
    const QStringList stop{QStringLiteral("stop"), folder};
    struct Account {
        const char* variable;
        const char* user;
    };
    const Account accounts[] = {{"NUBRA_DB_PASSWORD", "nubra"},
                                {"NUBRA_SURVEY_PASSWORD", "encuesta"},
                                {"NUBRA_INVOICING_PASSWORD", "facturacion"}};

    QDir().mkpath(folder);
    dbserver(start, {});
    const QMap<QString, QString> first = kept();
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(folder + QStringLiteral("/passwords")) & others, QFile::Permissions()) << "owner only";
    for (const Account& a : accounts) {
        SCOPED_TRACE(a.user);
        const QString pw = first.value(QString::fromLatin1(a.variable));
        EXPECT_GE(pw.size(), 20);
        EXPECT_TRUE(logsIn(QString::fromLatin1(a.user), pw));
        EXPECT_FALSE(logsIn(QString::fromLatin1(a.user), QString())) << "an empty password was set";
    }

    // Started again without passwords: nothing changes.
    dbserver(stop, {});
    dbserver(start, {});
    EXPECT_EQ(kept(), first);
    for (const Account& a : accounts)
        EXPECT_TRUE(logsIn(QString::fromLatin1(a.user), first.value(QString::fromLatin1(a.variable))));

    // A password given is set and kept; the others stay.
    dbserver(stop, {});
    dbserver(start, {{QStringLiteral("NUBRA_DB_PASSWORD"), QStringLiteral("otra-clave-de'prueba")}});
    EXPECT_TRUE(logsIn(QStringLiteral("nubra"), QStringLiteral("otra-clave-de'prueba")));
    EXPECT_FALSE(logsIn(QStringLiteral("nubra"), first.value(QStringLiteral("NUBRA_DB_PASSWORD"))));
    EXPECT_EQ(kept().value(QStringLiteral("NUBRA_DB_PASSWORD")), QStringLiteral("otra-clave-de'prueba"));
    EXPECT_TRUE(logsIn(QStringLiteral("encuesta"), first.value(QStringLiteral("NUBRA_SURVEY_PASSWORD"))));
    dbserver(stop, {});
}

TEST_F(Db, CloseAllEndsEverySessionWithoutAnAbort)
{
    db::Connection other(QStringLiteral("group"), db::OnLostConnection::Report);
    other.setParams(TestServer::instance().params(QString()));
    const qint64 ids[] = {connectionId(conn), connectionId(other)};
    db::Connection watcher(QStringLiteral("watcher"), db::OnLostConnection::Report);
    watcher.setParams(TestServer::instance().params(QString()));
    db::Query w(watcher);
    auto aborted = [&w] {
        w.sql(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Aborted_clients'")).open();
        return w.field("Value").integer();
    };
    auto alive = [&w](qint64 id) {
        w.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = :id"))
            .param(":id", id)
            .open();
        return w.field("n").integer() > 0;
    };
    const qint64 before = aborted();

    db::Connection::closeAll();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_FALSE(other.isOpen());
    for (qint64 id : ids)
        for (int i = 0; i < 200 && alive(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (qint64 id : ids) EXPECT_FALSE(alive(id)) << id;
    EXPECT_EQ(aborted(), before);
}

// A static owner of a connection (a function-local map, as a fixture keeps its
// connections) made before the process's first connection, its connection
// used: the process ends cleanly, whatever order the statics die in. The
// owner is this binary run again on the helper below.
TEST(DbStaticOwner, AStaticOwnerMadeBeforeTheFirstConnectionEndsTheProcessCleanly)
{
    QProcess owner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUBRA_STATIC_OWNER_HELPER"), QStringLiteral("1"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
#if !defined(__SANITIZE_ADDRESS__)
    // glibc's own heap checks: a block freed twice, or a freed one written,
    // ends the process at once rather than when the heap happens to show it.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("libc_malloc_debug.so.0"));
    env.insert(QStringLiteral("MALLOC_CHECK_"), QStringLiteral("3"));
#endif
    owner.setProcessEnvironment(env);
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DbStaticOwner.Helper*")});
    ASSERT_TRUE(owner.waitForFinished(120000));
    const QByteArray out = owner.readAllStandardOutput() + owner.readAllStandardError();
    EXPECT_EQ(owner.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(owner.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// Only as the process of the test above.
TEST(DbStaticOwner, HelperOwnsAConnectionInAStaticMapMadeFirst)
{
    if (qEnvironmentVariableIsEmpty("NUBRA_STATIC_OWNER_HELPER")) GTEST_SKIP() << "run by the test above";
    static std::map<int, std::unique_ptr<db::Connection>> owners;
    auto& c = owners[1];
    c = std::make_unique<db::Connection>(QStringLiteral("static-owner"), db::OnLostConnection::Rerun);
    c->setParams(TestServer::instance().params(QStringLiteral("aulario_TST")));
    db::Query q(*c);
    q.sql(QStringLiteral("SELECT :x AS x")).param(":x", 7).open(); // a statement kept on its session
    EXPECT_EQ(q.field("x").integer(), 7);
}

} // namespace
