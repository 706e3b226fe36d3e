#include "bank/statement_import.h"
#include "billing/save_once.h"
#include "platform/db/bulk_load.h"
#include "platform/db/query.h"
#include "platform/db/quoted_name.h"
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>
#include <stdexcept>

namespace bank {

namespace {

// Rows per insert: a few hundred kilobytes of JSON, far below the server's
// packet limit.
constexpr size_t kRowsPerStatement = 1000;
// Rows written at a time into the bulk load: some tens of kilobytes.
constexpr size_t kRowsPerChunk = 256;
// Keys per duplicate test: some 200 kB of JSON. Small enough that each
// statement's text and its copies are served again from the memory the one
// before freed; one statement of a large file's keys maps megabytes afresh
// and faults in every page of them, which costs more than the round trips
// saved.
constexpr size_t kKeysPerStatement = 2000;

QString json(const QJsonArray& a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }

// A text inside a JSON string: quotes, backslashes and control characters escaped.
void statementImportJsonText(QString& out, const QString& t)
{
    for (QChar c : t) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
}

SchoolStatement escuela(const db::Query& q)
{
    SchoolStatement e;
    e.schoolId = q.field("id_colegio").str();
    e.nombre = q.field("nombre_colegio").str();
    e.cuenta = q.field("cuenta").str();
    e.homoclave = q.field("homoclabe").str().toUpper();
    e.companyDatabase = q.field("BD").str();
    return e;
}

const QString kSchools = QStringLiteral("SELECT c.id_colegio, c.nombre_colegio, c.cuenta, c.homoclabe, e.BD "
                                        "FROM colegios c JOIN my_empresas e ON e.ID = c.FKempresa ");

} // namespace

std::optional<SchoolStatement> schoolOfAccount(db::Connection& group, const QString& account)
{
    db::Query q(group);
    q.sql(kSchools + QStringLiteral("WHERE c.cuenta = :cuenta ORDER BY c.id_colegio LIMIT 1"));
    q.param(":cuenta", account).open();
    if (q.eof()) return std::nullopt;
    return escuela(q);
}

std::vector<SchoolStatement> bankSchools(db::Connection& group, const QString& bank)
{
    db::Query q(group);
    q.sql(kSchools
          + QStringLiteral("WHERE c.colegio = 1 AND c.estado_colegio = 1 AND c.banco_cuenta = :banco "
                           "ORDER BY c.nombre_colegio"));
    q.param(":banco", bank).open();
    std::vector<SchoolStatement> out;
    for (; !q.eof(); q.next()) out.push_back(escuela(q));
    return out;
}

std::optional<SchoolStatement> schoolOfFile(const std::vector<SchoolStatement>& schools, const QString& fileName)
{
    QString digits;
    for (QChar c : QFileInfo(fileName).completeBaseName())
        if (c.isDigit()) digits += c;
    if (digits.isEmpty()) return std::nullopt;
    std::optional<SchoolStatement> foundOne;
    for (const SchoolStatement& e : schools) {
        if (!e.cuenta.trimmed().endsWith(digits)) continue;
        if (foundOne) return std::nullopt;
        foundOne = e;
    }
    return foundOne;
}

QStringList companyAccounts(db::Connection& group, const QString& bd)
{
    db::Query q(group);
    q.sql(QStringLiteral("SELECT c.cuenta FROM colegios c JOIN my_empresas e ON e.ID = c.FKempresa WHERE e.BD = :bd"));
    q.param(":bd", bd).open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field("cuenta").str();
    return out;
}

void pointAtCompany(db::Connection& c, const db::ConnectionParams& base, const QString& bd)
{
    db::quotedName(bd); // refuses what cannot name a database, before the connection takes it
    db::ConnectionParams p = base;
    p.database = bd;
    c.setParams(p);
}

LineSource linesOf(const std::vector<StatementLine>& lines)
{
    return {lines.size(), [&lines](size_t i) { return lines[i]; }};
}

LineSource linesAt(const LineSource& lines, std::vector<size_t> at)
{
    const size_t n = at.size();
    auto places = std::make_shared<const std::vector<size_t>>(std::move(at));
    LineSource out{n, [&lines, places](size_t i) { return lines.line((*places)[i]); }};
    if (lines.key) out.key = [&lines, places](size_t i) { return lines.key((*places)[i]); };
    return out;
}

std::vector<bool> savedLines(db::Connection& company, const LineSource& lines)
{
    std::vector<bool> out(lines.count, false);
    // The file's keys travel as one JSON parameter per some thousands of
    // lines; each is looked up through the unique key, and the answer names
    // the stored ones by ordinal.
    db::Query q(company);
    for (size_t since = 0; since < lines.count; since += kKeysPerStatement) {
        const size_t upTo = std::min(lines.count, since + kKeysPerStatement);
        // Written by hand: the keys are hexadecimal and only the account needs escaping.
        QString keys;
        keys.reserve(qsizetype(upTo - since) * 96 + 2);
        keys += QLatin1Char('[');
        for (size_t i = since; i < upTo; ++i) {
            if (i > since) keys += QLatin1Char(',');
            keys += QLatin1String("[\"");
            if (lines.key) {
                const auto [account, key] = lines.key(i);
                statementImportJsonText(keys, account);
                keys += QLatin1String("\",\"");
                keys += key.text();
            } else {
                const StatementLine l = lines.line(i);
                statementImportJsonText(keys, l.cuenta);
                keys += QLatin1String("\",\"");
                keys += l.clave();
            }
            keys += QLatin1String("\"]");
        }
        keys += QLatin1Char(']');
        q.sql(QStringLiteral(
            "SELECT j.n FROM JSON_TABLE(:claves, '$[*]' COLUMNS (n FOR ORDINALITY, c VARCHAR(200) PATH '$[0]', "
            "k VARCHAR(200) PATH '$[1]')) AS j JOIN ban_movbancos_imp b "
            "ON b.cuenta = j.c COLLATE utf8mb4_spanish_ci AND b.clave_importacion = j.k COLLATE utf8mb4_spanish_ci"));
        q.param(":claves", keys).open();
        for (; !q.eof(); q.next()) {
            const qint64 n = q.field("n").integer();
            if (n >= 1 && size_t(n) <= upTo - since) out[since + size_t(n - 1)] = true;
        }
    }
    return out;
}

std::vector<bool> savedLines(db::Connection& company, const std::vector<StatementLine>& lines)
{
    return savedLines(company, linesOf(lines));
}

int initiallyReconciled(const StatementLine& l, bool applyBalances)
{
    return applyBalances && l.cargo.isZero() ? 0 : 1;
}

namespace {

// The stored columns of a statement line, in the order both saves write them.
const QString kStatementImportColumns =
    QStringLiteral("cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, abono, saldo, "
                   "referencia, concepto, conciliado, clave_importacion");

// The lines through the server's bulk path inside the open transaction: the
// rows stored, or nothing (rolled back to before the load) when not all were
// stored as sent.
std::optional<int> loadLines(db::Connection& company, const LineSource& lines, bool applyBalances)
{
    // The rows are written a few at a time while the server stores the ones
    // before: no copy of the whole statement, and the writing overlaps the
    // server's work.
    size_t next = 0;
    const db::RowSource nextRows = [&](db::LoadRows& f) {
        const size_t upTo = std::min(lines.count, next + kRowsPerChunk);
        for (; next < upTo; ++next) {
            const StatementLine l = lines.line(next);
            f.text(l.cuenta).date(l.fecha).text(l.hora).text(l.sucursal).text(l.codigo).text(l.descripcion.trimmed());
            f.money(l.cargo).money(l.abono).money(l.saldo).text(l.referencia).text(l.concepto.trimmed());
            f.integer(initiallyReconciled(l, applyBalances)).text(l.clave());
            f.endRow();
        }
        return next < lines.count;
    };
    db::Query q(company);
    q.sql(QStringLiteral("SAVEPOINT carga")).exec();
    const std::optional<uint64_t> n = db::loadLocalRows(company, QStringLiteral("ban_movbancos_imp"),
                                                        kStatementImportColumns.split(QStringLiteral(", ")), nextRows);
    if (n) return int(*n);
    q.sql(QStringLiteral("ROLLBACK TO SAVEPOINT carga")).exec();
    return std::nullopt;
}

// Inside the token's transaction: the rows stored, or 0 when another
// workstation stored some of them (out.state says so).
qint64 writeLines(db::Connection& company, const LineSource& lines, bool applyBalances, SaveResult& out)
{
    // The server's own bulk path first. When it did not store every line
    // exactly as sent (a line stored meanwhile by another workstation, a
    // value too long for its column) or the server takes no local load, it is
    // undone and the statements below store the lines, or tell which of those
    // it was.
    if (const std::optional<int> n = loadLines(company, lines, applyBalances)) return *n;
    // Each statement carries its rows as one JSON parameter: one placeholder
    // however many rows, so the server prepares almost nothing. The text
    // columns are wider than the table's, so a value too long for its column
    // is refused by the table (strict mode) rather than cut by the reader.
    static const QString kInsertSql =
        QStringLiteral("INSERT INTO ban_movbancos_imp (") + kStatementImportColumns
        + QStringLiteral(
            ") "
            "SELECT cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, abono, saldo, referencia, concepto, conciliado, clave "
            "FROM JSON_TABLE(:filas, '$[*]' COLUMNS (cuenta VARCHAR(21) PATH '$[0]', fecha DATE PATH '$[1]', "
            "hora VARCHAR(6) PATH '$[2]', sucursal VARCHAR(5) PATH '$[3]', codigo VARCHAR(11) PATH '$[4]', "
            "descripcion VARCHAR(201) PATH '$[5]', cargo DECIMAL(15,2) PATH '$[6]', abono DECIMAL(15,2) PATH '$[7]', "
            "saldo DECIMAL(15,2) PATH '$[8]', referencia VARCHAR(31) PATH '$[9]', concepto VARCHAR(101) PATH '$[10]', "
            "conciliado INT PATH '$[11]', clave VARCHAR(81) PATH '$[12]')) AS j");
    db::Query q(company);
    qint64 written = 0;
    try {
        for (size_t since = 0; since < lines.count; since += kRowsPerStatement) {
            const size_t upTo = std::min(lines.count, since + kRowsPerStatement);
            QJsonArray jsonRows;
            for (size_t i = since; i < upTo; ++i) {
                const StatementLine l = lines.line(i);
                jsonRows.append(QJsonArray{l.cuenta, l.fecha.toString(Qt::ISODate), l.hora, l.sucursal, l.codigo,
                                           l.descripcion.trimmed(), l.cargo.plain(), l.abono.plain(), l.saldo.plain(),
                                           l.referencia, l.concepto.trimmed(), initiallyReconciled(l, applyBalances),
                                           l.clave()});
            }
            q.sql(kInsertSql).param(":filas", json(jsonRows));
            q.exec();
            written += qint64(upTo - since);
        }
    } catch (const db::Error& e) {
        if (e.code() != 1062) throw;
        out.state = SaveResult::State::Duplicate;
        return 0; // the transaction rolls back
    }
    return written;
}

} // namespace

SaveResult saveLines(db::Connection& company, const LineSource& lines, bool applyBalances, const QString& token)
{
    SaveResult out;
    if (lines.count == 0) return out;
    const db::SaveOutcome s =
        billing::saveWithToken(company, token, QStringLiteral("importacion"), out, SaveResult::State::Saved,
                               [&](db::Connection& c) { return writeLines(c, lines, applyBalances, out); });
    out.rowsStored = out.state == SaveResult::State::Saved || out.state == SaveResult::State::AlreadySavedReceipt
                         ? int(s.document)
                         : 0;
    out.afterLoss = s.afterLoss;
    return out;
}

SaveResult saveLines(db::Connection& company, const std::vector<StatementLine>& lines, bool applyBalances,
                     const QString& token)
{
    return saveLines(company, linesOf(lines), applyBalances, token);
}

} // namespace bank
