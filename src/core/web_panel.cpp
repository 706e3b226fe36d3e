/*
 * Sends two forms to the web panel and interprets the replies: a CURP lookup and the creation of a
 * mailbox. Both post through net::HttpForm::panel() and compare the trimmed reply with a fixed
 * text by way of answerIs. The lookup hands text back to the caller, the creation only a yes or
 * no.
 */
#include "core/web_panel.h"
#include "platform/net/http_form.h"

namespace core::panel_web {

namespace {

// A reply as compared: without surrounding blanks and line breaks.
bool answerIs(const QString& reply, const QString& expected) { return reply.trimmed() == expected; }

} // namespace

QString lookUpCurp(const PersonaCurp& p)
{
    const QString reply = net::HttpForm::panel().post(QStringLiteral("/panel/generacurp.php"),
                                                      {{QStringLiteral("primerapellido"), p.paternal},
                                                       {QStringLiteral("segundoapellido"), p.maternal},
                                                       {QStringLiteral("nombre"), p.nombre},
                                                       {QStringLiteral("dianacimiento"), p.dia},
                                                       {QStringLiteral("mesnacimiento"), p.mes},
                                                       {QStringLiteral("anionacimiento"), p.anio},
                                                       {QStringLiteral("sexo"), p.sexo},
                                                       {QStringLiteral("entidadnacimiento"), p.estado}});
    // Only the exact not-found sentence is replaced by the display text. Any other reply, even an
    // empty one, is returned untrimmed, so a result is not necessarily a CURP.
    return answerIs(reply, QStringLiteral("Curp no encontrado.")) ? QStringLiteral("CURP NO ENCONTRADO!!!") : reply;
}

// Anything but TRUE gives false, and the panel's own wording is dropped. The surnames must arrive
// already joined, since they go out as a single field.
bool createMailbox(const Mailbox& b)
{
    const QString reply = net::HttpForm::panel().post(QStringLiteral("/panel/alta_alumno_vexor.php"),
                                                      {{QStringLiteral("nombre"), b.nombre},
                                                       {QStringLiteral("apell"), b.surnames},
                                                       {QStringLiteral("email"), b.usuario},
                                                       {QStringLiteral("passmail"), b.password},
                                                       {QStringLiteral("domain"), b.dominio}});
    return answerIs(reply, QStringLiteral("TRUE"));
}

} // namespace core::panel_web
