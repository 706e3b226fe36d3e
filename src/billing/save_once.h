#pragma once
// The outcome of a money save run under its token (db::saveOnce), told in the
// save's own result: every such result's State names the outcomes of a token
// AlreadySavedReceipt, NotSaved and Unknown.
#include "platform/db/save_token.h"

namespace billing {

// `saved` when written now, `rejection` (what the save itself set) when it declined.
template <class State> State saveState(const db::SaveOutcome& s, State saved, State rejection)
{
    using S = db::SaveOutcome::State;
    switch (s.state) {
    case S::Saved: return saved;
    case S::AlreadySaved: return State::AlreadySavedReceipt;
    case S::NotSaved: return State::NotSaved;
    case S::Unknown: return State::Unknown;
    case S::Refused: break;
    }
    return rejection;
}

// Runs `write` (the save inside the token's transaction: the document's
// number, or 0 when it declines and sets out.state) under `token`; the
// outcome goes into out.state, the document number is returned with it.
template <class Outcome, class Write>
db::SaveOutcome saveWithToken(db::Connection& c, const QString& token, const QString& kind, Outcome& out,
                              typename Outcome::State saved, Write write, db::TokenRow row = db::TokenRow::Last)
{
    const db::SaveOutcome s = db::saveOnce(
        c, token, kind, [&](db::Connection& c) { return write(c); }, row);
    out.state = saveState(s, saved, out.state);
    return s;
}

} // namespace billing
