#include "platform/settings.h"
#include "platform/errors.h"
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace platform {

QString Settings::defaultPath()
{
    const QByteArray env = qgetenv("NUBRA_SETTINGS");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/nubra.ini");
}

} // namespace platform

namespace {
platform::Account readAccount(QSettings& s, const QString& group)
{
    platform::Account a;
    a.user = s.value(group + QStringLiteral("/usuario")).toString();
    a.password = s.value(group + QStringLiteral("/password")).toString();
    return a;
}

// A file that other accounts of the machine may read gives its passwords
// away: it is not used until its owner closes it.
void refuseReadableSecrets(const QString& path, const QSettings& s)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !(st.st_mode & (S_IRGRP | S_IROTH))) return;
    const QStringList keys = s.allKeys();
    const bool secrets = std::any_of(keys.begin(), keys.end(), [&](const QString& k) {
        const QString name = k.section(QLatin1Char('/'), -1);
        return (name == QLatin1String("password") || name.endsWith(QLatin1String("_password")))
               && !s.value(k).toString().isEmpty();
    });
    if (secrets)
        throw errors::Refused<>(
            QStringLiteral("El archivo de ajustes %1 guarda contraseñas y otros usuarios del equipo pueden leerlo: "
                           "no se usa. Ciérrelo para que solo su dueño lo lea (chmod 600 %1) y vuelva a abrir "
                           "el programa.")
                .arg(path));
}
} // namespace

namespace platform {

Settings Settings::load(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    refuseReadableSecrets(path, s);
    Settings r;
    r.path = path;
    r.lanServer = s.value(QStringLiteral("servidor_lan")).toString().trimmed();
    r.internetServer = s.value(QStringLiteral("servidor_internet")).toString().trimmed();
    r.ftpLanServer = s.value(QStringLiteral("servidor_ftp_lan")).toString().trimmed();
    r.puertoBd = s.value(QStringLiteral("puerto_bd"), 3306).toInt();
    r.connectTimeoutMs = s.value(QStringLiteral("tiempo_conexion_ms"), 2000).toInt();
    r.readTimeoutSec = s.value(QStringLiteral("tiempo_lectura_s"), r.readTimeoutSec).toInt();
    r.writeTimeoutSec = s.value(QStringLiteral("tiempo_escritura_s"), r.writeTimeoutSec).toInt();
    r.keepAliveSec = s.value(QStringLiteral("keepalive_s"), r.keepAliveSec).toInt();
    r.tlsCa = s.value(QStringLiteral("tls_ca")).toString();
    r.tlsRequired = s.value(QStringLiteral("tls_requerido"), false).toBool();
    r.databaseAccount = readAccount(s, QStringLiteral("cuenta_bd"));
    r.surveyAccount = readAccount(s, QStringLiteral("cuenta_encuesta"));
    r.invoicingAccount = readAccount(s, QStringLiteral("cuenta_facturacion"));
    r.ftpAccount = readAccount(s, QStringLiteral("cuenta_ftp"));
    return r;
}

QVariant Settings::value(const QString& key, const QVariant& def) const
{
    QSettings s(path, QSettings::IniFormat);
    return s.value(key, def);
}

} // namespace platform

namespace {
std::unique_ptr<platform::Settings>& holder()
{
    static std::unique_ptr<platform::Settings> s;
    return s;
}
} // namespace

namespace platform {

Settings& appSettings()
{
    if (!holder()) holder() = std::make_unique<Settings>(Settings::load());
    return *holder();
}

void reloadSettings() { holder() = std::make_unique<Settings>(Settings::load()); }

} // namespace platform
