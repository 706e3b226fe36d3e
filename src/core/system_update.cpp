/*
 * Moves program files between the update folder on an FTP server and the program's own folder. On
 * the way in, verifiedDownload gathers the signed record, its signature and the version held in
 * the database, and release::prepare decides whether the file may be used. On the way out,
 * publishVersion uploads the files, reads each one back and then sends the signature and the
 * record; recordPublishedVersion is a separate call that updates the database row workstations
 * compare with. Settings supply hosts, folder, keys and library names. UpdateTurn guards a flag
 * shared by the whole process, and the caller must hold a turn itself, as no download here takes
 * one.
 */
#include "core/system_update.h"
#include "platform/settings.h"
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cctype>
#include <sodium.h>

namespace {
QString& programPathOverride()
{
    static QString r;
    return r;
}

net::FtpConfig ftpConfigFor(const QString& host)
{
    const platform::Settings& s = platform::appSettings();
    net::FtpConfig c;
    c.host = host;
    c.port = s.value(QStringLiteral("puerto_ftp"), 21).toInt();
    c.user = s.ftpAccount.user;
    c.password = s.ftpAccount.password;
    c.ca = s.tlsCa;
    // Only the setting's wish; ftpDownloads can still turn it on for the internet host.
    c.tlsRequired = s.value(QStringLiteral("tls_ftp_requerido"), false).toBool();
    // A stalled update server ends the transfer after a few seconds without a byte.
    c.stalledS = kStalledS;
    return c;
}

QString remote(const QString& name)
{
    const QString folder = core::ftpFolder();
    // With folder "brezal", "a.dll" becomes "brezal/a.dll"; with a blank setting the name is used
    // alone.
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// A small file of the update folder, whole, refusing more than limit bytes.
QByteArray smallDownload(net::Ftp& ftp, const QString& name, qint64 limit)
{
    QByteArray b;
    bool large = false;
    const net::FtpResult r = ftp.download(remote(name), [&](const char* d, size_t n) {
        // Checked before appending, so the buffer never grows past the limit: with 90 bytes held
        // and a limit of 100, a chunk of 20 ends the transfer.
        if (b.size() + qint64(n) > limit) {
            large = true;
            return false;
        }
        b.append(d, qsizetype(n));
        return true;
    });
    // A failed transfer, an oversized file and an empty file all give an empty result, so callers
    // cannot tell them apart.
    return r.ok && !large ? b : QByteArray();
}

bool& inProgress()
{
    // A plain bool without a lock, so turns must be taken and asked about on one thread.
    static bool b = false;
    return b;
}

QByteArray key()
{
    return core::release::publicKey(
        platform::appSettings().value(QStringLiteral("clave_publica_actualizacion")).toString());
}
} // namespace

namespace core {

QString programPath()
{
    return programPathOverride().isEmpty() ? QCoreApplication::applicationFilePath() : programPathOverride();
}

QString programFolder() { return QFileInfo(programPath()).absolutePath(); }

void setProgramPath(const QString& path) { programPathOverride() = path; }

QStringList libraries(QStringList* rejected)
{
    QStringList r;
    // A comma-separated value reads back as a list from the INI file.
    const QString content =
        platform::appSettings().value(QStringLiteral("librerias")).toStringList().join(QLatin1Char(','));
    // Blank parts are dropped, while order and duplicates are kept: "a.dll, ,b.dll" gives a.dll
    // and b.dll.
    for (const QString& n : content.split(QLatin1Char(','))) {
        const QString name = n.trimmed();
        if (name.isEmpty()) continue;
        // Only files of the program's own folder: a name with folder parts is refused.
        if (release::plainName(name))
            r << name;
        else if (rejected)
            *rejected << name;
    }
    return r;
}

QString librariesNotice(const QStringList& rejected)
{
    return QStringLiteral("El ajuste \"librerias\" tiene nombres que no son de un archivo de la carpeta del programa "
                          "y no se usan: ")
           + rejected.join(QStringLiteral(", "));
}

QString publishedVersion(db::Query& q)
{
    q.sql(QStringLiteral("SELECT version FROM versionsis WHERE app = :app LIMIT 1"));
    q.param(":app", QStringLiteral("nubra"));
    q.open();
    const QString v = q.eof() ? QString() : q.field("version").str();
    q.close();
    return v;
}

QString ftpFolder()
{
    return platform::appSettings().value(QStringLiteral("carpeta_ftp"), QStringLiteral("brezal")).toString().trimmed();
}

net::FtpConfig ftpDownloads(const QString& servidor)
{
    const platform::Settings& s = platform::appSettings();
    // The test for an empty setting matters: without it an empty servidor would equal an unset
    // internet host and count as internet.
    const bool internet = !s.internetServer.isEmpty() && servidor == s.internetServer;
    net::FtpConfig c = ftpConfigFor(internet ? s.internetServer : s.ftpLanServer);
    // Over the internet the account would cross networks no one of the group
    // keeps: TLS with the certificate verified, whatever tls_ftp_requerido
    // says, as for the database connections over that host.
    if (internet) c.tlsRequired = true;
    return c;
}

net::FtpConfig ftpPublishing() { return ftpConfigFor(platform::appSettings().ftpLanServer); }

release::Outcome verifiedDownload(net::Ftp& ftp, db::Query& group, const QString& name, const QString& folder,
                                  std::unique_ptr<release::VerifiedFile>& ready, const net::Ftp::Progress& progress)
{
    // The request sets what the server offers beside what this program knows of itself: its key,
    // file name, libraries and running version.
    release::Request s;
    s.key = key();
    s.name = name;
    s.program = QFileInfo(programPath()).fileName();
    s.libraries = libraries();
    s.folder = folder;
    s.running = release::programVersion();
    // Without a key nothing could be checked, so the record, signature and version are not
    // fetched. prepare still runs and gives the outcome.
    if (!s.key.isEmpty()) {
        s.record = smallDownload(ftp, release::kRecordCaption, release::kMaxRecord);
        s.signature = smallDownload(ftp, release::kSignatureName, release::kMaxSignature);
        // Comes from the group database and not from the update folder, so prepare has a second
        // source to compare the record with.
        s.version = publishedVersion(group);
    }
    // The file's download is passed as a callback, which leaves it to prepare when to run it and
    // where the bytes go.
    return release::prepare(
        s, [&](const release::Sink& sink) { return ftp.download(remote(name), sink, progress).ok; }, ready);
}

UpdateTurn::UpdateTurn() : granted_(!inProgress())
{
    if (granted_) inProgress() = true;
}

UpdateTurn::~UpdateTurn()
{
    // Only the granted turn clears the flag. If a refused one did, a third could start while the
    // first was still running.
    if (granted_) inProgress() = false;
}

bool updateInProgress() { return inProgress(); }

LibraryCheck missingLibraries()
{
    const QString folder = programFolder();
    release::removeTemporaries(folder);
    LibraryCheck r;
    for (const QString& name : libraries(&r.rejected))
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name)) r.missing << name;
    return r;
}

bool fetchLibrary(net::Ftp& ftp, db::Query& group, const QString& name, const net::Ftp::Progress& progress)
{
    std::unique_ptr<release::VerifiedFile> ready;
    // ready is touched only after Done; with other outcomes it may hold nothing.
    return verifiedDownload(ftp, group, name, programFolder(), ready, progress) == release::Outcome::Done
           && ready->install(false);
}

bool requiere_actualizacion(db::Query& q, const QString& runningVersion)
{
    q.sql(QStringLiteral("SELECT version, urgent FROM versionsis WHERE app = :app LIMIT 1"));
    q.param(":app", QStringLiteral("nubra"));
    q.open();
    // Any difference counts, not just a newer version: running 2.1 against an urgent 2.0 also
    // answers true. Without a row the answer is false.
    const bool r = !q.eof() && q.field("version").str() != runningVersion && q.field("urgent").integer() == 1;
    q.close();
    return r;
}

QByteArray readSigningSeed(QString* refusal)
{
    const QString path = platform::appSettings().value(QStringLiteral("clave_firma_actualizacion")).toString();
    if (path.isEmpty()) return {};
    // Whoever may read the seed signs releases; whoever may change it chooses the key.
    platform::TrustedFile f = platform::readTrustedFile(path, QStringLiteral("El archivo de la clave de firma"),
                                                        QStringLiteral("una clave secreta"), 200);
    if (!f.refusal.isEmpty()) {
        if (refusal) *refusal = f.refusal;
        return {};
    }
    // From here on a malformed seed gives an empty result and leaves *refusal untouched; only
    // readTrustedFile's own refusal fills it.
    QByteArray hex = f.bytes.trimmed();
    // The key's text is wiped once it is no longer needed, here and again for hex below. The
    // returned seed is left to the caller.
    sodium_memzero(f.bytes.data(), size_t(f.bytes.size()));
    QByteArray seed;
    // The seed is 32 bytes, so the file must hold exactly 64 hex digits apart from surrounding
    // white space.
    if (hex.size() == 2 * crypto_sign_SEEDBYTES) {
        bool hexa = true;
        // QByteArray::fromHex skips invalid characters silently, so one bad digit would otherwise
        // give a shorter seed.
        for (char c : hex) hexa = hexa && std::isxdigit(static_cast<unsigned char>(c));
        if (hexa) seed = QByteArray::fromHex(hex);
    }
    sodium_memzero(hex.data(), size_t(hex.size()));
    return seed;
}

namespace {
// One file into the update folder: under a temporary name, read back and
// compared by SHA-256, then renamed into place.
bool uploadVerified(net::Ftp& ftp, const QString& local, const QString& name, const net::Ftp::Progress& progress,
                    release::Entry* upload = nullptr)
{
    qint64 size = 0;
    // The digest and size of the local file are taken first, as the measure for what the server
    // returns.
    const QByteArray digest = release::fileSha256(local, &size);
    if (digest.isEmpty()) return false;
    const QString temporaryPath = remote(release::kTemporaryPrefix + name);
    if (!ftp.upload(temporaryPath, local, progress)) return false;
    release::Sha256 h;
    qint64 bytesRead = 0;
    const bool readBack = ftp.download(temporaryPath,
                                       [&](const char* d, size_t n) {
                                           bytesRead += qint64(n);
                                           // Stops as soon as the server sends more than was
                                           // uploaded.
                                           if (bytesRead > size) return false;
                                           h.update(d, n);
                                           return true;
                                       })
                              .ok;
    // The rename is tried last, once size and digest agree, so the final name never receives bytes
    // that failed the comparison. A failed rename also removes the temporary file.
    if (!readBack || bytesRead != size || h.result() != digest || !ftp.rename(temporaryPath, remote(name))) {
        ftp.remove(temporaryPath);
        return false;
    }
    if (upload) *upload = release::Entry{digest, size, name};
    return true;
}

bool uploadBytes(net::Ftp& ftp, const QByteArray& bytes, const QString& name)
{
    QTemporaryFile f;
    // The flush is needed because uploadVerified opens the file again by name; f must live until
    // that returns, since its destructor deletes the file.
    if (!f.open() || f.write(bytes) != bytes.size() || !f.flush()) return false;
    return uploadVerified(ftp, f.fileName(), name, {});
}
} // namespace

bool publishVersion(net::Ftp& ftp, const QString& version, const QByteArray& seed, const net::Ftp::Progress& progress)
{
    const QString folder = programFolder();
    // The program goes first, because acceptableName below takes names.first() as the program's
    // name.
    QStringList names{QFileInfo(programPath()).fileName()};
    for (const QString& n : libraries())
        if (QFileInfo::exists(folder + QLatin1Char('/') + n) && !names.contains(n)) names << n;

    release::Record r;
    r.version = version;
    for (const QString& n : names) {
        if (!release::acceptableName(n, names.first(), libraries())) return false;
        // The record names exactly the bytes that were read back from the server.
        release::Entry e;
        // A failure here leaves the files already renamed in place on the server, but the record
        // there is not replaced.
        if (!uploadVerified(ftp, folder + QLatin1Char('/') + n, n, progress, &e)) return false;
        r.files.push_back(e);
    }
    const QByteArray content = release::writeRecord(r);
    const QByteArray sig = release::signature(content, seed);
    if (sig.isEmpty()) return false;
    // Sent only after all the files are in place, and the record only after its signature went up.
    return uploadBytes(ftp, sig, release::kSignatureName) && uploadBytes(ftp, content, release::kRecordCaption);
}

void recordPublishedVersion(db::Query& q, const QString& version, bool urgent)
{
    // An UPDATE alone: when versionsis has no row for the program, nothing is written and no error
    // is raised here.
    q.sql(QStringLiteral("UPDATE versionsis SET version = :version, fecha = :fecha, urgent = :urgent "
                         "WHERE app = :app"));
    q.param(":version", version);
    q.param(":fecha", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    q.param(":urgent", urgent ? 1 : 0);
    q.param(":app", QStringLiteral("nubra"));
    q.exec();
}

} // namespace core
