#pragma once
// Login passwords are stored as Argon2id hashes (libsodium's crypto_pwhash_str).
#include <QString>

namespace core {

// A new salted hash of the password, as stored in coordinacion.password.
QString hashPassword(const QString& password);
// Whether a stored hash is of our kind (not a legacy clear-text password).
bool isPasswordHash(const QString& stored);
// Checks typed text against what is stored. A stored value that is not yet a
// hash is compared as clear text (constant time); *legacy tells the caller to
// replace it by its hash.
bool verifyPassword(const QString& stored, const QString& typed, bool* legacy = nullptr);
// The cost of one hash check against a hash of no one's password, for a login
// that found no hash to check (an unknown user): its time tells nothing, the
// first time of a run included.
void spendPasswordCheck(const QString& typed);
// Hash runs of this process: hashes made (hashPassword) and checked
// (verifyPassword of a hash, spendPasswordCheck).
unsigned long long passwordHashRuns();

} // namespace core
