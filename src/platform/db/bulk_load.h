#pragma once
// Rows handed to the server's own bulk path (LOAD DATA LOCAL) from memory:
// several times cheaper per row than INSERT statements. The connection serves
// a local load only from rows armed here, never from a file, whatever file
// name a server asks for.
#include "platform/db/connection.h"
#include "platform/money.h"
#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <optional>

struct st_mysql;

namespace db {

// Rows in the load's default text form: a tab between fields, a line a row,
// backslash escapes.
class LoadRows {
public:
    LoadRows& text(const QString& s);
    LoadRows& money(const Money& m);
    LoadRows& date(const QDate& d);
    LoadRows& integer(qint64 n);
    void endRow();
    void reserve(qsizetype bytes) { b_.reserve(bytes); }
    size_t rows() const { return rows_; }
    const QByteArray& bytes() const { return b_; }

private:
    void separate();
    QByteArray b_;
    bool rowStarted_ = false;
    size_t rows_ = 0;
};

// Loads `rows` into `table` (`columns` in their order; both names from the
// code, never from input) inside the connection's open transaction. Returns
// the number of rows stored exactly as sent; nullopt when the server takes no
// local load, or when a row was skipped (a duplicate key) or a value changed
// on the way (a warning): the caller then rolls the transaction back. Other
// errors throw db::Error.
std::optional<uint64_t> loadLocalRows(Connection& c, const QString& table, const QStringList& columns, const LoadRows& rows);

namespace detail {
// Installs, on a new session, the handler that serves only armed rows.
void serveOnlyArmedRows(st_mysql* m);
} // namespace detail

} // namespace db
