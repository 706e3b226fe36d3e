#include "platform/settings.h"
#include "platform/errors.h"
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString accountName(uid_t uid)
{
    const passwd* p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

bool holdsPasswords(const QSettings& s)
{
    const QStringList keys = s.allKeys();
    return std::any_of(keys.begin(), keys.end(), [&](const QString& k) {
        const QString name = k.section(QLatin1Char('/'), -1);
        return (name == QLatin1String("password") || name.endsWith(QLatin1String("_password")))
               && !s.value(k).toString().isEmpty();
    });
}
} // namespace

namespace platform {

Settings Settings::load(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    const QString refusal = untrustedFile(path, QStringLiteral("El archivo de ajustes"),
                                          holdsPasswords(s) ? QStringLiteral("contraseñas") : QString());
    if (!refusal.isEmpty()) throw errors::Refused<>(refusal);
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

QString untrustedFile(const QString& path, const QString& file, const QString& secret)
{
    // Whoever may change the file chooses what the workstation runs, installs
    // and connects to; whoever may read a secret in it has it.
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    const QString again = QStringLiteral(" y vuelva a abrir el programa.");
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1 %2 es de otra cuenta del equipo (%3), que puede cambiarlo: no se usa. Hágalo de "
                              "la cuenta que abre el programa (chown %4 %2)")
                   .arg(file, path, accountName(st.st_uid), accountName(::geteuid()))
               + again;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 %2 lo pueden cambiar otros usuarios del equipo: no se usa. Quite ese permiso para "
                              "que solo su dueño lo cambie (chmod go-w %2)")
                   .arg(file, path)
               + again;
    if (!secret.isEmpty() && (st.st_mode & (S_IRGRP | S_IROTH)))
        return QStringLiteral("%1 %2 guarda %3 y otros usuarios del equipo pueden leerlo: no se usa. Ciérrelo para "
                              "que solo su dueño lo lea (chmod 600 %2)")
                   .arg(file, path, secret)
               + again;
    return {};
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
