#pragma once
// The brake on guessing at the login: after failed attempts in a row, the next
// one waits a little longer, kept by the workstation's login alone (nothing
// is stored on the server, so no user is locked out by another's typing).
namespace core {

// The first wait, and the longest.
inline constexpr int kLoginBaseDelayMs = 500;
inline constexpr int kLoginMaxDelayMs = 4000;

// The wait (milliseconds) before an attempt after `failures` failed ones in a
// row: none after none, then baseMs, doubling with each failure, never more
// than kLoginMaxDelayMs.
int loginDelayMs(int failures, int baseMs = kLoginBaseDelayMs);

} // namespace core
