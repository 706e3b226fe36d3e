#include "core/password_hash.h"
#include "core/sodium_init.h"
#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace core {

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray p = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), (unsigned long long)p.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Out of memory hashing a password");
    return QString::fromLatin1(out);
}

namespace {
std::atomic<unsigned long long> hashChecks{0};
} // namespace

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool verifyPassword(const QString& stored, const QString& typed, bool* legacy)
{
    ensureSodium();
    if (legacy) *legacy = false;
    const QByteArray t = typed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray h = stored.toLatin1();
        ++hashChecks;
        return crypto_pwhash_str_verify(h.constData(), t.constData(), (unsigned long long)t.size()) == 0;
    }
    const QByteArray s = stored.toUtf8();
    if (s.size() != t.size()) return false;
    const bool same = s.isEmpty() || sodium_memcmp(s.constData(), t.constData(), size_t(s.size())) == 0;
    if (same && legacy) *legacy = true;
    return same;
}

void spendPasswordCheck(const QString& typed)
{
    // Made once, of a random password, with the parameters of every stored hash.
    static const QString nobody = [] {
        ensureSodium();
        unsigned char r[16];
        randombytes_buf(r, sizeof r);
        return hashPassword(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(r), sizeof r).toHex()));
    }();
    verifyPassword(nobody, typed);
}

unsigned long long passwordChecks() { return hashChecks.load(); }

} // namespace core
