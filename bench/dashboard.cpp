// Dashboard computation over a large ledger: the statements the main window's
// refresh runs (core/dashboard.h), timed over 30 refreshes on the session the
// screens share, with the office's work between two refreshes as it comes in
// the program (a student's ledger and record read whole, a payment written).
// Beside them, in the same run, the bare reads of the same rows: the open
// charges due and the active students the figures are made of, copied once
// into tables of their own and streamed through the C API, nothing to choose.
// Run through bench/dashboard.sh, which starts a private server with 83 ledger
// rows per student (3,000 students: 249,000 rows; five cycles).
//
// Run: bench/dashboard.sh [BUILD_DIR] [students, or several joined by commas]
#include "core/dashboard.h"
#include "core/ledger_rules.h"
#include "phases.h"
#include "platform/db/query.h"
#include "platform/settings.h"
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Rows the server's handlers read on this session so far (index and table scans).
qint64 rowsRead(db::Connection& c)
{
    db::Query s(c);
    s.sql(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Handler_read_first', 'Handler_read_next', "
                         "'Handler_read_prev', 'Handler_read_rnd_next')"))
        .open();
    qint64 n = 0;
    for (; !s.eof(); s.next()) n += s.field("Value").integer();
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int students = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int refreshes = argc > 2 ? std::max(3, std::atoi(argv[2])) : 30;
    const platform::Settings& s = platform::appSettings();
    db::Connection c(QStringLiteral("bench"), db::OnLostConnection::Rerun);
    db::ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = s.puertoBd;
    p.database = QStringLiteral("aulario_MCE");
    p.user = s.databaseAccount.user;
    p.password = s.databaseAccount.password;
    c.setParams(p);
    db::Query q(c), office(c);
    const QDate today(2026, 12, 15);
    const QString cycle = QStringLiteral("2026-2027");

    // The rows of the answer, in tables of their own.
    office.sql(QStringLiteral("DROP TABLE IF EXISTS bench_vencidos, bench_activos")).exec();
    office
        .sql(
            QStringLiteral("CREATE TABLE bench_vencidos (PRIMARY KEY (idmov)) AS SELECT idmov, ec_matricula, ec_fecha, "
                           "diferencia FROM movimientos_edocuenta WHERE ec_fecha <= :hoy AND ")
            + core::openCharge())
        .param(":hoy", today)
        .exec();
    office
        .sql(QStringLiteral("CREATE TABLE bench_activos (PRIMARY KEY (matricula)) AS SELECT matricula FROM alumnos "
                            "WHERE ciclo_escolar = :ciclo AND status = 'Activo' AND tipo_insc <> 'Preinscripción'"))
        .param(":ciclo", cycle)
        .exec();
    office
        .sql(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM bench_vencidos) AS v, (SELECT COUNT(*) FROM bench_activos) AS a, "
            "(SELECT COUNT(*) FROM movimientos_edocuenta) AS l"))
        .open();
    const qint64 dueRows = office.field("v").integer(), activeRows = office.field("a").integer();
    const qint64 ledgerRows = office.field("l").integer();
    const auto bare = [&] {
        return bench::streamed(c, "SELECT idmov, ec_matricula, ec_fecha, diferencia FROM bench_vencidos")
               + bench::streamed(c, "SELECT matricula FROM bench_activos");
    };

    bench::printLoad("at the start");
    std::vector<double> refresh, bareMs;
    std::vector<double> read;
    uint64_t statements = 0;
    core::DashboardFigures d;
    for (int i = 0; i <= refreshes; ++i) {
        // The office between two refreshes, on the same session.
        const int m = 1 + (i * 7919) % std::max(1, students);
        office
            .sql(QStringLiteral("SELECT * FROM movimientos_edocuenta WHERE ec_matricula = :m ORDER BY ")
                 + core::dueOrder())
            .param(":m", m)
            .open();
        const qint64 payment = office.isEmpty() ? 0 : office.field("idmov").integer();
        office.sql(QStringLiteral("UPDATE movimientos_edocuenta SET aplicado = aplicado + :d WHERE idmov = :id"))
            .param(":d", i % 2 ? -1 : 1)
            .param(":id", payment)
            .exec();
        office.sql(QStringLiteral("SELECT * FROM alumnos WHERE matricula = :m")).param(":m", m).open();
        office.close();

        const qint64 r0 = rowsRead(c);
        const uint64_t s0 = db::Connection::statementsSent();
        const auto t0 = bench::Clock::now();
        d = core::dashboardFigures(q, today, cycle);
        const double t = bench::ms(bench::Clock::now() - t0);
        statements = db::Connection::statementsSent() - s0;
        const qint64 r1 = rowsRead(c);
        const auto t1 = bench::Clock::now();
        bare();
        const double b = bench::ms(bench::Clock::now() - t1);
        if (i == 0) continue; // the first round warms the server's pages and the statements
        refresh.push_back(t);
        bareMs.push_back(b);
        read.push_back(double(r1 - r0));
    }
    std::vector<double> sorted = refresh;
    std::sort(sorted.begin(), sorted.end());
    const double median = bench::median(refresh), quickest = sorted.front(), slowest = sorted.back();
    const double bareMedian = bench::median(bareMs);
    std::printf(
        "dashboard, %d students, %lld ledger rows; the figures' rows: %lld open charges due, %lld active students\n",
        students, (long long)ledgerRows, (long long)dueRows, (long long)activeRows);
    std::printf("  %d refreshes: median %.2f ms, quickest %.2f ms, slowest %.2f ms; %llu statements per refresh; "
                "rows read per refresh: median %.0f, most %.0f\n",
                int(refresh.size()), median, quickest, slowest, (unsigned long long)statements, bench::median(read),
                *std::max_element(read.begin(), read.end()));
    std::printf("  bare reads of the same rows: median %.2f ms, quickest %.2f ms\n", bareMedian,
                *std::min_element(bareMs.begin(), bareMs.end()));
    std::printf("  median / quickest %.2f (goal <= 1.5), median / bare reads %.2f (goal <= 2)\n", median / quickest,
                median / bareMedian);
    std::printf("  figures: saldo %s, alumnos %lld, vencido %s, cargos abiertos %lld, mas antiguo %s, activos %lld\n",
                qPrintable(d.cargos.saldo.format()), d.cargos.alumnos, qPrintable(d.cargos.overdue.format()),
                d.cargos.cargos, qPrintable(d.antigua), d.activos);
    bench::printLoad("at the end");
    office.sql(QStringLiteral("DROP TABLE IF EXISTS bench_vencidos, bench_activos")).exec();
    return 0;
}
