/*
 * Turns the text of a balance file into checked rows of nine cells, finds the student of each row,
 * and writes the rows to the ledger or as credits. readBalanceFile() stops at the first bad line;
 * mapReferences() then gives one enrolment per row in the same order, and both writers read
 * enrolmentIds[i] for rows[i]. The row's date parts the work: saveImportedCharges() takes the rows
 * before the cut-off, applyAdvances() the rest. Both count equal rows by chargeKey(), the one to
 * compare them with the ledger, the other with its own record of advances.
 */
#include "billing/balance_import.h"
#include "core/ledger_rules.h"
#include "core/lookups.h"
#include "platform/db/column_widths.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include <QHash>
#include <QRegularExpression>

namespace {

const QString kLinePrefix = QStringLiteral("Línea %1 del archivo: ");
constexpr int kBalanceImportColumns = 9;
constexpr int kBatchSize = 1000; // references per statement
// Rows per insert: the named parameters of a statement are bound one by one,
// so a few hundred rows a statement keep the binding cheap.
constexpr size_t kRowsPerInsert = 200;

// Characters 1-4 the year, 6-7 the month, 9-10 the day.
QDate balanceImportDate(const QString& t)
{
    // The separators are not looked at and text after the tenth character is ignored: "2014/09/01"
    // and "2014-09-01 00:00" give the same day. Short or non-numeric text, or a day such as
    // 2014-02-30, gives an invalid date, so callers test isValid().
    if (t.size() < 10) return {};
    bool a = false, b = false, c = false;
    const int y = t.mid(0, 4).toInt(&a), m = t.mid(5, 2).toInt(&b), d = t.mid(8, 2).toInt(&c);
    if (!a || !b || !c) return {};
    return QDate(y, m, d);
}

// The fields of a delimited line as such files are written: a field in double
// quotes may hold the delimiter, and a doubled quote inside stands for one.
// Blanks around a field are not part of it.
QStringList balanceImportFields(const QString& textLine, QChar d)
{
    // Each pass reads one field and stops on its delimiter or at the end of the line. With ';' the
    // line a;"b;c";"d ""e""" gives a, b;c and d "e".
    QStringList out;
    const qsizetype n = textLine.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && textLine[i] == QLatin1Char(' ') && textLine[i] != d) ++i;
        QString field;
        if (i < n && textLine[i] == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (textLine[i] != QLatin1Char('"')) {
                    field += textLine[i];
                } else if (i + 1 < n && textLine[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            // Anything between the closing quote and the delimiter stays with the field.
            const qsizetype fin = textLine.indexOf(d, i);
            field += QStringView(textLine).mid(i, (fin < 0 ? n : fin) - i).trimmed();
            i = fin < 0 ? n : fin;
        } else {
            const qsizetype fin = textLine.indexOf(d, i);
            field = QStringView(textLine).mid(i, (fin < 0 ? n : fin) - i).trimmed().toString();
            i = fin < 0 ? n : fin;
        }
        out << field;
        // A delimiter as the last character does not stop here but leads to one more pass, which
        // adds an empty field: "a;" gives two fields.
        if (i >= n) break;
        ++i; // the delimiter
    }
    return out;
}

// Takes the first delimiter, in this order, that splits the line into nine fields or more, so a
// tab file whose texts hold commas is still read by tabs. When none does, tab is returned.
QChar delimitadorDe(const QString& textLine)
{
    for (QChar c :
         {QChar(QLatin1Char('\t')), QChar(QLatin1Char(';')), QChar(QLatin1Char('|')), QChar(QLatin1Char(','))})
        if (balanceImportFields(textLine, c).size() >= kBalanceImportColumns) return c;
    return QLatin1Char('\t');
}

// Counts code points: a character outside the basic plane takes two UTF-16 units, and leaving out
// the low one counts it once.
qsizetype characters(const QString& s)
{
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate()) --n;
    return n;
}

// The stored column of each text cell, so that a cell too long for it is
// refused with its line rather than by the save.
struct CellColumn {
    int celda;
    const char* table;
    const char* columna;
};
// Cells 3 to 7 are not listed because the reader checks them by their form: cycle, dates, amount
// and fee number.
constexpr CellColumn kTextColumns[] = {
    {0, "alumnos", "referencia_antigua"},
    {1, "movimientos_edocuenta", "ec_idconcepto"},
    {2, "movimientos_edocuenta", "ec_concepto"},
    {8, "movimientos_edocuenta", "status"},
};

QStringList divide(const QString& textLine, const billing::ImportOptions& o, QChar automatic)
{
    QStringList c;
    if (o.mode == billing::ImportOptions::Mode::Positions) {
        // Each column runs up to the start of the next: starts 0, 10 and 25 give characters 0-9,
        // 10-24 and the rest. A start past the end of a short line gives an empty cell, so the
        // count of cells does not depend on the line's length.
        for (size_t i = 0; i < o.positions.size(); ++i) {
            const int since = o.positions[i];
            const int upTo = i + 1 < o.positions.size() ? o.positions[i + 1] : int(textLine.size());
            c << (since < textLine.size() ? textLine.mid(since, upTo - since).trimmed() : QString());
        }
        return c;
    }
    const QChar d = o.mode == billing::ImportOptions::Mode::Delimitado ? o.delimitador : automatic;
    c = balanceImportFields(textLine, d);
    // A delimiter at the end of the line leaves empty cells, not columns.
    while (c.size() > kBalanceImportColumns && c.back().isEmpty()) c.removeLast();
    return c;
}

} // namespace

namespace billing {

BalanceReading readBalanceFile(const QByteArray& bytes, const ImportOptions& o, text::Encoding codePage)
{
    BalanceReading out;
    // Empties the rows before returning, so that the part read before the error is not taken for
    // the file; a nonzero errorLine is what makes ok() false.
    const auto failure = [&](int textLine, const QString& reason) {
        out.rows.clear();
        out.errorLine = textLine;
        out.error = kLinePrefix.arg(textLine) + reason;
        return out;
    };
    const text::Decoded t = text::decode(bytes, codePage);
    if (!t.ok()) return failure(t.errorLine, t.error);
    // The pair \r\n comes first so that it counts as one break; taken as two, it would put the
    // line numbers of the messages out.
    static const QRegularExpression jumps(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression cycle(QStringLiteral("^\\d{4}-\\d{4}$"));
    const QStringList lines = t.text.split(jumps);
    // Found once, from the first line with text, even when fixedCells then skips that line as a
    // title; later lines cannot change it.
    QChar automatic;
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (l.trimmed().isEmpty()) continue;
        if (first) {
            first = false;
            automatic = delimitadorDe(l);
            if (o.fixedCells) continue; // it lands in the title row
        }
        // Blank lines are skipped but still counted, so this is the line number in the file
        // itself.
        const int n = i + 1;
        BalanceRow f;
        f.textLine = n;
        f.gridCells = divide(l, o, automatic);
        if (f.gridCells.size() != kBalanceImportColumns)
            return failure(n,
                           QStringLiteral("tiene %1 %2 en lugar de 9.")
                               .arg(f.gridCells.size())
                               .arg(f.gridCells.size() == 1 ? QStringLiteral("columna") : QStringLiteral("columnas")));
        if (f.gridCells[0].isEmpty()) return failure(n, QStringLiteral("falta la referencia del alumno."));
        for (const CellColumn& k : kTextColumns) {
            const int colWidth = db::columnWidth(QLatin1String(k.table), QLatin1String(k.columna));
            const qsizetype largo = characters(f.gridCells[k.celda]);
            // A column width of 0 or less turns the check off.
            if (colWidth > 0 && largo > colWidth)
                return failure(n, QStringLiteral("la columna %1 (%2) tiene %3 caracteres y admite a lo más %4.")
                                      .arg(k.celda)
                                      .arg(QLatin1String(k.columna))
                                      .arg(largo)
                                      .arg(colWidth));
        }
        if (!cycle.match(f.gridCells[3]).hasMatch())
            return failure(n,
                           QStringLiteral("el ciclo escolar \"%1\" no tiene la forma aaaa-aaaa.").arg(f.gridCells[3]));
        // advance() compares this date with the cut-off to choose the writer, so an invalid one
        // has to be refused here.
        f.fecha = balanceImportDate(f.gridCells[4]);
        if (!f.fecha.isValid()) return failure(n, QStringLiteral("la fecha \"%1\" no es válida.").arg(f.gridCells[4]));
        const auto amount = platform::Money::parse(f.gridCells[5]);
        // The bound is 10,000,000,000.00, so 9,999,999,999.99 is the largest amount taken, and its
        // negative the smallest.
        if (!amount || amount->cents() >= 1'000'000'000'000 || amount->cents() <= -1'000'000'000'000)
            return failure(n, QStringLiteral("el importe \"%1\" no es válido.").arg(f.gridCells[5]));
        f.monto = *amount;
        f.auxDate = balanceImportDate(f.gridCells[6]);
        if (!f.auxDate.isValid())
            return failure(n, QStringLiteral("la fecha de recargos \"%1\" no es válida.").arg(f.gridCells[6]));
        bool ok = false;
        f.cuota = f.gridCells[7].toInt(&ok);
        if (!ok) return failure(n, QStringLiteral("la cuota \"%1\" no es un número entero.").arg(f.gridCells[7]));
        out.rows.push_back(std::move(f));
    }
    return out;
}

// Asks for each distinct reference once, then walks the rows again to build a result of the same
// length and order. No rows means no query and an empty result, which is not the std::nullopt of a
// failure.
std::optional<std::vector<qint64>> mapReferences(db::Connection& c, const std::vector<BalanceRow>& rows,
                                                 QString* missingOne)
{
    QStringList refs;
    QHash<QString, qint64> map;
    for (const BalanceRow& f : rows)
        if (!map.contains(f.gridCells[0])) {
            map.insert(f.gridCells[0], 0);
            refs << f.gridCells[0];
        }
    db::Query q(c);
    QHash<QString, qint64> found;
    for (qsizetype since = 0; since < refs.size(); since += kBatchSize) {
        const QStringList batch = refs.mid(since, kBatchSize);
        QStringList marks;
        for (qsizetype i = 0; i < batch.size(); ++i) marks << QStringLiteral(":r%1").arg(i);
        // If several students share a legacy reference, the lowest matricula is taken.
        q.sql(QStringLiteral("SELECT referencia_antigua, MIN(matricula) AS matricula FROM alumnos "
                             "WHERE referencia_antigua IN (%1) GROUP BY referencia_antigua")
                  .arg(marks.join(QLatin1Char(','))));
        for (qsizetype i = 0; i < batch.size(); ++i) q.param(marks[i], batch[i]);
        q.open();
        // The server compares without case or trailing blanks: key by that form.
        for (; !q.eof(); q.next())
            found.insert(q.field("referencia_antigua").str().trimmed().toUpper(), q.field("matricula").integer());
    }
    std::vector<qint64> out;
    out.reserve(rows.size());
    for (const BalanceRow& f : rows) {
        const auto it = found.constFind(f.gridCells[0].trimmed().toUpper());
        // One unknown reference refuses the whole file; missingOne names the first in row order
        // and may be null.
        if (it == found.constEnd()) {
            if (missingOne) *missingOne = f.gridCells[0];
            return std::nullopt;
        }
        out.push_back(*it);
    }
    return out;
}

namespace {

// A charge as the duplicate test sees it.
QString chargeKey(qint64 enrolment, const QString& conceptId, const QString& feeConcept, const QString& cycle,
                  const QDate& date, platform::Money amount)
{
    // The 0x1F keeps neighbouring texts apart: "AB" with "C" and "A" with "BC" give different
    // keys. The texts go into one arg() call because it fills the markers in a single pass, so a
    // concept that holds "%5" stays as it is.
    return QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6")
        .arg(enrolment)
        .arg(conceptId.trimmed().toUpper(), feeConcept.trimmed().toUpper(), cycle.trimmed(), date.toString(Qt::ISODate),
             amount.plain());
}

} // namespace

// Picks the charges and their students, takes those students' turns, counts the equal charges in
// the ledger and inserts the surplus. enrolmentIds must match rows index by index, as
// mapReferences() gives it.
int saveImportedCharges(db::Connection& c, const std::vector<BalanceRow>& rows, const std::vector<qint64>& enrolmentIds)
{
    std::vector<size_t> cargos;
    QStringList students;
    QHash<qint64, bool> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].advance()) continue;
        cargos.push_back(i);
        if (!seen.contains(enrolmentIds[i])) {
            seen.insert(enrolmentIds[i], true);
            students << QString::number(enrolmentIds[i]);
        }
    }
    if (cargos.empty()) return 0;

    // The body may run again after a failed try, so the counts and the list of inserts are built
    // inside it, and what was gathered outside is only read.
    return db::inTransaction(c, [&](db::Transaction& tx) -> int {
        db::Query q(c);
        // The students' rows, written, keep two imports of one file apart (the
        // second then counts the first's charges as held already).
        {
            std::vector<qint64> all;
            for (const QString& a : students) all.push_back(a.toLongLong());
            // Comes before the ledger is read: counts taken earlier could miss the charges of an
            // import still under way.
            const std::vector<qint64> missing = core::takeTurns(c, core::TurnOf::Student, all);
            if (!missing.empty())
                throw db::Error(0, QStringLiteral("HY000"),
                                QStringLiteral("Datos incompletos... alumnos con matricula %1 no esta dado de alta")
                                    .arg(missing.front()));
        }
        // What the ledger holds already, counted by the columns compared.
        QHash<QString, int> storedCounts;
        for (qsizetype since = 0; since < students.size(); since += kBatchSize) {
            const QStringList batch = students.mid(since, kBatchSize);
            QStringList marks;
            for (qsizetype i = 0; i < batch.size(); ++i) marks << QStringLiteral(":m%1").arg(i);
            // There is no status filter, so a cancelled charge counts as held too.
            q.sql(QStringLiteral(
                      "SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, "
                      "COUNT(*) AS n FROM movimientos_edocuenta WHERE ec_matricula IN (%1) "
                      "GROUP BY ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo "
                      "FOR UPDATE")
                      .arg(marks.join(QLatin1Char(','))));
            for (qsizetype i = 0; i < batch.size(); ++i) q.param(marks[i], batch[i].toLongLong());
            q.open();
            // Added with += because groups the server returns apart may share one key here, when
            // their texts differ only in what chargeKey() evens out.
            for (; !q.eof(); q.next())
                storedCounts[chargeKey(q.field("ec_matricula").integer(), q.field("ec_idconcepto").str(),
                                       q.field("ec_concepto").str(), q.field("ec_ciclo_escolar").str(),
                                       q.field("ec_fecha").date(), q.field("ec_cargo").money())] +=
                    int(q.field("n").integer());
        }
        std::vector<size_t> toInsert;
        QHash<QString, int> inFile;
        for (size_t i : cargos) {
            const BalanceRow& f = rows[i];
            const QString k =
                chargeKey(enrolmentIds[i], f.gridCells[1], f.gridCells[2], f.gridCells[3], f.fecha, f.monto);
            // Of three equal rows in the file with one in the ledger, the count reaches 1, 2 and 3
            // against 1, so the second and third are inserted. With three in the ledger, none is.
            if (++inFile[k] > storedCounts.value(k)) toInsert.push_back(i);
        }
        for (size_t since = 0; since < toInsert.size(); since += kRowsPerInsert) {
            // 450 inserts go in statements of 200, 200 and 50 rows; the parameter numbers start
            // again at 0 in each.
            const size_t upTo = std::min(toInsert.size(), since + kRowsPerInsert);
            QStringList values;
            // :a stands twice because a new charge owes its whole amount: ec_cargo and diferencia
            // start equal.
            for (size_t j = since; j < upTo; ++j)
                values << QStringLiteral("(:m%1, :i%1, :c%1, :y%1, :f%1, :a%1, :a%1, :x%1, :q%1, :s%1)").arg(j - since);
            q.sql(QStringLiteral(
                      "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                      "ec_ciclo_escolar, ec_fecha, ec_cargo, diferencia, fecha_aux_recargos, cuota, status) VALUES ")
                  + values.join(QStringLiteral(", ")));
            for (size_t j = since; j < upTo; ++j) {
                const BalanceRow& f = rows[toInsert[j]];
                const QString p = QString::number(j - since);
                q.param(QStringLiteral(":m") + p, enrolmentIds[toInsert[j]]);
                q.param(QStringLiteral(":i") + p, f.gridCells[1]).param(QStringLiteral(":c") + p, f.gridCells[2]);
                q.param(QStringLiteral(":y") + p, f.gridCells[3]).param(QStringLiteral(":f") + p, f.fecha);
                q.param(QStringLiteral(":a") + p, f.monto).param(QStringLiteral(":x") + p, f.auxDate);
                q.param(QStringLiteral(":q") + p, f.cuota).param(QStringLiteral(":s") + p, f.gridCells[8]);
            }
            q.exec();
        }
        tx.commit();
        return int(toInsert.size());
    });
}

// Compares the whole text after trimming, with case significant: "COLEGIATURA (SEP/2014) ANTPO."
// gives "MENSUALIDAD SEPTIEMBRE", while the same month of another year gives the empty text, and
// applyAdvances() then looks for no charge to reduce.
QString advanceMonthlyFee(const QString& feeConcept)
{
    static const std::map<QString, QString> months = {
        {QStringLiteral("COLEGIATURA (SEP/2014) ANTPO."), QStringLiteral("MENSUALIDAD SEPTIEMBRE")},
        {QStringLiteral("COLEGIATURA (OCT/2014) ANTPO."), QStringLiteral("MENSUALIDAD OCTUBRE")},
        {QStringLiteral("COLEGIATURA (NOV/2014) ANTPO."), QStringLiteral("MENSUALIDAD NOVIEMBRE")},
        {QStringLiteral("COLEGIATURA (DIC/2014) ANTPO."), QStringLiteral("MENSUALIDAD DICIEMBRE")},
        {QStringLiteral("COLEGIATURA (ENE/2015) ANTPO."), QStringLiteral("MENSUALIDAD ENERO")},
        {QStringLiteral("COLEGIATURA (FEB/2015) ANTPO."), QStringLiteral("MENSUALIDAD FEBRERO")},
        {QStringLiteral("COLEGIATURA (MAR/2015) ANTPO."), QStringLiteral("MENSUALIDAD MARZO")},
        {QStringLiteral("COLEGIATURA (ABR/2015) ANTPO."), QStringLiteral("MENSUALIDAD ABRIL")},
        {QStringLiteral("COLEGIATURA (MAY/2015) ANTPO."), QStringLiteral("MENSUALIDAD MAYO")},
    };
    const auto it = months.find(feeConcept.trimmed());
    return it == months.end() ? QString() : it->second;
}

// Takes the advances in file order: each is recorded first, then reduces a charge or becomes a
// credit, all under one commit. Were the record committed apart, a failure in between would mark
// as applied an advance that had no effect.
AppliedAdvances applyAdvances(db::Connection& c, const std::vector<BalanceRow>& rows,
                              const std::vector<qint64>& enrolmentIds)
{
    return db::inTransaction(c, [&](db::Transaction& tx) -> AppliedAdvances {
        AppliedAdvances out; // a try run again starts afresh
        db::Query q(c);
        QHash<QString, int> ordinals;
        // Runs on the shared q and replaces its statement, so values needed from an earlier SELECT
        // have to be copied out before the call.
        const auto credit = [&](qint64 m, platform::Money amount, const QString& cycle) {
            q.sql(QStringLiteral(
                "INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                "fecha_cancelacion, ciclo_escolar) VALUES (:m, NULL, :s, 'Saldo a favor exportado del aulario', "
                "'P', NOW(), :c)"));
            q.param(":m", m).param(":s", amount).param(":c", cycle).exec();
            ++out.credits;
        };
        for (size_t i = 0; i < rows.size(); ++i) {
            const BalanceRow& f = rows[i];
            if (!f.advance()) continue;
            const qint64 m = enrolmentIds[i];
            const QString k = chargeKey(m, QString(), f.gridCells[2], f.gridCells[3], f.fecha, f.monto);
            // Tells equal advances of one file apart: two with the same student, concept, cycle,
            // date and amount get 1 and 2, and both are applied. The same file read again gives
            // the same numbers.
            const int ordinal = ++ordinals[k];
            q.sql(QStringLiteral(
                "INSERT IGNORE INTO importacion_anticipos (matricula, concepto, ciclo_escolar, fecha, monto, "
                "ordinal) VALUES (:m, :c, :y, :f, :a, :o)"));
            q.param(":m", m).param(":c", f.gridCells[2]).param(":y", f.gridCells[3]).param(":f", f.fecha);
            q.param(":a", f.monto).param(":o", ordinal);
            // No row inserted is taken to mean that the advance is on record already, so neither
            // the ledger nor the credits are touched for it.
            if (q.exec() == 0) {
                ++out.repeated;
                continue;
            }
            q.sql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM movimientos_edocuenta WHERE ec_matricula = :m) AS hay"));
            q.param(":m", m).open();
            // The whole amount becomes a credit. The student is added once per advance, so a
            // matricula can repeat in the list.
            if (!q.field("hay").boolean()) {
                out.withoutMovements << QString::number(m);
                credit(m, f.monto, f.gridCells[3]);
                continue;
            }
            platform::Money remainder = f.monto;
            const QString monthlyFee = advanceMonthlyFee(f.gridCells[2]);
            if (!monthlyFee.isEmpty()) {
                // ec_cargo <> 0 leaves out a charge that was taken down to zero. Of several that
                // match, the first by core::dueOrder() is reduced.
                q.sql(
                    QStringLiteral("SELECT idmov, diferencia FROM movimientos_edocuenta WHERE ec_matricula = :m "
                                   "AND ec_concepto = :c AND ec_ciclo_escolar = :y AND ec_cargo <> 0 AND status <> 'C' "
                                   "ORDER BY ")
                    + core::dueOrder() + QStringLiteral(" LIMIT 1 FOR UPDATE"));
                q.param(":m", m).param(":c", monthlyFee).param(":y", f.gridCells[3]).open();
                if (!q.eof()) {
                    // Both values are copied out now because the UPDATE below reuses q.
                    const qint64 idmov = q.field("idmov").integer();
                    const platform::Money owes = q.field("diferencia").money();
                    // An advance of 1,500.00 against 1,200.00 owed reduces 1,200.00 and leaves
                    // 300.00 for the credit. A charge that owes nothing, or less, gives 0 and
                    // leaves the advance whole.
                    const platform::Money reduce = std::max(platform::Money(), std::min(remainder, owes));
                    if (reduce > platform::Money()) {
                        // Both columns fall by the same amount, so the difference between them,
                        // the part no longer owed, does not change.
                        q.sql(QStringLiteral("UPDATE movimientos_edocuenta SET ec_cargo = ec_cargo - :r, "
                                             "diferencia = diferencia - :r WHERE idmov = :id"));
                        q.param(":r", reduce).param(":id", idmov).exec();
                        remainder -= reduce;
                        ++out.reduced;
                    }
                } else {
                    // No such charge in this cycle: the student is listed although other ledger
                    // rows exist, and the untouched remainder becomes a credit.
                    out.withoutMovements << QString::number(m);
                }
            }
            if (remainder > platform::Money()) credit(m, remainder, f.gridCells[3]);
        }
        tx.commit();
        return out;
    });
}

} // namespace billing
