/*
 * Shows a log window that compares the running version with the one in versionsis and, when they
 * differ, uploads the program and records the new version. Showing the dialog starts the timer,
 * and its first tick does the whole job, writing progress to the memo. A missing signing seed or a
 * failed upload ends the job before the database is touched, so versionsis does not name a version
 * whose upload failed.
 */
#include "core/frm_version.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/frm_update.h"
#include "core/sesion.h"
#include "core/system_update.h"
#include "platform/ui/guard.h"
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QShowEvent>
#include <QVBoxLayout>
#include <sodium.h>

TFVersion* FVersion = nullptr;

TFVersion::TFVersion(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FVersion"));
    setWindowTitle(QStringLiteral("Registra programa"));
    setModal(true);
    resize(460, 300);
    auto* v = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    v->addWidget(Memo1);
    Button1 = new QPushButton(QStringLiteral("Salir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    v->addWidget(Button1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    ui::connect(Timer1, &QTimer::timeout, this, &TFVersion::Timer1Timer);
    ui::connect(Button1, &QPushButton::clicked, this, &TFVersion::Button1Click);
}

void TFVersion::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Show events sent by the window system, such as restoring a minimised window, must not
        // start the check again.
        if (!e->spontaneous()) FormShow();
    });
}

void TFVersion::textLine(const QString& content) { Memo1->appendPlainText(content); }

void TFVersion::FormShow()
{
    Memo1->setPlainText(QStringLiteral("Sistema Nubra "));
    textLine(QStringLiteral("Versión actual ") + sesion.version_sistema);
    textLine(QString());
    Timer1->start();
}

void TFVersion::Timer1Timer()
{
    // The timer repeats every 2000 ms, so without this stop the check would run again.
    Timer1->stop();
    textLine(QStringLiteral("Consultando la versión."));
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT version FROM versionsis WHERE app = :app LIMIT 1"));
    q.param(":app", QStringLiteral("nubra"));
    q.open();
    const QString published = q.eof() ? QString() : q.field("version").str();
    q.close();

    // This tests equality, not order: an older running version also goes on to upload, and so does
    // a missing row, which reads as an empty string.
    if (published == sesion.version_sistema) {
        textLine(QStringLiteral("Es la misma Versión."));
    } else {
        QApplication::beep();
        QString refusal;
        QByteArray seed = core::readSigningSeed(&refusal);
        if (seed.isEmpty()) {
            textLine(refusal.isEmpty() ? QStringLiteral("No se encontró la clave de firma.") : refusal);
        } else {
            textLine(QStringLiteral("Cargando al ftp."));
            // The inner block destroys the progress window and the connection before the result is
            // logged.
            bool ok = false;
            {
                net::Ftp ftp(core::ftpPublishing());
                core::ProgressWindow progressWindow(
                    this, QStringLiteral("Cargando ") + QFileInfo(core::programPath()).fileName(), true);
                ok = core::publishVersion(ftp, sesion.version_sistema, seed, progressWindow.progress());
            }
            sodium_memzero(seed.data(), size_t(seed.size()));
            if (!ok) {
                textLine(QStringLiteral("Error al cargar al ftp."));
            } else {
                textLine(QStringLiteral("Correcto..."));
                textLine(QStringLiteral("Actualizando Base de Datos."));
                const QStringList& args = f_menu_principal->argumentList;
                // value(1) gives an empty string when there is no second argument. With none, the
                // version is recorded as not urgent; with "urgente", as urgent; with other text,
                // the row is left alone.
                const QString segundo = args.value(1);
                if (args.size() < 2 || segundo == QLatin1String("urgente"))
                    core::recordPublishedVersion(q, sesion.version_sistema, segundo == QLatin1String("urgente"));
                textLine(QStringLiteral("Correcto..."));
            }
        }
    }
    textLine(QStringLiteral("Fin."));
    QApplication::beep();
}

void TFVersion::Button1Click() { close(); }
