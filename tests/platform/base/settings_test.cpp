#include "platform/errors.h"
#include "platform/settings.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
