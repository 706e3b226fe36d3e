#pragma once
// The hidden utility form of the notification mail: the HTML template
// Memocorreo and sending a message over SMTP with STARTTLS and login (the
// messages' plain text turns into HTML by core::StringToHtml). Mail settings:
// [correo_notificaciones] of the settings.
#include "core/text_routines.h"
#include <QDialog>
#include <QPlainTextEdit>
#include <QString>

class Tfrmfunciones : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmfunciones(QWidget* parent = nullptr);

    // The template: a fixed page with one "<contenido>" placeholder; its image
    // and link addresses come from the settings.
    QPlainTextEdit* Memocorreo;

    // Wraps content in the template and mails it to mail from the
    // notification mailbox. Errors of enviarmensaje pass through.
    void enviacorreo(const QString& content, const QString& mail);
    // One HTML message to recipient and the configured second recipient. Throws
    // net::Error: "Error al conectar con el servidor.", "Error al enviar el mensaje.".
    void enviarmensaje(const QString& user, const QString& password, const QString& message, const QString& recipient,
                       const QString& subject, const QString& sHost);

public slots:
    void FormCreate();

private:
    void loadTemplate();
};

extern Tfrmfunciones* frmfunciones;
