// Receipts: the save of one receipt (rules level, saveReceipt: student lock,
// due-order check, receipt number, receipt lines, payment rows and AplicaSaldo
// in one transaction) by one cashier and by 4 cashiers at once on one school,
// each on its own connection (the receipt look-up's list is measured by
// bench_receipt_lookup); then one multi-row insert of 3,000 rows of 10 columns with every
// value a bound parameter (building the statement and its values included),
// against the same insert as plain text (different text on each run, as
// pasted values would be). Prints
// medians and receipts per second. Starts its own private database server, as
// the tests do.
//
// Then, for each count of receipts stored asked (e.g. 10000,100000,1000000),
// one cashier's receipts over a school that stored that many before (30,000
// students): the median and the rows read per receipt, which stay the same
// whatever the history.
//
// Run: build/bench/bench_receipts [receipts per cashier] [rows inserted] [receipts stored, comma-separated]
#include "billing/receipts.h"
#include "platform/db/query.h"
#include "platform/db/statements.h"
#include "support/rows.h"
#include "support/test_server.h"
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

const QString kCycle = QStringLiteral("2026-2027");

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double pct(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

db::ConnectionParams schoolParams()
{
    return testsupport::TestServer::instance().params(QStringLiteral("aulario_TST"));
}

// Students first..first+n-1, each with `charges` monthly charges of 1,000.00.
void addStudents(int first, int n, int charges)
{
    auto& server = testsupport::TestServer::instance();
    server.sql(
        QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, nombres, id_grado, status) "
            "SELECT seq, 'ALUMNO', CONCAT('NUMERO ', seq), 1, 'Activo' FROM seq_%1_to_%2;"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) "
            "SELECT a.seq, c.seq, CONCAT('MENSUALIDAD ', c.seq), '2026-2027', 1, '2026-08-01' + INTERVAL c.seq MONTH, "
            "'2026-08-01' + INTERVAL c.seq MONTH, 1000, 1000, '0' FROM seq_%1_to_%2 a, seq_1_to_%3 c;")
            .arg(first)
            .arg(first + n - 1)
            .arg(charges),
        QStringLiteral("aulario_TST"));
}

struct Cashier {
    std::vector<qint64> enrolments;
    int receipts = 0;
    std::vector<double> latencies;
    int refused = 0;
    uint64_t trips = 0; // round trips of its saves (exact only when it runs alone)
    bool countReads = false;
    qint64 reads = 0; // rows its saves' statements read (the server's Handler_read counters), when counted
};

// Pays the first open charge of each of its students in turn, `receipts` times.
void cashierLoop(Cashier* c)
{
    db::Connection conn(QStringLiteral("cajero"), db::OnLostConnection::Report);
    conn.setParams(schoolParams());
    db::Query q(conn);
    for (int i = 0; i < c->receipts; ++i) {
        const qint64 m = c->enrolments[size_t(i) % c->enrolments.size()];
        // What the cashier's list shows (not timed: the screen reads it when the student is loaded).
        q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta WHERE "
                             "ec_matricula = :m AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' "
                             "ORDER BY fecha_aux_recargos, ec_idconcepto, idmov LIMIT 1"));
        q.param(":m", m).open();
        if (q.eof()) continue;
        billing::ReceiptLine l{q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                               q.field("diferencia").money(), q.field("diferencia").money(),
                               q.field("idmov").integer()};
        q.close();
        const qint64 read0 = c->countReads ? testsupport::handlerReads(conn) : 0;
        const Clock::time_point t0 = Clock::now();
        const uint64_t r0 = db::roundTrips();
        try {
            const billing::SavedReceipt g =
                billing::saveReceipt(conn, {m, kCycle, QStringLiteral("EFECTIVO"), billing::ChargeKind::Fee, {l}});
            if (g.state != billing::SavedReceipt::State::Saved) ++c->refused;
        } catch (const db::Error& e) {
            std::fprintf(stderr, "receipt failed: %s\n", e.what());
            ++c->refused;
        }
        c->latencies.push_back(ms(Clock::now() - t0));
        c->trips += db::roundTrips() - r0;
        // The count's own statement reads its rows too: the same for every receipt.
        if (c->countReads) c->reads += testsupport::handlerReads(conn) - read0;
    }
}

void runOnce(const char* titleText, int cashiers, int perCashier, int firstStudent)
{
    std::vector<Cashier> tills(static_cast<size_t>(cashiers));
    for (int k = 0; k < cashiers; ++k) {
        tills[size_t(k)].receipts = perCashier;
        for (int s = 0; s < 50; ++s) tills[size_t(k)].enrolments.push_back(firstStudent + k * 50 + s);
    }
    const Clock::time_point t0 = Clock::now();
    std::vector<std::thread> threads;
    for (Cashier& c : tills) threads.emplace_back(cashierLoop, &c);
    for (std::thread& h : threads) h.join();
    const double total = ms(Clock::now() - t0);
    std::vector<double> all;
    int refused = 0;
    for (const Cashier& c : tills) {
        all.insert(all.end(), c.latencies.begin(), c.latencies.end());
        refused += c.refused;
    }
    std::printf("%-28s %d cashier(s), %zu receipts: median %.2f ms, p90 %.2f ms, %.0f receipts/s (refused %d)\n",
                titleText, cashiers, all.size(), pct(all, 0.5), pct(all, 0.9), double(all.size()) / (total / 1000.0),
                refused);
    if (cashiers == 1 && !all.empty())
        std::printf("%-28s %.1f round trips per receipt save\n", "", double(tills[0].trips) / double(all.size()));
}

// One multi-row insert of `rows` rows, its values bound, then the same rows as
// plain text (the bench's own numbers and words), each in its own transaction.
void insertRows(int rows)
{
    auto& server = testsupport::TestServer::instance();
    server.sql(QStringLiteral(
                   "DROP TABLE IF EXISTS carga_masiva; CREATE TABLE carga_masiva (id INT AUTO_INCREMENT PRIMARY KEY, "
                   "a INT, b VARCHAR(40), c DECIMAL(12,2), d DATE, e DATETIME, f VARCHAR(40), g INT, "
                   "h VARCHAR(40), i DECIMAL(12,2), j VARCHAR(40)) ENGINE=InnoDB;"),
               QStringLiteral("aulario_TST"));
    db::Connection conn(QStringLiteral("carga"), db::OnLostConnection::Report);
    conn.setParams(schoolParams());
    db::Query q(conn);
    const QString cols = QStringLiteral("INSERT INTO carga_masiva (a, b, c, d, e, f, g, h, i, j) VALUES ");
    const QDate d0(2026, 1, 1);
    const QDateTime t0(d0, QTime(8, 0));
    int round = 0; // plain text differs on every run, as pasted values do
    auto runs = [&](const std::function<void()>& fill) {
        std::vector<double> t;
        for (int k = 0; k < 5; ++k, ++round) {
            const Clock::time_point a = Clock::now();
            db::Transaction tx(conn);
            fill();
            q.exec();
            tx.commit();
            t.push_back(ms(Clock::now() - a));
            server.sql(QStringLiteral("TRUNCATE carga_masiva"), QStringLiteral("aulario_TST"));
        }
        return pct(t, 0.5);
    };
    const double bound = runs([&] {
        QString sql = cols;
        for (int r = 0; r < rows; ++r)
            sql += QStringLiteral("%1(:a%2, :b%2, :c%2, :d%2, :e%2, :f%2, :g%2, :h%2, :i%2, :j%2)")
                       .arg(r ? "," : "")
                       .arg(r);
        q.sql(sql);
        for (int r = 0; r < rows; ++r) {
            const QString n = QString::number(r);
            q.param(QStringLiteral(":a") + n, r)
                .param(QStringLiteral(":b") + n, QStringLiteral("NOMBRE %1").arg(r))
                .param(QStringLiteral(":c") + n, platform::Money::fromCents(r * 101))
                .param(QStringLiteral(":d") + n, d0.addDays(r % 300))
                .param(QStringLiteral(":e") + n, t0.addSecs(r))
                .param(QStringLiteral(":f") + n, QStringLiteral("CONCEPTO %1").arg(r % 17))
                .param(QStringLiteral(":g") + n, r % 7)
                .param(QStringLiteral(":h") + n, QStringLiteral("REFERENCIA %1").arg(r))
                .param(QStringLiteral(":i") + n, platform::Money::fromCents(r))
                .param(QStringLiteral(":j") + n, QStringLiteral("OBSERVACION"));
        }
    });
    const double plain = runs([&] {
        QString sql = cols;
        for (int r = 0; r < rows; ++r)
            sql += QStringLiteral(
                       "%1(%2, 'NOMBRE %2', %3, '%4', '%5', 'CONCEPTO %6', %7, 'REFERENCIA %2', %8, 'OBSERVACION %9')")
                       .arg(r ? "," : "")
                       .arg(r)
                       .arg(platform::Money::fromCents(r * 101).plain(), d0.addDays(r % 300).toString(Qt::ISODate),
                            t0.addSecs(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       .arg(r % 17)
                       .arg(r % 7)
                       .arg(platform::Money::fromCents(r).plain())
                       .arg(round);
        q.sql(sql);
    });
    std::printf("one insert of %d rows x 10 columns: bound median %.0f ms, plain text median %.0f ms (ratio %.2f)\n",
                rows, bound, plain, bound / plain);
}

constexpr int kHistoryStudents = 30000;
constexpr int kHistoryFirst = 100001;

// A school that stored `stored` receipts before: each paid one monthly fee of
// one of 30,000 students in turn (the fee, its payment row and its receipt
// line), so each student has stored/30,000 paid fees and as many payments;
// each student still owes 12 fees. The ledger and receipts of earlier runs go.
void fillHistory(int stored)
{
    auto& server = testsupport::TestServer::instance();
    for (const char* sql :
         {"TRUNCATE movimientos_edocuenta", "TRUNCATE recibos", "TRUNCATE save_tokens",
          "DELETE FROM alumnos WHERE matricula >= 100001",
          "INSERT INTO alumnos (matricula, apellidop, nombres, id_grado, status) SELECT 100000 + seq, 'ALUMNO', "
          "CONCAT('HISTORIA ', seq), 1, 'Activo' FROM seq_1_to_30000",
          "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
          "ec_fecha, fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) SELECT 100001 + (seq - 1) % 30000, "
          "1 + (seq - 1) DIV 30000, CONCAT('MENSUALIDAD ', 1 + (seq - 1) DIV 30000), '2020-2021', 1, "
          "'2020-01-05' + INTERVAL (seq - 1) DIV 30000 MONTH, '2020-01-05' + INTERVAL (seq - 1) DIV 30000 MONTH, "
          "1000, 1000, 0, '0' FROM seq_1_to_:n",
          "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
          "ec_fecha, fecha_aux_recargos, ec_abono, num_recibo, status) SELECT 100001 + (seq - 1) % 30000, "
          "'EFECTIVO', CONCAT('PAGO MENSUALIDAD ', 1 + (seq - 1) DIV 30000), '2020-2021', 1, "
          "'2020-01-06' + INTERVAL (seq - 1) DIV 30000 MONTH, '2020-01-06' + INTERVAL (seq - 1) DIV 30000 MONTH, "
          "1000, seq, '0' FROM seq_1_to_:n",
          "INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_abono) "
          "SELECT seq, 100001 + (seq - 1) % 30000, 1 + (seq - 1) DIV 30000, CONCAT('PAGO MENSUALIDAD ', 1 + (seq - 1) "
          "DIV 30000), '2020-2021', '2020-01-06' + INTERVAL (seq - 1) DIV 30000 MONTH, 1000 FROM seq_1_to_:n",
          "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
          "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) SELECT a.seq + 100000, c.seq, "
          "CONCAT('MENSUALIDAD ', c.seq), '2026-2027', 1, '2026-07-05' + INTERVAL c.seq MONTH, "
          "'2026-07-05' + INTERVAL c.seq MONTH, 1000, 1000, '0' FROM seq_1_to_30000 a, seq_1_to_12 c",
          "UPDATE docfolios SET folio = :n + 1 WHERE documento = 'Recibo'",
          "ANALYZE TABLE movimientos_edocuenta, recibos"}) {
        QString text = QString::fromLatin1(sql);
        text.replace(QLatin1String(":n"), QString::number(stored));
        server.sql(text + QLatin1Char(';'), QStringLiteral("aulario_TST"));
    }
}

// One cashier's receipts over a school that stored `stored` receipts before,
// each paying the first open fee of another student: median, p90, and the
// rows the server's handlers read per receipt.
void historyRun(int stored, int receipts)
{
    const Clock::time_point f0 = Clock::now();
    fillHistory(stored);
    const double filled = ms(Clock::now() - f0) / 1000.0;
    // A first round warms the session and the pages the receipts write; the
    // second, of other students, is measured.
    Cashier warm, c;
    warm.receipts = receipts / 5;
    c.receipts = receipts;
    c.countReads = true;
    for (int i = 0; i < warm.receipts; ++i) warm.enrolments.push_back(kHistoryFirst + (i * 7919) % kHistoryStudents);
    for (int i = 0; i < receipts; ++i)
        c.enrolments.push_back(kHistoryFirst + ((i + warm.receipts) * 7919) % kHistoryStudents);
    cashierLoop(&warm);
    cashierLoop(&c);
    const qint64 read = c.reads;
    std::printf("%9d receipts stored (loaded in %.0f s): one cashier, %zu receipts: median %.2f ms, p90 %.2f ms, "
                "%.0f rows read per receipt save (refused %d)\n",
                stored, filled, c.latencies.size(), pct(c.latencies, 0.5), pct(c.latencies, 0.9),
                c.latencies.empty() ? 0.0 : double(read) / double(c.latencies.size()), c.refused);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int perCashier = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int inserted = argc > 2 ? std::max(1, atoi(argv[2])) : 3000;

    auto& server = testsupport::TestServer::instance();
    server.sql(QStringLiteral("INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);"),
               QStringLiteral("aulario_TST"));
    // Enough charges per student for every receipt of the runs below.
    const int charges = std::max(12, 2 * perCashier / 50 + 2);
    addStudents(1, 250, charges);

    // The same saves with every statement prepared anew, then with the
    // connection's prepared statements reused.
    db::setStatementReuse(false);
    runOnce("save, one cashier, no reuse", 1, perCashier, 1);
    db::setStatementReuse(true);
    runOnce("save, one cashier", 1, perCashier, 1);
    runOnce("save, 4 cashiers at once", 4, perCashier, 51);

    insertRows(inserted);

    // A receipt's cost at each history asked: the server with a buffer pool
    // that holds the ledger, as a school's server has.
    QList<int> histories;
    for (const QByteArray& n : QByteArray(argc > 3 ? argv[3] : "").split(','))
        if (n.toInt() > 0) histories << n.toInt();
    if (!histories.isEmpty()) {
        server.restart({QStringLiteral("--innodb-buffer-pool-size=1024M")});
        std::printf("\na receipt by the length of the school's history (%d students):\n", kHistoryStudents);
        for (int n : histories) historyRun(n, perCashier);
    }
    return 0;
}
