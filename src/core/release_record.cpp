/*
 * Publishes and installs program files on the strength of a signed list. On the publishing side,
 * writeRecord() produces the bytes that signature() signs with a seed. On the installing side,
 * prepare() runs the checks in order: signature first, then parsing, version, name and finally
 * content. It streams the download through a VerifiedFile, which hashes and stores the same
 * chunks. The caller receives that object only when everything matched, and must still call
 * install() to replace the target.
 */
#include "core/release_record.h"
#include "core/sodium_init.h"
#include "platform/errors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>
#include <cctype>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sodium.h>
#include <stdexcept>
#include <unistd.h>

#ifndef NUBRA_VERSION
#define NUBRA_VERSION "1.2014.08.08"
#endif
#ifndef NUBRA_UPDATE_PUBLIC_KEY
#define NUBRA_UPDATE_PUBLIC_KEY ""
#endif

namespace core::release {
namespace {

// Returns an empty array unless the text is exactly two hex digits per byte, so 32 bytes need 64
// digits. The digits are tested here because QByteArray::fromHex skips invalid characters instead
// of failing.
QByteArray fromHex(const QString& hex, int bytes)
{
    const QByteArray h = hex.trimmed().toLatin1();
    if (h.size() != bytes * 2) return {};
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    return QByteArray::fromHex(h);
}

// A rename lives in the directory, so the directory itself must be synced for the new name to
// survive a power cut. This is best effort: a folder that cannot be opened is passed over
// silently.
void fsyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString programVersion() { return QStringLiteral(NUBRA_VERSION); }

QByteArray publicKey(const QString& hexSetting)
{
    // Only a blank setting falls back to the built-in key. A setting that is filled in but
    // malformed yields an empty key, not the built-in one.
    const QString hex = hexSetting.trimmed().isEmpty() ? QStringLiteral(NUBRA_UPDATE_PUBLIC_KEY) : hexSetting;
    return fromHex(hex, crypto_sign_PUBLICKEYBYTES);
}

// The pointer aims into files, so it holds only while the record lives and its vector is not
// changed.
const Entry* Record::find(const QString& name) const
{
    for (const Entry& e : files)
        if (e.name == name) return &e;
    return nullptr;
}

std::optional<Record> readRecord(const QByteArray& content)
{
    Record r;
    bool hasVersionLine = false;
    const QList<QByteArray> lines = content.split('\n');
    for (QByteArray textLine : lines) {
        // Accepts CRLF line ends too; the blank piece after the final newline is skipped below.
        if (textLine.endsWith('\r')) textLine.chop(1);
        if (textLine.isEmpty()) continue;
        if (textLine.startsWith("version ")) {
            if (hasVersionLine) return std::nullopt;
            r.version = QString::fromUtf8(textLine.mid(8));
            hasVersionLine = true;
            continue;
        }
        // "<hex> <size> <name>": the name is the rest of the line.
        const int a = textLine.indexOf(' ');
        // Only the first two spaces separate fields, so a name may contain spaces. With 64 hex
        // digits followed by " 5 a b.so", a is 64 and b is 66: the size is "5" and the name "a
        // b.so".
        const int b = a < 0 ? -1 : textLine.indexOf(' ', a + 1);
        if (b < 0) return std::nullopt;
        Entry e;
        e.sha256 = fromHex(QString::fromLatin1(textLine.left(a)), crypto_hash_sha256_BYTES);
        bool ok = false;
        e.size = textLine.mid(a + 1, b - a - 1).toLongLong(&ok);
        e.name = QString::fromUtf8(textLine.mid(b + 1));
        // One bad entry rejects the whole record. A repeated name is refused as well, so find()
        // can have only one answer.
        if (e.sha256.isEmpty() || !ok || e.size < 0 || e.name.isEmpty() || r.find(e.name)) return std::nullopt;
        r.files.push_back(e);
    }
    if (!hasVersionLine) return std::nullopt;
    return r;
}

// Writes the layout readRecord() parses, without checking the entries. The signature covers these
// exact bytes, so changing even a line end afterwards requires signing again.
QByteArray writeRecord(const Record& r)
{
    QByteArray out = "version " + r.version.toUtf8() + '\n';
    for (const Entry& e : r.files)
        out += e.sha256.toHex() + ' ' + QByteArray::number(e.size) + ' ' + e.name.toUtf8() + '\n';
    return out;
}

std::optional<Record> verifiedRecord(const QByteArray& content, const QByteArray& signatureBytes, const QByteArray& key)
{
    core::ensureSodium();
    // libsodium receives bare pointers and assumes fixed lengths, so a shorter key or signature
    // would be read past its end.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signatureBytes.size() != crypto_sign_BYTES) return std::nullopt;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signatureBytes.constData()),
                                    reinterpret_cast<const unsigned char*>(content.constData()),
                                    static_cast<unsigned long long>(content.size()),
                                    reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return std::nullopt;
    // Parsing comes after the signature check, so readRecord() sees only bytes the key holder
    // signed.
    return readRecord(content);
}

// Names with the temporary prefix are refused because removeTemporaries() would delete such a file
// once installed. Two dots are refused anywhere, so "a..b" fails too.
bool plainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) || name.startsWith(kTemporaryPrefix))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

bool acceptableName(const QString& name, const QString& program, const QStringList& libraries)
{
    return plainName(name) && (name == program || libraries.contains(name));
}

QByteArray publicKeyOfSeed(const QByteArray& seed)
{
    core::ensureSodium();
    if (seed.size() != crypto_sign_SEEDBYTES) return {};
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.constData()));
    // The key pair is derived again from the seed whenever it is needed; the secret half is wiped
    // before the stack memory is released.
    sodium_memzero(sk, sizeof sk);
    return QByteArray(reinterpret_cast<const char*>(pk), sizeof pk);
}

QByteArray signature(const QByteArray& content, const QByteArray& seed)
{
    core::ensureSodium();
    if (seed.size() != crypto_sign_SEEDBYTES) return {};
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.constData()));
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(content.constData()),
                         static_cast<unsigned long long>(content.size()), sk);
    sodium_memzero(sk, sizeof sk);
    return QByteArray(reinterpret_cast<const char*>(sig), sizeof sig);
}

Sha256::Sha256() : ctx_(EVP_MD_CTX_new())
{
    if (!ctx_ || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) != 1)
        throw errors::UpdateError(QStringLiteral("SHA-256 could not start"));
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void Sha256::update(const char* data, size_t n) { EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, n); }

QByteArray Sha256::result()
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out, &len);
    return QByteArray(reinterpret_cast<const char*>(out), int(len));
}

// An empty result means failure: an empty file still gives a 32-byte digest. size is set only
// after the whole file was read.
QByteArray fileSha256(const QString& path, qint64* size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    Sha256 h;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = f.read(buf.data(), buf.size());
        if (n < 0) return {};
        if (n == 0) break;
        h.update(buf.constData(), size_t(n));
        total += n;
    }
    if (size) *size = total;
    return h.result();
}

// The prefix starts with a dot, so the listing must include hidden files. The temporary of a
// VerifiedFile still in progress matches too, so call this before opening one in the folder.
void removeTemporaries(const QString& folder)
{
    QDir d(folder);
    const QStringList stale =
        d.entryList({kTemporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : stale) d.remove(n);
}

// The flags record progress: opened, then finished, then installed. Once failed is set, write()
// and finish() refuse.
struct VerifiedFile::Impl {
    QString folder;
    Entry entry;
    QFile tmp; // a plain file: its descriptor really closes before the rename
    Sha256 st;
    qint64 writtenBack = 0; // bytes whose write-back has been started
    bool opened = false;
    bool failed = false;
    bool finished = false;
    bool installed = false;
};

VerifiedFile::VerifiedFile(const QString& folder, const Entry& e) : d(std::make_unique<Impl>())
{
    ensureSodium();
    d->folder = folder;
    d->entry = e;
}

VerifiedFile::~VerifiedFile() { discard(); }

QString VerifiedFile::destination() const { return d->folder + QLatin1Char('/') + d->entry.name; }

// Nine random bytes make twelve base64 characters without padding, and the URL alphabet has no
// slash, so the result is a valid file name. NewOnly refuses an existing file, hence the retries
// with a fresh name.
bool VerifiedFile::open()
{
    for (int attempt = 0; attempt < 8 && !d->opened; ++attempt) {
        unsigned char r[9];
        randombytes_buf(r, sizeof r);
        const QString name =
            kTemporaryPrefix
            + QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(r), sizeof r).toBase64(QByteArray::Base64UrlEncoding));
        d->tmp.setFileName(d->folder + QLatin1Char('/') + name);
        d->opened = d->tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                                QFile::ReadOwner | QFile::WriteOwner);
    }
    d->failed = !d->opened;
    return d->opened;
}

bool VerifiedFile::write(const char* data, size_t n)
{
    if (!d->opened || d->failed) return false;
    // Tested before writing, so the file never outgrows its entry: with a size of 100 and 90
    // received, a chunk of 20 is refused whole.
    if (received_ + qint64(n) > d->entry.size) {
        // Past the recorded size: nothing more is worth fetching.
        d->failed = true;
        return false;
    }
    if (d->tmp.write(data, qint64(n)) != qint64(n)) {
        d->failed = true;
        return false;
    }
    // Hashed and counted only after the complete chunk was written, which keeps digest, count and
    // file content in step.
    d->st.update(data, n);
    received_ += qint64(n);
    // Start writing back what has arrived, so the final flush to disk has
    // little left to wait for.
    constexpr qint64 kSpan = 8 << 20;
    // With chunks of 3 MiB this first fires at 9 MiB, then at 18. The call only starts the
    // writing; the fsync in finish() is what guarantees the data is on disk.
    if (received_ - d->writtenBack >= kSpan) {
        ::sync_file_range(d->tmp.handle(), d->writtenBack, received_ - d->writtenBack, SYNC_FILE_RANGE_WRITE);
        d->writtenBack = received_;
    }
    return true;
}

bool VerifiedFile::finish()
{
    // Too few bytes return false without setting failed, so the missing ones can still be written.
    if (!d->opened || d->failed || received_ != d->entry.size) return false;
    const QByteArray digest = d->st.result();
    // sodium_memcmp compares a single length, so the sizes must be equal first.
    if (digest.size() != d->entry.sha256.size()
        || sodium_memcmp(digest.constData(), d->entry.sha256.constData(), size_t(digest.size())) != 0) {
        d->failed = true;
        return false;
    }
    // The data must reach the disk before install() renames the file; otherwise a crash could
    // leave the target's name on incomplete content.
    if (!d->tmp.flush() || ::fsync(d->tmp.handle()) != 0) {
        d->failed = true;
        return false;
    }
    const QFileInfo previous(destination());
    // The temporary was created for its owner alone. Copying the old file's bits keeps a program
    // executable; a new file becomes readable by all.
    const QFile::Permissions p = previous.exists()
                                     ? QFile::permissions(destination())
                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!d->tmp.setPermissions(p)) {
        d->failed = true;
        return false;
    }
    d->finished = true;
    return true;
}

bool VerifiedFile::install(bool backup)
{
    if (!d->finished || d->installed) return false;
    const QString target = destination();
    if (backup && QFileInfo::exists(target)) {
        const QString duplicate = target + QStringLiteral(".001");
        // link() fails when the name already exists, so the earlier backup goes first. The rename
        // below replaces only the directory entry, so the linked ".001" keeps the old content.
        QFile::remove(duplicate);
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(duplicate).constData()) != 0
            && !QFile::copy(target, duplicate))
            return false;
    }
    // Closed first: a program still open for writing cannot be started.
    const QString tmpName = d->tmp.fileName();
    d->tmp.close();
    if (::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(target).constData()) != 0) return false;
    d->installed = true;
    fsyncFolder(d->folder);
    return true;
}

// After install() the temporary name no longer exists, so nothing is removed. Clearing opened
// makes a repeated call harmless.
void VerifiedFile::discard()
{
    if (d && !d->installed && d->opened) {
        d->tmp.close();
        d->tmp.remove();
        d->opened = false;
    }
}

// Segments compare as numbers, so "1.10" is NotOlder than "1.9". Equal versions are NotOlder too,
// which lets the running version be installed again. An end index short of the text's length
// reveals trailing characters such as "-rc".
VersionOrder versionOrder(const QString& a, const QString& b)
{
    qsizetype endA = 0, endB = 0;
    const QVersionNumber va = QVersionNumber::fromString(a, &endA);
    const QVersionNumber vb = QVersionNumber::fromString(b, &endB);
    if (va.isNull() || vb.isNull() || endA != a.size() || endB != b.size()) return VersionOrder::Incomparable;
    return QVersionNumber::compare(va, vb) < 0 ? VersionOrder::Older : VersionOrder::NotOlder;
}

Outcome prepare(const Request& s, const SourceFolder& source, std::unique_ptr<VerifiedFile>& ready)
{
    // Drops any file left from an earlier call, so ready is filled only when the result is Done.
    ready.reset();
    if (s.key.isEmpty()) return Outcome::NoKey;
    if (s.record.isEmpty() || s.signature.isEmpty()) return Outcome::NoRecord;
    const std::optional<Record> r = verifiedRecord(s.record, s.signature, s.key);
    if (!r) return Outcome::BadSignature;
    // A validly signed record of another version (an old one put back in the
    // folder) would roll the program back: only the published one is installed.
    if (r->version.isEmpty() || r->version != s.version) return Outcome::NotPublishedVersion;
    // Publishing an old release again would roll every workstation back to its
    // faults; a version that cannot be compared might be one, so it is refused too.
    switch (versionOrder(r->version, s.running)) {
    case VersionOrder::Older: return Outcome::OlderThanRunning;
    case VersionOrder::Incomparable: return Outcome::Incomparable;
    case VersionOrder::NotOlder: break;
    }
    // The name is checked before it becomes part of a path in the target folder.
    if (!acceptableName(s.name, s.program, s.libraries)) return Outcome::BadName;
    const Entry* e = r->find(s.name);
    if (!e) return Outcome::NotInRecord;
    // Any return before the move below destroys f, which deletes its temporary file.
    auto f = std::make_unique<VerifiedFile>(s.folder, *e);
    if (!f->open()) return Outcome::Write;
    bool exceeded = false;
    const bool ok = source([&](const char* data, size_t n) {
        if (f->write(data, n)) return true;
        exceeded = true;
        return false;
    });
    // Tested before ok, because a source stopped by the sink may report failure as well, and that
    // would otherwise pass for a broken transfer.
    if (exceeded) return Outcome::Content;
    if (!ok) return Outcome::Transfer;
    // A source that reports success but delivered too few bytes is caught here.
    if (!f->finish()) return Outcome::Content;
    ready = std::move(f);
    return Outcome::Done;
}

} // namespace core::release
