#pragma once
// The signed release record of the update folder and the verified installation
// of the files it vouches for. No widgets, no globals: data in, data out.
//
// The record "release.txt" holds a line "version <v>" and one line
// "<sha256 hex> <size> <name>" per file; "release.sig" is the detached Ed25519
// signature of the record's bytes. A file is installed only when the record
// verifies with the public key, its name is allowed, and its size and SHA-256,
// computed while it is written, match. It is written to a temporary file of
// the target folder and renamed over the target, so the target exists at every
// instant and a failed download leaves it untouched.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core::release {

inline const QString kRecordCaption = QStringLiteral("release.txt");
inline const QString kSignatureName = QStringLiteral("release.sig");
// Every temporary file of an update starts with this, so stale ones can be found.
inline const QString kTemporaryPrefix = QStringLiteral(".nubra-tmp-");
// The largest record and signature accepted from the server.
constexpr qint64 kMaxRecord = 1 << 20;
constexpr qint64 kMaxSignature = 64;

// The version this program was built as.
QString programVersion();
// The public key (32 raw bytes) that release records must verify with: the
// setting clave_publica_actualizacion (hex), else the key given to the build.
// Empty when neither holds a valid key: then nothing is ever installed.
QByteArray publicKey(const QString& hexSetting);

struct Entry {
    QByteArray sha256; // 32 raw bytes
    qint64 size = 0;
    QString name;
};

struct Record {
    QString version;
    std::vector<Entry> files;
    const Entry* find(const QString& name) const;
};

// nullopt when a line is malformed or the version line is missing.
std::optional<Record> readRecord(const QByteArray& content);
QByteArray writeRecord(const Record& r);

// The record, only when signature is its valid signature under key.
std::optional<Record> verifiedRecord(const QByteArray& content, const QByteArray& signature, const QByteArray& key);

// A file name of the program's own folder: no folder parts, no control characters.
bool plainName(const QString& name);
// A plain file name that is the program's or one of the companion files.
bool acceptableName(const QString& name, const QString& program, const QStringList& libraries);

// Ed25519 with a 32-byte seed.
QByteArray signature(const QByteArray& content, const QByteArray& seed);
QByteArray publicKeyOfSeed(const QByteArray& seed);

// SHA-256 fed in pieces (OpenSSL's, which uses the processor's SHA instructions).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(const char* data, size_t n);
    QByteArray result(); // 32 raw bytes; once

private:
    void* ctx_;
};

// SHA-256 (raw) of a whole file, read in pieces; empty when it cannot be read.
QByteArray fileSha256(const QString& path, qint64* size = nullptr);

// Removes the temporary files an interrupted update left in folder.
void removeTemporaries(const QString& folder);

// One file of the record being written into its folder. Chunks go to write();
// finish() checks size and digest and readies the file; install() puts it in
// place. Until installed, the temporary file is removed on destruction.
class VerifiedFile {
public:
    VerifiedFile(const QString& folder, const Entry& e);
    ~VerifiedFile();
    VerifiedFile(const VerifiedFile&) = delete;
    VerifiedFile& operator=(const VerifiedFile&) = delete;

    bool open();
    // false (and nothing more is accepted) once the data passes the recorded size
    // or cannot be written.
    bool write(const char* data, size_t n);
    // true when exactly the recorded bytes arrived; flushed to disk, with the
    // permission bits of the file it replaces.
    bool finish();
    // Renames the file over its target. With backup, the previous target is
    // kept first as "<target>.001" (a hard link, a copy where links fail).
    bool install(bool backup);
    void discard();

    QString destination() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    qint64 received_ = 0;
};

enum class Outcome {
    Done,                // verified, ready to install
    NoKey,               // no public key configured
    NoRecord,            // record or signature could not be fetched
    BadSignature,        // the record does not verify (or is malformed)
    NotPublishedVersion, // a valid record, but not of the published version (a replay)
    OlderThanRunning,    // a valid record of the published version, older than this program
    Incomparable,        // the record's version or this program's is not dotted numbers
    BadName,             // the name may not be installed
    NotInRecord,         // the record does not list the file
    Transfer,            // the download failed or was stopped
    Content,             // size or SHA-256 differ from the record
    Write,               // the target folder could not be written
};

// Pushes the file's bytes into the sink; returns false when the transfer
// failed. The sink answers false to stop the transfer.
using Sink = std::function<bool(const char*, size_t)>;
using SourceFolder = std::function<bool(const Sink&)>;

struct Request {
    QByteArray record;     // bytes of release.txt
    QByteArray signature;  // bytes of release.sig
    QByteArray key;        // public key
    QString name;          // file wanted
    QString program;       // the program's file name
    QStringList libraries; // the companion files
    QString folder;        // target folder
    QString version;       // the version published in versionsis; only its record installs
    QString running;       // this program's version: an older record never installs
};

// How version a stands to b, both dotted numbers ("1.2014.08.08"). When either
// is anything else ("1.2014.08.08-rc") they cannot be compared.
enum class VersionOrder { Older, NotOlder, Incomparable };
VersionOrder versionOrder(const QString& a, const QString& b);

// Verifies the record, downloads the file through source into a temporary file
// of the target folder and checks it. On Done, ready holds the file to install.
Outcome prepare(const Request& s, const SourceFolder& source, std::unique_ptr<VerifiedFile>& ready);

} // namespace core::release
