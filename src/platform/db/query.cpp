#include "platform/db/query.h"
#include "platform/db/binding.h"
#include "platform/db/statements.h"
#include <QRegularExpression>
#include <chrono>
#include <cstring>
#include <memory>
#include <mysql.h>

namespace db {

// ---------------------------------------------------------------- Field

QString Field::str() const { return isNull() ? QString() : QString::fromUtf8(**v_); }

qint64 Field::integer() const
{
    if (isNull()) return 0;
    bool ok = false;
    const QByteArray& b = **v_;
    qint64 v = b.trimmed().toLongLong(&ok);
    if (ok) return v;
    const double d = b.trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

platform::Money Field::money() const
{
    if (isNull()) return platform::Money();
    const QString text = QString::fromLatin1(**v_);
    if (const std::optional<platform::Money> m = platform::Money::parse(text)) return *m;
    // A number too wide is never read as 0.00; a text that is no number is.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]+(\\.[0-9]*)?\\s*$"));
    if (number.match(text).hasMatch())
        throw Error(0, QStringLiteral("22003"),
                    QStringLiteral("El importe %1 de \"%2\" es mayor que el que el programa maneja.")
                        .arg(text.trimmed(), column_ ? *column_ : QStringLiteral("?")));
    return platform::Money();
}

QDate Field::date() const
{
    if (isNull()) return {};
    // The server's own layout, read straight from the bytes: lists fill many thousands of dates.
    const QByteArray& b = **v_;
    if (b.size() >= 10 && b[4] == '-' && b[7] == '-') {
        auto digits = [&b](int from, int n) {
            int v = 0;
            for (int i = from; i < from + n; ++i) {
                if (b[i] < '0' || b[i] > '9') return -1;
                v = v * 10 + (b[i] - '0');
            }
            return v;
        };
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0) return QDate(y, m, d); // a zero date gives an invalid QDate
    }
    const QString s = QString::fromLatin1((**v_).left(10));
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
    return d;
}

QDateTime Field::dateTime() const
{
    if (isNull()) return {};
    const QString s = QString::fromLatin1((**v_).left(19));
    QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) t = QDateTime::fromString(s, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (!t.isValid()) {
        const QDate d = date();
        if (d.isValid()) t = QDateTime(d, QTime(0, 0));
    }
    return t;
}

// ---------------------------------------------------------------- parsing

QString Query::toPositional(const QString& text, QStringList* order)
{
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    auto isIdentStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const QChar q = c;
            out += c;
            ++i;
            while (i < n) {
                const QChar d = text[i];
                out += d;
                ++i;
                if (d == QLatin1Char('\\') && q != QLatin1Char('`') && i < n) {
                    out += text[i];
                    ++i;
                    continue;
                }
                if (d == q) {
                    if (i < n && text[i] == q) {
                        out += text[i];
                        ++i;
                        continue;
                    } // doubled quote
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 2 < n && text[i + 1] == QLatin1Char('-') && text[i + 2].isSpace()) {
            while (i < n && text[i] != QLatin1Char('\n')) out += text[i++];
            continue;
        }
        if (c == QLatin1Char('#')) {
            while (i < n && text[i] != QLatin1Char('\n')) out += text[i++];
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            const int stop = end < 0 ? n : end + 2;
            out += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(text[i + 1])
            && (i == 0 || text[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isIdent(text[j])) ++j;
            if (order) order->append(text.mid(i + 1, j - i - 1).toLower());
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

namespace {

// The statement without the comments and opening brackets before its first word.
QStringView withoutPreamble(QStringView s)
{
    for (;;) {
        s = s.trimmed();
        if (s.startsWith(QLatin1Char('('))) {
            s = s.mid(1);
        } else if (s.startsWith(QLatin1String("/*"))) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), 2);
            if (end < 0) return {};
            s = s.mid(end + 2);
        } else if (s.startsWith(QLatin1Char('#'))
                   || (s.startsWith(QLatin1String("--")) && s.size() > 2 && s[2].isSpace())) {
            const qsizetype end = s.indexOf(QLatin1Char('\n'));
            if (end < 0) return {};
            s = s.mid(end + 1);
        } else {
            return s;
        }
    }
}

QString firstWord(const QString& sql)
{
    const QStringView s = withoutPreamble(sql);
    qsizetype n = 0;
    while (n < s.size() && (s[n].isLetter() || s[n] == QLatin1Char('_'))) ++n;
    return s.left(n).toString().toUpper();
}

// SET statements change the session (the isolation of its next transaction,
// a variable), never data, and a new session needs them again.
bool isSessionStatement(const QString& sql)
{
    if (firstWord(sql) != QLatin1String("SET")) return false;
    // SET PASSWORD and SET DEFAULT ROLE change accounts, not the session.
    static const QRegularExpression accounts(QStringLiteral("^\\s*SET\\s+(PASSWORD|DEFAULT\\s+ROLE)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    return !withoutPreamble(sql).toString().contains(accounts);
}

} // namespace

bool isReadOnlyStatement(const QString& sql)
{
    static const QRegularExpression writes(QStringLiteral("\\bFOR\\s+UPDATE\\b|\\bINTO\\b|\\bLOCK\\s+IN\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString w = firstWord(sql);
    // A common table expression leads only a read on this server.
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH")) return !sql.contains(writes);
    return w == QLatin1String("SHOW") || w == QLatin1String("DESCRIBE") || w == QLatin1String("DESC")
           || w == QLatin1String("EXPLAIN");
}

bool execUnlessDuplicate(Query& q)
{
    try {
        q.exec();
    } catch (const Error& e) {
        if (!e.isDuplicateKey()) throw;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Query

Query::Query(Connection& c) : c_(&c) { }

Query& Query::sql(const QString& text)
{
    close();
    text_ = text;
    params_.clear();
    paramIndex_.clear();
    planEachRun_ = false;
    return *this;
}

Query& Query::param(const QString& name, const Value& v)
{
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    key = key.toLower();
    if (const auto it = paramIndex_.constFind(key); it != paramIndex_.constEnd()) {
        params_[*it].second = v;
        return *this;
    }
    paramIndex_.insert(key, params_.size());
    params_.emplace_back(key, v);
    return *this;
}

void Query::close()
{
    cols_.clear();
    rows_.clear();
    cur_ = 0;
}

int Query::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < cols_.size(); ++i)
        if (cols_[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Field Query::field(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0) throw Error(1054, "42S22", QStringLiteral("Field '%1' not found").arg(name));
    return field(i);
}

Field Query::field(int index) const
{
    if (cur_ >= rows_.size()) throw Error(0, "HY000", QStringLiteral("La consulta no tiene un registro actual."));
    if (index < 0 || size_t(index) >= cols_.size())
        throw Error(1054, "42S22", QStringLiteral("Field %1 not found").arg(index));
    return Field(&rows_[cur_][size_t(index)], &cols_[size_t(index)]);
}

Query& Query::open()
{
    run(true);
    return *this;
}

uint64_t Query::exec()
{
    run(false);
    return affected_;
}

namespace {

struct StmtCloser {
    void operator()(MYSQL_STMT* s) const
    {
        if (s) mysql_stmt_close(s);
    }
};
using StmtPtr = std::unique_ptr<MYSQL_STMT, StmtCloser>;

// The connection went away under a statement sent as text (its error is in
// the query's last error).
struct LostInText { };

// Runs `send`; true when the connection was lost under it.
template <typename F> bool lostInText(F&& send)
{
    try {
        send();
    } catch (const LostInText&) {
        return true;
    }
    return false;
}

} // namespace

void Query::run(bool wantRows)
{
    close();
    affected_ = 0;
    QStringList order;
    const QByteArray positional = toPositional(text_, &order).toUtf8();
    for (const QString& name : order) {
        if (!paramIndex_.contains(name))
            throw Error(2031, "HY000", QStringLiteral("No value bound for parameter :%1").arg(name));
    }

    const bool rerunPolicy = c_->policy() == OnLostConnection::Rerun;
    const bool writes = !isReadOnlyStatement(text_) && !isSessionStatement(text_);
    for (int tryNo = 0;; ++tryNo) {
        const bool inTx = c_->inTransaction();
        const auto sent = std::chrono::steady_clock::now();
        Outcome o = Outcome::Done;
        try {
            o = attempt(wantRows, positional, order);
        } catch (const Error& e) {
            if (inTx) c_->noteFailureInTransaction(e);
            // A write outside a transaction commits itself: an error of its
            // commit (1180, a cluster node cut off in mid-commit) may come
            // after it was stored, as for Connection::commit.
            if (!inTx && e.code() == 1180 && writes) throw Error(e).markOutcomeUnknown();
            throw;
        }
        if (o == Outcome::Done) {
            // The statement succeeded, but the server may have ended the
            // transaction under it (a cluster's abort answers a read without an error).
            if (inTx) c_->checkTransactionOpen();
            statementAnswered(text_);
            return;
        }
        // The server went away, or ran out the read limit (then the statement
        // was ended there and is told, never run again). What may be run
        // again depends on the policy and on whether the statement can have
        // been applied already.
        const Error err = c_->afterLoss(Error(lastErr_, lastState_, lastMsg_), sent);
        const bool safe = o == Outcome::LostBeforeSend || !writes;
        // The rule kept here for every write: one whose answer is lost after
        // it was sent is never run again, and outside a transaction (where it
        // commits itself) it may have been stored: its outcome is unknown, and
        // told so (a save that adds rows is single by its key or its token,
        // so the user may save again). Inside a transaction the loss rolled it
        // back; a time-out was ended on the server and is told as one.
        if (o == Outcome::LostAfterSend && writes && !inTx && !err.isTimeOut()) throw Error(err).markOutcomeUnknown();
        if (!rerunPolicy || inTx || !safe || tryNo >= 1 || err.isTimeOut()) throw err;
    }
}

Query::Outcome Query::attempt(bool wantRows, const QByteArray& positional, const QStringList& order)
{
    (void)wantRows;          // rows are read whenever the statement gives them
    MYSQL* m = c_->handle(); // may throw: a connection that cannot open is an ordinary error
    std::vector<const Value*> values;
    values.reserve(size_t(order.size()));
    for (const QString& name : order) values.push_back(&params_[paramIndex_.value(name)].second);
    // Rows of a multi-row INSERT go as column arrays of its one-row form when
    // the server takes them (the same values, bound all the same).
    std::optional<detail::BulkInsert> bulk = detail::bulkInsertShape(positional, int(values.size()));
    detail::Bound b;
    if (bulk && !(detail::bulkSupported(m) && detail::bindColumns(b, values, bulk->rows, bulk->perRow))) bulk.reset();
    if (!bulk) detail::bindValues(b, values);
    const QByteArray& sql = bulk ? bulk->oneRow : positional;
    auto fail = [&](int code, const char* state, const char* msg, bool sent) -> Outcome {
        lastErr_ = code;
        lastState_ = QString::fromUtf8(state);
        lastMsg_ = QString::fromUtf8(msg);
        if (isLostConnectionCode(code)) return sent ? Outcome::LostAfterSend : Outcome::LostBeforeSend;
        throw Error(code, lastState_, lastMsg_);
    };

    // A statement already prepared on this session is only executed again. A
    // write outside a transaction is prepared anew each time: its prepare is
    // what shows a dead connection before anything was sent, so it may be re-run.
    const bool keepable = c_->inTransaction() || isReadOnlyStatement(text_);
    const bool reusable = keepable && !planEachRun_;
    // Without values there is nothing to bind: the text goes as it is, in one
    // round trip, and no prepared statement is made to be thrown away (a report
    // statement, a generated insert). A write outside a transaction keeps its
    // prepare, for the reason above.
    // A setting of the session changes no data and ends with the session: it
    // may go as text outside a transaction too.
    if (values.empty() && (keepable || isSessionStatement(text_)))
        return lostInText([&] { runText(positional); }) ? Outcome::LostAfterSend : Outcome::Done;
    MYSQL_STMT* kept = reusable ? detail::keptStatement(c_, sql) : nullptr;
    StmtPtr owned;
    if (!kept) {
        owned.reset(mysql_stmt_init(m));
        if (!owned) return fail(int(mysql_errno(m)), mysql_sqlstate(m), mysql_error(m), false);
        countRoundTrip();
        if (mysql_stmt_prepare(owned.get(), sql.constData(), (unsigned long)sql.size()) != 0) {
            const int code = int(mysql_stmt_errno(owned.get()));
            if (code == 1295 && values.empty()) { // not preparable: plain text protocol
                owned.reset();
                return lostInText([&] { runText(positional); }) ? Outcome::LostAfterSend : Outcome::Done;
            }
            return fail(code, mysql_stmt_sqlstate(owned.get()), mysql_stmt_error(owned.get()), false);
        }
        my_bool updateMax = 1;
        mysql_stmt_attr_set(owned.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &updateMax);
    }
    MYSQL_STMT* const stp = kept ? kept : owned.get();
    // A kept statement that failed is dropped: its state is not trusted again.
    struct Keeper {
        Connection* c;
        const QByteArray& sql;
        StmtPtr& owned;
        bool kept, reusable, ok = false;
        ~Keeper()
        {
            if (ok && reusable && owned)
                detail::keepStatement(c, sql, owned.release());
            else if (!ok && kept)
                detail::forgetStatement(c, sql);
        }
    } keeper{c_, sql, owned, kept != nullptr, reusable};
    struct Borrowed {
        MYSQL_STMT* p;
        MYSQL_STMT* get() const { return p; }
    } st{stp};

    // A kept statement keeps its array size: set for every execute.
    unsigned int arraySize = bulk ? unsigned(bulk->rows) : 0;
    mysql_stmt_attr_set(st.get(), STMT_ATTR_ARRAY_SIZE, &arraySize);
    if (!values.empty() && mysql_stmt_bind_param(st.get(), b.binds.data()) != 0)
        return fail(int(mysql_stmt_errno(st.get())), mysql_stmt_sqlstate(st.get()), mysql_stmt_error(st.get()), false);

    // A statement is counted when it runs, prepared now or kept.
    Connection::countStatement();
    countRoundTrip();
    if (mysql_stmt_execute(st.get()) != 0)
        return fail(int(mysql_stmt_errno(st.get())), mysql_stmt_sqlstate(st.get()), mysql_stmt_error(st.get()), true);

    bool haveRows = false;
    for (;;) {
        const unsigned int ncols = mysql_stmt_field_count(st.get());
        if (ncols > 0) {
            if (mysql_stmt_store_result(st.get()) != 0)
                return fail(int(mysql_stmt_errno(st.get())), mysql_stmt_sqlstate(st.get()), mysql_stmt_error(st.get()),
                            true);
            MYSQL_RES* meta = mysql_stmt_result_metadata(st.get());
            if (!haveRows && meta) {
                haveRows = true;
                MYSQL_FIELD* f = mysql_fetch_fields(meta);
                cols_.clear();
                for (unsigned i = 0; i < ncols; ++i) cols_.push_back(QString::fromUtf8(f[i].name));
                std::vector<MYSQL_BIND> rb(ncols, MYSQL_BIND{});
                std::vector<QByteArray> buf(ncols);
                std::vector<unsigned long> len(ncols);
                std::vector<my_bool> isNull(ncols), trunc(ncols);
                for (unsigned i = 0; i < ncols; ++i) {
                    buf[i].resize(qMax<qsizetype>(qsizetype(f[i].max_length) + 1, 64));
                    rb[i].buffer_type = MYSQL_TYPE_STRING;
                    rb[i].buffer = buf[i].data();
                    rb[i].buffer_length = (unsigned long)buf[i].size();
                    rb[i].length = &len[i];
                    rb[i].is_null = &isNull[i];
                    rb[i].error = &trunc[i];
                }
                mysql_stmt_bind_result(st.get(), rb.data());
                for (;;) {
                    const int r = mysql_stmt_fetch(st.get());
                    if (r == MYSQL_NO_DATA) break;
                    if (r == 1) {
                        mysql_free_result(meta);
                        return fail(int(mysql_stmt_errno(st.get())), mysql_stmt_sqlstate(st.get()),
                                    mysql_stmt_error(st.get()), true);
                    }
                    std::vector<std::optional<QByteArray>> row(ncols);
                    for (unsigned i = 0; i < ncols; ++i) {
                        if (isNull[i]) continue;
                        if (len[i] > rb[i].buffer_length) {
                            QByteArray big(qsizetype(len[i]), '\0');
                            MYSQL_BIND one{};
                            one.buffer_type = MYSQL_TYPE_STRING;
                            one.buffer = big.data();
                            one.buffer_length = len[i];
                            mysql_stmt_fetch_column(st.get(), &one, i, 0);
                            row[i] = big;
                        } else {
                            row[i] = QByteArray(buf[i].constData(), qsizetype(len[i]));
                        }
                    }
                    rows_.push_back(std::move(row));
                }
            }
            if (meta) mysql_free_result(meta);
            mysql_stmt_free_result(st.get());
        } else if (!haveRows) {
            affected_ = mysql_stmt_affected_rows(st.get());
            insertId_ = mysql_stmt_insert_id(st.get()) ? mysql_stmt_insert_id(st.get()) : insertId_;
        }
        const int nr = mysql_stmt_next_result(st.get());
        if (nr == -1) break;
        if (nr > 0)
            return fail(int(mysql_stmt_errno(st.get())), mysql_stmt_sqlstate(st.get()), mysql_stmt_error(st.get()),
                        true);
    }
    cur_ = 0;
    keeper.ok = true;
    return Outcome::Done;
}

void Query::runText(const QByteArray& sqlText)
{
    MYSQL* m = c_->handle();
    // A lost connection is told to run() (as LostInText), which knows what
    // may be run again; any other error throws. Rows read before a failure are dropped.
    auto fail = [&]() {
        lastErr_ = int(mysql_errno(m));
        lastState_ = QString::fromUtf8(mysql_sqlstate(m));
        lastMsg_ = QString::fromUtf8(mysql_error(m));
        close();
        if (isLostConnectionCode(lastErr_)) throw LostInText{};
        throw Error(lastErr_, lastState_, lastMsg_);
    };
    Connection::countStatement();
    countRoundTrip();
    if (mysql_real_query(m, sqlText.constData(), (unsigned long)sqlText.size()) != 0) fail();
    bool haveRows = false;
    do {
        MYSQL_RES* res = mysql_store_result(m);
        if (res) {
            if (!haveRows) {
                haveRows = true;
                const unsigned n = mysql_num_fields(res);
                MYSQL_FIELD* f = mysql_fetch_fields(res);
                for (unsigned i = 0; i < n; ++i) cols_.push_back(QString::fromUtf8(f[i].name));
                while (MYSQL_ROW r = mysql_fetch_row(res)) {
                    unsigned long* lens = mysql_fetch_lengths(res);
                    std::vector<std::optional<QByteArray>> row(n);
                    for (unsigned i = 0; i < n; ++i)
                        if (r[i]) row[i] = QByteArray(r[i], qsizetype(lens[i]));
                    rows_.push_back(std::move(row));
                }
            }
            mysql_free_result(res);
        } else if (mysql_field_count(m) == 0) {
            if (!haveRows) {
                affected_ = mysql_affected_rows(m);
                if (mysql_insert_id(m)) insertId_ = mysql_insert_id(m);
            }
        } else {
            fail();
        }
    } while (mysql_next_result(m) == 0);
    if (mysql_errno(m)) fail();
    cur_ = 0;
}

} // namespace db
