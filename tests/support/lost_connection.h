#pragma once
// The ways a money save's connection can be lost, as one table for every
// save's test: the relay cuts the client at the COMMIT (after the server got
// it, or before) or at a statement of the save itself; `written` says whether
// the first try is stored. Tried again with the same token, a save is stored
// exactly once in every case.
#include "support/tcp_relay.h"
#include <optional>
#include <vector>

namespace testsupport {

inline const QByteArray kCommitPacket = QByteArray("\x03") + "COMMIT";

struct LostConnectionCase {
    const char* name;
    std::optional<TcpRelay::Cut> cut;
    QByteArray at;
    bool written;
};

// `insideSave`: a text of one of the save's own statements.
inline std::vector<LostConnectionCase> lostConnectionCases(const QByteArray& insideSave)
{
    return {
        {"no loss", std::nullopt, {}, true},
        {"COMMIT applied, answer lost", TcpRelay::Cut::ForwardThenClose, kCommitPacket, true},
        {"COMMIT never reached the server", TcpRelay::Cut::DropThenClose, kCommitPacket, false},
        {"lost inside the save", TcpRelay::Cut::DropThenClose, insideSave, false},
    };
}

} // namespace testsupport
