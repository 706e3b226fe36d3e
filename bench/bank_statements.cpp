// Bank statements and deposits: (1) the import of both banks' statements
// (the first bank's fixed-width lines, the second bank's delimited records in
// its layouts "nuevo" and "Viejo") through the imports' own functions (the
// file parsed from disk as the screen reads it, the second bank's rows checked
// and turned into lines as its screen does, the duplicate test, the save; no
// grid) against the server's own LOAD DATA of the same rows into a table of
// the same definition, in the same run, with each bank's peak memory beside
// the first bank's at the same size (and the second bank's again with every
// text as wide as its column); (2)
// the reconciliation of fee deposits against a school of students
// (classification and one receipt per student reference; no message boxes or
// previews), applied group by group and in batches, each with the statements
// and round trips sent per deposit and the server's own busy time per deposit
// as the same-run baseline. Each phase reports its statements and the peak
// resident memory it reached. Starts its own private database server, as the
// tests do.
//
// Run: build/bench/bench_bank_statements [lines,...] [deposits,...] [students,...] [rounds] [server's buffer pool, MB]
// Sizes are one number or several joined by commas; "quick" as the lines is
// 1000,10000 lines, 200 deposits and 3 rounds. The import runs `rounds` rounds
// per size, 5 by default; the reconciliation half as many, rounded up, for
// every pair of sizes; 0 lines or 0 deposits leaves that half out. The sizes of
// the closing note: lines 1000,10000,100000 (the imports alone:
// `bench_bank_statements 1000,10000,100000 0`); deposits 200,2000,20000 against
// students 3000,20000. The parser's memory alone: `bench_bank_statements 200000 0 0 1`.
#include "bank/delimited_statement.h"
#include "bank/fee_deposits.h"
#include "bank/fixed_width_statement.h"
#include "bank/reconciliation.h"
#include "bank/statement_import.h"
#include "memoria.h"
#include "platform/db/query.h"
#include "platform/db/statements.h"
#include "platform/money.h"
#include "support/test_server.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

using Clock = std::chrono::steady_clock;

namespace {

double secs(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

QString textLine(int i)
{
    const QString account = QStringLiteral("65501234567");
    return account.leftJustified(16) + QStringLiteral("05032026")
           + QStringLiteral("%1%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))
           + QStringLiteral("0123") + QStringLiteral("DEPO DEPOSITO EN EFECTIVO").leftJustified(36)
           + QStringLiteral("    +") + QString::number(10000 + i).rightJustified(14, QLatin1Char('0'))
           + QString::number(5000000 + i).rightJustified(14, QLatin1Char('0'))
           + QString::number(i).rightJustified(8, QLatin1Char('0'))
           + QStringLiteral("TST%1").arg(i, 7, 10, QLatin1Char('0'));
}

// The second bank's record of the same deposit: amounts with thousands commas
// (and "$" in the old layout), the bank's reference and a word of its own; or,
// wide, each text as long as its column holds and its own (a concept of 100
// characters, a reference of 30 digits, a description of 200 with accents).
QString delimitedLine(int i, bool old, bool wide)
{
    const QString payment = platform::Money::fromCents(10000 + i).format(),
                  balance = platform::Money::fromCents(5000000 + i).format();
    const QString day = QStringLiteral("%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    const QString feeConcept =
        wide ? QStringLiteral("CE TST%1 PAGO DE COLEGIATURA DEL ALUMNO %2 CICLO ESCOLAR 2026-2027 SECCIÓN SECUNDARIA "
                              "GRUPO 3-B TURNO MATUTINO")
                   .arg(i, 7, 10, QLatin1Char('0'))
                   .arg(i)
                   .left(103)
             : QStringLiteral("CE TST%1").arg(i, 7, 10, QLatin1Char('0'));
    const QString reference =
        wide ? QString::number(i).rightJustified(30, QLatin1Char('0'))
                   + QStringLiteral(" DEPÓSITO EN EFECTIVO EN LA SUCURSAL %1 DE LA CIUDAD DE MÉXICO POR CUENTA DEL "
                                    "PADRE DE FAMILIA DEL ALUMNO %2 CON LA REFERENCIA BANCARIA COMPLETA Y LA LEYENDA "
                                    "DEL BANCO PARA EL ESTADO DE CUENTA DEL COLEGIO MONTALBO CENTRO A.C.")
                         .arg(i % 997)
                         .arg(i)
                         .left(201)
             : QString::number(i).rightJustified(8, QLatin1Char('0')) + QStringLiteral(" DEPOSITO EFECTIVO");
    if (old)
        return QStringList{day,
                           feeConcept,
                           reference,
                           QStringLiteral("$-"),
                           QStringLiteral("$ ") + payment,
                           QStringLiteral("$ ") + balance}
            .join(QLatin1Char('\t'));
    return QStringList{day + QStringLiteral("/03/2026"), feeConcept, reference, QString(), payment, balance}.join(
        QLatin1Char('\t'));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

enum class Bank { First, SecondNew, SecondOld, SecondNewWide, SecondOldWide };

const char* bankName(Bank b)
{
    switch (b) {
    case Bank::First: return "first bank (fixed width)";
    case Bank::SecondNew: return "second bank, \"nuevo\"";
    case Bank::SecondOld: return "second bank, \"Viejo\"";
    case Bank::SecondNewWide: return "second bank, \"nuevo\", wide";
    case Bank::SecondOldWide: return "second bank, \"Viejo\", wide";
    }
    return "";
}

bool oldLayout(Bank b) { return b == Bank::SecondOld || b == Bank::SecondOldWide; }
bool wideTexts(Bank b) { return b == Bank::SecondNewWide || b == Bank::SecondOldWide; }

struct ImportFigures {
    double ratio = 0;     // LOAD DATA / import
    double parsePeak = 0; // MB above the resident memory before the import
    double savePeak = 0;
    double peak = 0; // MB resident at the highest, the process's own included
};

ImportFigures importRun(Bank bankKind, int n, int rounds)
{
    auto& server = testsupport::TestServer::instance();
    const QString account = QStringLiteral("65501234567");
    server.sql(QStringLiteral("UPDATE colegios SET cuenta = '%1' WHERE id_colegio = 1;").arg(account),
               QStringLiteral("kvr"));
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("estado.txt"));
    qint64 size = 0;
    {
        QFile f(dataFile);
        f.open(QIODevice::WriteOnly);
        if (bankKind != Bank::First && !oldLayout(bankKind))
            f.write("Dia\tDescripcion\tReferencia\tCargo\tAbono\tSaldo\r\n");
        if (oldLayout(bankKind))
            f.write(
                QStringLiteral("BANCOMER\r\nESTADO DE CUENTA\r\n\r\nPERIODO MARZO\r\nCUENTA\t%1\tMXN\r\n\r\n\r\n\r\n"
                               "DIA\tDESCRIPCION\tREFERENCIA\tCARGO\tABONO\tSALDO\r\n")
                    .arg(account)
                    .toLatin1());
        for (int i = 0; i < n; ++i)
            f.write((bankKind == Bank::First ? textLine(i) : delimitedLine(i, oldLayout(bankKind), wideTexts(bankKind)))
                        .toLatin1()
                    + "\r\n");
        if (bankKind != Bank::First) f.write(QStringLiteral("Total de movimientos: %1\r\n").arg(n).toLatin1());
        size = f.size();
    }

    db::Connection company(QStringLiteral("bench-empresa"), db::OnLostConnection::Report);
    company.setParams(server.params(QStringLiteral("brz_tst")));
    db::Query q(company);
    const QString path = dir.filePath(QStringLiteral("lineas.tsv"));
    // Each round imports the file into an empty store, then the server loads
    // the same rows into an empty table of the same definition; the medians
    // of the rounds are compared (the machine is shared and its load varies).
    // Round 0 measures the peak memory and is not timed: measuring it gives
    // the freed heap back to the system first, so that round's import would
    // fault in every page it touches while the server works in its warm
    // buffer pool. The timed rounds are warm on both sides.
    std::vector<double> lee, revision, duplicados, save, total, load;
    int rowsStored = 0, loaded = 0, errores = 0;
    uint64_t statements = 0;
    double readPeak = 0, totalPeak = 0, base = 0;
    for (int pass = 0; pass <= rounds; ++pass) {
        q.sql(QStringLiteral("TRUNCATE TABLE ban_movbancos_imp")).exec();
        const bool memory = pass == 0;
        if (memory) {
            bench::resetPeak();
            base = bench::residentMb();
        }
        const uint64_t s0 = db::Connection::statementsSent();
        const auto t0 = Clock::now();
        QFile f(dataFile);
        f.open(QIODevice::ReadOnly);
        std::vector<bank::StatementLine> lines;
        std::vector<bank::DelimitedRow> rows;
        if (bankKind == Bank::First) {
            lines = bank::readFixedWidthStatement(f, text::Encoding::Windows1252).lines;
        } else {
            rows = bank::readDelimitedStatement(
                       f, text::Encoding::Windows1252,
                       oldLayout(bankKind) ? bank::FormatoDelimitado::Old : bank::FormatoDelimitado::New, 3, 2026)
                       .rows;
        }
        f.close();
        const auto t1 = Clock::now();
        if (memory) readPeak = bench::peakMb();
        // The second bank's screen checks each row; the sound ones are read as
        // lines of the school's account, each made when it is read, as its
        // screen reads them (the first bank's lines are the parse's own).
        errores = 0;
        std::vector<size_t> sound;
        if (bankKind != Bank::First) {
            for (size_t i = 0; i < rows.size(); ++i) {
                if (bank::rowError(rows[i]))
                    ++errores;
                else
                    sound.push_back(i);
            }
        }
        const bank::LineSource source =
            bankKind == Bank::First
                ? bank::linesOf(lines)
                : bank::LineSource{sound.size(), [&](size_t i) { return bank::lineOfRow(rows[sound[i]], account); },
                                   [&](size_t i) { return std::pair(account, rows[sound[i]].clave); }};
        const auto t2 = Clock::now();
        const std::vector<bool> saved = bank::savedLines(company, source);
        const auto t3 = Clock::now();
        std::vector<size_t> fresh;
        for (size_t i = 0; i < source.count; ++i)
            if (!saved[i]) fresh.push_back(i);
        const bank::SaveResult g = bank::saveLines(company, bank::linesAt(source, std::move(fresh)), true);
        const auto t4 = Clock::now();
        statements = db::Connection::statementsSent() - s0;
        if (memory) totalPeak = bench::peakMb();
        rowsStored = g.rowsStored;

        // The same rows as the save writes them, loaded by the server itself.
        {
            QFile t(path);
            t.open(QIODevice::WriteOnly);
            for (size_t i = 0; i < source.count; ++i) {
                const bank::StatementLine l = source.line(i);
                t.write((QStringList{l.cuenta, l.fecha.toString(Qt::ISODate), l.hora, l.sucursal, l.codigo,
                                     l.descripcion, l.cargo.plain(), l.abono.plain(), l.saldo.plain(), l.referencia,
                                     l.concepto, QString::number(bank::initiallyReconciled(l, true)), l.clave()}
                             .join(QLatin1Char('\t'))
                         + QLatin1Char('\n'))
                            .toUtf8());
            }
        }
        q.sql(QStringLiteral("CREATE TABLE ban_bench LIKE ban_movbancos_imp")).exec();
        const auto t5 = Clock::now();
        q.sql(QStringLiteral(
                  "LOAD DATA INFILE '%1' INTO TABLE ban_bench (cuenta, fecha, hora, sucursal, codigo, descripcion, "
                  "cargo, abono, saldo, referencia, concepto, conciliado, clave_importacion)")
                  .arg(path))
            .exec();
        const auto t6 = Clock::now();
        q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM ban_bench")).open();
        loaded = int(q.field("n").integer());
        q.sql(QStringLiteral("DROP TABLE ban_bench")).exec();
        if (memory) continue;
        lee.push_back(secs(t1 - t0));
        revision.push_back(secs(t2 - t1));
        duplicados.push_back(secs(t3 - t2));
        save.push_back(secs(t4 - t3));
        total.push_back(secs(t4 - t0));
        load.push_back(secs(t6 - t5));
    }
    const double ours = median(total), serverMs = median(load);
    std::printf("%s: import of %d lines, median of %d rounds: parse %.3f s, rows checked %.3f s (%d in error), "
                "duplicate test %.3f s, save %.3f s (%d rows), total %.3f s, %llu statements\n",
                bankName(bankKind), n, rounds, median(lee), median(revision), errores, median(duplicados), median(save),
                rowsStored, ours, (unsigned long long)statements);
    std::printf("  server LOAD DATA of the same %d rows: %.3f s; ratio LOAD DATA / import = %.2fx (target >= 0.8x)\n",
                loaded, serverMs, serverMs / ours);
    std::printf("  resident before the import %.0f MB (file of %.1f MB on disk); peak while parsing %.0f MB "
                "(+%.0f MB), through the save %.0f MB (+%.0f MB)\n",
                base, double(size) / 1048576.0, readPeak, readPeak - base, totalPeak, totalPeak - base);
    std::fflush(stdout);
    return {serverMs / ours, readPeak - base, totalPeak - base, std::max(readPeak, totalPeak)};
}

struct Reconciled {
    double classifyMs = 0, applyMs = 0, perSecond = 0, statements = 0, trips = 0, serverSideMs = 0, peakMb = 0,
           dataMb = 0, poolMb = 0;
    size_t deposits = 0, groups = 0;
    int receipts = 0;
};

// The server's busy time of the bench account so far, in seconds (the
// server's user statistics; 0 without them).
double serverTime(db::Connection& c)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT BUSY_TIME FROM information_schema.USER_STATISTICS WHERE USER = :u"));
    q.param(":u", testsupport::TestServer::instance().user()).open();
    return q.eof() ? 0 : q.field("BUSY_TIME").str().toDouble();
}

// `depositos` fee deposits of 1,500.00 against `students` students of ten open
// charges of 1,000.00 each; deposit i names student (i - 1) mod students + 1,
// so past one deposit per student a student's deposits form one group.
// Applied group by group (the screen's way before batches) or in batches.
Reconciled reconcileRun(int deposits, int students, bool batched)
{
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    server.sql(
        QStringLiteral(
            "INSERT INTO my_empresas (ID, Empresa, BD) VALUES (1, 'EMPRESA', 'brz_tst');"
            "INSERT INTO colegios (id_colegio, nombre_colegio, homoclabe, FKempresa) VALUES (1, 'C', 'TST', 1);"),
        QStringLiteral("kvr"));
    server.sql(
        QStringLiteral(
            "INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);"
            "INSERT INTO alumnos (matricula, apellidop, nombres, id_grado, status, referencia, referencia_libros, "
            "referencia_uniformes) SELECT seq, 'ALUMNO', CONCAT('NUMERO ', seq), 1, 'Activo', CONCAT('REF', seq), "
            "CONCAT('LIB', seq), CONCAT('UNI', seq) FROM seq_1_to_%1;"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) "
            "SELECT a.seq, c.seq, CONCAT('MENSUALIDAD ', c.seq), '2026-2027', 1, '2026-08-01' + INTERVAL c.seq MONTH, "
            "'2026-08-01' + INTERVAL c.seq MONTH, 1000, 1000, '0' FROM seq_1_to_%1 a, seq_1_to_10 c;")
            .arg(students),
        QStringLiteral("aulario_TST"));
    server.sql(
        QStringLiteral(
            "DELETE FROM ban_movbancos_imp;"
            "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, abono, referencia, concepto, conciliado, "
            "clave_importacion) SELECT '99', '2026-03-05', '09:00', 1500, seq, CONCAT('REF', MOD(seq - 1, %2) + 1), "
            "0, CONCAT('k', seq) FROM seq_1_to_%1;")
            .arg(deposits)
            .arg(students),
        QStringLiteral("brz_tst"));
    db::Connection school(QStringLiteral("bench-escuela"), db::OnLostConnection::Rerun);
    school.setParams(server.params(QStringLiteral("aulario_TST")));
    db::Connection company(QStringLiteral("bench-empresa2"), db::OnLostConnection::Report);
    company.setParams(server.params(QStringLiteral("brz_tst")));

    bench::resetPeak();
    const double srv0 = serverTime(school);
    const uint64_t s0 = db::Connection::statementsSent(), v0 = db::roundTrips();
    const auto t0 = Clock::now();
    const std::vector<bank::PendingLine> p = bank::pendingLines(company, QStringLiteral("99"));
    QStringList feeConcepts;
    for (const auto& l : p) feeConcepts << bank::classifiedConcept(l.concepto);
    const auto c =
        bank::classify(feeConcepts, bank::readServiceReferences(school), bank::studentMatches(school, feeConcepts));
    const auto t1 = Clock::now();
    // The screen's groups: one per reference, its lines in the pending order.
    std::vector<bank::FeeGroup> groups;
    std::map<QString, size_t> groupOf;
    for (size_t i = 0; i < p.size(); ++i) {
        if (c[i].destination != bank::Destination::Receipts) continue;
        const QString& feeConcept = feeConcepts[qsizetype(i)];
        auto [it, nuevo] = groupOf.try_emplace(feeConcept, groups.size());
        if (nuevo) {
            bank::FeeGroup g;
            g.concepto = feeConcept;
            g.matricula = c[i].matricula;
            g.grado = c[i].grado;
            groups.push_back(std::move(g));
        }
        bank::LineToReconcile l;
        l.id = p[i].id;
        l.cuenta = p[i].cuenta;
        l.fecha = p[i].fecha;
        l.hora = p[i].hora;
        l.abono = p[i].abono;
        l.referencia = p[i].referencia;
        l.concepto = feeConcept;
        l.matricula = c[i].matricula;
        groups[it->second].lines.push_back(l);
    }
    int receipts = 0;
    const QDateTime current = QDateTime::currentDateTime();
    if (batched) {
        for (const bank::FeeOutput& r :
             bank::applyFeeDeposits(school, QStringLiteral("brz_tst"), groups, QStringLiteral("2026-2027"), current))
            receipts += r.result.state == bank::FeeResult::State::Applied;
    } else {
        for (const bank::FeeGroup& g : groups)
            receipts +=
                bank::applyFeeDeposit(school, QStringLiteral("brz_tst"), g, QStringLiteral("2026-2027"), current).state
                == bank::FeeResult::State::Applied;
    }
    const auto t2 = Clock::now();
    const uint64_t s1 = db::Connection::statementsSent(), v1 = db::roundTrips();
    const double srv1 = serverTime(school);
    Reconciled out;
    out.classifyMs = secs(t1 - t0);
    out.applyMs = secs(t2 - t1);
    out.perSecond = double(p.size()) / secs(t2 - t0);
    out.statements = double(s1 - s0) / double(p.size());
    out.trips = double(v1 - v0) / double(p.size());
    out.serverSideMs = (srv1 - srv0) * 1000.0 / double(p.size());
    out.peakMb = bench::peakMb();
    // Whether the school's ledger and students fit the server's buffer pool:
    // past it the server's time per deposit grows with the school.
    db::Query q(school);
    q.sql(QStringLiteral("SELECT SUM(data_length + index_length) / 1048576 AS mb FROM information_schema.TABLES "
                         "WHERE table_schema = 'aulario_TST' AND table_name IN ('alumnos', 'movimientos_edocuenta')"))
        .open();
    out.dataMb = q.field("mb").str().toDouble();
    q.sql(QStringLiteral("SELECT @@innodb_buffer_pool_size / 1048576 AS mb")).open();
    out.poolMb = q.field("mb").str().toDouble();
    out.deposits = p.size();
    out.groups = groups.size();
    out.receipts = receipts;
    return out;
}

std::vector<int> sizes(const char* content)
{
    std::vector<int> out;
    for (const QString& t : QString::fromLatin1(content).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(t.toInt());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString lineSizes = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("10000");
    const bool quick = lineSizes == QLatin1String("quick");
    std::vector<int> lines;
    for (const QString& t : (quick ? QStringLiteral("1000,10000") : lineSizes).split(QLatin1Char(',')))
        if (t.toInt() > 0) lines.push_back(t.toInt());
    const std::vector<int> deposits = sizes(argc > 2 ? argv[2] : (quick ? "200" : "2000"));
    const std::vector<int> students = sizes(argc > 3 ? argv[3] : "3000");
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : (quick ? 3 : 5);
    const int pool = argc > 5 ? std::atoi(argv[5]) : 0; // 0: the test server's own
    auto& server = testsupport::TestServer::instance();
    // The server starts on first use: another pool takes a restart.
    if (pool > 0)
        server.restart({QStringLiteral("--innodb-buffer-pool-size=%1M").arg(pool)});
    else
        server.start();
    server.resetData();
    // The server's own load reads a file of the server's, and the busy time
    // comes from the server's user statistics: the bench account gets those
    // rights on this private server only.
    server.sql(
        QStringLiteral("GRANT FILE, PROCESS ON *.* TO '%1'@'127.0.0.1'; SET GLOBAL userstat = 1;").arg(server.user()));
    server.sql(
        QStringLiteral(
            "INSERT INTO my_empresas (ID, Empresa, BD) VALUES (1, 'EMPRESA', 'brz_tst');"
            "INSERT INTO colegios (id_colegio, nombre_colegio, homoclabe, FKempresa) VALUES (1, 'C', 'TST', 1);"),
        QStringLiteral("kvr"));
    bench::printLoad("at the start");
    // Both banks at each size, one after the other; then each size's figures
    // side by side, the second bank's peaks against the first bank's.
    std::map<int, std::map<Bank, ImportFigures>> figures;
    for (int n : lines)
        for (Bank b : {Bank::First, Bank::SecondNew, Bank::SecondOld, Bank::SecondNewWide, Bank::SecondOldWide})
            figures[n][b] = importRun(b, n, rounds);
    if (!lines.empty()) {
        std::printf("imports against LOAD DATA (target >= 0.8x) and their memory above the resident before them "
                    "(target: the second bank's no more than the first bank's, and with wide texts a peak of at "
                    "most 100 MB at 100,000 lines):\n");
        for (const auto& [n, porBanco] : figures) {
            const ImportFigures& first = porBanco.at(Bank::First);
            for (const auto& [b, f] : porBanco)
                std::printf("  %7d lines  %-32s %.2fx  parsing +%.0f MB, through the save +%.0f MB (peak %.0f MB)%s\n",
                            n, bankName(b), f.ratio, f.parsePeak, f.savePeak, f.peak,
                            b == Bank::First ? ""
                            : wideTexts(b)   ? ""
                            : f.parsePeak <= first.parsePeak + 0.5 && f.savePeak <= first.savePeak + 0.5
                                ? "  (within the first bank's)"
                                : "  (MORE than the first bank's)");
        }
        bench::printLoad("after the imports");
    }
    // Each round on fresh data, both ways in turn; the median round of each is reported.
    for (int a : students)
        for (int d : deposits) {
            if (d <= 0 || a <= 0) continue;
            for (bool batched : {false, true}) {
                std::vector<Reconciled> r;
                std::vector<double> rates;
                for (int pass = 0; pass < (rounds + 1) / 2; ++pass) {
                    r.push_back(reconcileRun(d, a, batched));
                    rates.push_back(r.back().perSecond);
                }
                const double rate = median(rates);
                const Reconciled& m =
                    *std::find_if(r.begin(), r.end(), [&](const Reconciled& c) { return c.perSecond == rate; });
                std::printf(
                    "reconciliation %-11s %6zu deposits (%zu groups), %5d students, median of %zu: classification "
                    "%.3f s, application %.3f s, %d receipts, %.0f deposits/s (target >= 1,000), %.2f statements "
                    "and %.2f round trips per deposit, server busy %.3f ms per deposit (wall %.3f ms), peak "
                    "resident %.0f MB; students and ledger %.0f MB, server's buffer pool %.0f MB\n",
                    batched ? "in batches" : "one by one", m.deposits, m.groups, a, r.size(), m.classifyMs, m.applyMs,
                    m.receipts, m.perSecond, m.statements, m.trips, m.serverSideMs, 1000.0 / m.perSecond, m.peakMb,
                    m.dataMb, m.poolMb);
                std::fflush(stdout);
            }
        }
    bench::printLoad("at the end");
    return 0;
}
