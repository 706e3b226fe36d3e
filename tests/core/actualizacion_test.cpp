/*
 * Exercises the signed update record and the installation of a program file from it. Records are
 * written, read back, signed and verified, candidate names are filtered, and prepara then takes a
 * request plus a byte source and yields either a verified file ready to install or the reason for
 * refusal. Keys are generated in memory or derived from fixed seeds. The cases of the verification
 * table share only constant inputs, and each works in a temporary folder of its own.
 */
#include "core/actualizacion.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/files.h"
#include "support/hashes.h"
#include <gtest/gtest.h>
#include <sodium.h>

using namespace core::actualizacion;
using testsupport::readFile;
using testsupport::sha256;
using testsupport::writeFile;

namespace {

// A fresh Ed25519 key pair per instance, so two instances stand for two unrelated signers.
struct Llaves {
    QByteArray pk, sk;
    Llaves()
    {
        // Must run before the other libsodium calls. It returns 1 when the library is already
        // initialised, so only a negative value is an error and a second instance works.
        if (sodium_init() < 0) throw std::runtime_error("sodium");
        unsigned char p[crypto_sign_PUBLICKEYBYTES], s[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(p, s);
        pk = QByteArray(reinterpret_cast<char*>(p), sizeof p);
        sk = QByteArray(reinterpret_cast<char*>(s), sizeof s);
    }
    QByteArray firma(const QByteArray& m) const
    {
        unsigned char sig[crypto_sign_BYTES];
        // The length output can be null because a detached signature has the fixed size
        // crypto_sign_BYTES.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(m.constData()),
                             static_cast<unsigned long long>(m.size()),
                             reinterpret_cast<const unsigned char*>(sk.constData()));
        return QByteArray(reinterpret_cast<char*>(sig), sizeof sig);
    }
};

// The bytes, in pieces of 7, as a transfer would hand them over.
Fuente trozos(const QByteArray& b, bool* cortada = nullptr)
{
    // The bytes are captured by value but the flag by pointer, so the flag must outlive the
    // returned source.
    return [b, cortada](const Sink& sink) {
        // The last piece may be shorter: 34 bytes go out as four pieces of 7 and one of 6. A
        // refusal by the sink ends the transfer at once and is reported as false.
        for (qsizetype i = 0; i < b.size(); i += 7)
            if (!sink(b.constData() + i, size_t(qMin<qsizetype>(7, b.size() - i)))) {
                if (cortada) *cortada = true;
                return false;
            }
        return true;
    };
}

} // namespace

TEST(Actualizacion, RecordRoundTripAndMalformedRecords)
{
    Registro r;
    r.version = QStringLiteral("1.2026.01.01");
    r.archivos.push_back({sha256("a"), 1, QStringLiteral("nubra")});
    // The blank in the name checks that a name runs to the end of its line instead of stopping at
    // the next separator.
    r.archivos.push_back({sha256("bc"), 2, QStringLiteral("lib uno.so")});
    const auto back = lee_registro(escribe_registro(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, r.version);
    ASSERT_EQ(back->archivos.size(), 2u);
    EXPECT_EQ(back->archivos[1].nombre, QStringLiteral("lib uno.so"));
    EXPECT_EQ(back->archivos[1].sha256, sha256("bc"));
    EXPECT_EQ(back->archivos[1].tamano, 2);

    // Each record below breaks one rule. The last has well-formed lines but lists the same name
    // twice.
    const QByteArray hex = sha256("a").toHex();
    for (const QByteArray& bad : {QByteArray(hex + " 1 nubra\n"),                          // no version
                                  QByteArray("version 1\n" + hex + " x nubra\n"),          // size
                                  QByteArray("version 1\n" + hex.left(10) + " 1 nubra\n"), // digest
                                  QByteArray("version 1\n" + hex + " 1\n"),                // no name
                                  QByteArray("version 1\n" + hex + " 1 a\n" + hex + " 1 a\n")})
        EXPECT_FALSE(lee_registro(bad)) << bad.toStdString();
}

TEST(Actualizacion, SigningWithASeedVerifiesWithItsPublicKey)
{
    // An Ed25519 seed is 32 bytes and always gives the same pair, so the public key can be
    // recomputed from it.
    const QByteArray seed(32, '\x07');
    const QByteArray m("version 9\n");
    EXPECT_TRUE(registro_verificado(m, firma(m, seed), clave_publica_de_semilla(seed)));
    EXPECT_FALSE(registro_verificado(m, firma(m, QByteArray(32, '\x08')), clave_publica_de_semilla(seed)));
    EXPECT_EQ(clave_publica(QString::fromLatin1(clave_publica_de_semilla(seed).toHex())), clave_publica_de_semilla(seed));
    // Text that is not a key gives an empty array, the same value the table below uses for a
    // missing key.
    EXPECT_TRUE(clave_publica(QStringLiteral("zz")).isEmpty());
}

TEST(Actualizacion, NamesThatMayBeInstalled)
{
    // The two names with a slash are in the allowed list on purpose: their refusal below must come
    // from the path, not from being unlisted.
    const QStringList libs{QStringLiteral("libuno.so"), QStringLiteral("../fuera"), QStringLiteral("sub/lib")};
    EXPECT_TRUE(nombre_aceptable(QStringLiteral("nubra"), QStringLiteral("nubra"), libs));
    EXPECT_TRUE(nombre_aceptable(QStringLiteral("libuno.so"), QStringLiteral("nubra"), libs));
    EXPECT_FALSE(nombre_aceptable(QStringLiteral("otro"), QStringLiteral("nubra"), libs));
    EXPECT_FALSE(nombre_aceptable(QStringLiteral("../fuera"), QStringLiteral("nubra"), libs));
    EXPECT_FALSE(nombre_aceptable(QStringLiteral("sub/lib"), QStringLiteral("nubra"), libs));
    // An empty name is refused even though it equals the program's name here.
    EXPECT_FALSE(nombre_aceptable(QString(), QString(), libs));
}

// Every way a file can fail its check, against one good case: only the good one
// installs; the others leave the program byte-identical and no temporary file.
TEST(Actualizacion, VerificationTable)
{
    const Llaves llaves, otra;
    const QByteArray viejo("#!/bin/sh\necho viejo\n");
    const QByteArray nuevo("#!/bin/sh\necho nuevo, version dos\n");
    Registro r;
    r.version = QStringLiteral("2");
    r.archivos.push_back({sha256(nuevo), nuevo.size(), QStringLiteral("prog")});
    // Recorded with a correct digest and size, and also allowed in the request, so only the slash
    // can cause the refusal.
    r.archivos.push_back({sha256(nuevo), nuevo.size(), QStringLiteral("sub/prog")});
    const QByteArray registro = escribe_registro(r);
    const QByteArray firmado = llaves.firma(registro);
    QByteArray cambiado = nuevo;
    // Replaces the 'n' of "/bin" and keeps the length, so the digest alone can reveal the change.
    cambiado[5] = 'X';
    QByteArray editado = registro;
    // The signature covers the record's exact bytes, so this still parses but no longer matches
    // firmado.
    editado.replace("version 2", "version 3");

    struct Caso {
        const char* nombre;
        QByteArray registro, firma, clave, datos;
        QString archivo;
        Resultado esperado;
        // Last, with a default, so that only the cases about the published version need to give
        // it.
        QString publicada = QStringLiteral("2");   // the version in versionsis
    };
    const std::vector<Caso> casos = {
        {"good record", registro, firmado, llaves.pk, nuevo, "prog", Resultado::Listo},
        {"a byte of the file changed", registro, firmado, llaves.pk, cambiado, "prog", Resultado::Contenido},
        {"record edited after signing", editado, firmado, llaves.pk, nuevo, "prog", Resultado::FirmaInvalida},
        {"another key", registro, otra.firma(registro), llaves.pk, nuevo, "prog", Resultado::FirmaInvalida},
        {"no signature", registro, QByteArray(), llaves.pk, nuevo, "prog", Resultado::SinRegistro},
        {"no public key", registro, firmado, QByteArray(), nuevo, "prog", Resultado::SinClave},
        {"file larger than recorded", registro, firmado, llaves.pk, nuevo + "extra bytes", "prog", Resultado::Contenido},
        {"file shorter than recorded", registro, firmado, llaves.pk, nuevo.left(10), "prog", Resultado::Contenido},
        {"file not in the record", registro, firmado, llaves.pk, nuevo, "libuno.so", Resultado::NoEnRegistro},
        {"a name with a slash", registro, firmado, llaves.pk, nuevo, "sub/prog", Resultado::NombreInvalido},
        {"a valid record of another version than the published", registro, firmado, llaves.pk, nuevo, "prog",
         Resultado::VersionNoPublicada, QStringLiteral("3")},
        {"no version published", registro, firmado, llaves.pk, nuevo, "prog", Resultado::VersionNoPublicada, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        const QString prog = dir.filePath(QStringLiteral("prog"));
        writeFile(prog, viejo);
        // Set explicitly so that the comparison of permissions after installing has a known
        // starting point, with the execute bit on.
        QFile::setPermissions(prog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Solicitud s{c.registro, c.firma, c.clave, c.archivo, QStringLiteral("prog"),
                    {QStringLiteral("libuno.so"), QStringLiteral("sub/prog")}, dir.path(), c.publicada};
        bool cortada = false;
        std::unique_ptr<ArchivoVerificado> listo;
        EXPECT_EQ(prepara(s, trozos(c.datos, &cortada), listo), c.esperado);
        if (c.esperado == Resultado::Listo) {
            ASSERT_TRUE(listo);
            ASSERT_TRUE(listo->instala(true));
            EXPECT_EQ(readFile(prog), nuevo);
            EXPECT_EQ(readFile(prog + ".001"), viejo);
            // The mask keeps Qt's owner and user bits and ignores those for group and others.
            EXPECT_EQ(QFile::permissions(prog) & 0x7700, QFile::permissions(prog + ".001") & 0x7700);
        } else {
            EXPECT_FALSE(listo);
            EXPECT_EQ(readFile(prog), viejo);
            EXPECT_FALSE(QFile::exists(prog + ".001"));
        }
        // Matched by the case's text, so renaming the case would silently drop this check. The
        // record says 34 bytes and 45 are offered: the fifth piece brings the total to 35, and the
        // source must be stopped before its end.
        if (QByteArray(c.nombre) == "file larger than recorded") {
            EXPECT_TRUE(cortada);
        }
        // Hidden files count too, so a leftover temporary file would show. A success leaves the
        // program and its .001 copy; a refusal leaves the program alone.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.esperado == Resultado::Listo ? 2 : 1);
    }
}

TEST(Actualizacion, StaleTemporaryFilesAreRemoved)
{
    QTemporaryDir dir;
    // One file with the temporary prefix and one without: the cleanup must go by the prefix and
    // spare the installed program.
    writeFile(dir.filePath(kPrefijoTemporal + "abc123"), "x");
    writeFile(dir.filePath(QStringLiteral("prog")), "y");
    limpia_temporales(dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("prog")});
}
