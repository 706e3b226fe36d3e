#pragma once
// The update routines of the program: where the update folder is, the library
// check of "Entrar", the urgent-update question, the verified download of one
// file of the update folder and the publication of a release.
#include "core/actualizacion.h"
#include "platform/db/query.h"
#include "platform/net/ftp.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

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
// The version of "nubra" published in versionsis; empty without a row.
QString publishedVersion();

} // namespace core

// Seconds without a byte after which an update transfer is abandoned.
inline constexpr int kStalledS = 5;

namespace core {

// Setting ftpFolder: the update folder on the server.
QString ftpFolder();
// Downloads: the internet host when the session works over it, otherwise the
// update server of the school network. Releases always use the latter.
net::FtpConfig ftpDownloads();
net::FtpConfig ftpPublishing();

// The progress window of the transfers, captioned "Descargando"; with
// elapsed it also shows the elapsed time. Cancel stops the transfer.
// Neither copied nor moved: progress() hands out callbacks bound to this object.
class ProgressWindow {
public:
    explicit ProgressWindow(QWidget* parent, const QString& content, bool elapsed = false);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    net::Ftp::Progress progress();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The record and its signature of the update folder, then the file name
// verified into folder. On Done, ready holds it ready to install.
release::Outcome verifiedDownload(net::Ftp& ftp, const QString& name, const QString& folder,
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

// "Entrar": each companion file missing beside the program is announced,
// fetched and installed only when the signed record vouches for it.
void verifica_librerias();

// The first versionsis row of "nubra" differs from the running version and is urgent.
bool requiere_actualizacion();

// The signing seed (32 bytes) from the file the setting clave_firma_actualizacion
// names; empty when it is missing, unreadable, malformed or open to others.
QByteArray readSigningSeed();

// Uploads the program and the companion files present beside it, each under a
// temporary name, read back and compared, then renamed; the signed record goes
// last. false when any step failed.
bool publishVersion(net::Ftp& ftp, const QString& version, const QByteArray& seed,
                    const net::Ftp::Progress& progress = {});

// The published version in the "nubra" row of versionsis (group database),
// dated today; urgent makes the workstations update at once. Throws db::Error.
void recordPublishedVersion(db::Query& q, const QString& version, bool urgent);

} // namespace core
