#pragma once
// The ERP's Firebird database, read only, on libfbclient. Every statement runs
// in a transaction of its own that is started read-only, so a write fails.
// Values always travel as bound parameters ("?" in the text, in order). Rows are
// read into memory as texts. Errors throw erp::Error. A server that went away
// ends the statement within the read limit of the wait it left unanswered, as
// a lost connection, and the next statement attaches again. Not thread-safe.
#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace erp {

class Error : public std::runtime_error {
public:
    enum class Kind {
        Other,
        LostConnection, // the server went away (or never answered within the read limit)
        TimedOut,       // no answer within the read limit; the server ended the statement
    };
    Error(const QString& message, long sqlCode, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), code_(sqlCode), kind_(kind)
    { }
    long sqlCode() const { return code_; }
    Kind kind() const { return kind_; }

private:
    long code_;
    Kind kind_;
};

struct Params {
    QString host;     // empty: the file is opened by the embedded engine
    int port = 0;     // 0: the client's default port
    QString database; // file path on the ERP server
    QString user;
    QString password; // never logged or shown
    // As the MariaDB connections' (db::ConnectionParams): the wait to attach;
    // the longest wait for one answer of the server (not the whole statement
    // with its fetch), past which the statement is cancelled on the server,
    // or, when the server does not answer that either, the attachment is
    // dropped (a lost connection); the silence after
    // which TCP keepalive probes the server (3 probes, a third of that apart).
    // 0: no limit, no keepalive.
    int connectTimeoutSec = 10;
    int readTimeoutSec = 120;
    int keepAliveSec = 15;
    // Over a server (not the embedded engine): log in only by SRP and only
    // over an encrypted wire, so that neither the password's legacy hash nor
    // a row crosses in the clear; off, a server older than Firebird 3 (the
    // legacy login, no encryption) is still reached.
    bool encryptionRequired = false;
};

using Value = std::variant<QString, qint64, QDate>;

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setParams(const Params& p); // closes an open attachment
    const Params& params() const { return p_; }
    bool isOpen() const { return db_ != 0; }
    void open(); // throws erp::Error
    void close();

    // Runs one statement; fills columns and rows (NULL is std::nullopt).
    void run(const QString& sql, const std::vector<Value>& values, QStringList* columns,
             std::vector<std::vector<std::optional<QString>>>* rows);

    // Statements sent by this process (a round-trip figure for benchmarks).
    static uint64_t statementsSent() { return sent_.load(); }

private:
    Params p_;
    unsigned int db_ = 0; // isc_db_handle
    static std::atomic<uint64_t> sent_;
};

// A statement in the shape the screens use: sql() clears, param() appends a
// value for the next "?", open() runs it; rows stay until the next sql().
class Query {
public:
    explicit Query(Database& d) : d_(&d) { }
    Query& sql(const QString& text);
    Query& param(const Value& v)
    {
        values_.push_back(v);
        return *this;
    }
    Query& open();
    bool eof() const { return cur_ >= rows_.size(); }
    void next()
    {
        if (cur_ < rows_.size()) ++cur_;
    }
    void first() { cur_ = 0; }
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    // Column of the current row by name (case-insensitive); NULL gives "".
    // Throws erp::Error for an unknown column or without a current row.
    QString str(const QString& column) const;

private:
    const std::optional<QString>& at(const QString& column) const;
    Database* d_;
    QString text_;
    std::vector<Value> values_;
    QStringList cols_;
    std::vector<std::vector<std::optional<QString>>> rows_;
    size_t cur_ = 0;
};

} // namespace erp
