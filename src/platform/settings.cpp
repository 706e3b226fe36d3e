#include "platform/settings.h"
#include "platform/errors.h"
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <memory>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

QString Settings::defaultPath()
{
    const QByteArray env = qgetenv("NUBRA_SETTINGS");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/nubra.ini");
}

} // namespace platform

namespace {

const QString kAgain = QStringLiteral(" y vuelva a abrir el programa.");

QString accountName(uid_t uid)
{
    const passwd* p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

bool trustedOwner(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// The buffer the reentrant account and group look-ups fill, grown while too small.
template <class Entry, class Lookup> bool lookUp(Entry& entry, std::vector<char>& buf, Lookup lookup)
{
    buf.resize(4096);
    for (;;) {
        Entry* found = nullptr;
        const int e = lookup(&entry, buf.data(), buf.size(), &found);
        if (e == ERANGE && buf.size() < (size_t(1) << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        return e == 0 && found;
    }
}

// The running account's own group, as Debian makes one per account (whose
// umask 002 then lets it write every file the account makes): its primary
// group, with no other account listed as a member nor having it as primary
// group. Only the account itself may then write through it, so its write
// permission is the owner's own; the rule Debian's OpenSSH takes for ~/.ssh.
bool privateGroup(gid_t gid)
{
    const uid_t me = ::geteuid();
    passwd own{};
    std::vector<char> ownBuf;
    if (!lookUp(own, ownBuf, [me](passwd* e, char* b, size_t n, passwd** r) { return ::getpwuid_r(me, e, b, n, r); })
        || own.pw_gid != gid)
        return false;
    group g{};
    std::vector<char> groupBuf;
    if (!lookUp(g, groupBuf, [gid](group* e, char* b, size_t n, group** r) { return ::getgrgid_r(gid, e, b, n, r); }))
        return false;
    for (char** m = g.gr_mem; *m; ++m) {
        passwd member{};
        std::vector<char> buf;
        const char* name = *m;
        // A name that names no account is no one; one of the same uid is this account.
        if (std::strcmp(name, own.pw_name) != 0
            && lookUp(member, buf,
                      [name](passwd* e, char* b, size_t n, passwd** r) { return ::getpwnam_r(name, e, b, n, r); })
            && member.pw_uid != me)
            return false;
    }
    // Every account of the machine's database: none other has it as primary group.
    bool alone = true;
    std::vector<char> buf(16384);
    ::setpwent();
    for (;;) {
        passwd e{};
        passwd* r = nullptr;
        const int err = ::getpwent_r(&e, buf.data(), buf.size(), &r);
        if (err == ERANGE && buf.size() < (size_t(1) << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        if (err != 0 || !r) {
            // An unreadable account database counts as a stranger.
            if (err != ENOENT) alone = false;
            break;
        }
        if (e.pw_gid == gid && e.pw_uid != me) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone;
}

// Whether another account than the owner may write the entry: others, or a
// group that is not the running account's own (see privateGroup).
bool othersMayWrite(const struct stat& st)
{
    return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !privateGroup(st.st_gid));
}

QString foreignFile(const QString& path, const QString& file, uid_t owner, const QString& again)
{
    return QStringLiteral("%1 %2 es de otra cuenta del equipo (%3), que puede cambiarlo: no se usa. Hágalo de "
                          "la cuenta que abre el programa (chown %4 %2)")
               .arg(file, path, accountName(owner), accountName(::geteuid()))
           + again;
}

QString writableFile(const QString& path, const QString& file, const QString& again)
{
    return QStringLiteral("%1 %2 lo pueden cambiar otros usuarios del equipo: no se usa. Quite ese permiso para "
                          "que solo su dueño lo cambie (chmod go-w %2)")
               .arg(file, path)
           + again;
}

QString readableFile(const QString& path, const QString& file, const QString& secret)
{
    return QStringLiteral("%1 %2 guarda %3 y otros usuarios del equipo pueden leerlo: no se usa. Ciérrelo para "
                          "que solo su dueño lo lea (chmod 600 %2)")
               .arg(file, path, secret)
           + kAgain;
}

// Whoever may rename or replace the entries of a folder chooses the file read
// through it: its owner, and whoever else may write it, unless the folder is
// sticky (then only an entry's owner may, and the entries passed are checked).
QString untrustedFolder(const struct stat& st, const QString& folder, const QString& path, const QString& file,
                        const QString& again)
{
    if (!trustedOwner(st))
        return QStringLiteral("%1 %2 está en la carpeta %3, que es de otra cuenta del equipo (%4) y puede "
                              "cambiarlo: no se usa. Haga la carpeta de la cuenta que abre el programa (chown %5 %3)")
                   .arg(file, path, folder, accountName(st.st_uid), accountName(::geteuid()))
               + again;
    if (!(st.st_mode & S_ISVTX) && othersMayWrite(st))
        return QStringLiteral("%1 %2 está en la carpeta %3, que pueden cambiar otros usuarios del equipo: no se usa. "
                              "Quite ese permiso para que solo su dueño la cambie (chmod go-w %3), o lleve el "
                              "archivo a una carpeta suya,")
                   .arg(file, path, folder)
               + again;
    return {};
}

QString foreignLink(const struct stat& st, const QString& link, const QString& path, const QString& file,
                    const QString& again)
{
    return QStringLiteral("%1 %2 pasa por el enlace %3, que es de otra cuenta del equipo (%4) y puede cambiarlo: no "
                          "se usa. Hágalo de la cuenta que abre el programa (chown -h %5 %3)")
               .arg(file, path, link, accountName(st.st_uid), accountName(::geteuid()))
           + again;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) { }
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) { }
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(fd_, o.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

QString childPath(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

QByteArray readAll(int fd, qint64 maxBytes)
{
    QByteArray r;
    char buf[4096];
    while (maxBytes < 0 || r.size() < maxBytes) {
        const size_t want =
            maxBytes < 0 ? sizeof buf : size_t(std::min<qint64>(qint64(sizeof buf), maxBytes - r.size()));
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.append(buf, qsizetype(n));
    }
    ::explicit_bzero(buf, sizeof buf);
    return r;
}

// Bytes kept in memory under a path only this process (and its own account)
// opens: what QSettings and the TLS libraries, which take only paths, read
// instead of the file checked. Sealed: nothing changes the bytes once written.
class MemoryFile {
public:
    explicit MemoryFile(const QByteArray& bytes, const QString& file)
        : fd_(::memfd_create("nubra", MFD_CLOEXEC | MFD_ALLOW_SEALING))
    {
        qsizetype done = 0;
        while (fd_.get() >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd_.get(), bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        if (fd_.get() < 0 || done != bytes.size()
            || ::fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
            throw errors::Refused<>(QStringLiteral("%1 no se pudo guardar en la memoria del programa. Cierre otros "
                                                   "programas")
                                        .arg(file)
                                    + kAgain);
    }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_.get()); }
    int fd() const { return fd_.get(); }

private:
    Fd fd_;
};

// Every key of an INI text, as QSettings reads it from a file.
QVariantMap parseIni(const QByteArray& bytes)
{
    const MemoryFile copy(bytes, QStringLiteral("El archivo de ajustes"));
    // QSettings keeps what it read of a path while the path's size and time
    // stay; each copy's own time makes it read this copy, never an earlier
    // one of the same path and size.
    static std::atomic<long> stamp{0};
    const timespec t = {++stamp, 0};
    const timespec times[2] = {t, t};
    ::futimens(copy.fd(), times);
    QVariantMap r;
    const QSettings s(copy.path(), QSettings::IniFormat);
    for (const QString& k : s.allKeys()) r.insert(k, s.value(k));
    return r;
}

// The copies of CA files handed out: a path, once given, names the same bytes
// until the process ends (connections keep it across a reload), so copies are
// never closed, and one copy serves every load of the same bytes.
QString caCopy(const QByteArray& bytes)
{
    static QMutex lock;
    static std::map<QByteArray, std::unique_ptr<MemoryFile>> copies;
    const QMutexLocker hold(&lock);
    std::unique_ptr<MemoryFile>& c = copies[QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)];
    if (!c) c = std::make_unique<MemoryFile>(bytes, QStringLiteral("El certificado de CA"));
    return c->path();
}

bool holdsPasswords(const QVariantMap& values)
{
    return std::any_of(values.keyValueBegin(), values.keyValueEnd(), [](const auto& kv) {
        const QString name = kv.first.section(QLatin1Char('/'), -1);
        return (name == QLatin1String("password") || name.endsWith(QLatin1String("_password")))
               && !kv.second.toString().isEmpty();
    });
}

// A key as QSettings takes it: no empty parts between slashes.
QString normalizedKey(const QString& key) { return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join('/'); }

} // namespace

namespace platform {

namespace {

// The one walk of readTrustedFile and checkTrustedFile: with `read`, the file
// is opened for its bytes; without, only its entry is (a program to start).
TrustedFile walkTrusted(const QString& path, const QString& file, const QString& secret, qint64 maxBytes, bool read,
                        const QString& again)
{
    // Each folder is opened from the one before and checked as opened, so
    // what is checked is what the next name is looked up in; the file is
    // checked on the descriptor its bytes are read from. A link is followed
    // only when its folder is trusted and it is the running account's or
    // root's: then no one else can have chosen where it points, and the path
    // walked, every link followed, names the same file for as long as those
    // accounts leave it.
    TrustedFile r;
    constexpr int kMaxLinks = 40;
    int links = 0;
    QStringList rest = QFileInfo(path).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString where = QStringLiteral("/");
    Fd dir;
    struct stat st { };
    const auto enterRoot = [&] {
        where = QStringLiteral("/");
        dir = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0 || ::fstat(dir.get(), &st) != 0) return false;
        r.refusal = untrustedFolder(st, where, path, file, again);
        return r.refusal.isEmpty();
    };
    if (!enterRoot()) return r;
    while (!rest.isEmpty()) {
        const QString name = rest.takeFirst();
        if (name == QLatin1String(".")) continue;
        const bool last = rest.isEmpty();
        const QByteArray n = QFile::encodeName(name);
        Fd next(::openat(dir.get(), n.constData(),
                         last && read ? O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                                      : O_PATH | O_NOFOLLOW | O_CLOEXEC));
        // A link (or a file this account may not read): its own entry, to check and follow.
        const bool wasLink = next.get() < 0 && errno == ELOOP;
        if (next.get() < 0 && last && (wasLink || errno == EACCES))
            next = Fd(::openat(dir.get(), n.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0 || ::fstat(next.get(), &st) != 0) return r;
        // Replaced by a file since (by the folder's owner): looked up again.
        if (wasLink && !S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks) return r;
            rest.prepend(name);
            continue;
        }
        const QString here = name == QLatin1String("..") ? QFileInfo(where).path() : childPath(where, name);
        if (S_ISLNK(st.st_mode)) {
            if (!trustedOwner(st)) {
                r.refusal = foreignLink(st, here, path, file, again);
                return r;
            }
            if (++links > kMaxLinks) return r;
            char target[4096];
            const ssize_t len = ::readlinkat(next.get(), "", target, sizeof target);
            if (len <= 0 || size_t(len) >= sizeof target) return r;
            const QString to = QFile::decodeName(QByteArray(target, qsizetype(len)));
            rest = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
            if (to.startsWith(QLatin1Char('/')) && !enterRoot()) return r;
            continue;
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode)) return r;
            where = here;
            r.refusal = untrustedFolder(st, where, path, file, again);
            if (!r.refusal.isEmpty()) return r;
            dir = std::move(next);
            continue;
        }
        // Whatever its kind: another account's entry under the name (a
        // folder, a pipe) is refused, not taken for a missing file.
        if (!trustedOwner(st))
            r.refusal = foreignFile(path, file, st.st_uid, again);
        else if (othersMayWrite(st))
            r.refusal = writableFile(path, file, again);
        else if (S_ISREG(st.st_mode) && !secret.isEmpty() && (st.st_mode & (S_IRGRP | S_IROTH)))
            r.refusal = readableFile(path, file, secret);
        if (!r.refusal.isEmpty() || !S_ISREG(st.st_mode)) return r;
        r.resolved = here;
        if (!read) {
            r.found = true;
            return r;
        }
        // Opened for its entry only (this account may not read it): nothing to read.
        const int access = ::fcntl(next.get(), F_GETFL);
        if (access < 0 || (access & O_PATH)) return r;
        r.found = true;
        r.othersMayRead = st.st_mode & (S_IRGRP | S_IROTH);
        r.bytes = readAll(next.get(), maxBytes);
    }
    return r;
}

} // namespace

TrustedFile readTrustedFile(const QString& path, const QString& file, const QString& secret, qint64 maxBytes)
{
    return walkTrusted(path, file, secret, maxBytes, true, kAgain);
}

TrustedFile checkTrustedFile(const QString& path, const QString& file, const QString& again)
{
    return walkTrusted(path, file, {}, 0, false, again);
}

Settings Settings::load(const QString& path)
{
    // Whoever may change the file chooses what the workstation runs, installs
    // and connects to; whoever may read a secret in it has it.
    const QString file = QStringLiteral("El archivo de ajustes");
    TrustedFile f = readTrustedFile(path, file);
    if (!f.refusal.isEmpty()) throw errors::Refused<>(f.refusal);
    Settings r;
    r.path = path;
    if (f.found) r.values_ = parseIni(f.bytes);
    ::explicit_bzero(f.bytes.data(), size_t(f.bytes.size()));
    if (f.othersMayRead && holdsPasswords(r.values_))
        throw errors::Refused<>(readableFile(path, file, QStringLiteral("contraseñas")));
    for (const QString& key :
         {QStringLiteral("tls_ca"), QStringLiteral("panel/ca"), QStringLiteral("correo_notificaciones/ca")}) {
        const QString ca = r.values_.value(key).toString().trimmed();
        if (ca.isEmpty()) continue;
        const TrustedFile c = readTrustedFile(ca, QStringLiteral("El certificado de CA"));
        if (!c.refusal.isEmpty()) throw errors::Refused<>(c.refusal);
        r.values_.insert(key, caCopy(c.bytes));
    }
    const auto account = [&r](const QString& group) {
        return Account{r.value(group + QStringLiteral("/usuario")).toString(),
                       r.value(group + QStringLiteral("/password")).toString()};
    };
    r.lanServer = r.value(QStringLiteral("servidor_lan")).toString().trimmed();
    r.internetServer = r.value(QStringLiteral("servidor_internet")).toString().trimmed();
    r.ftpLanServer = r.value(QStringLiteral("servidor_ftp_lan")).toString().trimmed();
    r.puertoBd = r.value(QStringLiteral("puerto_bd"), 3306).toInt();
    r.connectTimeoutMs = r.value(QStringLiteral("tiempo_conexion_ms"), 2000).toInt();
    r.readTimeoutSec = r.value(QStringLiteral("tiempo_lectura_s"), r.readTimeoutSec).toInt();
    r.writeTimeoutSec = r.value(QStringLiteral("tiempo_escritura_s"), r.writeTimeoutSec).toInt();
    r.keepAliveSec = r.value(QStringLiteral("keepalive_s"), r.keepAliveSec).toInt();
    r.tlsCa = r.value(QStringLiteral("tls_ca")).toString();
    r.tlsRequired = r.value(QStringLiteral("tls_requerido"), false).toBool();
    r.databaseAccount = account(QStringLiteral("cuenta_bd"));
    r.surveyAccount = account(QStringLiteral("cuenta_encuesta"));
    r.invoicingAccount = account(QStringLiteral("cuenta_facturacion"));
    r.ftpAccount = account(QStringLiteral("cuenta_ftp"));
    return r;
}

QVariant Settings::value(const QString& key, const QVariant& def) const
{
    return values_.value(normalizedKey(key), def);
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
