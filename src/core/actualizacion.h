#pragma once
// The signed release record of the update folder and the verified installation
// of the files it vouches for. No widgets, no globals: data in, data out.
//
// The record "release.txt" holds a line "version <v>" and one line
// "<sha256 hex> <size> <name>" per file; "release.sig" is the detached Ed25519
// signature of the record's bytes. A file is installed only when the record
// verifies with the public key, its name is allowed, and its size and SHA-256,
// computed while it is written, match. It is written to a temporary file of
// the target folder and renamed over the target, so the target exists at every
// instant and a failed download leaves it untouched.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core::actualizacion {

inline const QString kRegistro = QStringLiteral("release.txt");
inline const QString kFirma = QStringLiteral("release.sig");
// Every temporary file of an update starts with this, so stale ones can be found.
inline const QString kPrefijoTemporal = QStringLiteral(".nubra-tmp-");
// The largest record and signature accepted from the server.
constexpr qint64 kMaxRegistro = 1 << 20;
constexpr qint64 kMaxFirma = 64;

// The version this program was built as.
QString version_programa();
// The public key (32 raw bytes) that release records must verify with: the
// setting clave_publica_actualizacion (hex), else the key given to the build.
// Empty when neither holds a valid key: then nothing is ever installed.
QByteArray clave_publica(const QString& hexSetting);

struct Entrada {
    QByteArray sha256;   // 32 raw bytes
    qint64 tamano = 0;
    QString nombre;
};

struct Registro {
    QString version;
    std::vector<Entrada> archivos;
    const Entrada* busca(const QString& nombre) const;
};

// nullopt when a line is malformed or the version line is missing.
std::optional<Registro> lee_registro(const QByteArray& texto);
QByteArray escribe_registro(const Registro& r);

// The record, only when firma is its valid signature under clave.
std::optional<Registro> registro_verificado(const QByteArray& texto, const QByteArray& firma,
                                            const QByteArray& clave);

// A file name of the program's own folder: no folder parts, no control characters.
bool nombre_plano(const QString& nombre);
// A plain file name that is the program's or one of the companion files.
bool nombre_aceptable(const QString& nombre, const QString& programa, const QStringList& librerias);

// Ed25519 with a 32-byte seed.
QByteArray firma(const QByteArray& texto, const QByteArray& semilla);
QByteArray clave_publica_de_semilla(const QByteArray& semilla);

// SHA-256 fed in pieces (OpenSSL's, which uses the processor's SHA instructions).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void actualiza(const char* data, size_t n);
    QByteArray resultado();   // 32 raw bytes; once

private:
    void* ctx_;
};

// SHA-256 (raw) of a whole file, read in pieces; empty when it cannot be read.
QByteArray sha256_archivo(const QString& ruta, qint64* tamano = nullptr);

// Removes the temporary files an interrupted update left in carpeta.
void limpia_temporales(const QString& carpeta);

// One file of the record being written into its folder. Chunks go to escribe();
// termina() checks size and digest and readies the file; instala() puts it in
// place. Until installed, the temporary file is removed on destruction.
class ArchivoVerificado {
public:
    ArchivoVerificado(const QString& carpeta, const Entrada& e);
    ~ArchivoVerificado();
    ArchivoVerificado(const ArchivoVerificado&) = delete;
    ArchivoVerificado& operator=(const ArchivoVerificado&) = delete;

    bool abre();
    // false (and nothing more is accepted) once the data passes the recorded size
    // or cannot be written.
    bool escribe(const char* data, size_t n);
    // true when exactly the recorded bytes arrived; flushed to disk, with the
    // permission bits of the file it replaces.
    bool termina();
    // Renames the file over its target. With respaldo, the previous target is
    // kept first as "<target>.001" (a hard link, a copy where links fail).
    bool instala(bool respaldo);
    void descarta();

    QString destino() const;
    qint64 recibidos() const { return recibidos_; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    qint64 recibidos_ = 0;
};

enum class Resultado {
    Listo,            // verified, ready to install
    SinClave,         // no public key configured
    SinRegistro,      // record or signature could not be fetched
    FirmaInvalida,    // the record does not verify (or is malformed)
    VersionNoPublicada, // a valid record, but not of the published version (a replay)
    NombreInvalido,   // the name may not be installed
    NoEnRegistro,     // the record does not list the file
    Transferencia,    // the download failed or was stopped
    Contenido,        // size or SHA-256 differ from the record
    Escritura,        // the target folder could not be written
};

// Pushes the file's bytes into the sink; returns false when the transfer
// failed. The sink answers false to stop the transfer.
using Sink = std::function<bool(const char*, size_t)>;
using Fuente = std::function<bool(const Sink&)>;

struct Solicitud {
    QByteArray registro;   // bytes of release.txt
    QByteArray firma;      // bytes of release.sig
    QByteArray clave;      // public key
    QString nombre;        // file wanted
    QString programa;      // the program's file name
    QStringList librerias; // the companion files
    QString carpeta;       // target folder
    QString version;       // the version published in versionsis; only its record installs
};

// Verifies the record, downloads the file through fuente into a temporary file
// of the target folder and checks it. On Listo, listo holds the file to install.
Resultado prepara(const Solicitud& s, const Fuente& fuente, std::unique_ptr<ArchivoVerificado>& listo);

} // namespace core::actualizacion
