// Fee-paid hours: TraeHoras (two statements and the pure layout of the 32
// columns) for one teacher and 16 days, on a recorded year of a school with 100
// teachers (5 classes a weekday: about 120,000 class rows) and 64
// administrative employees (about 40,000 staff clock records in all), written
// by scripts/clock_records. Prints the median. Starts its own database server.
//
// Run: build/bench/bench_fee_hours [rounds]
#include "academics/fee_hours.h"
#include "core/conexiones.h"
#include "platform/db/query.h"
#include "recorded_year.h"
#include "support/app_fixture.h"
#include "support/test_server.h"
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    testsupport::createProgramForms();
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    bench::loadRegisteredYear();
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(
        "SELECT (SELECT COUNT(*) FROM log_asistencia) AS clases, (SELECT COUNT(*) FROM asistencia_movtos_maestros) AS movtos");
    q.open();
    std::printf("recorded year: %lld class rows, %lld staff clock records\n", q.field("clases").integer(),
                q.field("movtos").integer());
    std::vector<double> t;
    platform::Money total;
    for (int r = 0; r < rounds; ++r) {
        const auto a = Clock::now();
        const auto res =
            academics::fee_hours::fetchHours(dm->CONEXION_COLEGIO, QString::number(r % 100 + 1), QDate(2027, 3, 1),
                                             QDate(2027, 3, 17), platform::Money::fromUnits(150));
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        total = res.total;
    }
    std::sort(t.begin(), t.end());
    std::printf("TraeHoras, one teacher, 16 days: median %.2f ms (%d rounds; last pay %s)\n", t[t.size() / 2], rounds,
                qPrintable(total.format()));
    return 0;
}
