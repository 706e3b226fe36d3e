/*
 * Downloads and publishes the program's update files over FTP, and tells whether an urgent update
 * is pending. For a download, descarga_verificada gathers the public key, the signed record and
 * the version from the database into a request and hands it to actualizacion::prepara with a
 * function that fetches the file; verifica_librerias installs the file only when the result is
 * Listo. Publishing runs the other way: publica_version uploads each file, reads it back, then
 * uploads the signature and the record. A process-wide flag, held through TurnoActualizacion,
 * shows that an update is running while its progress window still handles events.
 */
#include "core/actualiza_sistema.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/settings.h"
#include "platform/ui/messages.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <sodium.h>

namespace {
// An empty path means none was fixed, and ruta_programa then falls back to the running executable;
// fixing an empty path restores that state.
QString& rutaFijada()
{
    static QString r;
    return r;
}

net::FtpConfig ftpEn(const QString& host)
{
    const Settings& s = platform::appSettings();
    net::FtpConfig c;
    c.host = host;
    c.port = s.value(QStringLiteral("puerto_ftp"), 21).toInt();
    c.user = s.cuentaFtp.user;
    c.password = s.cuentaFtp.password;
    c.ca = s.tlsCa;
    // A stalled update server ends the transfer after a few seconds without a byte.
    c.estancadoS = kEstancadoS;
    return c;
}

// With an empty folder setting the bare name is used, without a leading slash that would point at
// the server's root.
QString remoto(const QString& nombre)
{
    const QString carpeta = core::carpeta_ftp();
    return carpeta.isEmpty() ? nombre : carpeta + QLatin1Char('/') + nombre;
}

// A small file of the update folder, whole, refusing more than limite bytes.
QByteArray descargaPequena(net::Ftp& ftp, const QString& nombre, qint64 limite)
{
    QByteArray b;
    bool grande = false;
    const net::FtpResultado r = ftp.descarga(remoto(nombre), [&](const char* d, size_t n) {
        // Tested before appending, so b never grows past limite. With limite 100, 60 bytes held
        // and a block of 50 arriving, 110 is too much and the block is refused; exactly 100 is
        // accepted.
        if (b.size() + qint64(n) > limite) {
            grande = true;
            return false;
        }
        b.append(d, qsizetype(n));
        return true;
    });
    // A failed download, an oversized file and an empty one all give an empty array, so callers
    // cannot tell them apart.
    return r.ok && !grande ? b : QByteArray();
}

bool& enCurso()
{
    static bool b = false;
    return b;
}

QByteArray clave()
{
    return core::actualizacion::clave_publica(platform::appSettings().value(QStringLiteral("clave_publica_actualizacion")).toString());
}
} // namespace

namespace core {

QString ruta_programa()
{
    return rutaFijada().isEmpty() ? QCoreApplication::applicationFilePath() : rutaFijada();
}

QString carpeta_programa()
{
    return QFileInfo(ruta_programa()).absolutePath();
}

void fija_ruta_programa(const QString& ruta)
{
    rutaFijada() = ruta;
}

QStringList librerias(QStringList* rechazados)
{
    QStringList r;
    // A comma-separated value reads back as a list from the INI file.
    const QString texto = platform::appSettings().value(QStringLiteral("librerias")).toStringList().join(QLatin1Char(','));
    // For "a.dll, b.dll,,sub/c.dll" the result is a.dll and b.dll: spaces are trimmed, the empty
    // piece is skipped, and sub/c.dll goes to rechazados, or is dropped when that pointer is null.
    for (const QString& n : texto.split(QLatin1Char(','))) {
        const QString nombre = n.trimmed();
        if (nombre.isEmpty()) continue;
        // Only files of the program's own folder: a name with folder parts is refused.
        if (actualizacion::nombre_plano(nombre)) r << nombre;
        else if (rechazados) *rechazados << nombre;
    }
    return r;
}

QString aviso_librerias(const QStringList& rechazados)
{
    return QStringLiteral("El ajuste \"librerias\" tiene nombres que no son de un archivo de la carpeta del programa "
                          "y no se usan: ") + rechazados.join(QStringLiteral(", "));
}

QString version_publicada()
{
    // query_kvr1 is shared with requiere_actualizacion, so a caller must not be reading from it at
    // this point. No row for the program gives an empty version.
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT version FROM versionsis WHERE app = :app LIMIT 1"));
    q.param(":app", QStringLiteral("nubra"));
    q.open();
    const QString v = q.eof() ? QString() : q.field("version").str();
    q.close();
    return v;
}

QString carpeta_ftp()
{
    return platform::appSettings().value(QStringLiteral("carpeta_ftp"), QStringLiteral("brezal")).toString().trimmed();
}

net::FtpConfig ftp_descargas()
{
    const Settings& s = platform::appSettings();
    // Without the empty test, a blank internet server setting would match a blank session server
    // and select an empty host.
    const bool internet = !s.servidorInternet.isEmpty() && sesion.servidor == s.servidorInternet;
    return ftpEn(internet ? s.servidorInternet : s.servidorFtpLan);
}

net::FtpConfig ftp_publicacion()
{
    return ftpEn(platform::appSettings().servidorFtpLan);
}

} // namespace core

struct VentanaProgreso::Impl {
    QProgressDialog dlg;
    QElapsedTimer reloj;
    QString texto;
    bool transcurrido = false;
    Impl(QWidget* p) : dlg(p) {}
};

VentanaProgreso::VentanaProgreso(QWidget* parent, const QString& texto, bool transcurrido)
    : d(std::make_unique<Impl>(parent))
{
    d->dlg.setObjectName(QStringLiteral("Descargando"));
    d->dlg.setWindowTitle(QStringLiteral("Descargando"));
    d->dlg.setWindowModality(Qt::WindowModal);
    d->dlg.setLabelText(texto);
    d->dlg.setMinimumDuration(500);
    d->dlg.setRange(0, 100);
    d->dlg.setValue(0);
    d->texto = texto;
    d->transcurrido = transcurrido;
    d->reloj.start();
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
VentanaProgreso::~VentanaProgreso() = default;

// The returned function keeps a pointer to this window, so the window must outlive the transfer
// that reports to it.
net::Ftp::Progreso VentanaProgreso::progreso()
{
    // Called from the transfer's own code: nothing it meets goes further.
    return [this](qint64 hechos, qint64 total) {
        return ui::guarded([&] {
        // 150 of 600 bytes sets the bar to 25. The product is worked out in 64 bits and narrowed
        // only afterwards, so large files do not overflow. With an unknown size (total 0) the bar
        // stays where it is.
        if (total > 0) d->dlg.setValue(int(hechos * 100 / total));
        if (d->transcurrido) {
            // 125 seconds reads as 2:05; minutes run on past 59 without turning into hours.
            const qint64 s = d->reloj.elapsed() / 1000;
            d->dlg.setLabelText(QStringLiteral("%1\n%2% - %3:%4")
                                    .arg(d->texto)
                                    .arg(total > 0 ? hechos * 100 / total : 0)
                                    .arg(s / 60)
                                    .arg(s % 60, 2, 10, QLatin1Char('0')));
        }
        // Also while the server sends nothing: the window keeps answering.
        QCoreApplication::processEvents();
        return !d->dlg.wasCanceled();
        }, false);
    };
}

namespace core {

actualizacion::Resultado descarga_verificada(net::Ftp& ftp, const QString& nombre, const QString& carpeta,
                              std::unique_ptr<actualizacion::ArchivoVerificado>& listo, const net::Ftp::Progreso& progreso)
{
    actualizacion::Solicitud s;
    s.clave = clave();
    s.nombre = nombre;
    s.programa = QFileInfo(ruta_programa()).fileName();
    s.librerias = librerias();
    s.carpeta = carpeta;
    // Without a public key the record, the signature and the version are not fetched, and prepara
    // receives them empty.
    if (!s.clave.isEmpty()) {
        s.registro = descargaPequena(ftp, actualizacion::kRegistro, actualizacion::kMaxRegistro);
        s.firma = descargaPequena(ftp, actualizacion::kFirma, actualizacion::kMaxFirma);
        s.version = version_publicada();
    }
    // The file is not collected here: its blocks go straight to the sink that prepara supplies,
    // when prepara calls this function.
    return actualizacion::prepara(s, [&](const actualizacion::Sink& sink) { return ftp.descarga(remoto(nombre), sink, progreso).ok; }, listo);
}

} // namespace core

// Takes the turn only if the flag is free. An object made while another holds it gets concedido_
// false, so the caller must check concedido() before working. The flag is a plain bool without a
// lock, meant for nested calls on one thread.
TurnoActualizacion::TurnoActualizacion() : concedido_(!enCurso())
{
    if (concedido_) enCurso() = true;
}

TurnoActualizacion::~TurnoActualizacion()
{
    // Only the holder clears the flag; otherwise a refused turn would free the one still in
    // progress when it goes out of scope.
    if (concedido_) enCurso() = false;
}

namespace core {

bool actualizacion_en_curso()
{
    return enCurso();
}

void verifica_librerias()
{
    const TurnoActualizacion turno;
    if (!turno.concedido()) return;
    const QString carpeta = carpeta_programa();
    actualizacion::limpia_temporales(carpeta);
    QStringList rechazados;
    const QStringList nombres = librerias(&rechazados);
    if (!rechazados.isEmpty()) ui::error(aviso_librerias(rechazados), QStringLiteral("Aviso"));
    std::unique_ptr<net::Ftp> ftp;
    for (const QString& nombre : nombres) {
        // Only absence counts: a library already in the folder is neither compared nor replaced
        // here.
        if (QFileInfo::exists(carpeta + QLatin1Char('/') + nombre)) continue;
        ui::notice(QStringLiteral("URGENTE!!!, Requiere actualizar unas Librerias ") + nombre);
        // Made at the first missing library and reused for the rest; when nothing is missing, no
        // FTP object is made.
        if (!ftp) ftp = std::make_unique<net::Ftp>(ftp_descargas());
        VentanaProgreso ventana(nullptr, nombre);
        std::unique_ptr<actualizacion::ArchivoVerificado> listo;
        if (descarga_verificada(*ftp, nombre, carpeta, listo, ventana.progreso()) == actualizacion::Resultado::Listo)
            listo->instala(false);
    }
}

bool requiere_actualizacion()
{
    db::Query& q = dm->query_kvr1;
    q.sql(QStringLiteral("SELECT version, urgent FROM versionsis WHERE app = :app LIMIT 1"));
    q.param(":app", QStringLiteral("nubra"));
    q.open();
    // Any difference in version counts, not just a higher one: with 2.1 running, a published 2.0
    // marked urgent also gives true. A missing row gives false.
    const bool r = !q.eof() && q.field("version").str() != sesion.version_sistema && q.field("urgent").integer() == 1;
    q.close();
    return r;
}

QByteArray lee_semilla_firma()
{
    const QString ruta = platform::appSettings().value(QStringLiteral("clave_firma_actualizacion")).toString();
    if (ruta.isEmpty()) return {};
    QFile f(ruta);
    const QFile::Permissions otros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // One permission bit for group or others is enough to refuse the key file: mode 0600 passes,
    // 0640 does not.
    if ((f.permissions() & otros) || !f.open(QIODevice::ReadOnly)) return {};
    QByteArray hex = f.read(200).trimmed();
    QByteArray semilla;
    // A seed is 32 bytes, so exactly 64 hex digits must remain once surrounding spaces and line
    // ends are cut.
    if (hex.size() == 2 * crypto_sign_SEEDBYTES) {
        bool hexa = true;
        // fromHex skips characters that are not hex digits, so a mistyped one would silently give
        // a shorter seed if it were not caught here.
        for (char c : hex) hexa = hexa && std::isxdigit(static_cast<unsigned char>(c));
        if (hexa) semilla = QByteArray::fromHex(hex);
    }
    sodium_memzero(hex.data(), size_t(hex.size()));
    return semilla;
}

namespace {
// One file into the update folder: under a temporary name, read back and
// compared by SHA-256, then renamed into place.
bool subeVerificado(net::Ftp& ftp, const QString& local, const QString& nombre, const net::Ftp::Progreso& progreso,
                   actualizacion::Entrada* subida = nullptr)
{
    qint64 tamano = 0;
    const QByteArray digest = actualizacion::sha256_archivo(local, &tamano);
    if (digest.isEmpty()) return false;
    // Until the rename, the file already published under nombre stays untouched.
    const QString temporal = remoto(actualizacion::kPrefijoTemporal + nombre);
    if (!ftp.sube(temporal, local, progreso)) return false;
    actualizacion::Sha256 h;
    qint64 leidos = 0;
    const bool leido = ftp.descarga(temporal, [&](const char* d, size_t n) {
        leidos += qint64(n);
        // More bytes than the local file has cannot match, so reading back ends at once.
        if (leidos > tamano) return false;
        h.actualiza(d, n);
        return true;
    }).ok;
    // The size test catches a short reply and the digest a changed one. The rename is tried only
    // when both agree; on failure the temporary file is deleted.
    if (!leido || leidos != tamano || h.resultado() != digest
        || !ftp.renombra(temporal, remoto(nombre))) {
        ftp.borra(temporal);
        return false;
    }
    if (subida) *subida = actualizacion::Entrada{digest, tamano, nombre};
    return true;
}

bool subeBytes(net::Ftp& ftp, const QByteArray& bytes, const QString& nombre)
{
    QTemporaryFile f;
    // The flush matters because subeVerificado reads the file again by name and would miss bytes
    // still in the buffer.
    if (!f.open() || f.write(bytes) != bytes.size() || !f.flush()) return false;
    return subeVerificado(ftp, f.fileName(), nombre, {});
}
} // namespace

// Uploads the program and its libraries, then the signed record that lists them. The version row
// in versionsis is not changed here, although descarga_verificada takes its version from that
// table.
bool publica_version(net::Ftp& ftp, const QString& version, const QByteArray& semilla,
                     const net::Ftp::Progreso& progreso)
{
    const QString carpeta = carpeta_programa();
    // The program goes first because nombre_aceptable below receives nombres.first() as the
    // program's name. Libraries absent from the folder are left out, and repeated names are
    // uploaded once.
    QStringList nombres{QFileInfo(ruta_programa()).fileName()};
    for (const QString& n : librerias())
        if (QFileInfo::exists(carpeta + QLatin1Char('/') + n) && !nombres.contains(n)) nombres << n;

    actualizacion::Registro r;
    r.version = version;
    for (const QString& n : nombres) {
        if (!actualizacion::nombre_aceptable(n, nombres.first(), librerias())) return false;
        // The record names exactly the bytes that were read back from the server.
        actualizacion::Entrada e;
        // Returning here, before the record is written, means a new record never lists a file
        // whose upload failed.
        if (!subeVerificado(ftp, carpeta + QLatin1Char('/') + n, n, progreso, &e)) return false;
        r.archivos.push_back(e);
    }
    const QByteArray texto = actualizacion::escribe_registro(r);
    const QByteArray sig = actualizacion::firma(texto, semilla);
    if (sig.isEmpty()) return false;
    // The record goes last: if the signature cannot be uploaded, && stops and the earlier record
    // stays in place.
    return subeBytes(ftp, sig, actualizacion::kFirma) && subeBytes(ftp, texto, actualizacion::kRegistro);
}

} // namespace core
