#pragma once
// The data module: the six database connections of the program and the shared
// query objects on them, the host choice at start and the audit log.
#include "platform/db/query.h"
#include <QObject>
#include <QString>

namespace core {

// True when a TCP connection to address:port opens within timeoutMs.
bool puerto_abierto(const QString& address, int port, int timeoutMs);

// The host every connection uses: the LAN server when its port answers, else
// this workstation's server ("localhost") when it answers, else the internet
// host (not probed).
QString chooseServer(const QString& lanServer, const QString& internetServer, int port, int timeoutMs);

} // namespace core

class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr); // runs DataModuleCreate

    db::Connection CONEXION_COLEGIO{QStringLiteral("CONEXION_COLEGIO"), db::OnLostConnection::Rerun};
    db::Connection CONEXION_PRINCIPAL{QStringLiteral("CONEXION_PRINCIPAL"), db::OnLostConnection::Rerun};
    db::Connection CONEXION_KVR{QStringLiteral("CONEXION_KVR"), db::OnLostConnection::Rerun};
    db::Connection Conexion_Brezal_Emp{QStringLiteral("Conexion_Brezal_Emp"), db::OnLostConnection::Report};
    db::Connection CONEXION_LIME_SURVEY{QStringLiteral("CONEXION_LIME_SURVEY"), db::OnLostConnection::Report};
    db::Connection Facturacion{QStringLiteral("Facturacion"), db::OnLostConnection::Report};

    // School database.
    db::Query q1{CONEXION_COLEGIO}, q2{CONEXION_COLEGIO}, q3{CONEXION_COLEGIO};
    db::Query QClass{CONEXION_COLEGIO}, QL{CONEXION_COLEGIO}, QMenu{CONEXION_COLEGIO};
    db::Query qreservado{CONEXION_COLEGIO};
    // Main database.
    db::Query q4{CONEXION_PRINCIPAL}, q6{CONEXION_PRINCIPAL}, qreservado2{CONEXION_PRINCIPAL};
    // Group database.
    db::Query query_kvr1{CONEXION_KVR}, query_kvr2{CONEXION_KVR}, qreservado3{CONEXION_KVR};
    // Company database.
    db::Query QBrz{Conexion_Brezal_Emp}, QBrz2{Conexion_Brezal_Emp};
    // Survey database.
    db::Query qa{CONEXION_LIME_SURVEY}, qb{CONEXION_LIME_SURVEY}, qreservado4{CONEXION_LIME_SURVEY};
    // Invoicing database (read only).
    db::Query Qf{Facturacion};

    void DataModuleCreate();

    // Points the school and company connections at a unit's databases.
    void pointAtUnit(const QString& homoclave, const QString& companyDatabase);
    // Connection parameters for a database of the school group's server.
    db::ConnectionParams parameters(const QString& database, bool databaseAccount = true) const;

    // Appends an audit entry to the current school's log. Inside a save's
    // transaction it is one of its statements, and its failure fails the save.
    // Outside one it follows a save that is done and told: a failure then is
    // kept in the program's log, never shown after the save's success.
    void log(const QString& modulo, const QString& document, const QString& moveType);

    static QString schoolDatabase(const QString& homoclave) { return QStringLiteral("aulario_") + homoclave; }
};

extern Tdm* dm;
