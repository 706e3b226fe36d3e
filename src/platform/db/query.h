#pragma once
// A statement on a connection, in the shape the screens use: sql() clears the
// previous statement, its rows and parameters; param() binds a named value
// (":name" in the text) server-side; open() runs a statement with rows, exec()
// one without. Rows are kept in memory and stay valid until the next sql().
#include "platform/db/connection.h"
#include "platform/db/value.h"
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {

class Field {
public:
    Field() = default;
    explicit Field(const std::optional<QByteArray>* v, const QString* column = nullptr) : v_(v), column_(column) { }
    bool isNull() const { return !v_ || !v_->has_value(); }
    QString str() const;    // NULL gives ""
    qint64 integer() const; // NULL or non-numeric gives 0
    // NULL gives 0.00; an amount wider than Money holds throws db::Error naming the column.
    platform::Money money() const;
    QDate date() const; // NULL or a zero date gives an invalid QDate
    QDateTime dateTime() const;
    bool boolean() const { return integer() != 0; }

private:
    const std::optional<QByteArray>* v_ = nullptr;
    const QString* column_ = nullptr;
};

class Query {
public:
    explicit Query(Connection& c);
    Connection& connection() { return *c_; }

    Query& sql(const QString& text);
    Query& param(const QString& name, const Value& v);
    // This statement (until the next sql()) is prepared anew each time it runs
    // and never kept, so the server plans it from its own columns. A kept
    // statement that runs again takes, from the last statement the server
    // planned on the same table, which indexes it may read without the table's
    // rows: after a statement that read or wrote whole rows, an index-only read
    // becomes a scan of the whole table. For the reads that must always go by
    // their index (the dashboard's figures); it costs a prepare per run.
    Query& planEachRun()
    {
        planEachRun_ = true;
        return *this;
    }
    const QString& text() const { return text_; }

    Query& open();   // throws db::Error
    uint64_t exec(); // affected rows; throws db::Error
    void close();

    bool eof() const { return cur_ >= rows_.size(); }
    void next()
    {
        if (cur_ < rows_.size()) ++cur_;
    }
    void first() { cur_ = 0; }
    int rowCount() const { return int(rows_.size()); }
    int recNo() const { return int(cur_); }
    void seek(int row) { cur_ = size_t(row); }
    bool isEmpty() const { return rows_.empty(); }

    int columnCount() const { return int(cols_.size()); }
    QString columnName(int i) const { return cols_.at(size_t(i)); }
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    int columnIndex(const QString& name) const; // -1 when absent; for loops over many rows
    // Column of the current row, by name (case-insensitive); throws db::Error
    // when the statement has no such column or there is no current row.
    Field field(const QString& name) const;
    Field field(int index) const;

    uint64_t lastInsertId() const { return insertId_; }

    // Named parameters rewritten to "?" in order of appearance; quoted text,
    // identifiers and comments are left alone. Exposed for tests.
    static QString toPositional(const QString& text, QStringList* order);

private:
    void run(bool wantRows);
    enum class Outcome { Done, LostBeforeSend, LostAfterSend };
    Outcome attempt(bool wantRows, const QByteArray& positional, const QStringList& order);
    void runText(const QByteArray& sql);

    Connection* c_;
    QString text_;
    std::vector<std::pair<QString, Value>> params_;
    QHash<QString, size_t> paramIndex_; // name -> position in params_: binding stays linear
    std::vector<QString> cols_;
    std::vector<std::vector<std::optional<QByteArray>>> rows_;
    size_t cur_ = 0;
    uint64_t insertId_ = 0;
    uint64_t affected_ = 0;
    int lastErr_ = 0;
    QString lastState_, lastMsg_;
    bool planEachRun_ = false;
};

// True for statements that cannot change data, which may be run again after
// a lost connection.
bool isReadOnlyStatement(const QString& sql);

// Runs q's statement (exec) and answers true; false when the server refused it
// on a unique key (1062), which wrote nothing. Any other error throws.
bool execUnlessDuplicate(Query& q);

} // namespace db
