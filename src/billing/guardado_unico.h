#pragma once
// The outcome of a money save run under its token (db::saveOnce), told in the
// save's own result: every such result's Estado names the outcomes of a token
// YaGuardado, NoGuardado and Desconocido.
#include "platform/db/save_token.h"

namespace billing {

// `guardado` when written now, `rechazo` (what the save itself set) when it declined.
template <class Estado>
Estado estadoGuardado(const db::SaveOutcome& s, Estado guardado, Estado rechazo)
{
    using S = db::SaveOutcome::State;
    switch (s.state) {
    case S::Saved: return guardado;
    case S::AlreadySaved: return Estado::YaGuardado;
    case S::NotSaved: return Estado::NoGuardado;
    case S::Unknown: return Estado::Desconocido;
    case S::Refused: break;
    }
    return rechazo;
}

// Runs `escribe` (the save inside the token's transaction: the document's
// number, or 0 when it declines and sets out.estado) under `token`; the
// outcome goes into out.estado, the document number is returned with it.
template <class Resultado, class Escribe>
db::SaveOutcome guardaConToken(db::Connection& c, const QString& token, const QString& kind, Resultado& out,
                               typename Resultado::Estado guardado, Escribe escribe)
{
    const db::SaveOutcome s = db::saveOnce(c, token, kind, [&](db::Connection& c) { return escribe(c); });
    out.estado = estadoGuardado(s, guardado, out.estado);
    return s;
}

} // namespace billing
