#include "platform/errors.h"
#include "platform/settings.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A settings file that holds a password is used only while no other account
// of the machine may read it; the refusal names the file and how to close it.
TEST(SettingsFile, APasswordInAFileOthersCanReadIsRefused)
{
    using P = QFileDevice;
    const P::Permissions owner = P::ReadOwner | P::WriteOwner;
    struct Case {
        const char* name;
        QByteArray content;
        P::Permissions mode;
        bool refused;
    };
    const Case cases[] = {
        {"0644, database password", "puerto_bd=3307\n[cuenta_bd]\nusuario=nubra\npassword=secreto\n",
         owner | P::ReadGroup | P::ReadOther, true},
        {"0640, mail password", "[correo_notificaciones]\nusuario=a@b.mx\npassword=secreto\n", owner | P::ReadGroup,
         true},
        {"0604, ERP password", "erp_password=secreto\n", owner | P::ReadOther, true},
        {"0600, database password", "puerto_bd=3307\n[cuenta_bd]\nusuario=nubra\npassword=secreto\n", owner, false},
        {"0644, empty passwords only", "puerto_bd=3307\n[correo_bitacora]\npassword=\n",
         owner | P::ReadGroup | P::ReadOther, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("nubra.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        ASSERT_TRUE(QFile::setPermissions(path, c.mode));
        try {
            const platform::Settings s = platform::Settings::load(path);
            EXPECT_FALSE(c.refused) << "loaded";
            EXPECT_EQ(s.puertoBd, c.content.startsWith("puerto_bd") ? 3307 : 3306);
        } catch (const errors::Refusal& e) {
            EXPECT_TRUE(c.refused) << e.text().toStdString();
            EXPECT_EQ(e.text(), QStringLiteral("El archivo de ajustes %1 guarda contraseñas y otros usuarios del "
                                               "equipo pueden leerlo: no se usa. Ciérrelo para que solo su dueño "
                                               "lo lea (chmod 600 %1) y vuelva a abrir el programa.")
                                    .arg(path));
        }
    }
}

// Whoever may change the settings file chooses what the workstation runs,
// installs and connects to: a file that group or others may write, or that
// another account than the running one or root owns, is refused with or
// without passwords, in a sentence that names the file and the fix.
TEST(SettingsFile, AFileOthersMayChangeIsRefused)
{
    using P = QFileDevice;
    const P::Permissions owner = P::ReadOwner | P::WriteOwner;
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QByteArray withPassword = "puerto_bd=3307\n[cuenta_bd]\nusuario=nubra\npassword=secreto\n";
    const QByteArray without = "puerto_bd=3307\nprograma_checador=/usr/bin/checador\n";
    enum class Expect { Used, Writable, Owner };
    struct Case {
        const char* name;
        QByteArray content;
        P::Permissions mode;
        bool ownedByNobody;
        Expect expect;
    };
    const Case cases[] = {
        {"0622, with passwords", withPassword, owner | P::WriteGroup | P::WriteOther, false, Expect::Writable},
        {"0666, without passwords", without, owner | P::ReadGroup | P::WriteGroup | P::ReadOther | P::WriteOther, false,
         Expect::Writable},
        {"0620, without passwords", without, owner | P::WriteGroup, false, Expect::Writable},
        {"0600 owned by nobody, with passwords", withPassword, owner, true, Expect::Owner},
        {"0644 owned by nobody, without passwords", without, owner | P::ReadGroup | P::ReadOther, true, Expect::Owner},
        {"0644 of the running account, without passwords", without, owner | P::ReadGroup | P::ReadOther, false,
         Expect::Used},
        {"0600 of the running account, with passwords", withPassword, owner, false, Expect::Used},
    };
    const bool root = ::geteuid() == 0;
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a file away takes root; another account's file cannot be made otherwise.
        if (c.ownedByNobody && !root) continue;
        const QString path = dir.filePath(QStringLiteral("nubra.ini"));
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        ASSERT_TRUE(QFile::setPermissions(path, c.mode));
        if (c.ownedByNobody) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, gid_t(-1)), 0);
        }
        QString expected;
        if (c.expect == Expect::Writable)
            expected = QStringLiteral("El archivo de ajustes %1 lo pueden cambiar otros usuarios del equipo: no se "
                                      "usa. Quite ese permiso para que solo su dueño lo cambie (chmod go-w %1) y "
                                      "vuelva a abrir el programa.")
                           .arg(path);
        else if (c.expect == Expect::Owner)
            expected = QStringLiteral("El archivo de ajustes %1 es de otra cuenta del equipo (nobody), que puede "
                                      "cambiarlo: no se usa. Hágalo de la cuenta que abre el programa (chown %2 %1) "
                                      "y vuelva a abrir el programa.")
                           .arg(path, me);
        QString refusal;
        try {
            const platform::Settings s = platform::Settings::load(path);
            EXPECT_EQ(s.puertoBd, 3307);
        } catch (const errors::Refusal& e) {
            refusal = e.text();
        }
        EXPECT_EQ(refusal, expected);
    }
}

} // namespace

namespace {

using P = QFileDevice;
const P::Permissions kOwnerOnly = P::ReadOwner | P::WriteOwner;
const P::Permissions kOwnerWrites = kOwnerOnly | P::ReadGroup | P::ReadOther;
const P::Permissions kEveryoneWrites = kOwnerWrites | P::WriteGroup | P::WriteOther;
const P::Permissions kFolder =
    P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther;

uid_t nobodyUid()
{
    const passwd* p = ::getpwnam("nobody");
    return p ? p->pw_uid : uid_t(-1);
}

QString me() { return QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name); }

// A file with these bytes and mode, given to nobody when strangers.
void put(const QString& path, const QByteArray& bytes, P::Permissions mode, bool strangers = false)
{
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    if (strangers) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobodyUid(), gid_t(-1)), 0);
    }
}

void folder(const QString& path, mode_t mode, bool strangers = false)
{
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    if (strangers) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobodyUid(), gid_t(-1)), 0);
    }
}

void link(const QString& target, const QString& at, bool strangers = false)
{
    QFile::remove(at);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    if (strangers) {
        ASSERT_EQ(::lchown(QFile::encodeName(at).constData(), nobodyUid(), gid_t(-1)), 0);
    }
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString refusalOf(const QString& path)
{
    try {
        platform::Settings::load(path);
    } catch (const errors::Refusal& e) {
        return e.text();
    }
    return {};
}

const QString kOwnKey = QString(64, QLatin1Char('a'));
const QString kStrangersKey = QString(64, QLatin1Char('b'));
const QByteArray kOwn = "programa_checador=/usr/bin/checador\nclave_publica_actualizacion=" + kOwnKey.toLatin1()
                        + "\n[cuenta_bd]\nusuario=nubra\npassword=secreto\n";
const QByteArray kStrangers = "programa_checador=/tmp/ajeno/checador-de-otra-cuenta\nclave_publica_actualizacion="
                              + kStrangersKey.toLatin1() + "\n";

QString foreignSettings(const QString& path)
{
    return QStringLiteral("El archivo de ajustes %1 es de otra cuenta del equipo (nobody), que puede cambiarlo: no "
                          "se usa. Hágalo de la cuenta que abre el programa (chown %2 %1) y vuelva a abrir el "
                          "programa.")
        .arg(path, me());
}

// The settings are read once: a file put in their place after the load, by
// whoever may rename files in their folder, is never read.
TEST(SettingsFile, AFileSwappedAfterTheLoadIsNeverRead)
{
    if (::geteuid() != 0) GTEST_SKIP() << "another account's file takes root";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nubra.ini"));
    put(path, kOwn, kOwnerOnly);
    const platform::Settings s = platform::Settings::load(path);
    put(dir.filePath(QStringLiteral("ajeno.ini")), kStrangers, kEveryoneWrites, true);
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("ajeno.ini"))).constData(),
                       QFile::encodeName(path).constData()),
              0);
    EXPECT_EQ(s.value(QStringLiteral("programa_checador")).toString(), QStringLiteral("/usr/bin/checador"));
    EXPECT_EQ(s.value(QStringLiteral("clave_publica_actualizacion")).toString(), kOwnKey);
    EXPECT_EQ(s.value(QStringLiteral("cuenta_bd/password")).toString(), QStringLiteral("secreto"));
    EXPECT_EQ(refusalOf(path), foreignSettings(path));
}

// While the settings load, the name swings between the running account's
// file and a stranger's (a link repointed, or a file renamed over it): each
// load uses the own file or refuses, never a byte of the stranger's.
TEST(SettingsFile, AFileSwungDuringTheLoadIsNeverUsed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "another account's file takes root";
    enum class Swing { Link, Rename };
    for (const Swing swing : {Swing::Link, Swing::Rename}) {
        SCOPED_TRACE(swing == Swing::Link ? "a link repointed" : "a file renamed over");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nubra.ini"));
        const QByteArray own = QFile::encodeName(dir.filePath(QStringLiteral("propio.ini")));
        const QByteArray strangers = QFile::encodeName(dir.filePath(QStringLiteral("ajeno.ini")));
        const QByteArray name = QFile::encodeName(path), spare = QFile::encodeName(dir.filePath(QStringLiteral("x")));
        put(QFile::decodeName(own), kOwn, kOwnerOnly);
        put(QFile::decodeName(strangers), kStrangers, kEveryoneWrites, true);
        ASSERT_EQ(::symlink(own.constData(), name.constData()), 0);
        std::atomic<bool> stop{false};
        std::thread swinger([&] {
            for (int i = 0; !stop; ++i) {
                const QByteArray& to = i % 2 ? strangers : own;
                ::unlink(spare.constData());
                if (swing == Swing::Link ? ::symlink(to.constData(), spare.constData()) == 0
                                         : ::link(to.constData(), spare.constData()) == 0)
                    ::rename(spare.constData(), name.constData());
            }
        });
        int used = 0, refused = 0, strangersUsed = 0;
        const QString refusal = foreignSettings(path);
        for (int i = 0; i < 2000; ++i) {
            try {
                const platform::Settings s = platform::Settings::load(path);
                const QString program = s.value(QStringLiteral("programa_checador")).toString();
                const QString key = s.value(QStringLiteral("clave_publica_actualizacion")).toString();
                if (program == QLatin1String("/usr/bin/checador") && key == kOwnKey)
                    ++used;
                else
                    ++strangersUsed;
            } catch (const errors::Refusal& e) {
                EXPECT_EQ(e.text(), refusal);
                ++refused;
            }
        }
        stop = true;
        swinger.join();
        EXPECT_EQ(strangersUsed, 0) << used << " used, " << refused << " refused";
        EXPECT_EQ(used + refused, 2000);
    }
}

// Whoever may rename or replace the entries of a folder the settings are
// reached through chooses them: a folder that another account owns, or that
// group or others may write (a sticky one excepted, where only an entry's
// owner may), is refused, in a sentence that names the file, the folder and
// the fix; links are followed, and their own folders and owners count too.
TEST(SettingsFile, AFolderOthersMayChangeIsRefused)
{
    const bool root = ::geteuid() == 0;
    QTemporaryDir base;
    const QString b = base.path();
    const auto writable = [](const QString& path, const QString& folder) {
        return QStringLiteral("El archivo de ajustes %1 está en la carpeta %2, que pueden cambiar otros usuarios del "
                              "equipo: no se usa. Quite ese permiso para que solo su dueño la cambie (chmod go-w %2), "
                              "o lleve el archivo a una carpeta suya, y vuelva a abrir el programa.")
            .arg(path, folder);
    };
    const auto foreign = [](const QString& path, const QString& folder) {
        return QStringLiteral("El archivo de ajustes %1 está en la carpeta %2, que es de otra cuenta del equipo "
                              "(nobody) y puede cambiarlo: no se usa. Haga la carpeta de la cuenta que abre el "
                              "programa (chown %3 %2) y vuelva a abrir el programa.")
            .arg(path, folder, me());
    };
    struct Case {
        const char* name;
        QString path; // the settings named
        std::function<void()> make;
        bool strangers;  // needs another account
        QString refusal; // empty: used (or missing)
        bool found;
    };
    const QString inOpen = b + QStringLiteral("/abierta/nubra.ini");
    const Case cases[] = {
        {"a folder others may write (0777)", inOpen, [&] { folder(b + "/abierta", 0777); }, false,
         writable(inOpen, b + "/abierta"), true},
        {"a folder its group may write (0770)", b + "/grupo/nubra.ini", [&] { folder(b + "/grupo", 0770); }, false,
         writable(b + "/grupo/nubra.ini", b + "/grupo"), true},
        {"a folder two levels up others may write", b + "/arriba/abajo/nubra.ini",
         [&] {
             folder(b + "/arriba/abajo", 0755);
             folder(b + "/arriba", 0777);
         },
         false, writable(b + "/arriba/abajo/nubra.ini", b + "/arriba"), true},
        {"a folder of another account", b + "/ajena/nubra.ini", [&] { folder(b + "/ajena", 0755, true); }, true,
         foreign(b + "/ajena/nubra.ini", b + "/ajena"), true},
        {"a sticky folder others may write (1777)",
         b + "/pegajosa/nubra.ini",
         [&] { folder(b + "/pegajosa", 01777); },
         false,
         {},
         true},
        {"a link to the own file in an own folder",
         b + "/enlace.ini",
         [&] {
             folder(b + "/propia", 0755);
             link(b + "/propia/nubra.ini", b + "/enlace.ini");
         },
         false,
         {},
         true},
        {"a relative link through a folder link",
         b + "/atajo/nubra.ini",
         [&] {
             folder(b + "/propia", 0755);
             link(QStringLiteral("propia"), b + "/atajo");
         },
         false,
         {},
         true},
        {"a link into a folder others may write", b + "/enlace.ini",
         [&] {
             folder(b + "/abierta", 0777);
             link(inOpen, b + "/enlace.ini");
         },
         false, writable(b + "/enlace.ini", b + "/abierta"), true},
        {"a folder link into a folder others may write", b + "/atajo/nubra.ini",
         [&] {
             folder(b + "/abierta", 0777);
             link(b + "/abierta", b + "/atajo");
         },
         false, writable(b + "/atajo/nubra.ini", b + "/abierta"), true},
        {"a link of another account", b + "/enlace.ini",
         [&] {
             folder(b + "/propia", 0755);
             link(b + "/propia/nubra.ini", b + "/enlace.ini", true);
         },
         true,
         QStringLiteral("El archivo de ajustes %1 pasa por el enlace %1, que es de otra cuenta del equipo (nobody) y "
                        "puede cambiarlo: no se usa. Hágalo de la cuenta que abre el programa (chown -h %2 %1) y "
                        "vuelva a abrir el programa.")
             .arg(b + "/enlace.ini", me()),
         true},
        {"no file in a folder others may write", b + "/abierta/otro.ini", [&] { folder(b + "/abierta", 0777); }, false,
         writable(b + "/abierta/otro.ini", b + "/abierta"), false},
        {"no such folder", b + "/no-existe/nubra.ini", [] {}, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.strangers && !root) continue; // giving a file away takes root
        for (const char* sub : {"/abierta", "/grupo", "/arriba", "/ajena", "/pegajosa", "/propia"}) {
            QDir(b + sub).removeRecursively();
        }
        QFile::remove(b + "/enlace.ini");
        QFile::remove(b + "/atajo");
        c.make();
        for (const QString& f : {inOpen, b + "/grupo/nubra.ini", b + "/arriba/abajo/nubra.ini", b + "/ajena/nubra.ini",
                                 b + "/pegajosa/nubra.ini", b + "/propia/nubra.ini"}) {
            if (QFileInfo(QFileInfo(f).path()).isDir()) put(f, "puerto_bd=3307\n", kOwnerOnly);
        }
        QString refusal;
        int port = 0;
        try {
            port = platform::Settings::load(c.path).puertoBd;
        } catch (const errors::Refusal& e) {
            refusal = e.text();
        }
        EXPECT_EQ(refusal, c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(port, c.found ? 3307 : 3306);
        }
    }
}

// The CA files the settings name are read with the settings, checked as they
// are, and the connections open a copy of those bytes: a CA file replaced
// afterwards, or put in place of a missing one, is never trusted.
TEST(SettingsFile, ACaFileTheSettingsNameIsCheckedAndReadOnce)
{
    const bool root = ::geteuid() == 0;
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUZ2FsbGVnbyBkZSBsYSBlc2N1ZWxh\n"
                           "-----END CERTIFICATE-----\n";
    QTemporaryDir base;
    const QString b = base.path();
    const QString ownCa = b + QStringLiteral("/propia/ca.pem");
    const QString openCa = b + QStringLiteral("/abierta/ca.pem");
    struct Case {
        const char* name;
        QString ca;
        P::Permissions mode;
        bool strangers;
        QString refusal;
        bool present;
    };
    const Case cases[] = {
        {"0644 of the running account", ownCa, kOwnerWrites, false, {}, true},
        {"0666", ownCa, kEveryoneWrites, false,
         QStringLiteral("El certificado de CA %1 lo pueden cambiar otros usuarios del equipo: no se usa. Quite ese "
                        "permiso para que solo su dueño lo cambie (chmod go-w %1) y vuelva a abrir el programa.")
             .arg(ownCa),
         true},
        {"0644 of another account", ownCa, kOwnerWrites, true,
         QStringLiteral("El certificado de CA %1 es de otra cuenta del equipo (nobody), que puede cambiarlo: no se "
                        "usa. Hágalo de la cuenta que abre el programa (chown %2 %1) y vuelva a abrir el programa.")
             .arg(ownCa, me()),
         true},
        {"in a folder others may write", openCa, kOwnerWrites, false,
         QStringLiteral("El certificado de CA %1 está en la carpeta %2, que pueden cambiar otros usuarios del equipo: "
                        "no se usa. Quite ese permiso para que solo su dueño la cambie (chmod go-w %2), o lleve el "
                        "archivo a una carpeta suya, y vuelva a abrir el programa.")
             .arg(openCa, b + QStringLiteral("/abierta")),
         true},
        {"missing", ownCa, kOwnerWrites, false, {}, false},
    };
    folder(b + QStringLiteral("/propia"), 0755);
    folder(b + QStringLiteral("/abierta"), 0777);
    const QString path = b + QStringLiteral("/nubra.ini");
    for (const char* key : {"tls_ca", "panel/ca", "correo_notificaciones/ca"}) {
        const QString k = QLatin1String(key);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + ", " + c.name);
            if (c.strangers && !root) continue; // giving a file away takes root
            QFile::remove(ownCa);
            QFile::remove(openCa);
            if (c.present) put(c.ca, pem, c.mode, c.strangers);
            const QString group = k.section(QLatin1Char('/'), 0, -2);
            put(path,
                (group.isEmpty() ? QByteArray() : "[" + group.toUtf8() + "]\n") + k.section('/', -1).toUtf8() + "="
                    + c.ca.toUtf8() + "\n",
                kOwnerOnly);
            try {
                const platform::Settings s = platform::Settings::load(path);
                EXPECT_TRUE(c.refusal.isEmpty()) << "loaded";
                const QString copy = s.value(k).toString();
                EXPECT_NE(copy, c.ca);
                EXPECT_FALSE(copy.isEmpty());
                if (k == QLatin1String("tls_ca")) {
                    EXPECT_EQ(s.tlsCa, copy);
                }
                EXPECT_EQ(readAll(copy), c.present ? pem : QByteArray());
                // Replaced, or put where none was: the copy keeps what was checked.
                put(ownCa, "-----BEGIN CERTIFICATE-----\nde otra autoridad\n-----END CERTIFICATE-----\n", kOwnerWrites);
                EXPECT_EQ(readAll(copy), c.present ? pem : QByteArray());
            } catch (const errors::Refusal& e) {
                EXPECT_EQ(e.text(), c.refusal);
            }
        }
    }
}

// The values are those QSettings reads from the same file: groups, lists,
// quoting and escapes; a key named with extra slashes is the same key.
TEST(SettingsFile, TheValuesAreThoseQSettingsReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nubra.ini"));
    put(path,
        "servidor_lan=192.168.10.20\n"
        "librerias=libmariadb.so.3, libcurl.so.4,libsodium.so.23\n"
        "programa_checador=\"/opt/Registro Asistencias/checador, versión 2\"\n"
        "dominios_correo=montalbo.edu.mx,colegio-peñalara.edu.mx\n"
        "; a comment\n"
        "lema=\"Educación \\\"integral\\\"\\tpara todos\"\n"
        "ruta%20con%20espacio=C:\\\\Archivos\\\\Nubra\n"
        "bytes=@ByteArray(\\0\\x1\\xff)\n"
        "[General]\n"
        "locale=es_MX\n"
        "[correo_vinculo7]\n"
        "institucion=Colegio Montalbo de la Ciudad de México, A.C. — Sección Secundaria y Bachillerato\n"
        "[panel]\n"
        "url=https://panel.montalbo.edu.mx/\n"
        "tiempo_ms=15000\n",
        kOwnerOnly);
    const platform::Settings s = platform::Settings::load(path);
    const QSettings q(path, QSettings::IniFormat);
    ASSERT_GE(q.allKeys().size(), 10);
    for (const QString& k : q.allKeys()) EXPECT_EQ(s.value(k), q.value(k)) << k.toStdString();
    EXPECT_EQ(s.value(QStringLiteral("/panel//url/")), q.value(QStringLiteral("panel/url")));
    EXPECT_EQ(s.value(QStringLiteral("panel/no_existe"), 7), 7);
    EXPECT_EQ(s.lanServer, QStringLiteral("192.168.10.20"));

    // Two files of one size, one after the other: each load reads its own.
    const QString other = dir.filePath(QStringLiteral("otro.ini"));
    put(path, "puerto_bd=3307\n", kOwnerOnly);
    put(other, "puerto_bd=3308\n", kOwnerOnly);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(platform::Settings::load(path).puertoBd, 3307);
        EXPECT_EQ(platform::Settings::load(other).puertoBd, 3308);
    }
}

} // namespace
