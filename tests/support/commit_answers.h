#pragma once
// A save pressed twice while a relay replaces the server's answer to its
// COMMIT: after the server applied it, by an error that does not say it was
// rolled back (its outcome is unknown), or, before it ran, by a deadlock (a
// cluster's certification abort: rolled back, so run again at once). The save
// must be stored once, and the user told that its outcome is unknown or that
// it was saved, never an error while it is stored.
#include "platform/db/retry.h"
#include "support/tcp_relay.h"
#include "support/test_server.h"
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// A connection pointed at a relay in front of the test server for the
// scope's life, and back at the server after.
class ThroughRelay {
public:
    explicit ThroughRelay(db::Connection& c) : c_(c) { c_.setPort(relay.port()); }
    ~ThroughRelay() { c_.setPort(TestServer::instance().port()); }
    ThroughRelay(const ThroughRelay&) = delete;
    ThroughRelay& operator=(const ThroughRelay&) = delete;

    TcpRelay relay{TestServer::instance().port()};

private:
    db::Connection& c_;
};

struct CommitAnswer {
    const char* name;
    int code;
    const char* sqlState;
    const char* message;
    bool applied; // the server stored the transaction, then the answer was replaced
};

inline const CommitAnswer kCommitAnswers[] = {
    {"1205 after it was applied", 1205, "HY000", "Lock wait timeout exceeded; try restarting transaction", true},
    {"1180 after it was applied", 1180, "HY000", "Got error 6 \"No such device or address\" during COMMIT", true},
    {"1047 after it was applied", 1047, "08S01", "WSREP has not yet prepared node for application use", true},
    {"1317 after it was applied", 1317, "70100", "Query execution was interrupted", true},
    {"a certification abort before it ran", 1213, "40001", "Deadlock: wsrep aborted transaction", false},
};

// One save as its screen runs it.
struct PressedSave {
    const char* name;
    std::function<void()> reset;         // the rows before the first press
    std::function<QStringList()> press;  // presses once; what the user is told, in order
    std::function<QStringList()> stored; // what the save stores, read directly on the server
    QStringList saved;                   // what a press that stored it tells
    QStringList again = {};              // what a press after it was stored may tell besides
    // Where its answer is lost (expectStoredOnceWhenAnswerLost): the COMMIT of
    // a save in a transaction, or the text of a single write, found at its run.
    QByteArray lostAt = QByteArray("\x03") + "COMMIT";
    TcpRelay::Match match = TcpRelay::Match::AnyChunk;
};

// One press of the save on a fresh start, nothing in its way: the rows before
// it and the rows it stores, told saved.
inline void pressUntouched(const PressedSave& s, QStringList& before, QStringList& once)
{
    s.reset();
    before = s.stored();
    for (const QString& told : s.press()) EXPECT_TRUE(s.saved.contains(told)) << told.toStdString();
    once = s.stored();
    ASSERT_NE(once, before) << "an untouched press stored nothing";
}

// Each save pressed once untouched gives the rows it stores; then under each
// answer: the first press stores what its applied COMMIT held and tells it
// saved or of unknown outcome; after a second press the rows are those of
// one untouched press, told saved (or what a press after a save tells).
inline void expectStoredOnceUnderEveryCommitAnswer(TcpRelay& relay, const std::vector<PressedSave>& saves)
{
    const QByteArray commit = QByteArray("\x03") + "COMMIT";
    for (const PressedSave& s : saves) {
        SCOPED_TRACE(s.name);
        QStringList before, once;
        ASSERT_NO_FATAL_FAILURE(pressUntouched(s, before, once));
        for (const CommitAnswer& a : kCommitAnswers) {
            SCOPED_TRACE(a.name);
            s.reset();
            relay.armError(commit, a.code, a.sqlState, a.message, a.applied);
            const QStringList first = s.press();
            EXPECT_TRUE(relay.cutDone());
            EXPECT_NE(s.stored(), before) << "the first press stored nothing";
            ASSERT_FALSE(first.isEmpty());
            for (const QString& told : first) {
                if (a.applied)
                    EXPECT_TRUE(told == db::unknownOutcomeText() || s.saved.contains(told)) << told.toStdString();
                else
                    EXPECT_TRUE(s.saved.contains(told)) << told.toStdString();
            }
            const QStringList second = s.press();
            EXPECT_EQ(s.stored(), once) << "not what one press stores";
            ASSERT_FALSE(second.isEmpty());
            for (const QString& told : second)
                EXPECT_TRUE(s.saved.contains(told) || s.again.contains(told)) << told.toStdString();
        }
    }
}

// Each save, whatever its kind, under the two answers lost after the server
// applied its write (the COMMIT of its transaction, or the single write):
// the connection cut before the answer, and 1180 in place of it. The first
// press stores it and tells it saved or of unknown outcome (never the lost
// connection or a raw code while it is stored); after an unknown outcome a
// second press leaves the rows of one untouched press, told saved (or what a
// press after a save tells). Then the write dropped before the server ran it.
inline void expectStoredOnceWhenAnswerLost(TcpRelay& relay, const std::vector<PressedSave>& saves)
{
    struct Loss {
        const char* name;
        bool cut; // the connection cut, else 1180 answered
    };
    const Loss losses[] = {{"the answer lost with the connection", true}, {"1180 after it was applied", false}};
    for (const PressedSave& s : saves) {
        SCOPED_TRACE(s.name);
        QStringList before, once;
        ASSERT_NO_FATAL_FAILURE(pressUntouched(s, before, once));
        for (const Loss& l : losses) {
            SCOPED_TRACE(l.name);
            s.reset();
            if (l.cut)
                relay.armCut(s.lostAt, TcpRelay::Cut::ForwardThenClose, s.match);
            else
                relay.armError(s.lostAt, 1180, "HY000", "Got error 6 \"No such device or address\" during COMMIT", true,
                               s.match);
            const QStringList first = s.press();
            EXPECT_TRUE(relay.cutDone());
            ASSERT_FALSE(first.isEmpty());
            for (const QString& told : first)
                EXPECT_TRUE(told == db::unknownOutcomeText() || s.saved.contains(told)) << told.toStdString();
            // A press told saved is done: pressed again, a screen that keeps
            // what was typed adds another row, as it should.
            if (!first.contains(db::unknownOutcomeText())) {
                EXPECT_EQ(s.stored(), once) << "told saved, yet not what one press stores";
                continue;
            }
            // What a screen writes after its save (an audit row) may wait for the press that learns it saved.
            EXPECT_NE(s.stored(), before) << "the first press stored nothing";
            const QStringList second = s.press();
            EXPECT_EQ(s.stored(), once) << "not what one press stores";
            ASSERT_FALSE(second.isEmpty());
            for (const QString& told : second)
                EXPECT_TRUE(s.saved.contains(told) || s.again.contains(told)) << told.toStdString();
        }
        // Its neighbour: the write dropped on its way, never run. Nothing is
        // stored; the press is told the connection was lost (a token looked
        // up) or of unknown outcome, and a second press stores it once.
        SCOPED_TRACE("the write dropped before the server ran it");
        s.reset();
        relay.armCut(s.lostAt, TcpRelay::Cut::DropThenClose, s.match);
        const QStringList first = s.press();
        EXPECT_TRUE(relay.cutDone());
        EXPECT_EQ(s.stored(), before) << "a write that never ran stored something";
        for (const QString& told : first)
            EXPECT_TRUE(told == db::unknownOutcomeText() || told == db::lostConnectionText()) << told.toStdString();
        const QStringList second = s.press();
        EXPECT_EQ(s.stored(), once) << "not what one press stores";
        for (const QString& told : second) EXPECT_TRUE(s.saved.contains(told)) << told.toStdString();
    }
}

} // namespace testsupport
