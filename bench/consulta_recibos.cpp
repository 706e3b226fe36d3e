// Receipt look-up over a ledger of `receipts` receipts (two payment rows each,
// among 2,000 students; the rows loaded with LOAD DATA, so 1,000,000 receipts
// take seconds to set up): the first screen of the full list (what the user
// waits for), then the walk over every page (what a print or a scroll to the
// end costs), against the baselines of the same run: the whole list as one
// grouped statement joined with the names, through the C API (rows streamed
// and dropped), and the same grouped in index order with the names read apart.
// Prints median times, statements sent and the peak resident memory of each
// phase (the walk over every page runs once, in the last round). Starts its own private database server, as the tests do.
//
// Run: build/bench/bench_consulta_recibos [receipts: 100000] [rounds: 3] [server's buffer pool, MB: 512]
#include "billing/frm_ConsultaR.h"
#include "memoria.h"
#include "platform/db/query.h"
#include "platform/ui/grid_pages.h"
#include "support/test_server.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <mysql.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

const QString kEscuela = QStringLiteral("aulario_TST");

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void ledger(int receipts)
{
    auto& server = testsupport::TestServer::instance();
    server.sql(QStringLiteral("GRANT FILE ON *.* TO '%1'@'127.0.0.1';").arg(server.user()));
    server.sql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_grado, status) "
                              "SELECT seq, 'ALUMNO', 'PRUEBA', CONCAT('NUMERO ', seq), 1, 'Activo' FROM seq_1_to_2000;"),
               kEscuela);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ledger.tsv"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray b;
        const QDate d0(2026, 1, 1);
        for (int r = 1; r <= receipts; ++r) {
            const QByteArray fecha = d0.addDays(r % 300).toString(Qt::ISODate).toLatin1();
            for (int p = 1; p <= 2; ++p) {
                b += QByteArray::number(1 + r % 2000) + "\tEFECTIVO\tPAGO CONCEPTO " + QByteArray::number(p) + "\t2026-2027\t"
                     + fecha + '\t' + fecha + "\t500\t" + QByteArray::number(r) + '\t' + (r % 50 == 0 ? "C" : "0") + '\n';
            }
            if (b.size() > (1 << 22)) {
                f.write(b);
                b.clear();
            }
        }
        f.write(b);
    }
    const auto t0 = Clock::now();
    // On a connection of its own: a load of millions of rows outlasts the
    // time the test server's helper gives a script.
    db::Connection c(QStringLiteral("carga"), db::OnLostConnection::Report);
    c.setParams(server.params(kEscuela));
    db::Query q(c);
    q.sql(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE movimientos_edocuenta (ec_matricula, ec_idconcepto, "
                         "ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_abono, num_recibo, status)")
              .arg(path))
        .exec();
    q.sql(QStringLiteral("ANALYZE TABLE movimientos_edocuenta")).open();
    std::printf("fixture: %d receipts (%d ledger rows) loaded in %.1f s\n", receipts, 2 * receipts,
                ms(Clock::now() - t0) / 1000.0);
}

struct Fase {
    std::vector<double> t;
    double pico = 0;
    uint64_t sentencias = 0;
    long filas = 0;
};

void mide(Fase& f, const std::function<long()>& corre)
{
    bench::resetPeak();
    const uint64_t s0 = db::Connection::statementsSent();
    const auto t0 = Clock::now();
    f.filas = corre();
    f.t.push_back(ms(Clock::now() - t0));
    f.sentencias = db::Connection::statementsSent() - s0;
    f.pico = std::max(f.pico, bench::peakMb());
}

void informa(const char* que, const Fase& f, double base)
{
    std::printf("  %-58s median %8.1f ms  %7ld rows  %5llu statements  peak %6.0f MB", que, mediana(f.t), f.filas,
                (unsigned long long)f.sentencias, f.pico);
    if (base > 0) std::printf("  (%.2fx the C API statement)", mediana(f.t) / base);
    std::printf("\n");
}

// Streams the rows of `sql` through the C API and drops them.
long streamed(db::Connection& c, const QByteArray& sql)
{
    MYSQL* m = c.handle();
    db::Connection::countStatement();
    if (mysql_real_query(m, sql.constData(), (unsigned long)sql.size()) != 0) c.throwLast();
    MYSQL_RES* res = mysql_use_result(m);
    long n = 0;
    while (mysql_fetch_row(res)) ++n;
    mysql_free_result(res);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int receipts = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int pool = argc > 3 ? atoi(argv[3]) : 512;
    auto& server = testsupport::TestServer::instance();
    // A buffer pool that holds the ledger, as a school's server has; 0 keeps the test server's.
    if (pool > 0) server.start({QStringLiteral("--innodb-buffer-pool-size=%1M").arg(pool)});
    else server.start();
    server.resetData();
    ledger(receipts);

    db::Connection conn(QStringLiteral("consulta"), db::OnLostConnection::Report);
    conn.setParams(server.params(kEscuela));
    const QByteArray hoy = QDate::currentDate().toString(Qt::ISODate).toLatin1();
    // The list as one statement: grouped, then joined with the names and sorted.
    const QByteArray unaSentencia =
        "SELECT g.*, CONCAT(a.nombres, ' ', a.apellidop, ' ', a.apellidom) AS alumno FROM (SELECT m.num_recibo, "
        "MIN(m.ec_fecha) AS ec_fecha, MIN(m.ec_idconcepto) AS ec_idconcepto, MIN(m.ec_matricula) AS ec_matricula, "
        "MIN(m.ec_ciclo_escolar) AS ec_ciclo_escolar, SUM(m.ec_abono) AS total, MAX(m.status) AS status "
        "FROM movimientos_edocuenta m WHERE m.num_recibo <> 0 AND m.ec_fecha <= '" + hoy + "' GROUP BY m.num_recibo) g "
        "LEFT JOIN alumnos a ON a.matricula = g.ec_matricula ORDER BY g.num_recibo DESC";
    // Grouped in the index's order, the names read apart.
    const QByteArray enOrden =
        "SELECT m.num_recibo, MIN(m.ec_fecha) AS ec_fecha, MIN(m.ec_idconcepto) AS ec_idconcepto, "
        "MIN(m.ec_matricula) AS ec_matricula, MIN(m.ec_ciclo_escolar) AS ec_ciclo_escolar, SUM(m.ec_abono) AS total, "
        "MAX(m.status) AS status FROM movimientos_edocuenta m FORCE INDEX (ix_recibo) WHERE m.num_recibo <> 0 "
        "AND m.ec_fecha <= '" + hoy + "' GROUP BY m.num_recibo ORDER BY m.num_recibo DESC";
    const QByteArray nombres = "SELECT matricula, CONCAT(nombres, ' ', apellidop, ' ', apellidom) AS alumno FROM alumnos";

    Fase capi, orden, primera, todas;
    for (int r = 0; r < rounds; ++r) {
        mide(capi, [&] { return streamed(conn, unaSentencia); });
        mide(orden, [&] {
            const long n = streamed(conn, enOrden);
            streamed(conn, nombres);
            return n;
        });
        ui::Grid grid;
        grid.setCols(9);
        mide(primera, [&] {
            abreListaRecibos(grid, conn, QDate::currentDate());
            return long(grid.rows() - 1);
        });
        // The walk over every page once, last: the memory it takes is not
        // given back to the system, so it would raise the other phases' peaks.
        if (r == rounds - 1)
            mide(todas, [&] {
                if (ui::GridPages* p = ui::GridPages::of(grid)) p->fetchAll();
                return long(grid.rows() - 1);
            });
    }
    std::printf("receipt look-up over %d receipts, median of %d rounds (resident now %.0f MB):\n", receipts, rounds,
                bench::residentMb());
    const double base = mediana(capi.t);
    informa("baseline: one grouped statement with names, C API", capi, 0);
    informa("baseline: grouped in index order, names apart, C API", orden, base);
    informa("look-up: first screen (target < 300 ms, < 250 MB)", primera, base);
    informa("look-up: every page fetched into the grid", todas, base);
    return 0;
}
