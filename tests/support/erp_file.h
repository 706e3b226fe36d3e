#pragma once
// A Firebird file of the ERP stand-in for one test binary, opened by the
// embedded engine: a folder of its own and a FIREBIRD_LOCK folder of its own
// (set for this process before its first attachment), removed at exit. Made
// with isql-fb from tests/data/erp/erp.sql and the given scripts.
#include "platform/erp/database.h"
#include <QString>
#include <QStringList>

namespace testsupport {

// Creates (again, when it exists) the file `name` and returns its parameters.
// scripts: further files, relative to tests/data/erp, loaded after the tables.
erp::Params erpFile(const QString& name, const QStringList& scripts = {QStringLiteral("rows.sql")});

// Runs isql-fb over `sqlText` against an existing file (test set-up only).
void erpSql(const erp::Params& p, const QString& sqlText);

// A Firebird server of the test's own on a free loopback port, serving the
// files erpFile() makes: a root folder of its own (its configuration, its
// security database with the SYSDBA account, its lock folder) beside the
// system's engine and plugins. Ended with the object.
class ErpServer {
public:
    // Current: the SRP login, wire encryption when the client asks for it.
    // Legacy: as a server older than Firebird 3, the legacy login only (the
    // password's DES hash) and the wire never encrypted.
    enum class Login { Current, Legacy };
    explicit ErpServer(Login login = Login::Current);
    ~ErpServer();
    ErpServer(const ErpServer&) = delete;
    ErpServer& operator=(const ErpServer&) = delete;

    // `file` (from erpFile()) through this server.
    erp::Params params(const erp::Params& file) const;
    // SIGSTOP: the server answers nothing more, as one whose network went
    // away (its system still acknowledges what is sent); resume() lets it go on.
    void pause();
    void resume();
    // SIGKILL: the server is gone, its connections closed; start() starts it again.
    void kill();
    void start();

private:
    QString root_;
    int port_ = 0;
    qint64 pid_ = 0;
};

} // namespace testsupport
