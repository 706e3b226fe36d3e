#pragma once
// Settings of the installation: one INI file (path from NUBRA_SETTINGS, else the
// platform's application-config folder). Secrets live only in that file, which
// must be readable by its owner alone; they are never logged or shown.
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

    // Any other key, for the screens that have settings of their own.
    QVariant value(const QString& key, const QVariant& def = {}) const;

    static QString defaultPath();
    // Throws errors::Refused (its text names the file and how to mend it) when
    // untrustedFile() refuses it, holding passwords as its secret.
    static Settings load(const QString& path = defaultPath());
};

// Why a file the program takes its orders from (the settings, the release
// signing key) may not be used, in a sentence that names it and the fix:
// another account than the running one or root owns it, group or others may
// write it, or, when it holds a secret (`secret` names it, empty for none),
// read it. Empty when it may be used, or does not exist. `file` opens the
// sentence ("El archivo de ajustes").
QString untrustedFile(const QString& path, const QString& file, const QString& secret);

// The settings of this run, loaded on first use.
Settings& appSettings();
// Loads them again (after NUBRA_SETTINGS changed, in tests).
void reloadSettings();

} // namespace platform
