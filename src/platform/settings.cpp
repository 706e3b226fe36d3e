#include "platform/settings.h"
#include <QSettings>
#include <QStandardPaths>
#include <memory>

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
} // namespace

namespace platform {

Settings Settings::load(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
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
