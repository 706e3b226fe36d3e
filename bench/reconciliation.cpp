// "Conciliar" on the reconciliation screen (bank/frm_conciliacion.*) as a user
// meets it: the screen shown with the school's pending lines, the button
// pressed, each phase of the press timed (the steps its working indicator
// shows), beside the server's own busy time for the statements of the press
// (the server's user statistics) in the same run. Sizes: the demo's (its
// students, ledger and configuration, and the lines its "nuevo" statement and
// campus data leave pending: a dozen), then 10,000 pending lines against 3,000
// and 20,000 students. Each size runs `rounds` presses on fresh pending lines;
// the first press of the process is reported apart from the median of the
// others. Starts its own private database server, as the tests do.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_reconciliation [sizes] [rounds]
// sizes: "demo", or pending lines x students joined by commas ("10000x3000");
// default demo,10000x3000,10000x20000; "quick" is demo,2000x3000 with 2 rounds.
// Each size prints the first press and the median of the others: wall time,
// the server's busy time, the round trips (times the machine's ping) and what
// is left, the screen's own work; then each phase. NUBRA_BENCH_PHASE_SERVER=1
// adds each phase's server time (a look-up at every step, which slows a short
// press); NUBRA_BENCH_SETTLE_S=n waits n seconds after loading a size;
// NUBRA_BENCH_PAUSE_AT=<phase> holds the first press still at that step, then
// the screen after it and a page it filled, 5 s each (for screenshots: run under
// Xvfb without QT_QPA_PLATFORM=offscreen).
#include "bank/frm_conciliacion.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "memoria.h"
#include "phases.h"
#include "platform/db/query.h"
#include "platform/db/statements.h"
#include "platform/ui/locale.h"
#include "platform/ui/working.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/test_server.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <map>
#include <mysql.h>

namespace {

using testsupport::TestServer;

const QString kSchool = QStringLiteral("aulario_MCE");
const QString kCompany = QStringLiteral("brz_montalbo");
const QString kAccount = QStringLiteral("0123456789"); // COLEGIO MONTALBO CENTRO's

QString fileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return QString::fromUtf8(f.readAll());
}

// The demo's databases, as scripts/demo makes them, on the bench's server.
void loadDemo()
{
    auto& server = TestServer::instance();
    server.resetData();
    const QDir schema(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    for (const auto& [code, company] : {std::pair{"MCE", "brz_montalbo"}, std::pair{"MNO", "brz_norte"}}) {
        const QString school = QStringLiteral("aulario_") + QLatin1String(code);
        for (const QString& d : {school, QString::fromLatin1(company)})
            server.sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4 "
                                      "COLLATE utf8mb4_spanish_ci;")
                           .arg(d));
        QStringList files{QStringLiteral("school.sql")};
        files += schema.entryList({QStringLiteral("school_*.sql")}, QDir::Files, QDir::Name);
        for (const QString& f : files) server.sql(fileText(schema.filePath(f)), school);
        QStringList companyFiles{QStringLiteral("company.sql")};
        companyFiles += schema.entryList({QStringLiteral("company_*.sql")}, QDir::Files, QDir::Name);
        for (const QString& f : companyFiles) server.sql(fileText(schema.filePath(f)), QString::fromLatin1(company));
    }
    for (const QString& f : schema.entryList({QStringLiteral("demo*.sql")}, QDir::Files, QDir::Name))
        server.sql(fileText(schema.filePath(f)));
    server.sql(
        QStringLiteral("GRANT FILE, PROCESS ON *.* TO '%1'@'127.0.0.1'; SET GLOBAL userstat = 1;").arg(server.user()));
}

// The demo's pending lines: those of demo_campus.sql stay; the deposits of its
// "nuevo" statement (schema/demo_bancos/456789.txt) as its import stores them.
void demoLines()
{
    TestServer::instance().sql(
        QStringLiteral(
            "DELETE FROM ban_movbancos_imp WHERE clave_importacion LIKE 'bench-%';"
            "UPDATE ban_movbancos_imp SET conciliado = 0 WHERE clave_importacion LIKE 'demo-campus-%';"
            "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, sucursal, codigo, descripcion, cargo, abono, saldo, "
            "referencia, concepto, conciliado, clave_importacion) VALUES "
            "('%1', '2026-12-01', '00:00', '0', 'DEP', 'DEPOSITO EFECTIVO', 0, 5000, 105000, '4512', 'MCE16', 0, 'bench-1'),"
            "('%1', '2026-12-01', '00:00', '0', 'DEP', 'DEPOSITO EFECTIVO', 0, 350, 105350, '4513', 'MCE1L7', 0, 'bench-2'),"
            "('%1', '2026-12-02', '00:00', '0', 'DEP', 'DEPOSITO EFECTIVO', 0, 420, 105770, '4514', 'MCE1U7', 0, 'bench-3'),"
            "('%1', '2026-12-02', '00:00', '0', 'DEP', 'DEPOSITO', 0, 200, 105970, '4515', 'MCEAHORRO', 0, 'bench-4'),"
            "('%1', '2026-12-02', '00:00', '0', 'DEP', 'DEPOSITO', 0, 200, 106170, '4515', 'MCEAHORRO', 0, 'bench-5'),"
            "('%1', '2026-12-03', '00:00', '0', 'DEP', 'DEPOSITO', 0, 50, 106220, '4516', 'MCEVOTOS', 0, 'bench-6'),"
            "('%1', '2026-12-03', '00:00', '0', 'DEP', 'DEPOSITO', 0, 75.50, 106295.50, '4517', 'MCECAFE', 0, 'bench-7'),"
            "('%1', '2026-12-04', '00:00', '0', 'DEP', 'DEPOSITO EFECTIVO', 0, 2500, 108795.50, '4518', 'MCE73', 0, 'bench-8'),"
            "('%1', '2026-12-04', '00:00', '0', 'SPEI', 'SPEI RECIBIDO', 0, 1200, 109995.50, '7788990011', "
            "'PADRE FAMILIA', 0, 'bench-9');")
            .arg(kAccount),
        kCompany);
}

// `students` students with their references and ten open charges each.
void students(int n)
{
    TestServer::instance().sql(
        QStringLiteral(
            "DELETE FROM alumnos; DELETE FROM movimientos_edocuenta;"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, ciclo_escolar, id_grado, status, "
            "referencia, referencia_libros, referencia_uniformes, referencia_antigua) "
            "SELECT seq, CONCAT('APELLIDO', seq), 'MATERNO', CONCAT('NOMBRE ', seq), '2026-2027', 1, 'Activo', "
            "CONCAT('MCE', seq, 'R'), CONCAT('MCE', seq, 'L'), CONCAT('MCE', seq, 'U'), CONCAT('OLD', seq) "
            "FROM seq_1_to_%1;"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
            "ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) "
            "SELECT a.seq, c.seq, CONCAT('MENSUALIDAD ', c.seq), '2026-2027', 1, '2026-08-01' + INTERVAL c.seq MONTH, "
            "'2026-08-01' + INTERVAL c.seq MONTH, 1000, IF(a.seq % 4 = 0, 0, 1000), '0' "
            "FROM seq_1_to_%1 a, seq_1_to_10 c;"
            "ANALYZE TABLE alumnos, movimientos_edocuenta;")
            .arg(n),
        kSchool);
}

// `lines` pending deposits: of every 20, 12 students' fees, 2 savings, one each
// of votes, cafeteria, books and uniforms, and 2 that match nothing.
void pendingLines(int lines, int students)
{
    TestServer::instance().sql(
        QStringLiteral(
            "DELETE FROM ban_movbancos_imp;"
            "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, sucursal, codigo, descripcion, abono, saldo, "
            "referencia, concepto, conciliado, clave_importacion) "
            "SELECT '%1', '2026-12-01' + INTERVAL (seq DIV 500) DAY, CONCAT(LPAD(seq MOD 24, 2, '0'), ':', "
            "LPAD(seq MOD 60, 2, '0')), '0123', 'DEP', 'DEPOSITO EN EFECTIVO', 100 + seq MOD 900, 1000000 + seq, "
            "seq, CASE WHEN seq MOD 20 < 12 THEN CONCAT('MCE', (seq * 7919) MOD %3 + 1, 'R') "
            "WHEN seq MOD 20 < 14 THEN 'MCEAHORRO' WHEN seq MOD 20 = 14 THEN 'MCEVOTOS' "
            "WHEN seq MOD 20 = 15 THEN 'MCECAFE' WHEN seq MOD 20 = 16 THEN CONCAT('MCE', seq MOD %3 + 1, 'L') "
            "WHEN seq MOD 20 = 17 THEN CONCAT('MCE', seq MOD %3 + 1, 'U') ELSE CONCAT('NADA', seq) END, 0, "
            "CONCAT('bench-', seq) FROM seq_1_to_%2;")
            .arg(kAccount)
            .arg(lines)
            .arg(students),
        kCompany);
}

// What a press saves, undone after it: the rows it added go, the lines it took
// are pending again.
struct Snapshot {
    qint64 movbancos = 0, books = 0, log = 0;
    QString pending; // ids of the pending lines, joined by commas
};

Snapshot snapshot()
{
    Snapshot s;
    db::Connection c(QStringLiteral("bench-snapshot"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().fixtureParams(kSchool));
    db::Query q(c);
    q.sql(QStringLiteral("SET SESSION group_concat_max_len = 100000000")).exec();
    q.sql(QStringLiteral("SELECT (SELECT COALESCE(MAX(id), 0) FROM movbancos) AS m, "
                         "(SELECT COALESCE(MAX(id), 0) FROM conciliacion_libros_uniformes) AS b, "
                         "(SELECT COALESCE(MAX(id), 0) FROM log) AS l, "
                         "(SELECT GROUP_CONCAT(id) FROM brz_montalbo.ban_movbancos_imp WHERE conciliado = 0) AS p"))
        .open();
    s.movbancos = q.field("m").integer();
    s.books = q.field("b").integer();
    s.log = q.field("l").integer();
    s.pending = q.field("p").str();
    return s;
}

void undo(const Snapshot& s)
{
    auto& server = TestServer::instance();
    server.sql(
        QStringLiteral("DELETE FROM movbancos WHERE id > %1; DELETE FROM conciliacion_libros_uniformes WHERE id > %2;"
                       "DELETE FROM log WHERE id > %3;")
            .arg(s.movbancos)
            .arg(s.books)
            .arg(s.log),
        kSchool);
    if (!s.pending.isEmpty())
        server.sql(QStringLiteral("UPDATE ban_movbancos_imp SET conciliado = 0 WHERE id IN (%1)").arg(s.pending),
                   kCompany);
}

// The server's busy time of the program's account so far, in seconds.
double serverBusy(db::Connection& c)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT BUSY_TIME FROM information_schema.USER_STATISTICS WHERE USER = :u"));
    q.param(":u", TestServer::instance().user()).open();
    return q.eof() ? 0 : q.field("BUSY_TIME").str().toDouble();
}

// The machine's round trip to the server now: the median of 100 pings.
double roundTrip(db::Connection& c)
{
    std::vector<double> t;
    MYSQL* m = c.handle();
    for (int i = 0; i < 100; ++i) {
        const auto t0 = bench::Clock::now();
        mysql_ping(m);
        t.push_back(bench::ms(bench::Clock::now() - t0));
    }
    return bench::median(t);
}

struct Phase {
    QString name;
    double ms = 0, server = 0; // wall and server busy time
};

struct Press {
    double total = 0, server = 0;
    double peakMb = 0; // resident memory the press added
    uint64_t statements = 0, trips = 0;
    std::vector<Phase> phases; // in order
    size_t pending = 0;
    QString labels;
};

Press press(db::Connection& stats)
{
    TF_Conciliacion* f = F_Conciliacion;
    f->btnlimpiarClick();
    QCoreApplication::processEvents();
    Press p;
    // At each step: when it came and the server's busy time by then. The
    // statistics' own look-up is left out of the phases' wall time.
    struct Mark {
        QString phase;
        bench::Clock::time_point at;
        double busy;
        double lookUp;
    };
    std::vector<Mark> marks;
    // NUBRA_BENCH_PAUSE_AT=<phase>: the first press holds still 5 s at that
    // step, for a look at the screen (a screenshot under Xvfb).
    static QByteArray pauseAt = qgetenv("NUBRA_BENCH_PAUSE_AT");
    const ui::Working::Observer previous = ui::Working::setObserver([&](const char* phase) {
        if (!pauseAt.isEmpty() && pauseAt == phase) {
            pauseAt.clear();
            std::printf("paused at %s\n", phase);
            std::fflush(stdout);
            QThread::sleep(5);
        }
        const auto at = bench::Clock::now();
        // The server's time per phase costs a look-up at each step, which
        // slows a short press down: only when asked (NUBRA_BENCH_PHASE_SERVER=1).
        static const bool perPhase = qgetenv("NUBRA_BENCH_PHASE_SERVER") == "1";
        const double busy = perPhase ? serverBusy(stats) : 0;
        marks.push_back({QString::fromUtf8(phase), at, busy, bench::ms(bench::Clock::now() - at)});
    });
    const double s0 = serverBusy(stats);
    const uint64_t st0 = db::Connection::statementsSent(), r0 = db::roundTrips();
    // No trim of the heap before: a press reuses what the screen freed, as in
    // the program (a fresh heap costs a page fault per page).
    const double rss0 = bench::residentMb();
    const auto t0 = bench::Clock::now();
    f->btnconciliarClick();
    const auto t1 = bench::Clock::now();
    p.peakMb = bench::residentMb() - rss0;
    const uint64_t st1 = db::Connection::statementsSent(), r1 = db::roundTrips();
    const double s1 = serverBusy(stats);
    ui::Working::setObserver(previous);
    double lookUps = 0;
    for (const Mark& m : marks) lookUps += m.lookUp;
    p.total = bench::ms(t1 - t0) - lookUps;
    p.server = (s1 - s0) * 1000.0;
    static const bool perPhase = qgetenv("NUBRA_BENCH_PHASE_SERVER") == "1";
    p.statements = st1 - st0 - (perPhase ? marks.size() : 0);
    p.trips = r1 - r0 - (perPhase ? marks.size() : 0);
    // Each step ends its phase: the time since the step before, summed by phase.
    auto since = t0;
    double busySince = s0, lookUp = 0;
    const auto add = [&](const QString& phase, double t, double server) {
        for (Phase& ph : p.phases)
            if (ph.name == phase) {
                ph.ms += t;
                ph.server += server;
                return;
            }
        p.phases.push_back({phase, t, server});
    };
    for (const Mark& m : marks) {
        add(m.phase, bench::ms(m.at - since) - lookUp, perPhase ? (m.busy - busySince) * 1000.0 : 0);
        since = m.at;
        busySince = m.busy;
        lookUp = m.lookUp;
    }
    add(QStringLiteral("after the last step"), bench::ms(t1 - since) - lookUp,
        perPhase ? (s1 - busySince) * 1000.0 : 0);
    p.pending = f->pending().size();
    p.labels = f->lrecibos->text() + QStringLiteral(", ") + f->lahorros->text() + QStringLiteral(", ")
               + f->lvotos->text() + QStringLiteral(", ") + f->lcafeteria->text();
    return p;
}

void report(const QString& size, std::vector<Press>& presses, double rt)
{
    const Press& first = presses.front();
    std::printf("%s: %zu pending lines; %s; a round trip to the server takes %.3f ms now\n", qPrintable(size),
                first.pending, qPrintable(first.labels), rt);
    const auto line = [rt](const char* what, const Press& p) {
        const double trips = double(p.trips) * rt;
        std::printf("  %-26s %9.1f ms, server busy %8.1f ms (%.2fx the server's time; goal <= 3), %llu statements, "
                    "%llu round trips (%.1f ms of waiting on the network), the screen's own work %.1f ms; "
                    "resident memory %+.0f MB\n",
                    what, p.total, p.server, p.server > 0 ? p.total / p.server : 0.0, (unsigned long long)p.statements,
                    (unsigned long long)p.trips, trips, std::max(0.0, p.total - p.server - trips), p.peakMb);
        static const bool perPhase = qgetenv("NUBRA_BENCH_PHASE_SERVER") == "1";
        for (const Phase& ph : p.phases) {
            std::printf("      %-28s %9.1f ms", qPrintable(ph.name), ph.ms);
            if (perPhase) std::printf(", server busy %8.1f ms", ph.server);
            std::printf("\n");
        }
    };
    line("first press", first);
    if (presses.size() < 2) return;
    std::vector<Press> rest(presses.begin() + 1, presses.end());
    std::sort(rest.begin(), rest.end(), [](const Press& a, const Press& b) { return a.total < b.total; });
    line(qPrintable(QStringLiteral("median of %1 more").arg(rest.size())), rest[rest.size() / 2]);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString arg = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("demo,10000x3000,10000x20000");
    const bool quick = arg == QLatin1String("quick");
    const QStringList sizes =
        (quick ? QStringLiteral("demo,2000x3000") : arg).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : (quick ? 2 : 4);
    // Dates as the program shows them.
    ui::applyLocale(QString::fromLatin1(ui::kDefaultLocale));
    auto& server = TestServer::instance();
    server.start();
    testsupport::createProgramForms();
    loadDemo();
    testsupport::MessageRecorder messages;
    dm->pointAtUnit(QStringLiteral("MCE"), kCompany);
    sesion = core::Session{};
    sesion.id_usuario = QStringLiteral("1");
    sesion.username = QStringLiteral("admin");
    sesion.id_colegio = QStringLiteral("1");
    sesion.homoclave = QStringLiteral("MCE");
    sesion.empresa = QStringLiteral("EDUCACION MONTALBO SC");
    sesion.bd_empresa = kCompany;
    sesion.ciclo_escolar = QStringLiteral("2026-2027");
    sesion.fecha_sistema = QDate::currentDate();
    db::Connection stats(QStringLiteral("bench-stats"), db::OnLostConnection::Rerun);
    stats.setParams(server.params(QStringLiteral("kvr")));
    F_Conciliacion->show();
    // A look at the screen comes without a window manager to maximize it.
    if (!qEnvironmentVariableIsEmpty("NUBRA_BENCH_PAUSE_AT")) F_Conciliacion->resize(1500, 950);
    QCoreApplication::processEvents();
    bench::printLoad("at the start");
    for (const QString& size : sizes) {
        if (size == QLatin1String("demo")) {
            demoLines();
        } else {
            const QStringList parts = size.split(QLatin1Char('x'));
            students(parts.value(1).toInt());
            pendingLines(parts.value(0).toInt(), parts.value(1).toInt());
            // Time for the server to settle after the bulk load, when asked.
            QThread::sleep(qEnvironmentVariableIntValue("NUBRA_BENCH_SETTLE_S"));
        }
        std::vector<Press> presses;
        // A press on the demo's dozen lines is over in moments: more of them.
        const int n = size == QLatin1String("demo") ? std::max(rounds, 30) : rounds;
        const double rt = roundTrip(stats);
        for (int r = 0; r < n; ++r) {
            const Snapshot before = snapshot();
            presses.push_back(press(stats));
            if (r == 0 && !qEnvironmentVariableIsEmpty("NUBRA_BENCH_PAUSE_AT")) {
                // And the screen once the press is over, as the event loop leaves it.
                QElapsedTimer shown;
                shown.start();
                while (shown.elapsed() < 1000) QCoreApplication::processEvents();
                std::printf("press over\n");
                std::fflush(stdout);
                QThread::sleep(5);
                // A page the press filled out of sight, shown.
                F_Conciliacion->pager->setCurrentIndex(2);
                shown.restart();
                while (shown.elapsed() < 1000) QCoreApplication::processEvents();
                std::printf("page shown\n");
                std::fflush(stdout);
                QThread::sleep(5);
                F_Conciliacion->pager->setCurrentIndex(0);
            }
            undo(before);
        }
        report(size == QLatin1String("demo")
                   ? QStringLiteral("the demo's statement")
                   : QStringLiteral("%1 pending lines, %2 students")
                         .arg(size.section(QLatin1Char('x'), 0, 0), size.section(QLatin1Char('x'), 1)),
               presses, rt);
        if (!messages.messages.empty()) {
            std::printf("  messages shown: %s\n", qPrintable(messages.texts().join(QStringLiteral(" | "))));
            messages.clear();
        }
    }
    bench::printLoad("at the end");
    F_Conciliacion->close();
    return 0;
}
