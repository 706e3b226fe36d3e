#pragma once
// A money-writing save that can never be written twice. The screen draws a
// token (newSaveToken) when it starts the document and passes the same token
// to every try; saveOnce() runs the save in one transaction that also stores
// the token, with the document's number, under the UNIQUE key of `save_tokens`
// (school database). A token already stored writes nothing and answers
// AlreadySaved (found by its UNIQUE key, or looked up when the save declines
// or fails, so a first try costs no look-up); a connection lost during the COMMIT is answered by
// reconnecting and looking the token up (Saved or NotSaved), so the user
// learns the true outcome. A look-up whose own connection is lost is made
// again on a new session; Unknown when none can be made (the server refuses
// new connections, or they are lost too). A deadlock or lock wait time-out runs the whole
// save again under the same token, as db::inTransaction does. A COMMIT
// answered with any other error (1180, a cluster node that lost its
// primary component) may have been stored: Unknown, decided by the next try
// of the same token. Other errors throw db::Error.
#include "platform/db/connection.h"
#include <QString>
#include <functional>

namespace db {

// 32 hex digits from the cryptographic random source.
QString newSaveToken();

struct SaveOutcome {
    enum class State {
        Saved,        // written now, or found written after the COMMIT's answer was lost
        Refused,      // the save itself declined (returned 0); nothing written
        AlreadySaved, // this token was saved before; nothing written now
        NotSaved,     // the connection was lost and the token is not stored
        Unknown,      // the look-up after the loss failed too, or the COMMIT answered an
                      // error of unknown outcome; saving again is safe
    };
    State state = State::Refused;
    qint64 document = 0;    // the document number stored with the token
    bool afterLoss = false; // Saved/NotSaved learned by the look-up after a lost connection
};

// Where the token's row is written: after the save, with its number; or
// first, with document 0, for a save whose last statement (the one after its
// number is taken from a counter every workstation shares) sets the row's
// document itself, so that the counter is held for that statement and the
// COMMIT alone. Either way the row and the document commit together.
enum class TokenRow { Last, First };

// Runs `save` inside one transaction on `c`. `save` writes the document and
// returns its number (> 0), or returns 0 to refuse (everything rolls back).
// `kind` names the document ("recibo", ...).
SaveOutcome saveOnce(Connection& c, const QString& token, const QString& kind,
                     const std::function<qint64(Connection&)>& save, TokenRow row = TokenRow::Last);

// A save that adds rows from a press and has no natural key to stay single
// by (a log entry, a file, a catalogue row): `insert` writes them and answers
// the new row's key (> 0), or 0 to decline (a rule of its own refused it:
// nothing written), run under `token` by saveOnce. Answers that key, the one
// stored under the token before (a press after an unknown outcome, checked
// before the declining rule is believed), or 0 when declined. When it is not
// known stored it throws: a lost connection when nothing was stored, an error
// of unknown outcome (Error::isOutcomeUnknown) when it may have been;
// userText tells either. Other errors throw as they are.
qint64 insertOnce(Connection& c, const QString& token, const QString& kind,
                  const std::function<qint64(Connection&)>& insert);

// The token a screen keeps for a save until its outcome is known: the same
// content saved again takes the same token, so a press after an unknown
// outcome stores it once; other content takes a new one. settle() once the
// outcome is known (saved, refused, or found stored).
class PendingToken {
public:
    const QString& forContent(const QString& content);
    void settle();

private:
    QString content_, token_;
};

// The document saved under `token`, 0 when none (a plain read).
qint64 savedDocument(Connection& c, const QString& token);

// A save's session as the server knows it, taken before its COMMIT.
struct SessionMark {
    unsigned long id = 0;
    double serverStart = 0; // when the server started, by its clock (seconds since the epoch)
    QString clientAddress;  // the session's client as the server saw it ("ip:port")
};
SessionMark sessionMark(Connection& c);

// After a lost COMMIT, from the new session on `c`: ends the session `old`
// only while its number still names it, i.e. the server has not restarted
// since (same start time; after a restart numbers start again at 1 and may
// name another workstation's session), it is older than c's own session, and
// the session at that number has the old session's client address (a restart
// quicker than the start time's precision is told by it).
// Answers whether the KILL was sent.
bool endOldSession(Connection& c, const SessionMark& old);

} // namespace db
