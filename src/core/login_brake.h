#pragma once
// The brake on guessing at the login: after failed attempts in a row at one
// user name, the next attempt at that name waits a little longer, kept by the
// workstation's login alone (nothing is stored on the server, so no user is
// locked out by another's typing).
#include "platform/db/query.h"
#include <QString>

namespace core {

// The first wait, and the longest.
inline constexpr int kLoginBaseDelayMs = 500;
inline constexpr int kLoginMaxDelayMs = 4000;

// The wait (milliseconds) before an attempt after `failures` failed ones in a
// row: none after none, then baseMs, doubling with each failure, never more
// than kLoginMaxDelayMs.
int loginDelayMs(int failures, int baseMs = kLoginBaseDelayMs);

// The name the brake counts an attempt under (group: a query of the group
// database): user names that coordinacion.username compares as equal (case,
// accents) give one key, whether or not an account has that name, so neither
// a variant of a name escapes its count nor the count tells a name that exists.
QString loginBrakeKey(db::Query& group, const QString& user);

} // namespace core
