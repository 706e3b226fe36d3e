#pragma once
// The update routines of the program: where the update folder is, what the
// library check of "Entrar" fetches, the urgent-update question, the verified
// download of one file of the update folder and the publication of a release.
// No windows and no globals: the screens pass the group database's query and
// the session's values, and show what these return.
#include "core/release_record.h"
#include "platform/db/query.h"
#include "platform/net/ftp.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace core {

// The running program's file, and its folder (where its companion files live).
QString programPath();
QString programFolder();
// Tests run another file as "the program"; empty goes back to the real one.
void setProgramPath(const QString& path);

// Setting librerias: the companion files beside the program (comma-separated).
// Only plain file names of the program's folder count; the others go to
// `rejected`, when given.
QStringList libraries(QStringList* rejected = nullptr);
// The message that names the setting and the names it refuses.
QString librariesNotice(const QStringList& rejected);
// The version of "nubra" published in versionsis (group database); empty without a row.
QString publishedVersion(db::Query& group);

} // namespace core

// Seconds without a byte after which an update transfer is abandoned.
inline constexpr int kStalledS = 5;

namespace core {

// Setting ftpFolder: the update folder on the server.
QString ftpFolder();
// Downloads: the internet host when the session's server (`servidor`) is it,
// otherwise the update server of the school network. Releases always use the
// latter. Over the internet host TLS is always required (certificate
// verified); on the school network the setting tls_ftp_requerido asks for it.
net::FtpConfig ftpDownloads(const QString& servidor);
net::FtpConfig ftpPublishing();

// The record and its signature of the update folder, the published version
// from group, then the file name verified into folder. On Done, ready holds
// it ready to install. A record older than this program is never installed.
release::Outcome verifiedDownload(net::Ftp& ftp, db::Query& group, const QString& name, const QString& folder,
                                  std::unique_ptr<release::VerifiedFile>& ready,
                                  const net::Ftp::Progress& progress = {});

// One update or library check at a time: their downloads handle events, so a
// second click could start another inside the first. A turn is granted only
// while no other is held; the refused one must do nothing.
class UpdateTurn {
public:
    UpdateTurn();
    ~UpdateTurn();
    UpdateTurn(const UpdateTurn&) = delete;
    UpdateTurn& operator=(const UpdateTurn&) = delete;
    bool granted() const { return granted_; }

private:
    bool granted_;
};

// An update or a library check is running.
bool updateInProgress();

// The library check of "Entrar": the names of the setting librerias that are
// refused (see libraries()), and the companion files missing beside the
// program, in the setting's order. Stale temporary files of an interrupted
// update are removed first.
struct LibraryCheck {
    QStringList rejected;
    QStringList missing;
};
LibraryCheck missingLibraries();
// One missing companion file fetched and installed, only when the signed
// record vouches for it; whether it was installed.
bool fetchLibrary(net::Ftp& ftp, db::Query& group, const QString& name, const net::Ftp::Progress& progress = {});

// The first versionsis row of "nubra" (read with group) differs from the
// running version and is urgent.
bool requiere_actualizacion(db::Query& group, const QString& runningVersion);

// The signing seed (32 bytes) from the file the setting clave_firma_actualizacion
// names, read once through platform::readTrustedFile; empty when it is
// missing, unreadable or malformed, or when that refuses it: then *refusal
// says why and how to mend it.
QByteArray readSigningSeed(QString* refusal = nullptr);

// Uploads the program and the companion files present beside it, each under a
// temporary name, read back and compared, then renamed; the signed record goes
// last. false when any step failed.
bool publishVersion(net::Ftp& ftp, const QString& version, const QByteArray& seed,
                    const net::Ftp::Progress& progress = {});

// The published version in the "nubra" row of versionsis (group database),
// dated today; urgent makes the workstations update at once. Throws db::Error.
void recordPublishedVersion(db::Query& q, const QString& version, bool urgent);

} // namespace core
