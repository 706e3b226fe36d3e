/*
 * Works out what to ask of the web panel and how to word it, without sending anything itself.
 * updateRequests turns the difference between wanted and saved flags into an ordered list; each
 * entry then gives its path and success text, and the field builders supply the form. The panel's
 * reply is judged by panelAnswerOk.
 */
#include "core/users_panel.h"

namespace core {

// Compares each wanted flag with its saved one; equal pairs add nothing, so an unchanged account
// gives an empty list. With mail false but saved, and deruna true but not saved, the result is
// DeleteMailbox followed by CreateMailbox.
std::vector<PanelRequest> updateRequests(bool mail, bool emailSaved, bool deruna, bool derunaSaved)
{
    std::vector<PanelRequest> r;
    if (mail && !emailSaved) r.push_back(PanelRequest::CreateMailbox);
    if (!mail && emailSaved) r.push_back(PanelRequest::DeleteMailbox);
    if (deruna && !derunaSaved) r.push_back(PanelRequest::CreateMailbox);
    if (!deruna && derunaSaved) r.push_back(PanelRequest::DeleteDeruna);
    return r;
}

QString requestPath(PanelRequest p)
{
    switch (p) {
    case PanelRequest::CreateMailbox: return QStringLiteral("/panel/alta_coordinacion_vexor.php");
    case PanelRequest::DeleteMailbox: return QStringLiteral("/panel/bajas_coordinacion_vexor.php");
    case PanelRequest::DeleteDeruna: return QStringLiteral("/panel/elimina_deruna_vexor.php");
    }
    // Reached only by a value outside the enumeration; a new enumerator needs its own case or it
    // gets an empty path.
    return {};
}

QString requestSucceeded(PanelRequest p)
{
    switch (p) {
    case PanelRequest::CreateMailbox: return QStringLiteral("Correo Generado con éxito");
    case PanelRequest::DeleteMailbox: return QStringLiteral("Correo Eliminado con éxito");
    case PanelRequest::DeleteDeruna: return QStringLiteral("DERUNA Eliminado con éxito");
    }
    return {};
}

static QString siNo(bool b) { return b ? QStringLiteral("SI") : QStringLiteral("NO"); }

// The surnames travel as one field joined by a space, so an empty maternal surname leaves a
// trailing space.
net::FormFields createMailboxFields(const MailboxCreation& a)
{
    return {{QStringLiteral("nombre"), a.nombre},
            {QStringLiteral("apell"), a.paternalSurname + QLatin1Char(' ') + a.maternalSurname},
            {QStringLiteral("email"), a.email},
            {QStringLiteral("passmail"), a.passmail},
            {QStringLiteral("domain"), a.domain},
            {QStringLiteral("puesto"), a.puesto},
            {QStringLiteral("depto"), a.depto},
            {QStringLiteral("deruna"), siNo(a.deruna)},
            {QStringLiteral("tipo"), a.tipo}};
}

net::FormFields withdrawalFields(const QString& username, const QString& domain, bool deruna)
{
    return {{QStringLiteral("email"), username},
            {QStringLiteral("domain"), domain},
            {QStringLiteral("deruna"), siNo(deruna)}};
}

// The comparison is case-sensitive: "TRUE\n" passes, while "true" or an empty reply does not.
bool panelAnswerOk(const QString& reply) { return reply.trimmed() == QLatin1String("TRUE"); }

} // namespace core
