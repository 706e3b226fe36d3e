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
#include <utility>

namespace db {

// Deadlock (1213) or lock wait time-out (1205).
bool isConflict(const Error& e);
// The message of a save that still met another workstation's locks after its re-runs.
QString conflictText();
// What a user is shown for a database error: Spanish, never the server's own
// words (those stay in Error::message(), for the code that tells keys apart).
QString userText(const Error& e);

// How many times in all a save that meets another session's locks is run.
inline constexpr int kConflictTries = 5;

// Isolation of the transaction. ReadCommitted: plain reads see what others
// have committed up to that moment and searches take no gap locks, for saves
// whose writers are serialised by row locks they take first.
enum class Isolation { Default, ReadCommitted };

namespace detail {
// A short random pause, longer with each try, so that two sessions that met
// do not meet again at once.
void pauseBeforeRerun(int attempt);
void setNextIsolation(Connection& c, Isolation isolation);
} // namespace detail

// Runs one save as one transaction on `c`: body(tx) does the reads and writes
// and calls tx.commit(); returning without it rolls everything back. On a
// conflict the whole transaction is rolled back and body runs again from the
// start, up to kConflictTries times in all; then a db::Error with
// conflictText() is thrown. So body must start from its arguments alone on
// every try. Other errors are thrown at once, as they are.
template <class Body>
auto inTransaction(Connection& c, Body&& body, Isolation isolation = Isolation::Default)
    -> decltype(body(std::declval<Transaction&>()))
{
    for (int attempt = 1;; ++attempt) {
        try {
            detail::setNextIsolation(c, isolation);
            Transaction tx(c);
            return body(tx);
        } catch (const Error& e) {
            if (!isConflict(e)) throw;
            if (attempt >= kConflictTries) throw Error(e.code(), e.sqlState(), conflictText());
        }
        detail::pauseBeforeRerun(attempt);
    }
}

} // namespace db
