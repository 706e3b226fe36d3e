#pragma once
// Prepared statements kept per connection, by their SQL text, so a statement
// run again on the same session is only executed (one round trip instead of a
// prepare and an execute). Kept until the connection closes; past a limit the
// least recently used go. Only reads and statements inside a transaction are
// kept (see Query). Reuse is on by default; setStatementReuse(false) prepares
// every statement anew. Used by Query and Connection; kept apart from
// connection.h so that header stays small.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct st_mysql_stmt;

namespace db {

class Connection;

// Requests sent by this process that wait for the server's answer (a prepare,
// an execute, a plain query): the round trips.
uint64_t roundTrips();
void countRoundTrip();

// A benchmark's view of the statements this process sends: the watch, when
// set, is called on the sending thread once each statement's answer is in
// (its text as given; a transaction's end as "COMMIT" or "ROLLBACK", whatever
// the answer). None by default; statementAnswered() is the connections' call.
using StatementWatch = void (*)(const QString& text);
void setStatementWatch(StatementWatch watch);
void statementAnswered(const QString& text);

void setStatementReuse(bool on);
bool statementReuse();

namespace detail {
// The statement kept for sql on c, or nullptr.
st_mysql_stmt* keptStatement(const Connection* c, const QByteArray& sql);
// Keeps stmt (owned from now on) for sql on c.
void keepStatement(const Connection* c, const QByteArray& sql, st_mysql_stmt* stmt);
// Closes the statement kept for sql on c, if any.
void forgetStatement(const Connection* c, const QByteArray& sql);
// Closes every statement kept for c (before its session closes).
void forgetStatements(const Connection* c);
int keptStatements(const Connection* c);
} // namespace detail

} // namespace db
