#pragma once
// TCP keepalive and the unacknowledged-data limit of one connection's socket,
// set the same way for every server connection (database, ERP): a network
// gone under a connection is found after `idleSec` of silence and three
// unanswered probes, a third of `idleSec` (at least 1 s) apart.

namespace platform {

// Keepalive on socket `fd` alone; idleSec <= 0 leaves it as it is.
void keepAlive(int fd, int idleSec);

// How long data sent on `fd` may stay unacknowledged before the connection
// is given up: as long as keepalive takes to give up on a silent peer, plus
// `extraSec` (idleSec <= 0: the system's own, far longer, limit). The kernel
// applies it also to data held back by a receive window the peer keeps
// closed, even while the peer acknowledges every probe: a server that reads
// nothing, or a frozen one.
void limitUnacknowledged(int fd, int idleSec, long long extraSec = 0);

} // namespace platform
