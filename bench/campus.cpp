// Campus services: the savings report "Niveles" + "Detallado" over N students
// with 40 deposits each (statements sent, time to the first page and to the
// PDF) at 300 and at N students, against the same layout over the same rows
// held in memory (and its PDF), with the ratios; the level and group totals
// ("Niveles" / "Grupo" + "Sencillo", target under 100 ms at 3,000 students),
// their totals statement alone; and the savings reconciliation over 250,000
// movbancos rows. Every row reports its statements and the peak resident
// memory of the phase. Starts its own private database server, as the tests do.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_campus [students, or several joined by commas]
// (default 300,3000; "quick" is 300 alone and leaves out the reconciliation).
#include "bank/campus.h"
#include "bank/frm_ahorro_consulta.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "memoria.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/query_rows.h"
#include "platform/report/render.h"
#include "support/app_fixture.h"
#include "support/test_server.h"
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void addStudents(int n)
{
    auto& server = testsupport::TestServer::instance();
    server.sql(
        QStringLiteral(
            "DELETE FROM ahorro_captura; DELETE FROM alumnos;"
            "INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, id_grupo, ciclo_escolar) "
            "SELECT seq, 'ALUMNO', CONCAT('NUMERO ', seq), 1 + seq MOD 3, 10 + seq MOD 3, 100 + seq MOD 30, "
            "'2026-2027' FROM seq_1_to_%1;"
            "INSERT INTO ahorro_captura (id_alumno, fecha, cantidad, ciclo_escolar) "
            "SELECT a.seq, '2026-09-01' + INTERVAL d.seq DAY, 10 + d.seq, '2026-2027' FROM seq_1_to_%1 a, seq_1_to_40 d;")
            .arg(n),
        QStringLiteral("aulario_TST"));
}

void runReport(int n, int kind, int filter = 0)
{
    Tf_ahorro_consulta* f = f_ahorro_consulta;
    f->FormShow();
    f->cmbCiclo->setCurrentIndex(f->cmbCiclo->findText(QStringLiteral("2026-2027")));
    f->rdFiltro->setItemIndex(filter);
    f->rdTipo->setItemIndex(kind);
    bench::resetPeak();
    report::Document doc;
    Clock::time_point done;
    std::shared_ptr<report::Table> levels, deposits;
    report::setPreviewHandler([&](const report::Document& d, report::Zoom) {
        done = Clock::now();
        doc = d;
        // The detailed print's rows, while its statements are still open (levels on q1, deposits on q2).
        if (kind == 1) {
            levels = report::copyRows(dm->q1);
            deposits = report::copyRows(dm->q2);
        }
    });
    const uint64_t s0 = db::Connection::statementsSent();
    const auto t0 = Clock::now();
    f->btnImprimirClick();
    const uint64_t sent = db::Connection::statementsSent() - s0;
    QTemporaryDir dir;
    const auto t1 = Clock::now();
    report::writePdf(doc, dir.filePath(QStringLiteral("ahorro.pdf")));
    const auto t2 = Clock::now();
    const char* variant = kind == 1 ? "Niveles+Detallado" : filter == 1 ? "Grupo+Sencillo" : "Niveles+Sencillo";
    std::printf("%d students, %s: %llu statements, %.1f ms to the laid-out report (%d pages), PDF %.1f ms, "
                "peak resident %.0f MB%s\n",
                n, variant, (unsigned long long)sent, ms(done - t0), int(doc.pages.size()), ms(t2 - t1),
                bench::peakMb(), kind == 0 ? " (target under 100 ms at 3,000 students)" : "");
    if (kind != 1 || !levels) return;

    // The same layout over the same rows held in memory: the floor "Imprimir" is measured against.
    const auto m0 = Clock::now();
    const report::Document memory = report::layOut(
        bank::savings_query::detailed(sesion, f->cmbCiclo->currentText(), QStringLiteral("NIVEL - DETALLADO"), levels,
                                      report::byKey(deposits, QStringLiteral("clave"), QStringLiteral("id"))));
    const auto m1 = Clock::now();
    report::writePdf(memory, dir.filePath(QStringLiteral("memoria.pdf")));
    const auto m2 = Clock::now();
    std::printf("%d students, Niveles+Detallado from memory: %.1f ms to the laid-out report (%d pages), PDF %.1f ms; "
                "ratio %.2fx to the report, %.2fx with the PDF; same texts: %s\n",
                n, ms(m1 - m0), int(memory.pages.size()), ms(m2 - m1), ms(done - t0) / ms(m1 - m0),
                (ms(done - t0) + ms(t2 - t1)) / ms(m2 - m0), memory.texts() == doc.texts() ? "yes" : "NO");
}

// The totals statement of the simple variants alone, as the screen sends it.
void totals(int n)
{
    for (const char* por : {"id_nivel", "id_grupo"}) {
        const QString sql =
            QStringLiteral("SELECT a.%1 AS clave, SUM(ac.cantidad) AS total FROM ahorro_captura ac "
                           "JOIN alumnos a ON a.matricula = ac.id_alumno WHERE ac.ciclo_escolar = :ciclo GROUP BY a.%1")
                .arg(QLatin1String(por));
        // The plan before the cycle's index held the amounts: every deposit row read.
        const QString before =
            QStringLiteral(
                "SELECT a.%1 AS clave, SUM(ac.cantidad) AS total FROM ahorro_captura ac IGNORE INDEX (ix_ciclo_alumno) "
                "JOIN alumnos a ON a.matricula = ac.id_alumno WHERE ac.ciclo_escolar = :ciclo GROUP BY a.%1")
                .arg(QLatin1String(por));
        for (const auto& [nombre, content] :
             {std::pair{"from the index", sql}, std::pair{"reading the rows", before}}) {
            db::Query q(dm->CONEXION_COLEGIO);
            std::vector<double> t;
            for (int i = 0; i < 5; ++i) {
                const auto t0 = Clock::now();
                q.sql(content).param(":ciclo", QStringLiteral("2026-2027")).open();
                t.push_back(ms(Clock::now() - t0));
            }
            std::sort(t.begin(), t.end());
            if (std::getenv("NUBRA_EXPLAIN")) {
                db::Query e(dm->CONEXION_COLEGIO);
                e.sql(QStringLiteral("EXPLAIN ") + content).param(":ciclo", QStringLiteral("2026-2027")).open();
                for (; !e.eof(); e.next()) {
                    QStringList c;
                    for (int i = 0; i < e.columnCount(); ++i) c << e.field(i).str();
                    std::printf("    %s\n", qPrintable(c.join(QLatin1Char('|'))));
                }
            }
            std::printf("%d students, totals by %s, %s: median of 5 %.1f ms (%d rows)\n", n, por, nombre, t[2],
                        q.rowCount());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString arg = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("300,3000");
    const bool quick = arg == QLatin1String("quick");
    std::vector<int> sizes;
    for (const QString& t : (quick ? QStringLiteral("300") : arg).split(QLatin1Char(',')))
        if (t.toInt() > 0) sizes.push_back(t.toInt());
    bench::printLoad("at the start");
    auto& server = testsupport::TestServer::instance();
    server.start();
    testsupport::createProgramForms();
    server.resetData();
    testsupport::addTestGroup();
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    sesion.id_usuario = QStringLiteral("1");
    sesion.ciclo_escolar = QStringLiteral("2026-2027");
    server.sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2026-2027');"), QStringLiteral("aulario"));
    server.sql(
        QStringLiteral("INSERT INTO niveles (idniveles, descripcion) VALUES (1, 'A'), (2, 'B'), (3, 'C');"
                       "INSERT INTO grados (idgrados, descripcion, clave_nivel) VALUES (10, 'G1', 1), (11, 'G2', 2), "
                       "(12, 'G3', 3);"
                       "INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT 99 + seq, CONCAT('GR', seq), "
                       "10 + seq MOD 3 FROM seq_1_to_30;"),
        QStringLiteral("aulario_TST"));
    for (int studentCount : sizes) {
        addStudents(studentCount);
        runReport(studentCount, 1);
        // The simple prints three times each: the first after the detailed
        // print also pays for what that one left behind.
        for (int round = 0; round < 3; ++round) runReport(studentCount, 0);
        for (int round = 0; round < 3; ++round) runReport(studentCount, 0, 1);
        totals(studentCount);
    }
    if (quick) {
        bench::printLoad("at the end");
        return 0;
    }
    server.sql(QStringLiteral("INSERT INTO movbancos (concepto, abono, fecha, fecha_conciliacion) "
                              "SELECT IF(seq MOD 50 = 0, 'TSTAHORRO', CONCAT('TST', seq)), 100, '2026-09-01', NOW() "
                              "FROM seq_1_to_250000;"),
               QStringLiteral("aulario_TST"));
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        const bank::Reconciliation c = bank::reconcile(dm->CONEXION_COLEGIO, bank::Campus::Savings,
                                                       QStringLiteral("TSTAHORRO "), sesion.ciclo_escolar);
        std::printf("savings reconciliation over 250,000 movbancos rows: %.1f ms (bank %s)\n", ms(Clock::now() - t0),
                    qPrintable(c.banco.format()));
    }
    bench::printLoad("at the end");
    return 0;
}
