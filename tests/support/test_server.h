#pragma once
// A real MariaDB server for one test process: private data folder, loopback
// port, the program's accounts and every database of schema/. Started on first
// use from a copy of a data folder made once per build (the schema loaded
// there), stopped when the process ends; a process that dies takes its server
// with it.
#include "platform/db/connection.h"
#include "support/printers.h"
#include <QString>
#include <QStringList>

namespace testsupport {

class TestServer {
public:
    static TestServer& instance();

    int port() const { return port_; }
    const QString& dir() const { return dir_; }
    QString user() const { return QStringLiteral("nubra"); }
    QString password() const { return password_; }
    QString surveyUser() const { return QStringLiteral("encuesta"); }
    QString invoicingUser() const { return QStringLiteral("facturacion"); }

    // Schools of the test group: code and company database.
    static QStringList schools() { return {QStringLiteral("TST:brz_tst"), QStringLiteral("DOS:brz_dos")}; }

    void start(const QStringList& extraOptions = {});
    void stop();
    void restart(const QStringList& extraOptions = {});
    bool running() const { return running_; }

    // Runs SQL text as the server's administrator, statements separated as
    // the command-line client separates them (DELIMITER lines included).
    // Throws std::runtime_error on the first failing statement.
    void sql(const QString& text, const QString& database = QString());
    // Empties every table of the test databases and resets their counters.
    void resetData();

    db::ConnectionParams params(const QString& database) const;
    // The same account for fixtures and set-up statements (a million rows
    // loaded, indexes built): they are not the program's statements, and run
    // without its read and write limits, however busy the machine.
    db::ConnectionParams fixtureParams(const QString& database) const;

    // Writes a settings file pointing at this server and makes it this run's
    // settings (NUBRA_SETTINGS). extra: more "key=value" lines.
    QString writeSettings(const QStringList& extra = {}, const QString& lanAddress = QString());

    ~TestServer();

private:
    TestServer();
    QString script(const QStringList& args, const QByteArray& input = {});
    void startOnFreePort();
    QString dir_;
    int port_ = 0;
    QString password_;
    bool running_ = false;
    QStringList options_;
};

// A free TCP port on 127.0.0.1.
int freePort();

} // namespace testsupport
