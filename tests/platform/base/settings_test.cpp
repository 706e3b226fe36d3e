#include "platform/errors.h"
#include "platform/settings.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A group the running account is in but that is not its own private group,
// for a file its group may write; none (-1) when the account has no such group.
gid_t sharedGroup()
{
    if (::geteuid() == 0) return ::getgrnam("nogroup") ? ::getgrnam("nogroup")->gr_gid : gid_t(-1);
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid()) return groups[i];
    return gid_t(-1);
}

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
        {"0620 of a shared group, without passwords", without, owner | P::WriteGroup, false, Expect::Writable},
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
        // The running account's own group may write as the account does: a
        // file its group may write is given a group with other members.
        if (c.mode & P::WriteGroup) {
            if (sharedGroup() == gid_t(-1)) continue;
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), sharedGroup()), 0);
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
        {"a folder a shared group may write (0770)", b + "/grupo/nubra.ini",
         [&] {
             folder(b + "/grupo", 0770);
             ASSERT_EQ(::chown(QFile::encodeName(b + "/grupo").constData(), uid_t(-1), sharedGroup()), 0);
         },
         false, writable(b + "/grupo/nubra.ini", b + "/grupo"), true},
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
        if (QLatin1String(c.name).contains(QLatin1String("shared group")) && sharedGroup() == gid_t(-1)) continue;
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

namespace {

bool run(const QString& command) { return std::system(command.toLocal8Bit().constData()) == 0; }

// An account made for the test as Debian makes one (useradd -U: a group of
// its own, umask 002), whose home stands in a folder it may reach; the
// settings are loaded by that account itself, in a child process.
class PrivateGroup : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "making accounts takes root";
        name = QStringLiteral("nbt%1").arg(::getpid());
        ASSERT_TRUE(make(name, QStringLiteral("-U")));
        const passwd* p = ::getpwnam(name.toLatin1().constData());
        ASSERT_NE(p, nullptr);
        uid = p->pw_uid;
        gid = p->pw_gid;
        // Not under TMPDIR, which may be closed to other accounts (mode 700).
        base = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/nubra-grupo-XXXXXX"));
        ASSERT_TRUE(base->isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(base->path()).constData(), 0755), 0);
        home = base->path() + QStringLiteral("/casa");
        folder(home, 0700);
        ASSERT_EQ(::chown(QFile::encodeName(home).constData(), uid, gid), 0);
    }
    void TearDown() override
    {
        // The others first: an account's group goes with it once no one else has it.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            EXPECT_TRUE(run(QStringLiteral("userdel %1").arg(*it))) << it->toStdString();
        run(QStringLiteral("groupdel %1 2>/dev/null").arg(name));
    }
    bool make(const QString& account, const QString& options)
    {
        if (!run(QStringLiteral("useradd %1 -M -d /nonexistent -s /usr/sbin/nologin %2").arg(options, account)))
            return false;
        made << account;
        return true;
    }
    // What the account's own load of its default settings says: "puerto N"
    // or the refusal; `prepare` runs first, as the account under umask 002.
    QString loadAsTheAccount(const std::function<void()>& prepare = {})
    {
        int fds[2];
        if (::pipe(fds) != 0) return QStringLiteral("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            QByteArray out;
            if (::initgroups(name.toLatin1().constData(), gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                out = "no account";
            } else {
                ::umask(002);
                // The default path, as the program builds it at start.
                qputenv("HOME", QFile::encodeName(home));
                qunsetenv("XDG_CONFIG_HOME");
                qunsetenv("NUBRA_SETTINGS");
                QCoreApplication::setApplicationName(QStringLiteral("nubra"));
                QCoreApplication::setOrganizationName(QStringLiteral("nubra"));
                const QString path = platform::Settings::defaultPath();
                if (path != home + QStringLiteral("/.config/nubra/nubra/nubra.ini")) {
                    out = "default path " + path.toUtf8();
                } else {
                    if (prepare) prepare();
                    try {
                        out = "puerto " + QByteArray::number(platform::Settings::load(path).puertoBd);
                    } catch (const errors::Refusal& e) {
                        out = e.text().toUtf8();
                    }
                }
            }
            for (qsizetype done = 0; done < out.size();) {
                const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
                if (n <= 0) break;
                done += n;
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, qsizetype(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return QString::fromUtf8(out);
    }
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::unique_ptr<QTemporaryDir> base;
    QString home;
    QStringList made;
};

// Under umask 002 the account's folders and files are writable by its group;
// while that group is the account's alone (its primary group, no other member
// listed, no other account's primary group), only the account may write
// through it and the settings are used. A second member of the group may
// change them: refused, naming the first folder (or the file) it may change.
TEST_F(PrivateGroup, TheAccountsOwnGroupMayWriteTheSettingsWhileNoOneElseIsInIt)
{
    const QString config = home + QStringLiteral("/.config");
    const QString path = config + QStringLiteral("/nubra/nubra/nubra.ini");
    // The install steps as the account takes them: mkdir -p, then the file.
    const QString used = loadAsTheAccount([&] {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("puerto_bd=3307\n");
    });
    EXPECT_EQ(used.toStdString(), "puerto 3307");
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(config).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_gid, gid);

    const QString folderRefused =
        QStringLiteral("El archivo de ajustes %1 está en la carpeta %2, que pueden cambiar otros usuarios del "
                       "equipo: no se usa. Quite ese permiso para que solo su dueño la cambie (chmod go-w %2), o "
                       "lleve el archivo a una carpeta suya, y vuelva a abrir el programa.")
            .arg(path, config);
    const QString fileRefused =
        QStringLiteral("El archivo de ajustes %1 lo pueden cambiar otros usuarios del equipo: no se usa. Quite ese "
                       "permiso para que solo su dueño lo cambie (chmod go-w %1) y vuelva a abrir el programa.")
            .arg(path);
    const QString other = name + QStringLiteral("b"), third = name + QStringLiteral("c");
    const QString group = name;
    struct Case {
        const char* name;
        QString before, after; // account commands
        mode_t folders;        // of every folder under the home
        QString expected;
    };
    const Case cases[] = {
        {"the account alone in its group", {}, {}, 0775, QStringLiteral("puerto 3307")},
        {"the account listed as a member of its own group", QStringLiteral("gpasswd -a %1 %1 >/dev/null").arg(name),
         QStringLiteral("gpasswd -d %1 %1 >/dev/null").arg(name), 0775, QStringLiteral("puerto 3307")},
        {"another account listed as a member",
         QStringLiteral("useradd -M -N -g users -d /nonexistent -s /usr/sbin/nologin %1 && gpasswd -a %1 %2 "
                        ">/dev/null")
             .arg(other, group),
         QStringLiteral("gpasswd -d %1 %2 >/dev/null && userdel %1").arg(other, group), 0775, folderRefused},
        {"another account's primary group",
         QStringLiteral("useradd -M -g %2 -d /nonexistent -s /usr/sbin/nologin %1").arg(third, group),
         QStringLiteral("userdel %1").arg(third), 0775, folderRefused},
        {"another member, the folders closed and the file open to the group",
         QStringLiteral("useradd -M -g %2 -d /nonexistent -s /usr/sbin/nologin %1").arg(third, group),
         QStringLiteral("userdel %1").arg(third), 0755, fileRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : {config, config + QStringLiteral("/nubra"), QFileInfo(path).path()})
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), c.folders), 0);
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(run(c.before));
        }
        EXPECT_EQ(loadAsTheAccount().toStdString(), c.expected.toStdString());
        if (!c.after.isEmpty()) {
            ASSERT_TRUE(run(c.after));
        }
    }
}

// Whatever another account puts under the settings' name (a folder, a pipe)
// is refused as its file would be, never taken for a missing file (the
// defaults); an own folder there that others may write is refused too, an
// own closed one is no file.
TEST(SettingsFile, AnotherAccountsEntryUnderTheNameIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "another account's entry takes root";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nubra.ini"));
    const QByteArray n = QFile::encodeName(path);
    const QString writable = QStringLiteral("El archivo de ajustes %1 lo pueden cambiar otros usuarios del equipo: "
                                            "no se usa. Quite ese permiso para que solo su dueño lo cambie (chmod "
                                            "go-w %1) y vuelva a abrir el programa.")
                                 .arg(path);
    struct Case {
        const char* name;
        bool pipe;
        mode_t mode;
        bool strangers;
        QString refusal; // empty: the defaults
    };
    const Case cases[] = {
        {"another account's folder", false, 0755, true, foreignSettings(path)},
        {"another account's pipe", true, 0644, true, foreignSettings(path)},
        {"an own folder others may write", false, 0777, false, writable},
        {"an own pipe others may write", true, 0666, false, writable},
        {"an own closed folder", false, 0755, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::rmdir(n.constData());
        ::unlink(n.constData());
        ASSERT_EQ(c.pipe ? ::mkfifo(n.constData(), c.mode) : ::mkdir(n.constData(), c.mode), 0);
        ASSERT_EQ(::chmod(n.constData(), c.mode), 0);
        if (c.strangers) {
            ASSERT_EQ(::chown(n.constData(), nobodyUid(), gid_t(-1)), 0);
        }
        QString refusal;
        int port = 0;
        try {
            port = platform::Settings::load(path).puertoBd;
        } catch (const errors::Refusal& e) {
            refusal = e.text();
        }
        EXPECT_EQ(refusal.toStdString(), c.refusal.toStdString());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(port, 3306);
        }
    }
}

} // namespace
