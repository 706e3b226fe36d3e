/*
 * Checks how a signed record decides whether a received file may replace a program on disk. The
 * smaller tests take the steps singly: the record's text form, signing from a seed, allowed names,
 * version order and the clearing of temporary files. The verification table joins them: prepare
 * takes a Request and a source of bytes, reports an Outcome and hands over a VerifiedFile only for
 * Done, and install on that object makes the replacement. Each table case works in its own
 * temporary directory, so no file carries over to the next.
 */
#include "core/release_record.h"
#include "support/files.h"
#include "support/hashes.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

using namespace core::release;
using testsupport::readFile;
using testsupport::sha256;
using testsupport::writeFile;

namespace {

// A new random pair for each object. It signs by calling libsodium directly, so the table checks
// signatures against the library itself and not against the project's own signing function.
struct KeyPair {
    QByteArray pk, sk;
    KeyPair()
    {
        // sodium_init returns 1 when the library is already initialised, so only a negative value
        // is a failure. It must run before keys are made.
        if (sodium_init() < 0) throw std::runtime_error("sodium");
        unsigned char p[crypto_sign_PUBLICKEYBYTES], s[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(p, s);
        // The size is passed explicitly because a key may contain zero bytes, which would cut
        // short a copy made from a C string.
        pk = QByteArray(reinterpret_cast<char*>(p), sizeof p);
        sk = QByteArray(reinterpret_cast<char*>(s), sizeof s);
    }
    QByteArray signature(const QByteArray& m) const
    {
        unsigned char sig[crypto_sign_BYTES];
        // The length pointer may be null because a detached signature has the fixed size
        // crypto_sign_BYTES.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(m.constData()),
                             static_cast<unsigned long long>(m.size()),
                             reinterpret_cast<const unsigned char*>(sk.constData()));
        return QByteArray(reinterpret_cast<char*>(sig), sizeof sig);
    }
};

// The bytes, in pieces of 7, as a transfer would hand them over.
SourceFolder pieces(const QByteArray& b, bool* cut = nullptr)
{
    // The bytes are captured by value, so the returned source may outlive the argument; cut is
    // only a pointer, so its target must still exist when the source runs.
    return [b, cut](const Sink& sink) {
        // The last piece holds the remainder: 17 bytes go out as 7, 7 and 3. Empty content never
        // calls the sink and still returns true.
        for (qsizetype i = 0; i < b.size(); i += 7)
            if (!sink(b.constData() + i, size_t(qMin<qsizetype>(7, b.size() - i)))) {
                // A sink that returns false ends the transfer; cut lets the caller tell this from
                // a source that ran to its end.
                if (cut) *cut = true;
                return false;
            }
        return true;
    };
}

} // namespace

TEST(UpdateRecord, RecordRoundTripAndMalformedRecords)
{
    Record r;
    r.version = QStringLiteral("1.2026.01.01");
    r.files.push_back({sha256("a"), 1, QStringLiteral("nubra")});
    // The space in the name checks that a name runs to the end of its line instead of stopping at
    // the first blank.
    r.files.push_back({sha256("bc"), 2, QStringLiteral("lib uno.so")});
    const auto back = readRecord(writeRecord(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, r.version);
    // ASSERT, because the lines below index the second file.
    ASSERT_EQ(back->files.size(), 2u);
    EXPECT_EQ(back->files[1].name, QStringLiteral("lib uno.so"));
    EXPECT_EQ(back->files[1].sha256, sha256("bc"));
    EXPECT_EQ(back->files[1].size, 2);

    const QByteArray hex = sha256("a").toHex();
    // Each text breaks one rule of the format; the last repeats a name, which would leave two
    // entries for one file. One bad line rejects the whole record.
    for (const QByteArray& bad : {QByteArray(hex + " 1 nubra\n"),                          // no version
                                  QByteArray("version 1\n" + hex + " x nubra\n"),          // size
                                  QByteArray("version 1\n" + hex.left(10) + " 1 nubra\n"), // digest
                                  QByteArray("version 1\n" + hex + " 1\n"),                // no name
                                  QByteArray("version 1\n" + hex + " 1 a\n" + hex + " 1 a\n")})
        EXPECT_FALSE(readRecord(bad)) << bad.toStdString();
}

TEST(UpdateRecord, SigningWithASeedVerifiesWithItsPublicKey)
{
    // The same seed gives both the signature and the public key, so the pair must match; a
    // signature from a seed of other bytes must fail against that key.
    const QByteArray seed(32, '\x07');
    const QByteArray m("version 9\n");
    EXPECT_TRUE(verifiedRecord(m, signature(m, seed), publicKeyOfSeed(seed)));
    EXPECT_FALSE(verifiedRecord(m, signature(m, QByteArray(32, '\x08')), publicKeyOfSeed(seed)));
    EXPECT_EQ(publicKey(QString::fromLatin1(publicKeyOfSeed(seed).toHex())), publicKeyOfSeed(seed));
    // Text that isn't a key in hex gives an empty array, the value the table below reports as
    // NoKey.
    EXPECT_TRUE(publicKey(QStringLiteral("zz")).isEmpty());
}

TEST(UpdateRecord, NamesThatMayBeInstalled)
{
    // The list itself contains two names with a path, so their refusal below shows that being
    // listed isn't enough.
    const QStringList libs{QStringLiteral("libuno.so"), QStringLiteral("../fuera"), QStringLiteral("sub/lib")};
    EXPECT_TRUE(acceptableName(QStringLiteral("nubra"), QStringLiteral("nubra"), libs));
    EXPECT_TRUE(acceptableName(QStringLiteral("libuno.so"), QStringLiteral("nubra"), libs));
    EXPECT_FALSE(acceptableName(QStringLiteral("otro"), QStringLiteral("nubra"), libs));
    EXPECT_FALSE(acceptableName(QStringLiteral("../fuera"), QStringLiteral("nubra"), libs));
    EXPECT_FALSE(acceptableName(QStringLiteral("sub/lib"), QStringLiteral("nubra"), libs));
    // The empty name equals the empty program name and is still refused.
    EXPECT_FALSE(acceptableName(QString(), QString(), libs));
}

// Every way a file can fail its check, against one good case: only the good one
// installs; the others leave the program byte-identical and no temporary file.
TEST(UpdateRecord, VerificationTable)
{
    // keys is the pair whose public half the requests carry; other only supplies a well-formed
    // signature by the wrong signer.
    const KeyPair keys, other;
    const QByteArray old("#!/bin/sh\necho viejo\n");
    const QByteArray newValue("#!/bin/sh\necho nuevo, version dos\n");
    Record r;
    r.version = QStringLiteral("2");
    r.files.push_back({sha256(newValue), newValue.size(), QStringLiteral("prog")});
    // Recorded here and also listed among the request's libraries, so only the slash in its name
    // can cause BadName.
    r.files.push_back({sha256(newValue), newValue.size(), QStringLiteral("sub/prog")});
    const QByteArray record = writeRecord(r);
    const QByteArray signedRecord = keys.signature(record);
    QByteArray changed = newValue;
    // Changes one byte and keeps the length, so the size check can't notice it and the digest has
    // to.
    changed[5] = 'X';
    QByteArray edited = record;
    // Edited after signedRecord was made, so the old signature no longer covers these bytes.
    edited.replace("version 2", "version 3");
    // A signed record of a candidate version, older in its numbers than this program.
    Record rc = r;
    rc.version = QStringLiteral("1.2013.01.01-rc");
    const QByteArray rcRecord = writeRecord(rc);
    const QByteArray rcSigned = keys.signature(rcRecord);

    struct Case {
        const char* name;
        QByteArray record, signature, key, details;
        QString dataFile;
        Outcome expected;
        // The defaults let a case pass the version checks: the published version equals the
        // record's, and 1.9 is older than 2. Cases that name other values aim at those checks.
        QString published = QStringLiteral("2"); // the version in versionsis
        QString running = QStringLiteral("1.9"); // this program's
    };
    // With 2 published and 10 running the result is OlderThanRunning, although as text "10" sorts
    // before "2". Equal versions still give Done, so the running release can be installed again.
    const std::vector<Case> cases = {
        {"good record", record, signedRecord, keys.pk, newValue, "prog", Outcome::Done},
        {"a byte of the file changed", record, signedRecord, keys.pk, changed, "prog", Outcome::Content},
        {"record edited after signing", edited, signedRecord, keys.pk, newValue, "prog", Outcome::BadSignature},
        {"another key", record, other.signature(record), keys.pk, newValue, "prog", Outcome::BadSignature},
        {"no signature", record, QByteArray(), keys.pk, newValue, "prog", Outcome::NoRecord},
        {"no public key", record, signedRecord, QByteArray(), newValue, "prog", Outcome::NoKey},
        {"file larger than recorded", record, signedRecord, keys.pk, newValue + "extra bytes", "prog",
         Outcome::Content},
        {"file shorter than recorded", record, signedRecord, keys.pk, newValue.left(10), "prog", Outcome::Content},
        {"file not in the record", record, signedRecord, keys.pk, newValue, "libuno.so", Outcome::NotInRecord},
        {"a name with a slash", record, signedRecord, keys.pk, newValue, "sub/prog", Outcome::BadName},
        {"a valid record of another version than the published", record, signedRecord, keys.pk, newValue, "prog",
         Outcome::NotPublishedVersion, QStringLiteral("3")},
        {"no version published", record, signedRecord, keys.pk, newValue, "prog", Outcome::NotPublishedVersion,
         QString()},
        {"the published record, older than this program", record, signedRecord, keys.pk, newValue, "prog",
         Outcome::OlderThanRunning, QStringLiteral("2"), QStringLiteral("10")},
        {"the published record, of this program's version", record, signedRecord, keys.pk, newValue, "prog",
         Outcome::Done, QStringLiteral("2"), QStringLiteral("2")},
        {"the published record of a version with a suffix", rcRecord, rcSigned, keys.pk, newValue, "prog",
         Outcome::Incomparable, QStringLiteral("1.2013.01.01-rc"), QStringLiteral("1.2014.08.08")},
        {"this program's version with a suffix", record, signedRecord, keys.pk, newValue, "prog", Outcome::Incomparable,
         QStringLiteral("2"), QStringLiteral("1.2014.08.08-dev")},
        {"this program's version empty", record, signedRecord, keys.pk, newValue, "prog", Outcome::Incomparable,
         QStringLiteral("2"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString prog = dir.filePath(QStringLiteral("prog"));
        writeFile(prog, old);
        // Makes the program executable, so that the permission comparison after install has
        // something to lose.
        QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Request s{c.record,
                  c.signature,
                  c.key,
                  c.dataFile,
                  QStringLiteral("prog"),
                  {QStringLiteral("libuno.so"), QStringLiteral("sub/prog")},
                  dir.path(),
                  c.published,
                  c.running};
        bool cut = false;
        std::unique_ptr<VerifiedFile> ready;
        EXPECT_EQ(prepare(s, pieces(c.details, &cut), ready), c.expected);
        if (c.expected == Outcome::Done) {
            ASSERT_TRUE(ready);
            ASSERT_TRUE(ready->install(true));
            EXPECT_EQ(readFile(prog), newValue);
            EXPECT_EQ(readFile(prog + ".001"), old);
            // The mask keeps the owner and user bits of QFile's permissions and leaves out group
            // and others.
            EXPECT_EQ(QFile::permissions(prog) & 0x7700, QFile::permissions(prog + ".001") & 0x7700);
        } else {
            EXPECT_FALSE(ready);
            EXPECT_EQ(readFile(prog), old);
            EXPECT_FALSE(QFile::exists(prog + ".001"));
        }
        // The record says 34 bytes and the source offers 45. The fifth piece brings the total to
        // 35, so the sink has to refuse instead of accepting everything and failing only on the
        // digest.
        if (QByteArray(c.name) == "file larger than recorded") {
            EXPECT_TRUE(cut);
        }
        // Done leaves the program and its .001 copy, any other outcome just the program. Hidden
        // files are counted so that a leftover temporary with a leading dot would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.expected == Outcome::Done ? 2 : 1);
    }
}

// Versions compare as dotted numbers; text that is not one, on either side,
// cannot be compared (and so is never taken for a newer release).
TEST(UpdateRecord, VersionOrderComparesDottedNumbersOnly)
{
    using O = VersionOrder;
    struct Case {
        const char* a;
        const char* b;
        O order;
    };
    // Parts compare as numbers: 9 is below 10 in the third place, though as text it would come
    // after. Equal versions are NotOlder. An empty part, a suffix or even a trailing space makes
    // the pair Incomparable, whichever side it is on.
    const Case cases[] = {
        {"1.2014.08.07", "1.2014.08.08", O::Older},
        {"1.2014.08.08", "1.2014.08.08", O::NotOlder},
        {"1.2014.9.30", "1.2014.10.01", O::Older},
        {"1.2014.10.01", "1.2014.9.30", O::NotOlder},
        {"1.2014", "1.2014.0.1", O::Older},
        {"bench", "1.2014.08.08", O::Incomparable},
        {"1.2014.08.08", "x1.2014", O::Incomparable},
        {"1.2014.08.07-prueba", "1.2014.08.08", O::Incomparable},
        {"1.2013.01.01-rc", "1.2014.08.08", O::Incomparable},
        {"1.2013.01.01", "1.2014.08.08-dev", O::Incomparable},
        {"1.2015.01.01", "1.2014.08.08-dev", O::Incomparable},
        {"1..2", "1.0", O::Incomparable},
        {"1.2014.08.08 ", "1.2014.08.08", O::Incomparable},
        {"", "1.2014.08.08", O::Incomparable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionOrder(QLatin1String(c.a), QLatin1String(c.b)), c.order) << c.a << " / " << c.b;
}

TEST(UpdateRecord, StaleTemporaryFilesAreRemoved)
{
    QTemporaryDir dir;
    // Carries the prefix and should go; prog lacks it and must stay.
    writeFile(dir.filePath(kTemporaryPrefix + "abc123"), "x");
    writeFile(dir.filePath(QStringLiteral("prog")), "y");
    removeTemporaries(dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("prog")});
}
