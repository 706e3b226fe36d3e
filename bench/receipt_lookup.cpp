// Receipt look-up over a ledger of N receipts (two payment rows each, among
// 2,000 students), for each N asked: the first screen of the full list (what
// the user waits for), a scroll through to the end holding the grid's window
// of pages, a walk over every row through the feed (what a print costs) and
// every page fetched into the grid (the list held whole), against the
// baselines of the same run: the whole list as one grouped statement joined
// with the names, through the C API (rows streamed and dropped), and the same
// grouped in index order with the names read apart. Prints median times,
// statements sent and the peak resident memory of each phase. The ledger is
// loaded with LOAD DATA into the table without its secondary indexes, which
// are built after the load by sorting; the fixture line tells its phases.
// Starts its own private database server, as the tests do.
//
// Run: build/bench/bench_receipt_lookup [receipts, comma-separated: 10000,100000,1000000] [rounds: 3]
//      [server's buffer pool, MB: 1024]
#include "billing/frm_ConsultaR.h"
#include "memoria.h"
#include "phases.h"
#include "platform/db/query.h"
#include "platform/ui/grid_pages.h"
#include "support/test_server.h"
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <mysql.h>
#include <vector>

using bench::Clock;
using bench::measure;
using bench::median;
using bench::ms;
using bench::Phase;
using bench::printPhase;
using bench::streamed;

namespace {

const QString kSchool = QStringLiteral("aulario_TST");

void ledger(int receipts)
{
    auto& server = testsupport::TestServer::instance();
    server.sql(QStringLiteral("GRANT FILE ON *.* TO '%1'@'127.0.0.1';").arg(server.user()));
    server.sql(
        QStringLiteral("INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_grado, status) "
                       "SELECT seq, 'ALUMNO', 'PRUEBA', CONCAT('NUMERO ', seq), 1, 'Activo' FROM seq_1_to_2000;"),
        kSchool);
    const auto t0 = Clock::now();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.tsv"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray b;
        const QDate d0(2026, 1, 1);
        // The 300 dates the rows cycle through, written once.
        std::vector<QByteArray> dates;
        for (int d = 0; d < 300; ++d) dates.push_back(d0.addDays(d).toString(Qt::ISODate).toLatin1());
        b.reserve((1 << 22) + 4096);
        for (int r = 1; r <= receipts; ++r) {
            const QByteArray& date = dates[size_t(r % 300)];
            const QByteArray receipt = QByteArray::number(r), student = QByteArray::number(1 + r % 2000);
            for (char p : {'1', '2'}) {
                b += student;
                b += "\tEFECTIVO\tPAGO CONCEPTO ";
                b += p;
                b += "\t2026-2027\t";
                b += date;
                b += '\t';
                b += date;
                b += "\t500\t";
                b += receipt;
                b += r % 50 == 0 ? "\tC\n" : "\t0\n";
            }
            if (b.size() > (1 << 22)) {
                f.write(b);
                b.clear();
            }
        }
        f.write(b);
    }
    const auto t1 = Clock::now();
    // On a connection of its own: a load of millions of rows outlasts the
    // time the test server's helper gives a script; and without the
    // program's read limit: on a busy machine building the indexes of a
    // million receipts takes minutes.
    db::Connection c(QStringLiteral("carga"), db::OnLostConnection::Report);
    c.setParams(server.fixtureParams(kSchool));
    db::Query q(c);
    // The secondary indexes are dropped before the load and built again after
    // it, all in one pass: kept during the load, every row would update each
    // of them in turn. Their definitions come from the table itself.
    q.sql(QStringLiteral("SHOW CREATE TABLE movimientos_edocuenta")).open();
    QStringList strip, pone;
    for (QString textLine : q.field(1).str().split(QLatin1Char('\n'))) {
        textLine = textLine.trimmed();
        if (textLine.endsWith(QLatin1Char(','))) textLine.chop(1);
        if (!textLine.startsWith(QLatin1String("KEY `")) && !textLine.startsWith(QLatin1String("UNIQUE KEY `")))
            continue;
        const qsizetype a = textLine.indexOf(QLatin1Char('`')), z = textLine.indexOf(QLatin1Char('`'), a + 1);
        strip << QStringLiteral("DROP INDEX ") + textLine.mid(a, z - a + 1);
        pone << QStringLiteral("ADD ") + textLine;
    }
    q.close();
    if (!strip.isEmpty())
        q.sql(QStringLiteral("ALTER TABLE movimientos_edocuenta ") + strip.join(QStringLiteral(", "))).exec();
    const auto tWithoutIndexes = Clock::now();
    q.sql(QStringLiteral("SET unique_checks = 0, foreign_key_checks = 0")).exec();
    q.sql(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE movimientos_edocuenta (ec_matricula, ec_idconcepto, "
                         "ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_abono, num_recibo, status)")
              .arg(path))
        .exec();
    q.sql(QStringLiteral("SET unique_checks = 1, foreign_key_checks = 1")).exec();
    const auto loadTime = Clock::now();
    if (!pone.isEmpty())
        q.sql(QStringLiteral("ALTER TABLE movimientos_edocuenta ") + pone.join(QStringLiteral(", "))).exec();
    const auto t2 = Clock::now();
    q.sql(QStringLiteral("ANALYZE TABLE movimientos_edocuenta")).open();
    std::printf(
        "fixture: %d receipts (%d ledger rows) in %.1f s: file %.1f s, indexes dropped %.1f s, LOAD DATA %.1f s, "
        "%lld indexes built %.1f s, ANALYZE %.1f s\n",
        receipts, 2 * receipts, ms(Clock::now() - t0) / 1000.0, ms(t1 - t0) / 1000.0, ms(tWithoutIndexes - t1) / 1000.0,
        ms(loadTime - tWithoutIndexes) / 1000.0, (long long)pone.size(), ms(t2 - loadTime) / 1000.0,
        ms(Clock::now() - t2) / 1000.0);
}

// One size: the fixture, then the rounds of every phase.
void runOnce(int receipts, int rounds)
{
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    ledger(receipts);

    db::Connection conn(QStringLiteral("consulta"), db::OnLostConnection::Report);
    conn.setParams(server.params(kSchool));
    const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
    // The list as one statement: grouped, then joined with the names and sorted.
    const QByteArray oneStatement =
        "SELECT g.*, CONCAT(a.nombres, ' ', a.apellidop, ' ', a.apellidom) AS alumno FROM (SELECT m.num_recibo, "
        "MIN(m.ec_fecha) AS ec_fecha, MIN(m.ec_idconcepto) AS ec_idconcepto, MIN(m.ec_matricula) AS ec_matricula, "
        "MIN(m.ec_ciclo_escolar) AS ec_ciclo_escolar, SUM(m.ec_abono) AS total, MAX(m.status) AS status "
        "FROM movimientos_edocuenta m WHERE m.num_recibo <> 0 AND m.ec_fecha <= '"
        + today
        + "' GROUP BY m.num_recibo) g "
          "LEFT JOIN alumnos a ON a.matricula = g.ec_matricula ORDER BY g.num_recibo DESC";
    // Grouped in the index's order, the names read apart.
    const QByteArray inOrder =
        "SELECT m.num_recibo, MIN(m.ec_fecha) AS ec_fecha, MIN(m.ec_idconcepto) AS ec_idconcepto, "
        "MIN(m.ec_matricula) AS ec_matricula, MIN(m.ec_ciclo_escolar) AS ec_ciclo_escolar, SUM(m.ec_abono) AS total, "
        "MAX(m.status) AS status FROM movimientos_edocuenta m FORCE INDEX (ix_recibo) WHERE m.num_recibo <> 0 "
        "AND m.ec_fecha <= '"
        + today + "' GROUP BY m.num_recibo ORDER BY m.num_recibo DESC";
    const QByteArray names = "SELECT matricula, CONCAT(nombres, ' ', apellidop, ' ', apellidom) AS alumno FROM alumnos";

    Phase cApi, order, first, scroll, walkAll, all;
    int window = 0;
    for (int r = 0; r < rounds; ++r) {
        measure(cApi, [&] { return streamed(conn, oneStatement); });
        measure(order, [&] {
            const long n = streamed(conn, inOrder);
            streamed(conn, names);
            return n;
        });
        ui::Grid grid;
        grid.setCols(9);
        grid.resize(1000, 600);
        grid.show();
        QCoreApplication::processEvents();
        measure(first, [&] {
            billing::openReceiptList(grid, conn, QDate::currentDate());
            QCoreApplication::processEvents(); // the first screen drawn
            return long(grid.rows() - 1);
        });
        if (r != rounds - 1) continue;
        // Once, in the last round: the user scrolls through to the end.
        measure(scroll, [&] {
            while (ui::GridPages::of(grid)) {
                grid.scrollToBottom();
                QCoreApplication::processEvents();
            }
            return long(grid.rows() - 1);
        });
        if (ui::GridPages* p = ui::GridPages::keyed(grid)) {
            window = p->heldPages();
            measure(walkAll, [&] {
                long n = 0;
                p->walk([&](int, const ui::FetchedRow&) { ++n; });
                return n;
            });
            // Last: the list held whole.
            measure(all, [&] {
                p->fetchAll();
                return long(grid.rows() - 1);
            });
        }
    }
    std::printf("receipt look-up over %d receipts, median of %d rounds (resident now %.0f MB):\n", receipts, rounds,
                bench::residentMb());
    const double base = median(cApi.t);
    printPhase("baseline: one grouped statement with names, C API", cApi, 0);
    printPhase("baseline: grouped in index order, names apart, C API", order, base);
    printPhase("look-up: first screen (target < 300 ms, < 250 MB)", first, base);
    printPhase("look-up: scrolled through to the end, window of pages", scroll, base);
    std::printf("    (pages held in the grid at the end: %d of %d rows each)\n", window, kReceiptsPerPage);
    printPhase("look-up: every row walked through the feed (a print)", walkAll, base);
    printPhase("look-up: every page held in the grid (fetchAll)", all, base);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also into a file
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (const QByteArray& n : QByteArray(argc > 1 ? argv[1] : "10000,100000,1000000").split(','))
        if (n.toInt() > 0) sizes.push_back(n.toInt());
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int pool = argc > 3 ? atoi(argv[3]) : 1024;
    auto& server = testsupport::TestServer::instance();
    // A buffer pool that holds the ledger, as a school's server has (0 keeps
    // the test server's), and a redo log that a load of millions of rows does
    // not fill over and over.
    QStringList options{QStringLiteral("--innodb-log-file-size=1G")};
    if (pool > 0) options << QStringLiteral("--innodb-buffer-pool-size=%1M").arg(pool);
    server.restart(options); // the server runs from the first use of instance(): with these options from here
    for (int n : sizes) runOnce(n, rounds);
    return 0;
}
