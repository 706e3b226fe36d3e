// Two lists that grow with the years, for each size asked:
// - the account statement of one student with N ledger rows (among as many
//   rows of 2,000 other students): the first screen of the stored view (its
//   first page and the totals statement), a scroll through to the end holding
//   the grid's window of pages, a walk over every row through the feed;
// - the pending statement lines of one account, N of them (among as many of
//   another account and as many reconciled): the first screen, the scroll to
//   the end, and every line read a page at a time as "Conciliar" takes them.
// Baselines of the same run: the list as one statement streamed through the C
// API, and the list as it was filled before (one statement, every row into the
// grid). Prints median times, statements sent and the peak resident memory of
// each phase, with the machine's load. Fixtures are loaded with LOAD DATA from a
// generated file. Starts its own private database server, as the tests do.
//
// Run: build/bench/bench_growing_lists [ledger rows: 1000,10000,100000] [statement lines: 1000,10000,100000]
//      [rounds: 3]   (an empty or "0" list skips that part)
#include "bank/reconciliation.h"
#include "billing/frm_movimientos_estado_de_cuenta.h"
#include "core/ledger_rules.h"
#include "memoria.h"
#include "phases.h"
#include "platform/db/query.h"
#include "platform/ui/grid_pages.h"
#include "support/test_server.h"
#include <QApplication>
#include <QFile>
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
const QString kCompany = QStringLiteral("brz_tst");
const QString kReconciledAccount = QStringLiteral("65501234567");

// Writes the rows `textLine` makes into a file and loads them into `table`.
void load(const QString& database, const QString& table, const QString& columns, int n,
          const std::function<QByteArray(int)>& textLine)
{
    auto& server = testsupport::TestServer::instance();
    server.sql(QStringLiteral("GRANT FILE ON *.* TO '%1'@'127.0.0.1';").arg(server.user()));
    const auto t0 = Clock::now();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.tsv"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray b;
        for (int i = 1; i <= n; ++i) {
            b += textLine(i);
            if (b.size() > (1 << 22)) {
                f.write(b);
                b.clear();
            }
        }
        f.write(b);
    }
    db::Connection c(QStringLiteral("carga"), db::OnLostConnection::Report);
    c.setParams(server.fixtureParams(database));
    db::Query q(c);
    q.sql(QStringLiteral("SET unique_checks = 0, foreign_key_checks = 0")).exec();
    q.sql(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE %2 (%3)").arg(path, table, columns)).exec();
    q.sql(QStringLiteral("SET unique_checks = 1, foreign_key_checks = 1")).exec();
    q.sql(QStringLiteral("ANALYZE TABLE %1").arg(table)).open();
    std::printf("fixture: %d rows into %s in %.1f s\n", n, qPrintable(table), ms(Clock::now() - t0) / 1000.0);
}

// Scrolls a fed grid through to its end.
long scrollToEnd(ui::Grid& grid)
{
    while (ui::GridPages::of(grid)) {
        grid.scrollToBottom();
        QCoreApplication::processEvents();
    }
    return long(grid.rows() - 1);
}

ui::Grid* freshGrid(int cols)
{
    auto* grid = new ui::Grid;
    grid->setCols(cols);
    grid->resize(1000, 600);
    grid->show();
    QCoreApplication::processEvents();
    return grid;
}

// ---- The account statement ----

void accountStatement(int n, int rounds)
{
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    // Student 1's N rows (a due date every five, some cancelled), then as many of 2,000 others.
    load(kSchool, QStringLiteral("movimientos_edocuenta"),
         QStringLiteral("ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, "
                        "ec_cargo, ec_abono, num_recibo, status"),
         2 * n, [n](int i) {
             const int m = i <= n ? 1 : 2 + i % 2000;
             const QByteArray date = QDate(2010, 1, 1).addDays(i / 5).toString(Qt::ISODate).toLatin1();
             const bool payment = i % 3 == 0;
             return QByteArray::number(m) + '\t' + QByteArray::number(i % 7) + "\tMOVIMIENTO " + QByteArray::number(i)
                    + "\t2026-2027\t" + date + '\t' + date + '\t' + (payment ? "0" : "350.25") + '\t'
                    + (payment ? "500.00" : "0") + '\t' + (payment ? QByteArray::number(i) : QByteArray("\\N")) + '\t'
                    + (i % 11 == 0 ? "C" : "0") + '\n';
         });

    db::Connection conn(QStringLiteral("estado"), db::OnLostConnection::Report);
    conn.setParams(server.params(kSchool));
    const QByteArray all =
        "SELECT idmov, ec_idconcepto, ec_concepto, ec_fecha, fecha_aux_recargos, ec_cargo, ec_abono, "
        "aplicado, diferencia, num_recibo, status FROM movimientos_edocuenta WHERE ec_matricula = 1 "
        "AND status <> 'C' ORDER BY fecha_aux_recargos, idmov";
    Phase cApi, before, first, scroll, walkAll;
    int window = 0;
    for (int r = 0; r < rounds; ++r) {
        measure(cApi, [&] { return streamed(conn, all); });
        // As the view was filled before: every row read, its balance, every cell into the grid.
        std::unique_ptr<ui::Grid> g0(freshGrid(9));
        measure(before, [&] {
            db::Query q(conn);
            q.sql(QString::fromLatin1(all)).open();
            std::vector<core::LedgerRow> rows;
            std::vector<QStringList> cells;
            for (; !q.eof(); q.next()) {
                core::LedgerRow l;
                l.ec_cargo = q.field("ec_cargo").money();
                l.ec_abono = q.field("ec_abono").money();
                rows.push_back(l);
                cells.push_back({QString(), q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                                 q.field("ec_fecha").date().toString(), q.field("ec_cargo").money().format(),
                                 q.field("ec_abono").money().format(), QString(), q.field("aplicado").money().format(),
                                 q.field("num_recibo").str()});
            }
            q.close();
            const std::vector<platform::Money> balances = core::runningBalance(rows);
            g0->clearRows();
            for (size_t i = 0; i < rows.size(); ++i) {
                cells[i][6] = balances[i].format();
                for (int c = 0; c < 9; ++c) g0->setCell(c, 1 + int(i), cells[i][c]);
            }
            QCoreApplication::processEvents();
            return long(g0->rows() - 1);
        });
        g0.reset();
        std::unique_ptr<ui::Grid> grid(freshGrid(9));
        measure(first, [&] {
            billing::openStatement(*grid, conn, 1);
            const billing::StatementTotals t = billing::statementTotals(conn, 1);
            (void)t;
            QCoreApplication::processEvents();
            return long(grid->rows() - 1);
        });
        if (r != rounds - 1) continue;
        measure(scroll, [&] { return scrollToEnd(*grid); });
        if (ui::GridPages* p = ui::GridPages::keyed(*grid)) {
            window = p->heldPages();
            measure(walkAll, [&] {
                long k = 0;
                p->walk([&](int, const ui::FetchedRow&) { ++k; });
                return k;
            });
        }
    }
    std::printf("account statement of one student with %d ledger rows, median of %d rounds:\n", n, rounds);
    const double base = median(cApi.t);
    printPhase("baseline: the view's statement, C API", cApi, 0);
    printPhase("before: one statement, every row into the grid", before, base);
    printPhase("view: first screen (first page + totals statement)", first, base);
    printPhase("view: scrolled through to the end, window of pages", scroll, base);
    std::printf("    (pages held in the grid at the end: %d of %d rows each)\n", window, kMovementsPerPage);
    printPhase("view: every row walked through the feed", walkAll, base);
}

// ---- The pending statement lines ----

void lines(int n, int rounds)
{
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    // The account's N pending lines, then as many of another account and as many reconciled.
    load(kCompany, QStringLiteral("ban_movbancos_imp"),
         QStringLiteral("cuenta, fecha, hora, descripcion, abono, referencia, concepto, conciliado, clave_importacion"),
         3 * n, [n](int i) {
             const int group = (i - 1) / n; // 0 pending, 1 another account, 2 reconciled
             const QByteArray date = QDate(2020, 1, 1).addDays(i % 2000).toString(Qt::ISODate).toLatin1();
             return (group == 1 ? QByteArray("0445566778") : kReconciledAccount.toLatin1()) + '\t' + date + "\t0"
                    + QByteArray::number(i % 10) + ":00\tDEPOSITO EN EFECTIVO\t" + QByteArray::number(100 + i % 900)
                    + "\tR" + QByteArray::number(i) + "\tTST" + QByteArray::number(i % 5000).rightJustified(7, '0')
                    + '\t' + (group == 2 ? "1" : "0") + "\tk" + QByteArray::number(i) + '\n';
         });

    db::Connection conn(QStringLiteral("lineas"), db::OnLostConnection::Report);
    conn.setParams(server.params(kCompany));
    const QByteArray all =
        "SELECT id, cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, abono, saldo, referencia, "
        "concepto, conciliado FROM ban_movbancos_imp WHERE cuenta = '"
        + kReconciledAccount.toLatin1() + "' AND conciliado = 0 ORDER BY fecha, hora, concepto, id";
    const auto gridCells = [](const bank::PendingLine& l) {
        return QStringList{
            QString::number(l.id), l.cuenta,         l.fecha.toString(), l.hora,           l.sucursal,   l.codigo,
            l.descripcion,         l.cargo.format(), l.abono.format(),   l.saldo.format(), l.referencia, l.concepto,
            QStringLiteral("0")};
    };
    Phase cApi, before, first, scroll, readAll;
    int window = 0;
    for (int r = 0; r < rounds; ++r) {
        measure(cApi, [&] { return streamed(conn, all); });
        // As the list was filled before: every line read, every cell into the grid.
        std::unique_ptr<ui::Grid> g0(freshGrid(13));
        measure(before, [&] {
            const std::vector<bank::PendingLine> ls = bank::pendingLines(conn, kReconciledAccount);
            g0->clearRows();
            g0->setRows(int(ls.size()) + 1);
            for (size_t i = 0; i < ls.size(); ++i) {
                const QStringList c = gridCells(ls[i]);
                for (int k = 0; k < c.size(); ++k) g0->setCell(k, 1 + int(i), c[k]);
            }
            QCoreApplication::processEvents();
            return long(ls.size());
        });
        g0.reset();
        std::unique_ptr<ui::Grid> grid(freshGrid(13));
        measure(first, [&] {
            const qint64 cap = bank::lastImportedLine(conn);
            ui::GridPages::feed(*grid, [&conn, cap, &gridCells](const QVariant& from, const QVariant&, int,
                                                                std::vector<ui::FetchedRow>& out, QVariant& next) {
                const QVariantList k = from.toList();
                bank::PendingLine d;
                d.fecha = k.value(0).toDate();
                d.hora = k.value(1).toString();
                d.concepto = k.value(2).toString();
                d.id = k.value(3).toLongLong();
                std::vector<bank::PendingLine> ls;
                const bool more =
                    bank::pendingPage(conn, kReconciledAccount, cap, from.isValid() ? &d : nullptr, nullptr, 500, ls);
                for (const bank::PendingLine& l : ls) out.push_back({gridCells(l), QColor(), QColor()});
                if (!ls.empty()) next = QVariantList{ls.back().fecha, ls.back().hora, ls.back().concepto, ls.back().id};
                return more;
            });
            QCoreApplication::processEvents();
            return long(grid->rows() - 1);
        });
        if (r != rounds - 1) continue;
        measure(scroll, [&] { return scrollToEnd(*grid); });
        if (ui::GridPages* p = ui::GridPages::keyed(*grid)) window = p->heldPages();
        // What "Conciliar" reads: every line of the list, a page at a time.
        measure(readAll, [&] {
            const qint64 cap = bank::lastImportedLine(conn);
            std::vector<bank::PendingLine> ls;
            for (bool more = true; more;) {
                const bank::PendingLine d = ls.empty() ? bank::PendingLine() : ls.back();
                more = bank::pendingPage(conn, kReconciledAccount, cap, ls.empty() ? nullptr : &d, nullptr, 5000, ls);
            }
            return long(ls.size());
        });
    }
    std::printf("pending statement lines of one account, %d lines, median of %d rounds:\n", n, rounds);
    const double base = median(cApi.t);
    printPhase("baseline: the list's statement, C API", cApi, 0);
    printPhase("before: one statement, every line into the grid", before, base);
    printPhase("list: first screen (first page)", first, base);
    printPhase("list: scrolled through to the end, window of pages", scroll, base);
    std::printf("    (pages held in the grid at the end: %d of 500 lines each)\n", window);
    printPhase("\"Conciliar\": every line read by pages of 5,000", readAll, base);
}

std::vector<int> sizes(int argc, char** argv, int i, const char* def)
{
    std::vector<int> out;
    for (const QByteArray& n : QByteArray(argc > i ? argv[i] : def).split(','))
        if (n.toInt() > 0) out.push_back(n.toInt());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const std::vector<int> ledger = sizes(argc, argv, 1, "1000,10000,100000");
    const std::vector<int> bankLines = sizes(argc, argv, 2, "1000,10000,100000");
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    auto& server = testsupport::TestServer::instance();
    server.restart({QStringLiteral("--innodb-log-file-size=1G"), QStringLiteral("--innodb-buffer-pool-size=1024M")});
    bench::printLoad("at the start");
    for (int n : ledger) accountStatement(n, rounds);
    for (int n : bankLines) lines(n, rounds);
    bench::printLoad("at the end");
    return 0;
}
