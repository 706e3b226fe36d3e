#include "platform/db/bulk_load.h"
#include "platform/db/statements.h"
#include <mysql.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace db {

namespace {

// The name the load statement asks for; the server echoes it back.
constexpr const char* kNombreBulkLoad = "nubra-filas";

struct Armed {
    const QByteArray* data = nullptr;
    qsizetype pos = 0;
};
// Set only while this thread runs a load statement.
thread_local Armed* tArmed = nullptr;

int initRows(void** ptr, const char* filename, void*)
{
    if (!tArmed || !filename || std::strcmp(filename, kNombreBulkLoad) != 0) {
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
    const qsizetype n = std::min<qsizetype>(qsizetype(len), a->data->size() - a->pos);
    std::memcpy(buf, a->data->constData() + a->pos, size_t(n));
    a->pos += n;
    return int(n);
}

void endRows(void*) {}

int errorRows(void*, char* msg, unsigned int len)
{
    std::snprintf(msg, len, "This program sends no files to the server");
    return 2000;   // CR_UNKNOWN_ERROR
}

// What a server that takes no local load answers.
bool isLocalLoadRefused(unsigned int code)
{
    return code == 1148       // ER_NOT_ALLOWED_COMMAND
           || code == 4166    // ER_LOAD_INFILE_CAPABILITY_DISABLED
           || code == 2068;   // CR_LOAD_DATA_LOCAL_INFILE_REJECTED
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
    const QByteArray u = s.toUtf8();
    const auto special = [](char ch) { return ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\0'; };
    if (std::none_of(u.begin(), u.end(), special)) {
        b_ += u;
        return *this;
    }
    for (char ch : u) {
        switch (ch) {
        case '\\': b_ += "\\\\"; break;
        case '\t': b_ += "\\t"; break;
        case '\n': b_ += "\\n"; break;
        case '\r': b_ += "\\r"; break;
        case '\0': b_ += "\\0"; break;
        default: b_ += ch;
        }
    }
    return *this;
}

LoadRows& LoadRows::money(const Money& m)
{
    separate();
    b_ += m.plain().toLatin1();
    return *this;
}

LoadRows& LoadRows::date(const QDate& d)
{
    separate();
    if (d.isValid()) b_ += d.toString(Qt::ISODate).toLatin1();
    else b_ += "\\N";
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

std::optional<uint64_t> loadLocalRows(Connection& c, const QString& table, const QStringList& columns, const LoadRows& rows)
{
    if (!c.inTransaction()) throw std::logic_error("a local load runs inside a transaction: a partial one is rolled back");
    if (rows.rows() == 0) return 0;
    const QByteArray sql = (QStringLiteral("LOAD DATA LOCAL INFILE '") + QLatin1String(kNombreBulkLoad) + QStringLiteral("' INTO TABLE ")
                            + table + QStringLiteral(" CHARACTER SET utf8mb4 (") + columns.join(QStringLiteral(", "))
                            + QLatin1Char(')'))
                               .toUtf8();
    MYSQL* m = c.handle();
    Connection::countStatement();
    countRoundTrip();
    Armed a{&rows.bytes(), 0};
    tArmed = &a;
    const int r = mysql_real_query(m, sql.constData(), (unsigned long)sql.size());
    tArmed = nullptr;
    if (r != 0) {
        if (isLocalLoadRefused(mysql_errno(m))) return std::nullopt;
        c.throwLast();
    }
    const uint64_t stored = mysql_affected_rows(m);
    if (mysql_warning_count(m) != 0 || stored != rows.rows()) return std::nullopt;
    return stored;
}

namespace detail {

void serveOnlyArmedRows(MYSQL* m)
{
    mysql_set_local_infile_handler(m, initRows, readRows, endRows, errorRows, nullptr);
}

} // namespace detail

} // namespace db
