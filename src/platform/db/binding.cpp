/*
 * Turns a statement's values into MYSQL_BIND entries, either one per placeholder (bindValues) or
 * one array per column for a bulk execute (bindColumns). Both sort the values with kindOf and let
 * appendText write strings, dates and money into one shared string. bulkInsertShape decides from
 * the SQL alone whether the column form applies, and its rows and perRow are the dimensions
 * bindColumns takes. The binds point into the Bound, so it has to stay alive and unchanged until
 * the statement has been executed.
 */
#include "platform/db/binding.h"
#include <cstdio>

namespace db::detail {

namespace {

enum class Kind { Null, Int, Dbl, Text };

Kind kindOf(const Value& v)
{
    const auto& d = v.data();
    if (std::holds_alternative<std::monostate>(d)) return Kind::Null;
    if (std::holds_alternative<qint64>(d)) return Kind::Int;
    if (std::holds_alternative<double>(d)) return Kind::Dbl;
    // An invalid date or timestamp counts as NULL, so appendText is never asked to spell one.
    if (auto dt = std::get_if<QDate>(&d); dt && !dt->isValid()) return Kind::Null;
    if (auto ts = std::get_if<QDateTime>(&d); ts && !ts->isValid()) return Kind::Null;
    // Money ends up here: as decimal text it reaches the server without passing through a double.
    return Kind::Text;
}

// "yyyy-MM-dd", and with a time " hh:mm:ss".
void appendDate(std::string& out, int y, int m, int d)
{
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    out.append(buf, size_t(n));
}

void appendDateTime(std::string& out, int y, int m, int d, const QTime& t)
{
    // Six ints of at most 11 characters, five separators and the terminator need 72 bytes, so n
    // never exceeds what was written.
    char buf[80];
    const int n =
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, t.hour(), t.minute(), t.second());
    out.append(buf, size_t(n));
}

// The text the server reads for a value of Kind::Text.
void appendText(std::string& out, const Value& v)
{
    const auto& d = v.data();
    if (auto sv = std::get_if<QString>(&d)) {
        const QByteArray u = sv->toUtf8();
        out.append(u.constData(), size_t(u.size()));
    } else if (auto dt = std::get_if<QDate>(&d)) {
        int y = 0, m = 0, dd = 0;
        dt->getDate(&y, &m, &dd);
        appendDate(out, y, m, dd);
    } else if (auto ts = std::get_if<QDateTime>(&d)) {
        int y = 0, m = 0, dd = 0;
        ts->date().getDate(&y, &m, &dd);
        const QTime t = ts->time();
        appendDateTime(out, y, m, dd, t);
    } else if (auto mv = std::get_if<platform::Money>(&d)) {
        const long long c = mv->cents();
        // Negating in unsigned arithmetic is defined even for the lowest long long. The sign is
        // printed apart because -5 / 100 is 0 and would lose it: -5 cents gives a = 5 and "-0.05".
        const unsigned long long a = c < 0 ? 0ULL - (unsigned long long)c : (unsigned long long)c;
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%s%llu.%02llu", c < 0 ? "-" : "", a / 100, a % 100);
        out.append(buf, size_t(n));
    }
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isIdent(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Past the quoted text starting at i (a quote character).
int skipQuoted(const QByteArray& s, int i)
{
    const char q = s[i++];
    while (i < s.size()) {
        const char c = s[i++];
        // A backslash takes the next character with it, so an escaped quote does not end the text;
        // between backticks it is an ordinary character.
        if (c == '\\' && q != '`') {
            ++i;
            continue;
        }
        if (c == q) {
            // A doubled quote stands for one quote inside the text: 'a''b' is skipped whole.
            if (i < s.size() && s[i] == q) {
                ++i;
                continue;
            }
            return i;
        }
    }
    return -1;
}

// At quoted text: the index past it (-1 when unterminated). At a comment: -1
// (comments are not looked into). Anywhere else: i.
int skipText(const QByteArray& s, int i)
{
    const char c = s[i];
    const bool more = i + 1 < s.size();
    if (c == '\'' || c == '"' || c == '`') return skipQuoted(s, i);
    // Two dashes count as a comment even with no space after them, so an expression like 5--1 is
    // refused too; that only costs the bulk form.
    if (c == '#' || (c == '-' && more && s[i + 1] == '-') || (c == '/' && more && s[i + 1] == '*')) return -1;
    return i;
}

bool wordAt(const QByteArray& s, int i, const char* word)
{
    const int n = int(qstrlen(word));
    // The length test comes first, so the comparison stays within the statement.
    if (i + n > s.size() || qstrnicmp(s.constData() + i, word, uint(n)) != 0) return false;
    return (i == 0 || !isIdent(s[i - 1])) && (i + n == s.size() || !isIdent(s[i + n]));
}

} // namespace

void bindValues(Bound& b, const std::vector<const Value*>& values)
{
    const size_t n = values.size();
    // Every vector gets its full size before an address in it is taken; growing one later would
    // leave the binds dangling.
    b.binds.assign(n, MYSQL_BIND{});
    b.ints.assign(n, 0);
    b.dbls.assign(n, 0);
    b.lengths.assign(n, 0);
    b.textAt.assign(n, 0);
    b.text.clear();
    b.text.reserve(n * 12);
    std::vector<Kind> kinds(n);
    for (size_t i = 0; i < n; ++i) {
        MYSQL_BIND& x = b.binds[i];
        const Value& v = *values[i];
        kinds[i] = kindOf(v);
        switch (kinds[i]) {
        case Kind::Null: x.buffer_type = MYSQL_TYPE_NULL; break;
        case Kind::Int:
            b.ints[i] = std::get<qint64>(v.data());
            x.buffer_type = MYSQL_TYPE_LONGLONG;
            x.buffer = &b.ints[i];
            break;
        case Kind::Dbl:
            b.dbls[i] = std::get<double>(v.data());
            x.buffer_type = MYSQL_TYPE_DOUBLE;
            x.buffer = &b.dbls[i];
            break;
        case Kind::Text:
            // Only the offset is kept for now, since a later append may move the buffer.
            b.textAt[i] = b.text.size();
            appendText(b.text, v);
            b.lengths[i] = (unsigned long)(b.text.size() - b.textAt[i]);
            x.buffer_type = MYSQL_TYPE_STRING;
            break;
        }
    }
    // The text buffer no longer moves.
    for (size_t i = 0; i < n; ++i) {
        if (kinds[i] != Kind::Text) continue;
        MYSQL_BIND& x = b.binds[i];
        x.buffer = b.text.data() + b.textAt[i];
        x.buffer_length = b.lengths[i];
        x.length = &b.lengths[i];
    }
}

// Finds VALUES, then checks that every row group repeats the first one. "INSERT INTO t (a, b)
// VALUES (?, 1), (?, 1)" with params 2 gives "INSERT INTO t (a, b) VALUES (?, 1)", rows 2 and
// perRow 1.
std::optional<BulkInsert> bulkInsertShape(const QByteArray& s, int params)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n && isSpace(s[i])) ++i;
    if (!wordAt(s, i, "INSERT")) return std::nullopt;
    // VALUES outside quotes and parentheses; comments are not looked into.
    int depth = 0, values = -1;
    for (; i < n; ++i) {
        const int past = skipText(s, i);
        if (past < 0) return std::nullopt;
        if (past != i) {
            // One short of the end, because the loop's own ++i makes the last step.
            i = past - 1;
            continue;
        }
        const char c = s[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == 'V' || c == 'v') && wordAt(s, i, "VALUES")) {
            values = i + 6;
            break;
        } else if (depth == 0 && wordAt(s, i, "SELECT")) {
            return std::nullopt;
        }
    }
    if (values < 0) return std::nullopt;
    // Rows: parenthesised groups separated by commas, up to the end.
    QByteArray first;
    int rows = 0, perRow = 0;
    i = values;
    for (;;) {
        while (i < n && isSpace(s[i])) ++i;
        if (i >= n || s[i] != '(') return std::nullopt;
        const int start = i;
        int marks = 0;
        depth = 0;
        for (; i < n; ++i) {
            const int past = skipText(s, i);
            if (past < 0) return std::nullopt;
            if (past != i) {
                i = past - 1;
                continue;
            }
            const char c = s[i];
            if (c == '?') {
                ++marks;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                // Nested parentheses, as in (?, NOW()), keep depth above zero until the row itself
                // closes.
                break;
            }
        }
        if (i >= n) return std::nullopt;
        ++i;
        // Rows are compared byte for byte, so "(?, ?)" and "(?,?)" count as different.
        const QByteArray group = s.mid(start, i - start);
        if (rows == 0) {
            first = group;
            perRow = marks;
        } else if (group != first) {
            return std::nullopt;
        }
        ++rows;
        while (i < n && isSpace(s[i])) ++i;
        if (i >= n) break;
        if (s[i] != ',') return std::nullopt; // a clause after the rows
        ++i;
    }
    // The product must match: 3 rows of 2 marks need params 6. A placeholder ahead of VALUES makes
    // params larger, and the statement is refused because that value belongs to no row.
    if (rows < 2 || perRow < 1 || rows * perRow != params) return std::nullopt;
    return BulkInsert{s.left(values) + ' ' + first, rows, perRow};
}

// The first pass only settles each column's kind, so a false return leaves b as it was. NULLs fit
// beside any kind.
bool bindColumns(Bound& b, const std::vector<const Value*>& values, int rows, int perRow)
{
    const size_t g = size_t(rows), k = size_t(perRow), n = g * k;
    std::vector<Kind> columns(k, Kind::Null);
    for (size_t r = 0; r < g; ++r)
        for (size_t j = 0; j < k; ++j) {
            const Kind kind = kindOf(*values[r * k + j]);
            if (kind == Kind::Null) continue;
            if (columns[j] == Kind::Null)
                columns[j] = kind;
            else if (columns[j] != kind)
                return false;
        }
    // Arrays column by column: element j * g + r is row r of column j.
    b.binds.assign(k, MYSQL_BIND{});
    b.ints.assign(n, 0);
    b.dbls.assign(n, 0);
    b.lengths.assign(n, 0);
    b.textAt.assign(n, 0);
    b.texts.assign(n, nullptr);
    b.indicators.assign(n, char(STMT_INDICATOR_NONE));
    b.text.clear();
    b.text.reserve(n * 12);
    for (size_t j = 0; j < k; ++j)
        for (size_t r = 0; r < g; ++r) {
            const Value& v = *values[r * k + j];
            // Input is row by row, output column by column: with 3 rows of 2 values, row 1 of
            // column 1 is read from index 3 and stored at index 4.
            const size_t at = j * g + r;
            if (kindOf(v) == Kind::Null) {
                b.indicators[at] = char(STMT_INDICATOR_NULL);
                continue;
            }
            switch (columns[j]) {
            case Kind::Int: b.ints[at] = std::get<qint64>(v.data()); break;
            case Kind::Dbl: b.dbls[at] = std::get<double>(v.data()); break;
            default:
                b.textAt[at] = b.text.size();
                appendText(b.text, v);
                b.lengths[at] = (unsigned long)(b.text.size() - b.textAt[at]);
            }
        }
    for (size_t j = 0; j < k; ++j) {
        MYSQL_BIND& x = b.binds[j];
        // One indicator per row; it marks the NULLs, whose slots in the value arrays just keep
        // their zeros.
        x.u.indicator = &b.indicators[j * g];
        switch (columns[j]) {
        case Kind::Int:
            x.buffer_type = MYSQL_TYPE_LONGLONG;
            x.buffer = &b.ints[j * g];
            break;
        case Kind::Dbl:
            x.buffer_type = MYSQL_TYPE_DOUBLE;
            x.buffer = &b.dbls[j * g];
            break;
        default: // text, or a column of NULLs only
            // Text columns are passed as an array of pointers, while numbers lie side by side. The
            // pointers are taken only now that the buffer is complete.
            for (size_t r = 0; r < g; ++r) b.texts[j * g + r] = b.text.data() + b.textAt[j * g + r];
            x.buffer_type = MYSQL_TYPE_STRING;
            x.buffer = &b.texts[j * g];
            x.length = &b.lengths[j * g];
        }
    }
    return true;
}

bool bulkSupported(MYSQL* m)
{
    unsigned long caps = 0, extended = 0;
    mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_CAPABILITIES, &caps);
    mariadb_get_infov(m, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended);
    // A MariaDB server leaves CLIENT_MYSQL unset. Its extended capabilities are reported as the
    // upper half of a 64-bit set, hence the shift by 32. If the queries fill in nothing, extended
    // stays 0 and the answer is false.
    return !(caps & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
}

} // namespace db::detail
