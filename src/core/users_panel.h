#pragma once
// The web-panel side of the users screen: which requests bring the panel in
// line with the boxes, their paths, fields and success texts, and the reply test.
#include "platform/net/http_form.h"
#include <QString>
#include <vector>

namespace core {

enum class PanelRequest { CreateMailbox, DeleteMailbox, DeleteDeruna };

// "Actualizar": the mailbox row first, then the DERUNA row; both may ask for
// CreateMailbox, which is then sent twice.
std::vector<PanelRequest> updateRequests(bool mail, bool emailSaved, bool deruna, bool derunaSaved);

QString requestPath(PanelRequest p);
QString requestSucceeded(PanelRequest p);

// What crear_correo sends, in order.
struct MailboxCreation {
    QString nombre, paternalSurname, maternalSurname, email, passmail, domain, puesto, depto, tipo;
    bool deruna = false;
};

net::FormFields createMailboxFields(const MailboxCreation& a);
// What the two removals send: the user name, the domain and the DERUNA flag.
net::FormFields withdrawalFields(const QString& username, const QString& domain, bool deruna);

// A panel reply means success when it is "TRUE" once surrounding blanks and line breaks are removed.
bool panelAnswerOk(const QString& reply);

} // namespace core
