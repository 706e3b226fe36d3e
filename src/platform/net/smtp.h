#pragma once
// Sending one mail message over SMTP: one connection per message, optional
// STARTTLS (required when asked, certificate verified against the given CA
// file or the system's) and optional login. Failures are thrown as net::Error
// with one of the three texts below. Nothing of the exchange is traced.
#include "platform/net/error.h"
#include "platform/net/mime.h"
#include <QString>

namespace net {

struct SmtpServer {
    QString host;
    int port = 587;
    QString user; // empty: no login
    QString password;
    bool startTls = true; // STARTTLS required; false: plain connection
    QString caFile;       // empty: the system's CA store
    int connectTimeoutMs = 6000;
    int totalTimeoutMs = 60000; // the whole exchange
};

inline const QString kConnectError = QStringLiteral("Error al conectar con el servidor.");
inline const QString kSendError = QStringLiteral("Error al enviar el mensaje.");
inline const QString kDisconnectError = QStringLiteral("Error al desconectar del servidor.");

class Smtp {
public:
    // Sends the message to every address of m.to. Throws net::Error:
    // kConnectError (connection, TLS, certificate, no answer in time),
    // kSendError (login, sender, recipients, data; a CR or LF in an address
    // or the subject, refused before connecting).
    static void send(const SmtpServer& server, const MailMessage& m);
};

} // namespace net
