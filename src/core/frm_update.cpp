#include "core/frm_update.h"
#include "core/actualiza_sistema.h"
#include "core/frm_menu_principal.h"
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
bool reemplazable(const QString& programa)
{
    if (!QFileInfo(programa).isFile()) return false;
    QTemporaryFile prueba(QFileInfo(programa).absolutePath() + QLatin1Char('/') + core::actualizacion::kPrefijoTemporal
                          + QStringLiteral("XXXXXX"));
    return prueba.open();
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

void TFupdate::linea(const QString& texto)
{
    Memo1->appendPlainText(texto);
}

void TFupdate::errorDescarga()
{
    linea(QStringLiteral("Error renombrando programa"));
    linea(QStringLiteral("No se descargo correctamente el programa"));
    linea(QStringLiteral("Intente descargarlo de nuevo"));
}

void TFupdate::BitBtn1Click()
{
    using namespace core::actualizacion;
    // The kept copy belongs to the update that downloads: a click reached
    // during a download (its progress handles events) starts nothing.
    const TurnoActualizacion turno;
    if (!turno.concedido()) return;
    BitBtn1->setEnabled(false);
    const auto habilita = qScopeGuard([this] { BitBtn1->setEnabled(true); });
    Memo1->setPlainText(QStringLiteral("Conectandose al Servisor"));
    linea(QStringLiteral("Buscando actualización..."));

    const QString programa = core::ruta_programa();
    const QString carpeta = core::carpeta_programa();
    const QString anterior = programa + QStringLiteral(".001");
    if (QFileInfo::exists(anterior)) {
        if (QFile::remove(anterior)) linea(QStringLiteral("Renombrando programa"));
        else ui::notice(QStringLiteral("Salga y vuelva a entrar al sistema"));
    }
    if (!reemplazable(programa)) return;   // the updater stays open
    limpia_temporales(carpeta);

    linea(QStringLiteral("Iniciando descarga..."));
    std::unique_ptr<ArchivoVerificado> listo;
    Resultado r;
    {
        net::Ftp ftp(core::ftp_descargas());
        VentanaProgreso ventana(this, QStringLiteral("Descargando ") + QFileInfo(programa).fileName());
        r = core::descarga_verificada(ftp, QFileInfo(programa).fileName(), carpeta, listo, ventana.progreso());
    }
    if (r == Resultado::VersionNoPublicada) {
        // Nothing was downloaded nor touched: the program goes on as it is.
        const QString publicada = core::version_publicada();
        const QString aviso = QStringLiteral("La actualización del servidor no es la versión publicada (%1): no se instaló.")
                                  .arg(publicada.isEmpty() ? QStringLiteral("ninguna") : publicada);
        linea(aviso);
        ui::error(aviso, QStringLiteral("Actualiza sistema"));
        return;
    }
    linea(QStringLiteral("Fin de la descarga..."));
    ui::notice(QStringLiteral("Se va a cerrar el sistema automaticamene y vuelva a entrar"));

    if (r == Resultado::Listo && listo->instala(true)) {
        if (!QProcess::startDetached(programa, {})) {
            // The new program cannot run: the previous one goes back in place.
            if (::rename(QFile::encodeName(anterior).constData(), QFile::encodeName(programa).constData()) == 0)
                errorDescarga();
        }
    } else {
        listo.reset();   // removes the temporary file; the program was never touched
        errorDescarga();
    }
    accept();
    f_menu_principal->close();
}
