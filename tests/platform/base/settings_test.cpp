#include "platform/errors.h"
#include "platform/settings.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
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
