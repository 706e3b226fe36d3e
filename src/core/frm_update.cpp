#include "core/frm_update.h"
#include "core/frm_menu_principal.h"
#include "core/system_update.h"
#include "platform/ui/messages.h"
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTemporaryFile>
#include <QVBoxLayout>

TFupdate* Fupdate = nullptr;

namespace {
// Whether the program's file may be replaced: it exists and a file can be
// created beside it (the replacement is a rename inside that folder).
bool replaceable(const QString& program)
{
    if (!QFileInfo(program).isFile()) return false;
    QTemporaryFile test(QFileInfo(program).absolutePath() + QLatin1Char('/') + core::release::kTemporaryPrefix
                        + QStringLiteral("XXXXXX"));
    return test.open();
}
} // namespace

TFupdate::TFupdate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fupdate"));
    setWindowTitle(QStringLiteral("Actualiza sistema"));
    setModal(true);
    resize(460, 300);
    auto* v = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    v->addWidget(Memo1);
    BitBtn1 = new QPushButton(QStringLiteral("Actualizar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    v->addWidget(BitBtn1);
    ui::connect(BitBtn1, &QPushButton::clicked, this, &TFupdate::BitBtn1Click);
}

void TFupdate::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (e->spontaneous()) return;
        Memo1->setPlainText(QStringLiteral("\nPara Actualizarel sistema dar  click en el boton \"Actualizar\""));
    });
}

void TFupdate::textLine(const QString& content) { Memo1->appendPlainText(content); }

void TFupdate::downloadError()
{
    textLine(QStringLiteral("Error renombrando programa"));
    textLine(QStringLiteral("No se descargo correctamente el programa"));
    textLine(QStringLiteral("Intente descargarlo de nuevo"));
}

void TFupdate::BitBtn1Click()
{
    using namespace core::release;
    // The kept copy belongs to the update that downloads: a click reached
    // during a download (its progress handles events) starts nothing.
    const core::UpdateTurn shift;
    if (!shift.granted()) return;
    BitBtn1->setEnabled(false);
    const auto reenable = qScopeGuard([this] { BitBtn1->setEnabled(true); });
    Memo1->setPlainText(QStringLiteral("Conectandose al Servisor"));
    textLine(QStringLiteral("Buscando actualización..."));

    const QString program = core::programPath();
    const QString folder = core::programFolder();
    const QString anterior = program + QStringLiteral(".001");
    if (QFileInfo::exists(anterior)) {
        if (QFile::remove(anterior))
            textLine(QStringLiteral("Renombrando programa"));
        else
            ui::notice(QStringLiteral("Salga y vuelva a entrar al sistema"));
    }
    if (!replaceable(program)) return; // the updater stays open
    removeTemporaries(folder);

    textLine(QStringLiteral("Iniciando descarga..."));
    std::unique_ptr<VerifiedFile> ready;
    Outcome r;
    {
        net::Ftp ftp(core::ftpDownloads());
        core::ProgressWindow topWindow(this, QStringLiteral("Descargando ") + QFileInfo(program).fileName());
        r = core::verifiedDownload(ftp, QFileInfo(program).fileName(), folder, ready, topWindow.progress());
    }
    if (r == Outcome::NotPublishedVersion) {
        // Nothing was downloaded nor touched: the program goes on as it is.
        const QString published = core::publishedVersion();
        const QString notice =
            QStringLiteral("La actualización del servidor no es la versión publicada (%1): no se instaló.")
                .arg(published.isEmpty() ? QStringLiteral("ninguna") : published);
        textLine(notice);
        ui::error(notice, QStringLiteral("Actualiza sistema"));
        return;
    }
    textLine(QStringLiteral("Fin de la descarga..."));
    ui::notice(QStringLiteral("Se va a cerrar el sistema automaticamene y vuelva a entrar"));

    if (r == Outcome::Done && ready->install(true)) {
        if (!QProcess::startDetached(program, {})) {
            // The new program cannot run: the previous one goes back in place.
            if (::rename(QFile::encodeName(anterior).constData(), QFile::encodeName(program).constData()) == 0)
                downloadError();
        }
    } else {
        ready.reset(); // removes the temporary file; the program was never touched
        downloadError();
    }
    accept();
    f_menu_principal->close();
}
