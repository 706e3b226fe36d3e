#include "platform/erp/database.h"
#include "platform/keepalive.h"
#include <QDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <ibase.h>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int), "handle kept as unsigned int");

namespace erp {

std::atomic<uint64_t> Database::sent_{0};

namespace {

constexpr short kUtf8 = 4; // character set id of UTF8

// Whether the status says that the connection to the server is gone.
bool connectionLost(const ISC_STATUS* status)
{
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_cstring) {
            p += 2;
            continue;
        }
        const ISC_STATUS v = *p++;
        if (type == isc_arg_gds
            && (v == isc_network_error || v == isc_net_read_err || v == isc_net_write_err || v == isc_conn_lost
                || v == isc_lost_db_connection || v == isc_att_shutdown || v == isc_shutdown))
            return true;
    }
    return false;
}

// `lost`: what a connection lost is to the caller (an attachment never made is none).
[[noreturn]] void fail(const ISC_STATUS* status, const QString& what, Error::Kind lost = Error::Kind::LostConnection)
{
    QString text;
    char buf[512];
    const ISC_STATUS* pv = status;
    while (fb_interpret(buf, sizeof buf, &pv) > 0) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += QString::fromUtf8(buf);
    }
    throw Error(what + QStringLiteral(": ") + text, long(isc_sqlcode(status)),
                connectionLost(status) ? lost : Error::Kind::Other);
}

void addDpbInt(std::string& dpb, char tag, int v)
{
    dpb.push_back(tag);
    dpb.push_back(char(4));
    for (int i = 0; i < 4; ++i) dpb.push_back(char((unsigned(v) >> (8 * i)) & 0xffu));
}

// The TCP sockets this process has open: a descriptor of each, by inode.
std::map<ino_t, int> openSockets()
{
    std::map<ino_t, int> found;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& e : entries) {
        bool ok = false;
        const int fd = e.toInt(&ok);
        struct stat st { };
        if (!ok || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        int type = 0;
        socklen_t len = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) continue;
        found.emplace(st.st_ino, fd);
    }
    return found;
}

// Whether `fd` is connected to one of `peers`.
bool connectedTo(int fd, const addrinfo* peers)
{
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
    for (const addrinfo* a = peers; a; a = a->ai_next) {
        if (a->ai_family != peer.ss_family) continue;
        if (peer.ss_family == AF_INET) {
            const auto* x = reinterpret_cast<const sockaddr_in*>(&peer);
            const auto* y = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            if (x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr) return true;
        } else if (peer.ss_family == AF_INET6) {
            const auto* x = reinterpret_cast<const sockaddr_in6*>(&peer);
            const auto* y = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            if (x->sin6_port == y->sin6_port && std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof x->sin6_addr) == 0)
                return true;
        }
    }
    return false;
}

// The attachment's own socket. The client library does not name it, so it
// is the one socket that appeared during the attach connected to the ERP's
// host and port; a socket another thread opened meanwhile to any other peer
// is not it, and when two to that same server appeared, neither is taken.
// -1: none found.
int attachmentSocket(const std::map<ino_t, int>& before, const QString& host, int port)
{
    QByteArray name = host.toUtf8();
    if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2); // an IPv6 address
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* peers = nullptr;
    // No port: the client's default, the system's "gds_db" service or else 3050.
    const QByteArray service = port > 0 ? QByteArray::number(port) : QByteArrayLiteral("gds_db");
    if (::getaddrinfo(name.constData(), service.constData(), &hints, &peers) != 0
        && (port > 0 || ::getaddrinfo(name.constData(), "3050", &hints, &peers) != 0))
        return -1;
    int found = -1, count = 0;
    for (const auto& [inode, fd] : openSockets())
        if (!before.count(inode) && connectedTo(fd, peers)) {
            found = fd;
            ++count;
        }
    ::freeaddrinfo(peers);
    return count == 1 ? found : -1;
}

// The read limit of one statement, kept by a thread of its own. It bounds
// each wait for the server, not the statement: every call that may wait for
// the server runs inside a Wait, and a result that keeps coming, each part
// within the limit, is read to its end however long the whole takes. A wait
// past the limit asks the server to cancel the statement; when even that
// brings no answer soon, the client's side of the attachment is closed, which
// ends the wait as a lost connection.
class ReadLimit {
public:
    ReadLimit(unsigned int db, int seconds) : db_(db)
    {
        if (seconds <= 0) return;
        watch_ = std::thread([this, seconds] { watch(std::chrono::seconds(seconds)); });
    }
    ~ReadLimit() { finish(); }
    ReadLimit(const ReadLimit&) = delete;
    ReadLimit& operator=(const ReadLimit&) = delete;

    // One wait for the server, timed from its start.
    class Wait {
    public:
        explicit Wait(ReadLimit* limit) : l_(limit) { l_->begin(); }
        ~Wait() { l_->end(); }
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        ReadLimit* l_;
    };

    void finish()
    {
        {
            const std::lock_guard<std::mutex> l(lock_);
            done_ = true;
        }
        wake_.notify_all();
        if (watch_.joinable()) watch_.join();
    }
    // Read once finish() has returned.
    bool cancelled() const { return cancelled_; }
    bool aborted() const { return aborted_; }

private:
    using Clock = std::chrono::steady_clock;

    void begin()
    {
        if (!watch_.joinable()) return;
        bool wakeWatch = false;
        {
            const std::lock_guard<std::mutex> l(lock_);
            ++serial_;
            waiting_ = true;
            started_ = Clock::now();
            wakeWatch = idle_;
        }
        if (wakeWatch) wake_.notify_all();
    }
    // No wake-up: the watch looks at the wait in progress when that wait's
    // limit comes, so a long result's many short waits cost it nothing.
    void end()
    {
        if (!watch_.joinable()) return;
        const std::lock_guard<std::mutex> l(lock_);
        waiting_ = false;
    }

    void watch(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> l(lock_);
        uint64_t handled = 0; // the wait already cancelled and aborted
        while (!done_) {
            if (!waiting_ || serial_ == handled) {
                idle_ = true;
                const uint64_t seen = serial_;
                wake_.wait(l, [&] { return done_ || (serial_ != seen && waiting_); });
                idle_ = false;
                continue;
            }
            const uint64_t mine = serial_;
            if (wake_.wait_until(l, started_ + limit, [this] { return done_; })) break;
            if (!waiting_ || serial_ != mine) continue; // answered in time; the next wait has its own start
            cancelled_ = true;
            ISC_STATUS_ARRAY s;
            l.unlock();
            fb_cancel_operation(s, &db_, fb_cancel_raise);
            l.lock();
            if (wake_.wait_for(l, std::chrono::seconds(2), [this] { return done_; })) break;
            if (!waiting_ || serial_ != mine) continue;
            aborted_ = true;
            handled = mine;
            l.unlock();
            fb_cancel_operation(s, &db_, fb_cancel_abort);
            l.lock();
        }
    }

    isc_db_handle db_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false, cancelled_ = false, aborted_ = false;
    bool waiting_ = false, idle_ = false;
    uint64_t serial_ = 0;
    Clock::time_point started_;
    std::thread watch_;
};

void addDpb(std::string& dpb, char tag, const QByteArray& v)
{
    dpb.push_back(tag);
    dpb.push_back(char(v.size()));
    dpb.append(v.constData(), size_t(v.size()));
}

struct Sqlda {
    explicit Sqlda(int n) : mem(new char[XSQLDA_LENGTH(n > 0 ? n : 1)]())
    {
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(n > 0 ? n : 1);
    }
    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(mem.get()); }
    std::unique_ptr<char[]> mem;
};

// Rolls back (read-only work has nothing to keep) and frees on every road,
// within the read limit as well.
struct Work {
    explicit Work(ReadLimit* l) : limit(l) { }
    ReadLimit* limit;
    isc_tr_handle tr = 0;
    isc_stmt_handle st = 0;
    ~Work()
    {
        ISC_STATUS_ARRAY s;
        const ReadLimit::Wait wait(limit);
        if (st) isc_dsql_free_statement(s, &st, DSQL_drop);
        if (tr) isc_rollback_transaction(s, &tr);
    }
};

// One statement on attachment `db`, each call that waits for the server
// inside `limit`.
void runStatement(isc_db_handle db, ReadLimit* limit, const QString& sql, const std::vector<Value>& values,
                  QStringList* columns, std::vector<std::vector<std::optional<QString>>>* rows)
{
    ISC_STATUS_ARRAY s;
    isc_db_handle h = db;
    Work w(limit);
    const auto server = [limit](auto&& call) {
        const ReadLimit::Wait wait(limit);
        return call();
    };
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    if (server([&] { return isc_start_transaction(s, &w.tr, 1, &h, short(sizeof tpb), tpb); }))
        fail(s, QStringLiteral("Microsip"));
    if (server([&] { return isc_dsql_allocate_statement(s, &h, &w.st); })) fail(s, QStringLiteral("Microsip"));

    const QByteArray text = sql.toUtf8();
    Sqlda out(20);
    if (server([&] { return isc_dsql_prepare(s, &w.tr, &w.st, 0, text.constData(), SQL_DIALECT_V6, out.da()); }))
        fail(s, QStringLiteral("Microsip"));
    if (out.da()->sqld > out.da()->sqln) {
        out = Sqlda(out.da()->sqld);
        if (server([&] { return isc_dsql_describe(s, &w.st, 1, out.da()); })) fail(s, QStringLiteral("Microsip"));
    }

    // Parameters: texts as text, integers as 64-bit, dates as DATE.
    Sqlda in(int(values.size()));
    if (server([&] { return isc_dsql_describe_bind(s, &w.st, 1, in.da()); })) fail(s, QStringLiteral("Microsip"));
    if (in.da()->sqld != short(values.size()))
        throw Error(QStringLiteral("Microsip: %1 parámetros para %2 valores").arg(in.da()->sqld).arg(values.size()), 0);
    std::vector<QByteArray> texts(values.size());
    std::vector<ISC_INT64> ints(values.size());
    std::vector<ISC_DATE> dates(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        XSQLVAR& v = in.da()->sqlvar[i];
        v.sqlind = nullptr;
        v.sqlscale = 0;
        if (const auto* t = std::get_if<QString>(&values[i])) {
            texts[i] = t->toUtf8();
            v.sqltype = SQL_TEXT;
            v.sqlsubtype = kUtf8;
            v.sqllen = short(texts[i].size());
            v.sqldata = texts[i].data();
        } else if (const auto* n = std::get_if<qint64>(&values[i])) {
            ints[i] = *n;
            v.sqltype = SQL_INT64;
            v.sqllen = sizeof(ISC_INT64);
            v.sqldata = reinterpret_cast<char*>(&ints[i]);
        } else {
            const QDate d = std::get<QDate>(values[i]);
            std::tm tm{};
            tm.tm_year = d.year() - 1900;
            tm.tm_mon = d.month() - 1;
            tm.tm_mday = d.day();
            isc_encode_sql_date(&tm, &dates[i]);
            v.sqltype = SQL_TYPE_DATE;
            v.sqllen = sizeof(ISC_DATE);
            v.sqldata = reinterpret_cast<char*>(&dates[i]);
        }
    }

    // Every column is read as text: the engine converts numbers and dates.
    const int n = out.da()->sqld;
    std::vector<std::vector<char>> bufs(static_cast<size_t>(n));
    std::vector<short> nulls(static_cast<size_t>(n));
    if (columns) columns->clear();
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = out.da()->sqlvar[i];
        if (columns) columns->append(QString::fromUtf8(v.aliasname, v.aliasname_length));
        const int len = std::max<int>(v.sqllen, 64);
        bufs[size_t(i)].assign(size_t(len) + 2, 0);
        v.sqltype = SQL_VARYING + 1;
        v.sqlsubtype = kUtf8;
        v.sqlscale = 0;
        v.sqllen = short(len);
        v.sqldata = bufs[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
    }

    if (server([&] { return isc_dsql_execute(s, &w.tr, &w.st, 1, values.empty() ? nullptr : in.da()); }))
        fail(s, QStringLiteral("Microsip"));
    if (rows) rows->clear();
    if (n > 0) {
        for (;;) {
            const ISC_STATUS r = server([&] { return isc_dsql_fetch(s, &w.st, 1, out.da()); });
            if (r == 100) break;
            if (r) fail(s, QStringLiteral("Microsip"));
            if (!rows) continue;
            std::vector<std::optional<QString>> row(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                if (nulls[size_t(i)] < 0) continue;
                const char* b = bufs[size_t(i)].data();
                short len;
                std::memcpy(&len, b, sizeof len);
                row[size_t(i)] = QString::fromUtf8(b + 2, len);
            }
            rows->push_back(std::move(row));
        }
    }
    if (server([&] { return isc_commit_transaction(s, &w.tr); })) fail(s, QStringLiteral("Microsip"));
    w.tr = 0;
}

} // namespace

Database::~Database() { close(); }

void Database::setParams(const Params& p)
{
    close();
    p_ = p;
}

void Database::open()
{
    if (db_) return;
    QString target = p_.database;
    if (!p_.host.isEmpty())
        target =
            p_.host + (p_.port > 0 ? QStringLiteral("/%1").arg(p_.port) : QString()) + QLatin1Char(':') + p_.database;
    std::string dpb(1, char(isc_dpb_version1));
    if (!p_.user.isEmpty()) addDpb(dpb, isc_dpb_user_name, p_.user.toUtf8());
    if (!p_.password.isEmpty()) addDpb(dpb, isc_dpb_password, p_.password.toUtf8());
    addDpb(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    if (!p_.host.isEmpty() && p_.connectTimeoutSec > 0) addDpbInt(dpb, isc_dpb_connect_timeout, p_.connectTimeoutSec);
    // The client's own configuration for this attachment: the legacy login
    // left out of its methods, so that its hash is never sent, and a server
    // that does not encrypt refused.
    if (!p_.host.isEmpty() && p_.encryptionRequired)
        addDpb(dpb, isc_dpb_config, QByteArrayLiteral("AuthClient = Srp256, Srp\nWireCrypt = Required\n"));
    const QByteArray path = target.toUtf8();
    ISC_STATUS_ARRAY s;
    isc_db_handle h = 0;
    const bool withKeepAlive = !p_.host.isEmpty() && p_.keepAliveSec > 0;
    const std::map<ino_t, int> before = withKeepAlive ? openSockets() : std::map<ino_t, int>();
    if (isc_attach_database(s, short(path.size()), path.constData(), &h, short(dpb.size()), dpb.data()))
        fail(s, QStringLiteral("No se pudo abrir la base de datos de Microsip"), Error::Kind::Other);
    db_ = h;
    // As on the MariaDB connections: a network gone under the attachment is
    // found after the keepalive's silence and probes.
    if (withKeepAlive) platform::keepAlive(attachmentSocket(before, p_.host, p_.port), p_.keepAliveSec);
}

void Database::close()
{
    if (!db_) return;
    ISC_STATUS_ARRAY s;
    isc_db_handle h = db_;
    isc_detach_database(s, &h);
    db_ = 0;
}

void Database::run(const QString& sql, const std::vector<Value>& values, QStringList* columns,
                   std::vector<std::vector<std::optional<QString>>>* rows)
{
    open();
    ++sent_;
    ReadLimit limit(db_, p_.host.isEmpty() ? 0 : p_.readTimeoutSec);
    try {
        runStatement(db_, &limit, sql, values, columns, rows);
    } catch (const Error& e) {
        limit.finish();
        Error::Kind kind = e.kind();
        if (limit.aborted())
            kind = Error::Kind::LostConnection; // the server answered not even the cancel
        else if (limit.cancelled())
            kind = Error::Kind::TimedOut;
        // A lost attachment is dropped: the next statement attaches again.
        if (kind == Error::Kind::LostConnection) close();
        throw Error(QString::fromStdString(e.what()), e.sqlCode(), kind);
    }
}

Query& Query::sql(const QString& text)
{
    text_ = text;
    values_.clear();
    cols_.clear();
    rows_.clear();
    cur_ = 0;
    return *this;
}

Query& Query::open()
{
    cols_.clear();
    rows_.clear();
    cur_ = 0;
    d_->run(text_, values_, &cols_, &rows_);
    return *this;
}

const std::optional<QString>& Query::at(const QString& column) const
{
    qsizetype i = cols_.size() - 1;
    while (i >= 0 && cols_[i].compare(column, Qt::CaseInsensitive) != 0) --i;
    if (i < 0) throw Error(QStringLiteral("Microsip: no hay columna ") + column, 0);
    if (eof()) throw Error(QStringLiteral("Microsip: no hay fila actual"), 0);
    return rows_[cur_][size_t(i)];
}

QString Query::str(const QString& column) const
{
    const auto& v = at(column);
    return v ? *v : QString();
}

} // namespace erp
