#pragma once
// Saves that are one transaction, run as one unit: a deadlock or a lock wait
// time-out (another workstation held rows this save needed) rolls the whole
// transaction back and runs it again, a few times, before it reports; what it
// then reports says, in Spanish, that another workstation was saving at the
// same time. Also the Spanish text of any database error a user can meet.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include <QString>
#include <chrono>
#include <utility>

namespace db {

// Deadlock (1213) or lock wait time-out (1205), of a statement or a COMMIT
// that rolled the transaction back; never a COMMIT of unknown outcome.
bool isConflict(const Error& e);
// The message of a save that still met another workstation's locks after its re-runs.
QString conflictText();
// The message of a save whose COMMIT, or single write, may have been stored
// (Error::isOutcomeUnknown): saving again is safe, as every such save is single
// by its token or its natural key. It names no cause: the answer may have been
// lost with the connection or be an error of a live one (1180, 1205, 1047, 1317).
QString unknownOutcomeText();
// The message of a connection lost under a statement.
QString lostConnectionText();
// The message of a statement that ran past its time (the read limit, the server's own).
QString timeOutText();
// What a user is shown for a database error: Spanish, never the server's own
// words (those stay in Error::message(), for the code that tells keys apart).
QString userText(const Error& e);

// How many times in all a save that meets another session's locks is run.
inline constexpr int kConflictTries = 5;
// A lock wait that ran out (1205) runs the save again only while its first try
// began less than this long ago: one that waited the server's whole
// innodb_lock_wait_timeout (50 s by default) is past it and reported, so a
// save waits about one lock wait in all, never one per try. A deadlock (1213)
// keeps its tries however long the save waited before it met it: it is
// answered at once and its rerun goes through once the other session is done.
inline constexpr std::chrono::seconds kRerunWindow{10};

namespace detail {
// A short random pause, longer with each try, so that two sessions that met
// do not meet again at once.
void pauseBeforeRerun(int attempt);
// Whether a save whose try number `attempt` met the conflict `e` runs again.
bool runAgain(const Error& e, int attempt, std::chrono::steady_clock::time_point firstTry);
} // namespace detail

// Runs one save as one transaction on `c`: body(tx) does the reads and writes
// and calls tx.commit(); returning without it rolls everything back. On a
// conflict the whole transaction is rolled back and body runs again from the
// start, up to kConflictTries times in all (a lock wait time-out only within
// kRerunWindow of the first try); then a db::Error with conflictText() is thrown. So body must
// start from its arguments alone on every try. Other errors are thrown at
// once, as they are; so is a COMMIT answered with anything but a deadlock
// (Error::isOutcomeUnknown): it may have been stored, and a body run again
// would store it twice. Every save run here that adds rows is therefore
// single by a natural key it checks, or carries a save token (saveOnce).
template <class Body>
auto inTransaction(Connection& c, Body&& body, Isolation isolation = Isolation::Default)
    -> decltype(body(std::declval<Transaction&>()))
{
    const auto firstTry = std::chrono::steady_clock::now();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(c, isolation);
            return body(tx);
        } catch (const Error& e) {
            if (!isConflict(e)) throw;
            if (!detail::runAgain(e, attempt, firstTry)) throw Error(e.code(), e.sqlState(), conflictText());
        }
        detail::pauseBeforeRerun(attempt);
    }
}

} // namespace db
