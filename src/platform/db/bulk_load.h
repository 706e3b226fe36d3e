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
#include <functional>
#include <optional>

struct st_mysql;

namespace db {

// Writes a date of the years 1000-9999 as its ten ISO characters (yyyy-MM-dd)
// without Qt's formatting, which costs more than the row around it; false for
// another date, which the caller spells its own way.
bool isoDate(const QDate& d, char (&out)[10]);

// Rows in the load's default text form: a tab between fields, a line a row,
// backslash escapes.
class LoadRows {
public:
    LoadRows& text(const QString& s);
    LoadRows& money(const platform::Money& m);
    LoadRows& date(const QDate& d);
    LoadRows& integer(qint64 n);
    void endRow();
    void reserve(qsizetype bytes) { b_.reserve(bytes); }
    // Forgets the bytes written (the room stays), not the rows counted.
    void drain() { b_.resize(0); }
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
std::optional<uint64_t> loadLocalRows(Connection& c, const QString& table, const QStringList& columns,
                                      const LoadRows& rows);

// Appends the next few rows to `rows`; answers false once no row is left.
using RowSource = std::function<bool(LoadRows& rows)>;
// The same, with the rows written while the server reads them: `next` is
// asked for more each time the server has taken what was written, into one
// buffer reused, so the rows are never held all at once and the server
// stores the first ones while the later ones are being written. What `next`
// throws ends the session (the server rolls the transaction back) and is
// thrown here.
std::optional<uint64_t> loadLocalRows(Connection& c, const QString& table, const QStringList& columns,
                                      const RowSource& next);

namespace detail {
// Installs, on a new session, the handler that serves only armed rows.
void serveOnlyArmedRows(st_mysql* m);
} // namespace detail

} // namespace db
