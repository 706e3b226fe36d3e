/*
 * Computes SHA-256 through libsodium and returns the 32 raw bytes, not hex text, so compare them
 * with raw digests or encode first.
 */
#pragma once
// Digests of test files and messages.
#include <QByteArray>
#include <sodium.h>

namespace testsupport {

inline QByteArray sha256(const QByteArray& b)
{
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(b.constData()),
                       static_cast<unsigned long long>(b.size()));
    return QByteArray(reinterpret_cast<char*>(out), sizeof out);
}

} // namespace testsupport
