#include "platform/db/bulk_load.h"
#include "platform/db/statements.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mysql.h>
#include <stdexcept>
#include <string_view>

namespace db {

namespace {

// The name the load statement asks for; the server echoes it back.
constexpr const char* kBulkLoadName = "nubra-filas";

struct Armed {
    const QByteArray* data = nullptr;
    qsizetype pos = 0;
    // Set for rows written on demand: `data` is rows->bytes(), refilled by `next`.
    LoadRows* rows = nullptr;
    const RowSource* next = nullptr;
    bool more = true;
    std::exception_ptr failure;
};
// Set only while this thread runs a load statement.
thread_local Armed* tArmed = nullptr;

int initRows(void** ptr, const char* filename, void*)
{
    if (!tArmed || !filename || std::strcmp(filename, kBulkLoadName) != 0) {
        *ptr = nullptr;
        return 1;
    }
    tArmed->pos = 0;
    *ptr = tArmed;
    return 0;
}

int readRows(void* ptr, char* buf, unsigned int len)
{
    auto* a = static_cast<Armed*>(ptr);
    if (!a) return -1;
    while (a->pos >= a->data->size()) {
        if (!a->next || !a->more) return 0;
        a->rows->drain();
        a->pos = 0;
        // Nothing may be thrown through the client library's frames.
        try {
            a->more = (*a->next)(*a->rows);
        } catch (...) {
            a->failure = std::current_exception();
            return -1;
        }
    }
    const qsizetype n = std::min<qsizetype>(qsizetype(len), a->data->size() - a->pos);
    std::memcpy(buf, a->data->constData() + a->pos, size_t(n));
    a->pos += n;
    return int(n);
}

void endRows(void*) { }

int errorRows(void*, char* msg, unsigned int len)
{
    std::snprintf(msg, len, "This program sends no files to the server");
    return 2000; // CR_UNKNOWN_ERROR
}

// What a server that takes no local load answers.
bool isLocalLoadRefused(unsigned int code)
{
    return code == 1148     // ER_NOT_ALLOWED_COMMAND
           || code == 4166  // ER_LOAD_INFILE_CAPABILITY_DISABLED
           || code == 2068; // CR_LOAD_DATA_LOCAL_INFILE_REJECTED
}

} // namespace

void LoadRows::separate()
{
    if (rowStarted_) b_ += '\t';
    rowStarted_ = true;
}

LoadRows& LoadRows::text(const QString& s)
{
    separate();
    // The usual field, plain ASCII with nothing to escape, is copied as it is.
    const qsizetype n = b_.size();
    b_.resize(n + s.size());
    char* p = b_.data() + n;
    bool plain = true;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == '\\' || u == '\t' || u == '\n' || u == '\r' || u == 0) {
            plain = false;
            break;
        }
        *p++ = char(u);
    }
    if (plain) return *this;
    // Else its UTF-8, copied a run at a time between the bytes escaped.
    b_.resize(n);
    const QByteArray u = s.toUtf8();
    const char* from = u.constData();
    const char* const end = from + u.size();
    for (const char* q = from; q < end; ++q) {
        const char* escaped = nullptr;
        switch (*q) {
        case '\\': escaped = "\\\\"; break;
        case '\t': escaped = "\\t"; break;
        case '\n': escaped = "\\n"; break;
        case '\r': escaped = "\\r"; break;
        case '\0': escaped = "\\0"; break;
        default: continue;
        }
        b_.append(from, q - from).append(escaped);
        from = q + 1;
    }
    b_.append(from, end - from);
    return *this;
}

LoadRows& LoadRows::money(const platform::Money& m)
{
    separate();
    char buf[24];
    const std::string_view v = m.plainInto(buf);
    b_.append(v.data(), qsizetype(v.size()));
    return *this;
}

bool isoDate(const QDate& d, char (&out)[10])
{
    if (!d.isValid() || d.year() < 1000 || d.year() > 9999) return false;
    const int y = d.year(), mo = d.month(), dd = d.day();
    out[0] = char('0' + y / 1000);
    out[1] = char('0' + y / 100 % 10);
    out[2] = char('0' + y / 10 % 10);
    out[3] = char('0' + y % 10);
    out[4] = '-';
    out[5] = char('0' + mo / 10);
    out[6] = char('0' + mo % 10);
    out[7] = '-';
    out[8] = char('0' + dd / 10);
    out[9] = char('0' + dd % 10);
    return true;
}

LoadRows& LoadRows::date(const QDate& d)
{
    separate();
    if (!d.isValid())
        b_ += "\\N";
    else if (char t[10]; isoDate(d, t)) {
        b_.append(t, 10);
    } else {
        b_ += d.toString(Qt::ISODate).toLatin1();
    }
    return *this;
}

LoadRows& LoadRows::integer(qint64 n)
{
    separate();
    b_ += QByteArray::number(n);
    return *this;
}

void LoadRows::endRow()
{
    b_ += '\n';
    rowStarted_ = false;
    ++rows_;
}

namespace {

// Runs the load of what `a` serves; `rows` counts the rows served once it has ended.
std::optional<uint64_t> runLoad(Connection& c, const QString& table, const QStringList& columns, Armed& a,
                                const LoadRows& rows)
{
    MYSQL* m = c.handle(); // a transaction the server ended throws here
    const QByteArray sql =
        (QStringLiteral("LOAD DATA LOCAL INFILE '") + QLatin1String(kBulkLoadName) + QStringLiteral("' INTO TABLE ")
         + table + QStringLiteral(" CHARACTER SET utf8mb4 (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'))
            .toUtf8();
    Connection::countStatement();
    countRoundTrip();
    tArmed = &a;
    c.streamingRows(true);
    const auto sent = std::chrono::steady_clock::now();
    const int r = mysql_real_query(m, sql.constData(), (unsigned long)sql.size());
    tArmed = nullptr;
    // A lost session's socket is gone already.
    if (r == 0 || !isLostConnectionCode(int(mysql_errno(m)))) c.streamingRows(false);
    if (a.failure) {
        // The server has taken part of the rows as if they were all: the
        // session ends, and the transaction with it.
        c.close();
        std::rethrow_exception(a.failure);
    }
    if (r != 0) {
        if (isLocalLoadRefused(mysql_errno(m))) return std::nullopt;
        c.throwLast(sent);
    }
    const uint64_t stored = mysql_affected_rows(m);
    c.checkTransactionOpen();
    if (mysql_warning_count(m) != 0 || stored != rows.rows()) return std::nullopt;
    return stored;
}

void requireTransaction(Connection& c)
{
    c.handle(); // a transaction the server ended throws here
    if (!c.inTransaction())
        throw std::logic_error("a local load runs inside a transaction: a partial one is rolled back");
}

} // namespace

std::optional<uint64_t> loadLocalRows(Connection& c, const QString& table, const QStringList& columns,
                                      const LoadRows& rows)
{
    requireTransaction(c);
    if (rows.rows() == 0) return 0;
    Armed a;
    a.data = &rows.bytes();
    return runLoad(c, table, columns, a, rows);
}

std::optional<uint64_t> loadLocalRows(Connection& c, const QString& table, const QStringList& columns,
                                      const RowSource& next)
{
    requireTransaction(c);
    // The first rows are written before the statement, so that a load of
    // none sends nothing.
    LoadRows rows;
    bool more = true;
    while (more && rows.rows() == 0) more = next(rows);
    if (rows.rows() == 0) return 0;
    Armed a;
    a.data = &rows.bytes();
    a.rows = &rows;
    a.next = &next;
    a.more = more;
    return runLoad(c, table, columns, a, rows);
}

namespace detail {

void serveOnlyArmedRows(MYSQL* m)
{
    mysql_set_local_infile_handler(m, initRows, readRows, endRows, errorRows, nullptr);
}

} // namespace detail

} // namespace db
