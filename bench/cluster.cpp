// Receipts on a Galera cluster: the same cashiers' work (saveReceipt, each
// cashier paying its own students' first open charge, receipt after receipt)
// on a single private server, on one node of a three-node cluster on
// loopback, and spread over the three nodes; receipts per second, median and
// p99 of one save, and the saves that failed (another workstation's commit
// won the receipt counter more times than a save is run again), side by
// side. Starts its own server and cluster, as the tests do.
//
// Run: build/bench/bench_cluster [cashiers] [receipts per cashier]
#include "billing/receipts.h"
#include "phases.h"
#include "platform/db/query.h"
#include "support/test_cluster.h"
#include "support/test_server.h"
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

const QString kSchool = QStringLiteral("aulario_TST");

// Sorts its own copy. With 600 times, p = 0.5 reads index 300 and p = 0.99 index 594. An empty
// list gives 0 before size() - 1 is used, which would wrap round to a huge unsigned number.
double pct(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The orders and the results of one thread. Each thread writes only to its own Cashier and
// runOnce() reads the results after the join, so no lock is needed.
struct Cashier {
    db::ConnectionParams params;
    // Must not be empty: collect() takes the index modulo its size.
    std::vector<qint64> enrolments;
    int receipts = 0;
    std::vector<double> latencies;
    int failed = 0;
};

// Body of one cashier's thread, with a connection of its own. Only the save is timed; finding the
// charge to pay happens before the clock starts.
void collect(Cashier* c)
{
    db::Connection conn(QStringLiteral("cajero"), db::OnLostConnection::Report);
    conn.setParams(c->params);
    db::Query q(conn);
    for (int i = 0; i < c->receipts; ++i) {
        // Takes the students in turn: with enrolments 1 and 2, the rounds pay for 1, 2, 1, 2 and
        // so on.
        const qint64 m = c->enrolments[size_t(i) % c->enrolments.size()];
        // Oldest date first; the concept and idmov settle ties, so the choice does not depend on
        // the order in which the server finds the rows.
        q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta WHERE "
                             "ec_matricula = :m AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' "
                             "ORDER BY fecha_aux_recargos, ec_idconcepto, idmov LIMIT 1"));
        q.param(":m", m).open();
        // A student with nothing left to pay skips the round, which then counts neither as a time
        // nor as a failure.
        if (q.eof()) continue;
        // The line carries the charge's whole open difference, and is filled before the query is
        // closed.
        billing::ReceiptLine l{q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                               q.field("diferencia").money(), q.field("diferencia").money(),
                               q.field("idmov").integer()};
        q.close();
        const bench::Clock::time_point t0 = bench::Clock::now();
        // An exception that left the thread's function would end the whole program, so one thrown
        // by a save is counted as a failure and the cashier goes on.
        try {
            const billing::SavedReceipt g = billing::saveReceipt(
                conn, {m, QStringLiteral("2026-2027"), QStringLiteral("EFECTIVO"), billing::ChargeKind::Fee, {l}});
            if (g.state != billing::SavedReceipt::State::Saved) ++c->failed;
        } catch (const std::exception&) {
            ++c->failed;
        }
        // Failed saves are timed too. The percentiles therefore include them, and runOnce() can
        // subtract the failures from the number of times.
        c->latencies.push_back(bench::ms(bench::Clock::now() - t0));
    }
}

// The rate and the receipts count saved ones only, while p50 and p99 cover every attempt.
struct Figures {
    double perSecond = 0, p50 = 0, p99 = 0;
    size_t receipts = 0;
    int failed = 0;
};

// `cashiers` cashiers, the k-th on params(k), over fresh students.
Figures runOnce(const std::function<void(const QStringList&)>& sql,
                const std::function<db::ConnectionParams(int)>& params, int cashiers, int perCashier)
{
    // Each cashier alternates between two students, so each student needs half the receipts,
    // rounded up. For 100 receipts this gives 52 charges where 50 are used; for 101, 52 where 51
    // are used.
    const int charges = perCashier / 2 + 2;
    // Foreign key checks go off first so that the tables can be emptied in this order. The folio
    // row is put back to 1, so each run starts from the same counter as well as from fresh
    // charges.
    sql({QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"), QStringLiteral("DELETE FROM movimientos_edocuenta"),
         QStringLiteral("DELETE FROM recibos"), QStringLiteral("DELETE FROM alumnos"),
         QStringLiteral("DELETE FROM save_tokens"), QStringLiteral("DELETE FROM docfolios"),
         QStringLiteral("INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1)"),
         QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, id_grado, status) "
                        "SELECT seq, 'ALUMNO', CONCAT('NUMERO ', seq), 1, 'Activo' FROM seq_1_to_%1")
             .arg(2 * cashiers),
         QStringLiteral(
             "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, "
             "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) "
             "SELECT a.seq, c.seq, CONCAT('MENSUALIDAD ', c.seq), '2026-2027', 1, '2026-08-01' + INTERVAL c.seq MONTH, "
             "'2026-08-01' + INTERVAL c.seq MONTH, 1000, 1000, '0' FROM seq_1_to_%1 a, seq_1_to_%2 c")
             .arg(2 * cashiers)
             .arg(charges)});
    // Given its full size before any thread starts: the threads hold pointers to the elements, and
    // growing the vector would move them.
    std::vector<Cashier> tills(static_cast<size_t>(cashiers));
    for (int k = 0; k < cashiers; ++k) {
        tills[size_t(k)].params = params(k);
        tills[size_t(k)].receipts = perCashier;
        // Cashier 0 gets students 1 and 2, cashier 2 gets 5 and 6. No student is shared, so two
        // cashiers never pay the same charge.
        tills[size_t(k)].enrolments = {2 * k + 1, 2 * k + 2};
    }
    // Wall time from before the first thread starts until the last one ends, so the rate also
    // bears the cost of connecting and of the SELECTs.
    const bench::Clock::time_point t0 = bench::Clock::now();
    std::vector<std::thread> threads;
    for (Cashier& c : tills) threads.emplace_back(collect, &c);
    for (std::thread& h : threads) h.join();
    const double total = bench::ms(bench::Clock::now() - t0);
    Figures r;
    std::vector<double> all;
    for (const Cashier& c : tills) {
        all.insert(all.end(), c.latencies.begin(), c.latencies.end());
        r.failed += c.failed;
    }
    // Each failure has left a time in the list, so this subtraction cannot go below zero.
    r.receipts = all.size() - size_t(r.failed);
    r.perSecond = double(r.receipts) / (total / 1000.0);
    r.p50 = pct(all, 0.5);
    r.p99 = pct(all, 0.99);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cashiers = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const int perCashier = argc > 2 ? std::max(1, atoi(argv[2])) : 100;

    auto& server = testsupport::TestServer::instance();
    auto& cluster = testsupport::TestCluster::instance();
    const auto onServer = [&](const QStringList& s) { server.sql(s.join(QStringLiteral(";\n")) + ';', kSchool); };
    // The rows are written through node 1, and settle() runs before any cashier starts, since
    // cashiers on the other nodes must find their students and charges there.
    const auto enCluster = [&](const QStringList& s) {
        cluster.exec(1, kSchool, s);
        cluster.settle();
    };
    const Figures solo = runOnce(
        onServer, [&](int) { return server.params(kSchool); }, cashiers, perCashier);
    const Figures oneNode = runOnce(
        enCluster, [&](int) { return cluster.params(1, kSchool); }, cashiers, perCashier);
    // Cashiers 0 to 5 go to nodes 1, 2, 3, 1, 2, 3. With fewer than three cashiers some nodes get
    // none.
    const Figures three = runOnce(
        enCluster, [&](int k) { return cluster.params(1 + k % 3, kSchool); }, cashiers, perCashier);

    std::printf("%d cashiers, %d receipts each\n", cashiers, perCashier);
    std::printf("  %-22s %16s %16s %16s\n", "", "one server", "cluster, 1 node", "cluster, 3 nodes");
    std::printf("  %-22s %16.1f %16.1f %16.1f\n", "receipts per second", solo.perSecond, oneNode.perSecond,
                three.perSecond);
    std::printf("  %-22s %16.2f %16.2f %16.2f\n", "p50 of a save (ms)", solo.p50, oneNode.p50, three.p50);
    std::printf("  %-22s %16.2f %16.2f %16.2f\n", "p99 of a save (ms)", solo.p99, oneNode.p99, three.p99);
    std::printf("  %-22s %16zu %16zu %16zu\n", "receipts saved", solo.receipts, oneNode.receipts, three.receipts);
    std::printf("  %-22s %16d %16d %16d\n", "saves not saved", solo.failed, oneNode.failed, three.failed);
    return 0;
}
