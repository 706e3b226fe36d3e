#include "core/password_hash.h"
#include "core/sodium_init.h"
#include <atomic>
#include <sodium.h>
#include <stdexcept>
#include <vector>

namespace core {

namespace {
std::atomic<unsigned long long> hashRuns{0};
} // namespace

QString hashPassword(const QString& password)
{
    ensureSodium();
    ++hashRuns;
    const QByteArray p = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), (unsigned long long)p.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Out of memory hashing a password");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool verifyPassword(const QString& stored, const QString& typed, bool* legacy)
{
    ensureSodium();
    if (legacy) *legacy = false;
    const QByteArray t = typed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray h = stored.toLatin1();
        ++hashRuns;
        return crypto_pwhash_str_verify(h.constData(), t.constData(), (unsigned long long)t.size()) == 0;
    }
    const QByteArray s = stored.toUtf8();
    if (s.size() != t.size()) return false;
    const bool same = s.isEmpty() || sodium_memcmp(s.constData(), t.constData(), size_t(s.size())) == 0;
    if (same && legacy) *legacy = true;
    return same;
}

namespace {
QString unpaddedBase64(const unsigned char* bytes, size_t n)
{
    std::vector<char> out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING));
    sodium_bin2base64(out.data(), out.size(), bytes, n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return QString::fromLatin1(out.data());
}
} // namespace

void spendPasswordCheck(const QString& typed)
{
    // A hash in the form and with the parameters of every stored one
    // (hashPassword's), of random salt and digest: checking it costs one hash
    // run as checking a stored hash does, and no password matches it. It is
    // written out, not made by hashing, so the first unknown user of a run
    // costs no more than the next.
    static const QString nobody = [] {
        ensureSodium();
        unsigned char salt[crypto_pwhash_SALTBYTES];
        unsigned char digest[32];
        randombytes_buf(salt, sizeof salt);
        randombytes_buf(digest, sizeof digest);
        // v=19: Argon2 1.3, the one version libsodium writes.
        return QStringLiteral("%1v=19$m=%2,t=%3,p=1$%4$%5")
            .arg(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
            .arg(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)
            .arg(crypto_pwhash_OPSLIMIT_INTERACTIVE)
            .arg(unpaddedBase64(salt, sizeof salt), unpaddedBase64(digest, sizeof digest));
    }();
    verifyPassword(nobody, typed);
}

unsigned long long passwordHashRuns() { return hashRuns.load(); }

} // namespace core
