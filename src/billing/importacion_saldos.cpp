/*
 * Turns a file of student balances into typed rows, finds the student behind each old reference,
 * and posts the rows to the ledger in two separate saves. The path is leeArchivoSaldos, then
 * mapeaReferencias, then guardaCargosImportados for the charges and aplicaAnticipos for the rows
 * whose anticipo() is true. The saves take the rows and the enrolments as parallel vectors, so
 * matriculas[i] must belong to filas[i]. Charges go first, because an advance can reduce just a
 * charge the ledger already holds; otherwise its amount becomes a credit.
 */
#include "billing/importacion_saldos.h"
#include "core/consultas.h"
#include "platform/db/retry.h"
#include "core/ledger_rules.h"
#include "platform/db/column_widths.h"
#include "platform/db/query.h"
#include <QHash>
#include <QRegularExpression>

namespace {

const QString kPrefijoLinea = QStringLiteral("Línea %1 del archivo: ");
// The cells in order: 0 old reference, 1 concept id, 2 concept, 3 school cycle, 4 date, 5 amount,
// 6 surcharge date, 7 cuota, 8 status. The code below addresses them by these indexes.
constexpr int kColumnasImportacionSaldos = 9;
constexpr int kLote = 1000;   // references per statement
// Rows per insert: the named parameters of a statement are bound one by one,
// so a few hundred rows a statement keep the binding cheap.
constexpr size_t kFilasPorInsert = 200;

// Characters 1-4 the year, 6-7 the month, 9-10 the day.
QDate fechaDeImportacionSaldos(const QString& t)
{
    // What follows the tenth character is ignored and the separators are not looked at, so
    // "2014/09/01 00:00" reads as 1 September 2014. A day such as 2014-02-30 comes out as an
    // invalid QDate, which the caller tests.
    if (t.size() < 10) return {};
    bool a = false, b = false, c = false;
    const int y = t.mid(0, 4).toInt(&a), m = t.mid(5, 2).toInt(&b), d = t.mid(8, 2).toInt(&c);
    if (!a || !b || !c) return {};
    return QDate(y, m, d);
}

// The fields of a delimited line as such files are written: a field in double
// quotes may hold the delimiter, and a doubled quote inside stands for one.
// Blanks around a field are not part of it.
QStringList camposImportacionSaldos(const QString& linea, QChar d)
{
    QStringList out;
    const qsizetype n = linea.size();
    qsizetype i = 0;
    // One field per turn, with i at its first character. A quoted field is read character by
    // character, so "a;""b""" under ';' gives a;"b" as one field; if its quote never closes, it
    // takes the rest of the line.
    for (;;) {
        while (i < n && linea[i] == QLatin1Char(' ') && linea[i] != d) ++i;
        QString campo;
        if (i < n && linea[i] == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (linea[i] != QLatin1Char('"')) {
                    campo += linea[i];
                } else if (i + 1 < n && linea[i + 1] == QLatin1Char('"')) {
                    campo += QLatin1Char('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            // Anything between the closing quote and the delimiter stays with the field.
            const qsizetype fin = linea.indexOf(d, i);
            campo += QStringView(linea).mid(i, (fin < 0 ? n : fin) - i).trimmed();
            i = fin < 0 ? n : fin;
        } else {
            const qsizetype fin = linea.indexOf(d, i);
            campo = QStringView(linea).mid(i, (fin < 0 ? n : fin) - i).trimmed().toString();
            i = fin < 0 ? n : fin;
        }
        out << campo;
        // The test comes before the delimiter is skipped: in "a;" i still points at the ';' after
        // the first field, so another turn adds the empty last one and the result is two fields.
        if (i >= n) break;
        ++i;   // the delimiter
    }
    return out;
}

// Tries tab, semicolon, bar and comma in that order and takes the first that splits the line into
// at least nine fields. Comma comes last, so commas inside the concepts of a file split by another
// delimiter do not win. If none fits, tab is returned and the column count decides about each line
// read.
QChar delimitadorDe(const QString& linea)
{
    for (QChar c : {QChar(QLatin1Char('\t')), QChar(QLatin1Char(';')), QChar(QLatin1Char('|')), QChar(QLatin1Char(','))})
        if (camposImportacionSaldos(linea, c).size() >= kColumnasImportacionSaldos) return c;
    return QLatin1Char('\t');
}

// Counts a surrogate pair as one character, since QString::size() counts UTF-16 units: one
// character outside the basic plane has size 2 but counts as 1 against the column width.
qsizetype caracteres(const QString& s)
{
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate()) --n;
    return n;
}

// The stored column of each text cell, so that a cell too long for it is
// refused with its line rather than by the save.
struct ColumnaCelda {
    int celda;
    const char* tabla;
    const char* columna;
};
// The cells left out have checks of their own in leeArchivoSaldos: the school cycle a pattern, the
// dates, amount and cuota a parse.
constexpr ColumnaCelda kColumnasTexto[] = {
    {0, "alumnos", "referencia_antigua"},
    {1, "movimientos_edocuenta", "ec_idconcepto"},
    {2, "movimientos_edocuenta", "ec_concepto"},
    {8, "movimientos_edocuenta", "status"},
};

// Cuts a line into trimmed cells in one of three ways: by fixed positions, by the delimiter given
// in the options, or by the one detected from the file. Empty cells are dropped just past the
// ninth, so a tenth cell with text stays and the caller refuses the line.
QStringList divide(const QString& linea, const OpcionesImportacion& o, QChar automatico)
{
    QStringList c;
    if (o.modo == OpcionesImportacion::Modo::Posiciones) {
        for (size_t i = 0; i < o.posiciones.size(); ++i) {
            const int desde = o.posiciones[i];
            // Each cell ends where the next begins and the last runs to the end of the line:
            // starts 0, 10, 25 give characters 0-9, 10-24 and 25 onwards. The starts must
            // therefore ascend. A start beyond a short line gives an empty cell, which keeps the
            // number of cells equal to the number of positions.
            const int hasta = i + 1 < o.posiciones.size() ? o.posiciones[i + 1] : int(linea.size());
            c << (desde < linea.size() ? linea.mid(desde, hasta - desde).trimmed() : QString());
        }
        return c;
    }
    const QChar d = o.modo == OpcionesImportacion::Modo::Delimitado ? o.delimitador : automatico;
    c = camposImportacionSaldos(linea, d);
    // A delimiter at the end of the line leaves empty cells, not columns.
    while (c.size() > kColumnasImportacionSaldos && c.back().isEmpty()) c.removeLast();
    return c;
}

} // namespace

namespace billing {

// All or nothing: the first line that fails a check ends the reading, and the result carries its
// number and reason with no rows. Each test relies on those before it, so their order matters.
LecturaSaldos leeArchivoSaldos(const QByteArray& bytes, const OpcionesImportacion& o, text::Encoding codePage)
{
    LecturaSaldos out;
    const auto falla = [&](int linea, const QString& motivo) {
        // Drops the rows already read, so that a caller cannot save half a file.
        out.filas.clear();
        out.lineaError = linea;
        out.error = kPrefijoLinea.arg(linea) + motivo;
        return out;
    };
    const text::Decoded t = text::decode(bytes, codePage);
    if (!t.ok()) return falla(t.errorLine, t.error);
    // "\r\n" stands first so that it counts as one line end; taken as two, it would double the
    // line numbers given in the errors.
    static const QRegularExpression saltos(QStringLiteral("\r\n|\r|\n"));
    // Checks the shape alone: 2014-2019 passes as well as 2014-2015.
    static const QRegularExpression ciclo(QStringLiteral("^\\d{4}-\\d{4}$"));
    const QStringList lineas = t.text.split(saltos);
    QChar automatico;
    bool primera = true;
    for (int i = 0; i < lineas.size(); ++i) {
        const QString& l = lineas[i];
        if (l.trimmed().isEmpty()) continue;
        if (primera) {
            primera = false;
            // Detected once, from the first line with content, and before that line may be
            // skipped: a title row can thus settle the delimiter for the rows under it.
            automatico = delimitadorDe(l);
            if (o.celdasFijas) continue;   // it lands in the title row
        }
        // Blank lines are skipped but still counted, so the number matches what an editor shows.
        const int n = i + 1;
        FilaSaldo f;
        f.linea = n;
        f.celdas = divide(l, o, automatico);
        // Must precede any use of celdas by index, as the checks below reach up to cell 7 and the
        // save reads cell 8.
        if (f.celdas.size() != kColumnasImportacionSaldos)
            return falla(n, QStringLiteral("tiene %1 %2 en lugar de 9.")
                                .arg(f.celdas.size())
                                .arg(f.celdas.size() == 1 ? QStringLiteral("columna") : QStringLiteral("columnas")));
        if (f.celdas[0].isEmpty()) return falla(n, QStringLiteral("falta la referencia del alumno."));
        for (const ColumnaCelda& k : kColumnasTexto) {
            const int ancho = db::columnWidth(QLatin1String(k.tabla), QLatin1String(k.columna));
            const qsizetype largo = caracteres(f.celdas[k.celda]);
            // A width of zero or less turns the test off for that column.
            if (ancho > 0 && largo > ancho)
                return falla(n, QStringLiteral("la columna %1 (%2) tiene %3 caracteres y admite a lo más %4.")
                                    .arg(k.celda)
                                    .arg(QLatin1String(k.columna))
                                    .arg(largo)
                                    .arg(ancho));
        }
        if (!ciclo.match(f.celdas[3]).hasMatch())
            return falla(n, QStringLiteral("el ciclo escolar \"%1\" no tiene la forma aaaa-aaaa.").arg(f.celdas[3]));
        f.fecha = fechaDeImportacionSaldos(f.celdas[4]);
        if (!f.fecha.isValid()) return falla(n, QStringLiteral("la fecha \"%1\" no es válida.").arg(f.celdas[4]));
        const auto monto = Money::parse(f.celdas[5]);
        // The amount must stay under 10,000,000,000.00 in either direction: 9,999,999,999.99 is
        // the largest accepted, and the same holds below zero.
        if (!monto || monto->cents() >= 1'000'000'000'000 || monto->cents() <= -1'000'000'000'000)
            return falla(n, QStringLiteral("el importe \"%1\" no es válido.").arg(f.celdas[5]));
        f.monto = *monto;
        f.fechaAux = fechaDeImportacionSaldos(f.celdas[6]);
        if (!f.fechaAux.isValid())
            return falla(n, QStringLiteral("la fecha de recargos \"%1\" no es válida.").arg(f.celdas[6]));
        bool ok = false;
        f.cuota = f.celdas[7].toInt(&ok);
        if (!ok) return falla(n, QStringLiteral("la cuota \"%1\" no es un número entero.").arg(f.celdas[7]));
        out.filas.push_back(std::move(f));
    }
    return out;
}

// Gives one enrolment per row, in the order of the rows, repeated references included. A single
// unknown reference voids the whole result; the first one in file order goes to faltante, which
// may be null.
std::optional<std::vector<qint64>> mapeaReferencias(db::Connection& c, const std::vector<FilaSaldo>& filas,
                                                    QString* faltante)
{
    QStringList refs;
    // Serves as a set of the references already collected; its zeros are never read.
    QHash<QString, qint64> mapa;
    for (const FilaSaldo& f : filas)
        if (!mapa.contains(f.celdas[0])) {
            mapa.insert(f.celdas[0], 0);
            refs << f.celdas[0];
        }
    db::Query q(c);
    QHash<QString, qint64> encontrado;
    for (qsizetype desde = 0; desde < refs.size(); desde += kLote) {
        const QStringList lote = refs.mid(desde, kLote);
        QStringList marcas;
        for (qsizetype i = 0; i < lote.size(); ++i) marcas << QStringLiteral(":r%1").arg(i);
        // MIN settles a reference shared by several students: the lowest enrolment number gets the
        // rows.
        q.sql(QStringLiteral("SELECT referencia_antigua, MIN(matricula) AS matricula FROM alumnos "
                             "WHERE referencia_antigua IN (%1) GROUP BY referencia_antigua").arg(marcas.join(QLatin1Char(','))));
        for (qsizetype i = 0; i < lote.size(); ++i) q.param(marcas[i], lote[i]);
        q.open();
        // The server compares without case or trailing blanks: key by that form.
        for (; !q.eof(); q.next())
            encontrado.insert(q.field("referencia_antigua").str().trimmed().toUpper(), q.field("matricula").integer());
    }
    std::vector<qint64> out;
    out.reserve(filas.size());
    for (const FilaSaldo& f : filas) {
        // The lookup must shape its key exactly as the insert above does; otherwise a reference
        // the server matched, such as "ab12" against a stored "AB12", would be reported as
        // missing.
        const auto it = encontrado.constFind(f.celdas[0].trimmed().toUpper());
        if (it == encontrado.constEnd()) {
            if (faltante) *faltante = f.celdas[0];
            return std::nullopt;
        }
        out.push_back(*it);
    }
    return out;
}

namespace {

// A charge as the duplicate test sees it.
QString claveCargo(qint64 matricula, const QString& idConcepto, const QString& concepto, const QString& ciclo,
                   const QDate& fecha, Money monto)
{
    // The \x1f between the parts keeps neighbours from running together, as "1" and "23" would
    // with "12" and "3". The texts go in through one arg call, which replaces its places at once,
    // so a "%3" inside a concept is left as it is.
    return QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6")
        .arg(matricula)
        .arg(idConcepto.trimmed().toUpper(), concepto.trimmed().toUpper(), ciclo.trimmed(), fecha.toString(Qt::ISODate),
             monto.plain());
}

} // namespace

// Inserts the charges the ledger does not hold yet and returns how many were written. Advances are
// passed over; without any charge it returns 0 and opens no transaction.
int guardaCargosImportados(db::Connection& c, const std::vector<FilaSaldo>& filas, const std::vector<qint64>& matriculas)
{
    std::vector<size_t> cargos;
    QStringList alumnos;
    QHash<qint64, bool> vistos;
    for (size_t i = 0; i < filas.size(); ++i) {
        if (filas[i].anticipo()) continue;
        cargos.push_back(i);
        if (!vistos.contains(matriculas[i])) {
            vistos.insert(matriculas[i], true);
            alumnos << QString::number(matriculas[i]);
        }
    }
    if (cargos.empty()) return 0;

    // The counts are built inside the lambda so that a repeated run starts from empty ones; cargos
    // and alumnos, filled outside, are just read here.
    return db::inTransaction(c, [&](db::Transaction& tx) -> int {
        db::Query q(c);
        // The students' rows, written, keep two imports of one file apart (the
        // second then counts the first's charges as held already).
        {
            std::vector<qint64> todos;
            for (const QString& a : alumnos) todos.push_back(a.toLongLong());
            core::takeTurns(c, TurnOf::Student, todos);
        }
        // What the ledger holds already, counted by the columns compared.
        QHash<QString, int> guardados;
        for (qsizetype desde = 0; desde < alumnos.size(); desde += kLote) {
            const QStringList lote = alumnos.mid(desde, kLote);
            QStringList marcas;
            for (qsizetype i = 0; i < lote.size(); ++i) marcas << QStringLiteral(":m%1").arg(i);
            q.sql(QStringLiteral("SELECT ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo, "
                                 "COUNT(*) AS n FROM movimientos_edocuenta WHERE ec_matricula IN (%1) "
                                 "GROUP BY ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, ec_cargo "
                                 "FOR UPDATE").arg(marcas.join(QLatin1Char(','))));
            for (qsizetype i = 0; i < lote.size(); ++i) q.param(marcas[i], lote[i].toLongLong());
            q.open();
            // Added up rather than assigned, because groups the server keeps apart may fall on one
            // key once trimmed and put in upper case.
            for (; !q.eof(); q.next())
                guardados[claveCargo(q.field("ec_matricula").integer(), q.field("ec_idconcepto").str(),
                                     q.field("ec_concepto").str(), q.field("ec_ciclo_escolar").str(),
                                     q.field("ec_fecha").date(), q.field("ec_cargo").money())] += int(q.field("n").integer());
        }
        std::vector<size_t> nuevos;
        QHash<QString, int> enArchivo;
        for (size_t i : cargos) {
            const FilaSaldo& f = filas[i];
            const QString k = claveCargo(matriculas[i], f.celdas[1], f.celdas[2], f.celdas[3], f.fecha, f.monto);
            // Equal charges are compared by number, not by mere presence. With three alike in the
            // file and one in the ledger, the counter goes 1, 2, 3 against 1, so the second and
            // third are inserted; with three in the ledger none is.
            if (++enArchivo[k] > guardados.value(k)) nuevos.push_back(i);
        }
        for (size_t desde = 0; desde < nuevos.size(); desde += kFilasPorInsert) {
            const size_t hasta = std::min(nuevos.size(), desde + kFilasPorInsert);
            QStringList valores;
            for (size_t j = desde; j < hasta; ++j)
                valores << QStringLiteral("(:m%1, :i%1, :c%1, :y%1, :f%1, :a%1, :a%1, :x%1, :q%1, :s%1)").arg(j - desde);
            // The amount is bound once and used for both ec_cargo and diferencia, so a new charge
            // starts out owing all of it. The parameter numbers restart at 0 in each statement.
            q.sql(QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                                 "ec_ciclo_escolar, ec_fecha, ec_cargo, diferencia, fecha_aux_recargos, cuota, status) VALUES ")
                  + valores.join(QStringLiteral(", ")));
            for (size_t j = desde; j < hasta; ++j) {
                const FilaSaldo& f = filas[nuevos[j]];
                const QString p = QString::number(j - desde);
                q.param(QStringLiteral(":m") + p, matriculas[nuevos[j]]);
                q.param(QStringLiteral(":i") + p, f.celdas[1]).param(QStringLiteral(":c") + p, f.celdas[2]);
                q.param(QStringLiteral(":y") + p, f.celdas[3]).param(QStringLiteral(":f") + p, f.fecha);
                q.param(QStringLiteral(":a") + p, f.monto).param(QStringLiteral(":x") + p, f.fechaAux);
                q.param(QStringLiteral(":q") + p, f.cuota).param(QStringLiteral(":s") + p, f.celdas[8]);
            }
            q.exec();
        }
        tx.commit();
        return int(nuevos.size());
    });
}

// The match is exact after trimming, case included, and covers September 2014 to May 2015. Any
// other concept gives an empty string, and its advance becomes a credit. The month's name returned
// carries no year; the caller narrows it by the school cycle.
QString mensualidadDeAnticipo(const QString& concepto)
{
    static const std::map<QString, QString> meses = {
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
    const auto it = meses.find(concepto.trimmed());
    return it == meses.end() ? QString() : it->second;
}

// Each advance is first registered, then taken off the matching month's charge, and what is left
// becomes a credit. Register, reductions and credits share one transaction, so an advance is not
// marked as applied without its effect.
AnticiposAplicados aplicaAnticipos(db::Connection& c, const std::vector<FilaSaldo>& filas,
                                   const std::vector<qint64>& matriculas)
{
    return db::inTransaction(c, [&](db::Transaction& tx) -> AnticiposAplicados {
        AnticiposAplicados out;   // a try run again starts afresh
        db::Query q(c);
        QHash<QString, int> ordinales;
        const auto credito = [&](qint64 m, Money monto, const QString& ciclo) {
            q.sql(QStringLiteral("INSERT INTO cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, "
                                 "fecha_cancelacion, ciclo_escolar) VALUES (:m, NULL, :s, 'Saldo a favor exportado del aulario', "
                                 "'P', NOW(), :c)"));
            q.param(":m", m).param(":s", monto).param(":c", ciclo).exec();
            ++out.creditos;
        };
        for (size_t i = 0; i < filas.size(); ++i) {
            const FilaSaldo& f = filas[i];
            if (!f.anticipo()) continue;
            const qint64 m = matriculas[i];
            // The concept id is left out because the register has no column for it: two advances
            // differing just in the id must share a counter, or both would be registered with
            // ordinal 1.
            const QString k = claveCargo(m, QString(), f.celdas[2], f.celdas[3], f.fecha, f.monto);
            const int ordinal = ++ordinales[k];
            q.sql(QStringLiteral("INSERT IGNORE INTO importacion_anticipos (matricula, concepto, ciclo_escolar, fecha, monto, "
                                 "ordinal) VALUES (:m, :c, :y, :f, :a, :o)"));
            q.param(":m", m).param(":c", f.celdas[2]).param(":y", f.celdas[3]).param(":f", f.fecha);
            q.param(":a", f.monto).param(":o", ordinal);
            // No row written means this advance, with this ordinal, is registered already, so its
            // money must not be applied again. Two equal advances in one file carry ordinals 1 and
            // 2 and both go through; the same file read again produces the same ordinals.
            if (q.exec() == 0) {
                ++out.repetidos;
                continue;
            }
            q.sql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM movimientos_edocuenta WHERE ec_matricula = :m) AS hay"));
            q.param(":m", m).open();
            // A student with no movement at all has nothing to reduce: the full amount becomes a
            // credit and the enrolment is reported, once per such advance.
            if (!q.field("hay").boolean()) {
                out.sinMovimientos << QString::number(m);
                credito(m, f.monto, f.celdas[3]);
                continue;
            }
            Money resto = f.monto;
            const QString mensualidad = mensualidadDeAnticipo(f.celdas[2]);
            if (!mensualidad.isEmpty()) {
                // Takes a single charge of that month and cycle, leaving out those of zero amount
                // and those with status 'C'. The row is locked because the sum worked out from its
                // diferencia is written back below.
                q.sql(QStringLiteral("SELECT idmov, diferencia FROM movimientos_edocuenta WHERE ec_matricula = :m "
                                     "AND ec_concepto = :c AND ec_ciclo_escolar = :y AND ec_cargo <> 0 AND status <> 'C' "
                                     "ORDER BY ")
                      + core::ordenVencimiento() + QStringLiteral(" LIMIT 1 FOR UPDATE"));
                q.param(":m", m).param(":c", mensualidad).param(":y", f.celdas[3]).open();
                if (!q.eof()) {
                    const qint64 idmov = q.field("idmov").integer();
                    const Money debe = q.field("diferencia").money();
                    // Never more than the advance or the debt, and never below zero. An advance of
                    // 1,500.00 against 1,200.00 owed reduces 1,200.00 and leaves 300.00 for the
                    // credit; against a charge already settled it reduces nothing and the whole
                    // goes to the credit.
                    const Money reduce = std::max(Money(), std::min(resto, debe));
                    if (reduce > Money()) {
                        // Both columns drop by the same sum, so the gap between them stays: a
                        // charge of 1,500.00 with 1,200.00 owed, reduced by 1,200.00, ends at
                        // 300.00 and 0.00.
                        q.sql(QStringLiteral("UPDATE movimientos_edocuenta SET ec_cargo = ec_cargo - :r, "
                                             "diferencia = diferencia - :r WHERE idmov = :id"));
                        q.param(":r", reduce).param(":id", idmov).exec();
                        resto -= reduce;
                        ++out.reducidos;
                    }
                } else {
                    // The student has movements but no charge for that month; the enrolment joins
                    // the same list and resto, still whole, goes to the credit below.
                    out.sinMovimientos << QString::number(m);
                }
            }
            if (resto > Money()) credito(m, resto, f.celdas[3]);
        }
        tx.commit();
        return out;
    });
}

} // namespace billing
