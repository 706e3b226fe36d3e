/*
 * Chooses the database server and prepares the program's connections for it. Tdm's constructor
 * probes the candidates once, keeps the chosen host in sesion.servidor and builds each
 * connection's parameters from it and the settings. The school and company connections start
 * without a database name and get one from pointAtUnit when a unit is chosen. Audit entries go
 * through the school connection, so pointAtUnit also decides which log they land in.
 */
#include "core/conexiones.h"
#include "core/audit_log.h"
#include "core/sesion.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include <QDebug>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

Tdm* dm = nullptr;

namespace core {

// Takes numeric IPv4 addresses only: inet_pton resolves no names, so a host name counts as closed.
// A negative timeoutMs would make poll wait without limit.
bool puerto_abierto(const QString& address, int port, int timeoutMs)
{
    in_addr addr{};
    if (::inet_pton(AF_INET, address.trimmed().toLatin1().constData(), &addr) != 1) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(quint16(port));
    sa.sin_addr = addr;
    bool open = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        open = true;
    } else if (errno == EINPROGRESS) {
        // Bounded wait: an address that swallows the connect must not hold the start.
        pollfd p{fd, POLLOUT, 0};
        // A timeout (0) or an interrupted wait (-1) counts as closed.
        if (::poll(&p, 1, timeoutMs) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            // A refused connect also makes the socket ready, so readiness alone proves nothing;
            // SO_ERROR holds the real outcome, 0 when connected.
            open = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return open;
}

// Tries the school network first, then this machine. The internet server is returned unprobed as
// the last resort, so the result may be unreachable, or empty when that setting is. With both
// probes timing out the call lasts about twice timeoutMs.
QString chooseServer(const QString& lanServer, const QString& internetServer, int port, int timeoutMs)
{
    if (!lanServer.isEmpty() && puerto_abierto(lanServer, port, timeoutMs)) return lanServer;
    if (puerto_abierto(QStringLiteral("127.0.0.1"), port, timeoutMs)) return QStringLiteral("localhost");
    return internetServer;
}

} // namespace core

Tdm::Tdm(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    DataModuleCreate();
}

db::ConnectionParams Tdm::parameters(const QString& database, bool databaseAccount) const
{
    const platform::Settings& s = platform::appSettings();
    db::ConnectionParams p;
    p.host = sesion.servidor;
    p.port = s.puertoBd;
    p.database = database;
    p.user = s.databaseAccount.user;
    p.password = s.databaseAccount.password;
    (void)databaseAccount;
    p.readTimeoutSec = s.readTimeoutSec;
    p.writeTimeoutSec = s.writeTimeoutSec;
    p.keepAliveSec = s.keepAliveSec;
    p.tlsCaFile = s.tlsCa;
    // Over the internet the server always proves itself (the system's CAs
    // when no CA file is set), and nothing travels in the clear.
    p.tlsRequired = s.tlsRequired || (!s.internetServer.isEmpty() && sesion.servidor == s.internetServer);
    return p;
}

void Tdm::DataModuleCreate()
{
    const platform::Settings& s = platform::appSettings();
    // Must come before the parameters() calls below, which read sesion.servidor for the host and
    // the TLS decision.
    sesion.servidor = core::chooseServer(s.lanServer, s.internetServer, s.puertoBd, s.connectTimeoutMs);

    CONEXION_COLEGIO.setParams(parameters(QString()));
    CONEXION_PRINCIPAL.setParams(parameters(QStringLiteral("aulario")));
    CONEXION_KVR.setParams(parameters(QStringLiteral("kvr")));
    Conexion_Brezal_Emp.setParams(parameters(QString()));
    // The survey and invoicing databases share host, timeouts and TLS with the rest but log in
    // with accounts of their own.
    db::ConnectionParams enc = parameters(QStringLiteral("encuestaorvanta"));
    enc.user = s.surveyAccount.user;
    enc.password = s.surveyAccount.password;
    CONEXION_LIME_SURVEY.setParams(enc);
    db::ConnectionParams fac = parameters(QStringLiteral("facturacion"));
    fac.user = s.invoicingAccount.user;
    fac.password = s.invoicingAccount.password;
    Facturacion.setParams(fac);
}

void Tdm::pointAtUnit(const QString& homoclave, const QString& companyDatabase)
{
    CONEXION_COLEGIO.setDatabase(schoolDatabase(homoclave));
    Conexion_Brezal_Emp.setDatabase(companyDatabase);
}

// Inside a transaction a failed entry throws, so the caller can roll back its rows together with
// the entry. Outside one there is no open work to undo, so a database error only leaves a warning
// and the user's operation goes on.
void Tdm::log(const QString& modulo, const QString& document, const QString& moveType)
{
    if (CONEXION_COLEGIO.inTransaction()) {
        core::writeAuditEntry(CONEXION_COLEGIO, sesion.username, modulo, document, moveType);
        return;
    }
    try {
        core::writeAuditEntry(CONEXION_COLEGIO, sesion.username, modulo, document, moveType);
    } catch (const db::Error&) {
        qWarning().noquote() << "audit entry not written:" << modulo << moveType
                             << errors::detail(std::current_exception());
    }
}
