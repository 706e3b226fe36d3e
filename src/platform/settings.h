#pragma once
// Settings of the installation: one INI file (path from NUBRA_SETTINGS, else the
// platform's application-config folder). Secrets live only in that file, which
// must be readable by its owner alone; they are never logged or shown.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace platform {

struct Account {
    QString user;
    QString password;
};

struct Settings {
    QString path;
    QString lanServer;      // database server on the school network (dotted IPv4)
    QString internetServer; // the same server from the internet
    QString ftpLanServer;   // update server
    int puertoBd = 3306;
    int connectTimeoutMs = 2000; // bounded connect time of the host probe
    // The database connections' limits (seconds): the wait for one answer and
    // to send, and the silence before TCP keepalive probes the server.
    int readTimeoutSec = 120;
    int writeTimeoutSec = 120;
    int keepAliveSec = 15;
    QString tlsCa; // CA file for the database connections
    bool tlsRequired = false;
    Account databaseAccount;  // school, main, group and company databases
    Account surveyAccount;    // survey database
    Account invoicingAccount; // invoicing database
    Account ftpAccount;       // update folder

    // Any other key, for the screens that have settings of their own: as read
    // at load, never read from the file again.
    QVariant value(const QString& key, const QVariant& def = {}) const;

    static QString defaultPath();
    // Reads the file once through readTrustedFile() and keeps its values.
    // Throws errors::Refused (its text names the file or folder and how to
    // mend it) when it refuses the file, holding passwords as its secret, or a
    // CA certificate file the values name (tls_ca, [panel] ca,
    // [correo_notificaciones] ca). Those are read once too: their values then
    // name a private copy in memory of the bytes checked, which the
    // connections open instead (an empty copy for a missing file, so no
    // connection trusts a file that appears later).
    static Settings load(const QString& path = defaultPath());

private:
    QVariantMap values_;
};

// A file the program takes its orders from (the settings, the release signing
// key, a CA certificate), read through one open: the bytes read are those of
// the file checked, and the path is not opened again.
struct TrustedFile {
    bool found = false; // a regular file was opened and read
    bool othersMayRead = false;
    QByteArray bytes;
    QString refusal; // why it may not be used, in a sentence that names it and the fix; then nothing was read
    // While found: the path walked, every link followed, through folders
    // only the running account and root may change; it names the file checked.
    QString resolved;
};

// Reads path, walking it from the root one folder at a time and following
// links, refusing when another account than the running one or root owns the
// file (or whatever else is under its name), a folder passed or a link
// followed; when others, or a group other than the running account's own
// private group (its primary group, with no other member and no other
// account's primary group), may write the file or a folder passed (a sticky
// folder such as /tmp excepted: there only an entry's owner may rename or
// remove it, and every entry passed is the running account's or root's); or,
// when the file holds a secret (`secret` names it, empty for none), when
// others may read it. A file or folder that does not exist, or an own entry
// that is no regular file, is not found, not refused. `file` opens the
// sentence ("El archivo de ajustes"). At most maxBytes are read (-1: all).
TrustedFile readTrustedFile(const QString& path, const QString& file, const QString& secret = {}, qint64 maxBytes = -1);

// The same check of a file the program starts (the time-clock program),
// reading nothing: start it by `resolved`. `again` closes the refusal's
// sentence (" y vuelva a intentarlo.").
TrustedFile checkTrustedFile(const QString& path, const QString& file, const QString& again);

// The settings of this run, loaded on first use.
Settings& appSettings();
// Loads them again (after NUBRA_SETTINGS changed, in tests).
void reloadSettings();

} // namespace platform
