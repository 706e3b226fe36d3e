#pragma once
// A real three-node MariaDB Galera cluster for one test process
// (scripts/cluster): each node its own server on 127.0.0.1, every node started
// from a copy of a seeded data folder made once per build (the schema loaded
// there), so no node needs a full state transfer. Started on first use; the
// nodes (and any added one) end with the process, however it ends.
#include "platform/db/connection.h"
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

class TestCluster {
public:
    static constexpr int kNodes = 3;
    static TestCluster& instance();

    int port(int node) const; // node 1..3
    // The nodes of the DIR: three, and those added since.
    int nodeCount() const { return int(ports_.size()); }
    const QString& dir() const { return dir_; }
    db::ConnectionParams params(int node, const QString& database) const;

    // Statements on one node through the program's account, one per item.
    void exec(int node, const QString& database, const QStringList& statements) const;
    QStringList rows(int node, const QString& database, const QString& select) const;
    QString value(int node, const QString& database, const QString& select) const;

    // kill -9 of a node; its start again (it recovers its position and
    // catches up by IST), by the scripts of the checkout or by copies of
    // them in `scripts` (cluster, dbserver); and the nodes' state as
    // `cluster status` prints it.
    void kill(int node);
    void restart(int node, const QString& scripts = QString());
    QString status() const;
    // Every node stopped; `cluster start` with no password given (the
    // accounts keep those of the password file): a stopped cluster starts
    // again from the node that is safe to bootstrap, the stopped nodes of a
    // running one join it.
    void stopAll();
    void startAll();
    // The process id in a node's pid file.
    qint64 pid(int node) const;
    // A new node with an empty data folder joins the running cluster (a full
    // state transfer); its number. stop(node) stops one node cleanly.
    int addNode();
    void stop(int node);
    // The password of the program's account kept in the cluster's password
    // file (DIR/node1/passwords).
    QString passwordInFile() const;
    // Waits until every node has applied what was committed anywhere before
    // the call (each node's reads then see it).
    void settle() const;

    // A run of scripts/cluster on this cluster's DIR (args after the command
    // word's DIR, e.g. {"restart", "3"}) as an operator makes it, the accounts
    // keeping the password file's passwords, with the variables of `extra`
    // set too: started now and left running, or run to its end within
    // `timeoutMs` (a run past it is ended, and `finished` says so).
    struct ScriptRun {
        bool finished = false;
        int exitCode = -1;
        QString said; // standard error
        double seconds = 0;
    };
    std::unique_ptr<QProcess> startScript(const QString& command, const QStringList& args = {},
                                          const QProcessEnvironment& extra = {}) const;
    static ScriptRun finish(QProcess& p, int timeoutMs);
    ScriptRun run(const QString& command, const QStringList& args, int timeoutMs,
                  const QProcessEnvironment& extra = {}) const;
    // The process ids of the database servers serving a node's data folder
    // (working in it, or started on it), whatever its pid file says.
    std::vector<qint64> servers(int node) const;

    // CHECKSUM TABLE of the tables on one node, as "table=sum" texts.
    QStringList checksums(int node, const QString& database, const QStringList& tables) const;

    ~TestCluster();
    TestCluster(const TestCluster&) = delete;
    TestCluster& operator=(const TestCluster&) = delete;

private:
    TestCluster();
    // Runs scripts/cluster; without `passwords` the accounts keep the
    // passwords of the cluster's password file.
    QString script(const QStringList& args, bool passwords = true,
                   const QString& program = QStringLiteral(NUBRA_SOURCE_DIR "/scripts/cluster")) const;
    QProcessEnvironment environment(bool passwords) const;
    void readPorts();
    QString dir_;
    QString template_;
    QString password_;
    std::vector<int> ports_;
};

} // namespace testsupport
