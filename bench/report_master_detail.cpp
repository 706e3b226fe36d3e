// A master-detail report from the database: 1,500 levels with two documents
// each, laid out by the documents-by-level report, with its children fetched
// by one statement per master row and by one keyed statement grouped in
// memory. Prints, for each way, the statements sent (round trips) and the
// time from the master statement to the finished Document (best and median
// of the runs), and checks that both print the same texts.
//
// Starts a private MariaDB server as the tests do (scripts/dbserver).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_report_master_detail [runs]
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "reportkit/report_rows.h"
#include "reports/frm_reporte_documentos_por_nivel.h"
#include "support/test_server.h"
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
namespace dpn = reports::documents_by_level;

namespace {

constexpr int kMasters = 1500;
constexpr int kChildren = 2;

struct Run {
    double ms = 0;
    uint64_t statements = 0;
    QStringList texts;
};

Run printOnce(db::Connection& c, bool keyed, const core::Session& s)
{
    db::Query masters(c), children(c);
    const uint64_t before = db::Connection::statementsSent();
    const auto t0 = Clock::now();
    masters.sql(dpn::niveles(false)).open();
    report::ChildRows rows;
    if (keyed) {
        children.sql(dpn::documentsOfLevels(false)).open();
        rows = reports::childrenByKey(children, QStringLiteral("id_nivel"), QStringLiteral("idniveles"));
    } else {
        rows = reports::childrenPerMaster(children, dpn::documentsOfLevel(), QStringLiteral(":idniveles"),
                                          QStringLiteral("idniveles"));
    }
    const report::Document doc = report::layOut(dpn::layout(reports::rowsOf(masters), rows, s));
    Run r;
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    r.statements = db::Connection::statementsSent() - before;
    r.texts = doc.texts();
    return r;
}

void fill()
{
    QString sql = QStringLiteral("INSERT INTO niveles (idniveles, descripcion, status) VALUES ");
    for (int i = 1; i <= kMasters; ++i) sql += QStringLiteral("%1(%2, 'NIVEL %2', '1')").arg(i > 1 ? "," : "").arg(i);
    sql += QStringLiteral(";\nINSERT INTO documentos (id, documento, id_nivel) VALUES ");
    int id = 0;
    for (int k = 0; k < kChildren; ++k)
        for (int i = 1; i <= kMasters; ++i, ++id)
            sql += QStringLiteral("%1(%2, 'DOCUMENTO %2', %3)").arg(id ? "," : "").arg(id + 1).arg(i);
    sql += u';';
    testsupport::TestServer::instance().sql(sql, QStringLiteral("aulario_TST"));
}

void printFigures(const char* name, std::vector<Run>& runs)
{
    std::vector<double> ms;
    for (const Run& r : runs) ms.push_back(r.ms);
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s %6llu statements  best %8.1f ms  median %8.1f ms  (%zu runs)\n", name,
                static_cast<unsigned long long>(runs.front().statements), ms.front(), ms[ms.size() / 2], ms.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    testsupport::TestServer& server = testsupport::TestServer::instance();
    fill();
    db::Connection c(QStringLiteral("bench"), db::OnLostConnection::Rerun);
    c.setParams(server.params(QStringLiteral("aulario_TST")));
    core::Session s;
    s.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
    s.ciclo_escolar = QStringLiteral("2026-2027");
    std::printf("%d masters, %d children each, %d runs per way\n", kMasters, kChildren, runs);

    // One round trip of a trivial statement, for scale.
    {
        db::Query q(c);
        q.sql(QStringLiteral("SELECT 1")).open();
        const auto t0 = Clock::now();
        for (int i = 0; i < 200; ++i) q.sql(QStringLiteral("SELECT 1")).open();
        std::printf("one round trip         %8.3f ms\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 200);
    }

    std::vector<Run> perMaster, keyed;
    printOnce(c, false, s); // warm the server's caches and the fonts
    for (int i = 0; i < runs; ++i) {
        perMaster.push_back(printOnce(c, false, s));
        keyed.push_back(printOnce(c, true, s));
    }
    printFigures("one per master row", perMaster);
    printFigures("one keyed statement", keyed);
    const bool same = perMaster.front().texts == keyed.front().texts;
    std::printf("same printed texts: %s (%lld texts)\n", same ? "yes" : "NO",
                static_cast<long long>(keyed.front().texts.size()));
    return same ? 0 : 1;
}
