#pragma once
// The outcome of a money save run under its token (db::saveOnce), told in the
// save's own result: every such result's Estado names the outcomes of a token
// YaGuardado, NoGuardado and Desconocido.
#include "platform/db/save_token.h"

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
