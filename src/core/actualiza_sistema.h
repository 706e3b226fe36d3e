#pragma once
// The update routines of the program: where the update folder is, the library
// check of "Entrar", the urgent-update question, the verified download of one
// file of the update folder and the publication of a release.
#include "core/actualizacion.h"
#include "platform/net/ftp.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace core {

// The running program's file, and its folder (where its companion files live).
QString ruta_programa();
QString carpeta_programa();
// Tests run another file as "the program"; empty goes back to the real one.
void fija_ruta_programa(const QString& ruta);

// Setting librerias: the companion files beside the program (comma-separated).
// Only plain file names of the program's folder count; the others go to
// rechazados, when given.
QStringList librerias(QStringList* rechazados = nullptr);
// The message that names the setting and the names it refuses.
QString aviso_librerias(const QStringList& rechazados);
// The version of "nubra" published in versionsis; empty without a row.
QString version_publicada();

} // namespace core

// Seconds without a byte after which an update transfer is abandoned.
inline constexpr int kEstancadoS = 5;

namespace core {

// Setting carpeta_ftp: the update folder on the server.
QString carpeta_ftp();
// Downloads: the internet host when the session works over it, otherwise the
// update server of the school network. Releases always use the latter.
net::FtpConfig ftp_descargas();
net::FtpConfig ftp_publicacion();

} // namespace core

// The progress window of the transfers, captioned "Descargando"; with
// transcurrido it also shows the elapsed time. Cancel stops the transfer.
// Neither copied nor moved: progreso() hands out callbacks bound to this object.
class VentanaProgreso {
public:
    explicit VentanaProgreso(QWidget* parent, const QString& texto, bool transcurrido = false);
    ~VentanaProgreso();
    VentanaProgreso(const VentanaProgreso&) = delete;
    VentanaProgreso& operator=(const VentanaProgreso&) = delete;
    net::Ftp::Progreso progreso();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace core {

// The record and its signature of the update folder, then the file nombre
// verified into carpeta. On Listo, listo holds it ready to install.
actualizacion::Resultado descarga_verificada(net::Ftp& ftp, const QString& nombre, const QString& carpeta,
                                             std::unique_ptr<actualizacion::ArchivoVerificado>& listo,
                                             const net::Ftp::Progreso& progreso = {});

} // namespace core

// One update or library check at a time: their downloads handle events, so a
// second click could start another inside the first. A turn is granted only
// while no other is held; the refused one must do nothing.
class TurnoActualizacion {
public:
    TurnoActualizacion();
    ~TurnoActualizacion();
    TurnoActualizacion(const TurnoActualizacion&) = delete;
    TurnoActualizacion& operator=(const TurnoActualizacion&) = delete;
    bool concedido() const { return concedido_; }

private:
    bool concedido_;
};

namespace core {

// An update or a library check is running.
bool actualizacion_en_curso();

// "Entrar": each companion file missing beside the program is announced,
// fetched and installed only when the signed record vouches for it.
void verifica_librerias();

// The first versionsis row of "nubra" differs from the running version and is urgent.
bool requiere_actualizacion();

// The signing seed (32 bytes) from the file the setting clave_firma_actualizacion
// names; empty when it is missing, unreadable, malformed or open to others.
QByteArray lee_semilla_firma();

// Uploads the program and the companion files present beside it, each under a
// temporary name, read back and compared, then renamed; the signed record goes
// last. false when any step failed.
bool publica_version(net::Ftp& ftp, const QString& version, const QByteArray& semilla,
                     const net::Ftp::Progreso& progreso = {});

} // namespace core
