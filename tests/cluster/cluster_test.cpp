// The program's own saves on a real three-node Galera cluster on loopback,
// with workstations on two or three nodes at once: cashiers on two nodes, the
// bank reconciliation on one node while cashiers work on another, the
// surcharge run against receipts on another node, one employee added on two
// nodes, and a node killed mid-run and started again. And the cluster as its
// administrators meet it: one password on every node, a start after node 1
// died, a start while two nodes still run, scripts run from a folder closed
// to the nodes, a new node without data.
#include "academics/employee_rules.h"
#include "bank/fee_deposits.h"
#include "billing/receipts.h"
#include "billing/surcharges.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "support/concurrent_pairs.h"
#include "support/printers.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/surcharge_ledger.h"
#include "support/test_cluster.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <set>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

const QString kSchool = QStringLiteral("aulario_TST");
const QString kCompany = QStringLiteral("brz_tst");
const QString kReconciledAccount = QStringLiteral("65501234567");

TestCluster& nodes() { return TestCluster::instance(); }

class Cluster : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every node up (a test that killed one started it again). One left
        // down by a test that failed midway is started here, so that each
        // test is judged on its own.
        try {
            nodes().settle();
        } catch (const std::exception&) {
            nodes().startAll();
            nodes().settle();
        }
        QStringList clear{QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")};
        for (const char* t :
             {"movimientos_edocuenta", "recibos", "docfolios", "save_tokens", "alumnos", "cancela_recibo", "movbancos",
              "recargos", "recargos_cargos", "empleados", "relacion_nivel_cuotas_concepto"})
            clear << QStringLiteral("DELETE FROM %1").arg(QLatin1String(t));
        clear << QStringLiteral("INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1)");
        nodes().exec(1, kSchool, clear);
        // (A test may leave many imported lines: a truncation is one event.)
        nodes().exec(1, kCompany, {QStringLiteral("TRUNCATE TABLE ban_movbancos_imp")});
    }

    // Students first..last, each with `chargeCount` fee charges of `amount` (concept
    // 2 first, due in September, then one a month), written on node `node`.
    static void addStudents(int first, int last, int chargeCount, int amount = 100, int node = 1)
    {
        QStringList a, c;
        for (int m = first; m <= last; ++m) {
            a << QStringLiteral("(%1, 'P', 'N', 1, '2026-2027', 'Inscripción', 'Activo', 'REF%1')").arg(m);
            for (int k = 0; k < chargeCount; ++k)
                c << QStringLiteral("(%1, '%2', 'CUOTA %2', '2026-2027', '2026-09-05', '%3', %4, 0, %4, '')")
                         .arg(m)
                         .arg(k + 2)
                         .arg(QDate(2026, 9, 5).addMonths(k).toString(Qt::ISODate))
                         .arg(amount);
        }
        nodes().exec(
            node, kSchool,
            {QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, ciclo_escolar, tipo_insc, "
                            "status, referencia) VALUES ")
                 + a.join(QStringLiteral(", ")),
             QStringLiteral("INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                            "ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) "
                            "VALUES ")
                 + c.join(QStringLiteral(", "))});
    }
    static QStringList selectRows(const QString& select, int node = 1) { return nodes().rows(node, kSchool, select); }
    static int count(const QString& select, int node = 1) { return selectRows(select, node).value(0).toInt(); }
};

// One cashier at one node: receipts that each pay the first open charge of
// the cashier's students in turn.
struct CashDesk {
    int node = 1;
    std::vector<qint64> enrolments;
    int receiptCount = 0;
    struct Told {
        int recibo;
        qint64 idmov;
    };
    std::vector<Told> told; // told "Guardado" with that number
    int refusals = 0;       // told another outcome (nothing written)
    int failures = 0;       // a save that threw (nothing written)
    QString firstError;
};

// The numbers told "Guardado" by any cashier of a run: the first one told
// twice stops the run (the fault is shown; no need to go on).
struct ToldTally {
    std::mutex mu;
    std::set<int> toldNumbers;
    std::atomic<bool> repeated{false};
    void tell(int n)
    {
        const std::lock_guard<std::mutex> l(mu);
        if (!toldNumbers.insert(n).second) repeated = true;
    }
};

void collect(CashDesk& cashDesk, const std::atomic<bool>* stop = nullptr, ToldTally* tally = nullptr)
{
    db::Connection conn(QStringLiteral("caja"), db::OnLostConnection::Report);
    conn.setParams(nodes().params(cashDesk.node, kSchool));
    for (int i = 0; i < cashDesk.receiptCount && !(stop && stop->load()) && !(tally && tally->repeated.load()); ++i) {
        const qint64 m = cashDesk.enrolments[size_t(i) % cashDesk.enrolments.size()];
        try {
            db::Query q(conn);
            q.sql(QStringLiteral("SELECT idmov, diferencia, ec_concepto, ec_idconcepto FROM movimientos_edocuenta "
                                 "WHERE ec_matricula = :m AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' "
                                 "ORDER BY fecha_aux_recargos, ec_idconcepto, idmov LIMIT 1"));
            q.param(":m", m).open();
            if (q.eof()) continue;
            const billing::ReceiptLine l{q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                                         q.field("diferencia").money(), q.field("diferencia").money(),
                                         q.field("idmov").integer()};
            q.close();
            const billing::SavedReceipt g =
                billing::saveReceipt(conn, {m, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {l}});
            if (g.state == billing::SavedReceipt::State::Saved) {
                cashDesk.told.push_back({g.recibo, l.idmov});
                if (tally) tally->tell(g.recibo);
            } else {
                ++cashDesk.refusals;
            }
        } catch (const std::exception& e) {
            ++cashDesk.failures;
            if (cashDesk.firstError.isEmpty()) cashDesk.firstError = QString::fromUtf8(e.what());
        }
    }
}

void collectTogether(std::vector<CashDesk>& boxes, const std::function<void()>& during = {},
                     const std::atomic<bool>* stop = nullptr)
{
    ToldTally tally;
    std::vector<std::thread> ts;
    for (CashDesk& c : boxes) ts.emplace_back([&c, stop, &tally] { collect(c, stop, &tally); });
    if (during) during();
    for (std::thread& t : ts) t.join();
}

// What the receipts of the cashiers left, as one text per fault (empty: none):
// numbers unique and gapless from `since`, every "Guardado" stored with the
// charge it paid, the counter one past the last, and every charge paid as
// much as its receipt lines say.
QStringList checkReceipts(const std::vector<CashDesk>& boxes, int since)
{
    QStringList faults;
    std::map<int, int> toldNumbers;
    std::vector<std::pair<int, qint64>> all;
    for (const CashDesk& c : boxes)
        for (const CashDesk::Told& d : c.told) {
            ++toldNumbers[d.recibo];
            all.emplace_back(d.recibo, d.idmov);
        }
    int repeatedCount = 0;
    for (const auto& [n, timesTold] : toldNumbers) repeatedCount += timesTold - 1;
    if (repeatedCount) faults << QStringLiteral("%1 receipt numbers told twice").arg(repeatedCount);
    const QStringList saved = nodes().rows(1, kSchool, QStringLiteral("SELECT recibo, r_idmov FROM recibos"));
    const QSet<QString> inStore(saved.begin(), saved.end());
    int lost = 0;
    for (const auto& [n, idmov] : all) lost += !inStore.contains(QStringLiteral("%1|%2").arg(n).arg(idmov));
    if (lost) faults << QStringLiteral("%1 receipts told \"Guardado\" are not stored").arg(lost);
    const QStringList figures =
        nodes().rows(1, kSchool,
                     QStringLiteral("SELECT COUNT(DISTINCT recibo), COUNT(*), IFNULL(MIN(recibo), %1), "
                                    "IFNULL(MAX(recibo), %1 - 1), (SELECT folio FROM docfolios) FROM recibos")
                         .arg(since));
    const QStringList v = figures.value(0).split('|');
    const int distinct = v.value(0).toInt(), lines = v.value(1).toInt(), smaller = v.value(2).toInt(),
              largest = v.value(3).toInt();
    if (distinct != lines) faults << QStringLiteral("%1 receipt numbers stored twice").arg(lines - distinct);
    if (smaller != since || largest - smaller + 1 != distinct)
        faults << QStringLiteral("numbers %1..%2 stored for %3 receipts").arg(smaller).arg(largest).arg(distinct);
    if (v.value(4).toInt() != largest + 1)
        faults << QStringLiteral("the counter is %1 after receipt %2").arg(v.value(4)).arg(largest);
    const int unbalanced =
        nodes()
            .value(1, kSchool,
                   QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_cargo <> 0 AND "
                                  "aplicado <> (SELECT IFNULL(SUM(r_abono), 0) FROM recibos WHERE r_idmov = idmov)"))
            .toInt();
    if (unbalanced) faults << QStringLiteral("%1 charges paid other than their receipt lines say").arg(unbalanced);
    return faults;
}

// The receipts stored, and a wait (30 s at most) until `more` more are.
int storedReceipts() { return nodes().value(1, kSchool, QStringLiteral("SELECT COUNT(*) FROM recibos")).toInt(); }
bool receiptsGrow(int more)
{
    const int since = storedReceipts();
    for (int i = 0; i < 300; ++i) {
        if (storedReceipts() >= since + more) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

QString summary(const std::vector<CashDesk>& boxes)
{
    int g = 0, r = 0, e = 0;
    QString firstValue;
    for (const CashDesk& c : boxes) {
        g += int(c.told.size());
        r += c.refusals;
        e += c.failures;
        if (firstValue.isEmpty()) firstValue = c.firstError;
    }
    return QStringLiteral("%1 saved, %2 refused, %3 failed (%4)").arg(g).arg(r).arg(e).arg(firstValue);
}

// Six cashiers, three on node 1 and three on node 2, each paying its own
// students' charges: every number is given once and in sequence, whatever
// the cluster did with the saves that met (a number told twice ends the run).
// The students have long ledgers, as after years at the school: the save's
// reads of them take a while, while the other node's commits come in.
TEST_F(Cluster, CashiersOnTwoNodesGetEachNumberOnce)
{
    constexpr int kCashDesks = 6, kReceipts = 300, kCharges = 600;
    addStudents(1, 2 * kCashDesks, kCharges);
    std::vector<CashDesk> boxes(kCashDesks);
    for (int i = 0; i < kCashDesks; ++i) {
        boxes[size_t(i)].node = 1 + i % 2;
        boxes[size_t(i)].enrolments = {2 * i + 1, 2 * i + 2};
        boxes[size_t(i)].receiptCount = kReceipts;
    }
    collectTogether(boxes);
    const QString r = summary(boxes);
    EXPECT_EQ(checkReceipts(boxes, 1), QStringList{}) << r.toStdString();
    RecordProperty("receipts", r.toStdString());
}

// The batched reconciliation on node 1 applies 50 students' deposits while
// two cashiers on node 2 pay the same students' charges: each deposit is
// applied once and its line marked, every charge is paid as its receipt lines
// say, every receipt number names one receipt.
TEST_F(Cluster, ReconciliationOnOneNodeWhileCashiersWorkOnAnother)
{
    constexpr int kStudents = 50;
    QStringList faults;
    QString firstValue;
    for (int attempt = 0; attempt < 8 && faults.isEmpty(); ++attempt) {
        SetUp();
        addStudents(1, kStudents, 4, 500);
        QStringList lines;
        for (int m = 1; m <= kStudents; ++m)
            lines << QStringLiteral("('%1', '2026-03-05', '09:00', 500, 'D%2', 'REF%2', 0, 'k%2')")
                         .arg(kReconciledAccount)
                         .arg(m);
        nodes().exec(1, kCompany,
                     {QStringLiteral("INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, abono, referencia, concepto, "
                                     "conciliado, clave_importacion) VALUES ")
                      + lines.join(QStringLiteral(", "))});
        const QStringList ids =
            nodes().rows(1, kCompany, QStringLiteral("SELECT id, referencia FROM ban_movbancos_imp ORDER BY id"));
        std::vector<bank::FeeGroup> groups;
        for (const QString& row : ids) {
            const qint64 m = row.section('|', 1).mid(1).toLongLong();
            bank::FeeGroup g;
            g.concepto = QStringLiteral("REF%1").arg(m);
            g.matricula = m;
            bank::LineToReconcile l;
            l.id = row.section('|', 0, 0).toInt();
            l.cuenta = kReconciledAccount;
            l.fecha = QDate(2026, 3, 5);
            l.abono = platform::Money::fromUnits(500);
            l.referencia = QStringLiteral("D%1").arg(m);
            l.concepto = g.concepto;
            l.matricula = m;
            g.lines.push_back(l);
            groups.push_back(g);
        }
        std::vector<CashDesk> boxes(2);
        for (int i = 0; i < 2; ++i) {
            boxes[size_t(i)].node = 2;
            for (int m = 1 + i; m <= kStudents; m += 2) boxes[size_t(i)].enrolments.push_back(m);
            boxes[size_t(i)].receiptCount = kStudents;
        }
        std::vector<bank::FeeOutput> outputs;
        collectTogether(boxes, [&] {
            db::Connection c(QStringLiteral("conciliacion"), db::OnLostConnection::Report);
            c.setParams(nodes().params(1, kSchool));
            try {
                outputs =
                    bank::applyFeeDeposits(c, kCompany, groups, kCycle, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
            } catch (const std::exception& e) {
                if (firstValue.isEmpty()) firstValue = QString::fromUtf8(e.what());
            }
        });
        for (const bank::FeeOutput& s : outputs)
            if (!s.error.isEmpty() && firstValue.isEmpty()) firstValue = s.error;
        // A line is marked exactly when its deposit was written, once.
        const int badlyMarked =
            nodes()
                .value(
                    1, kCompany,
                    QStringLiteral("SELECT COUNT(*) FROM ban_movbancos_imp i WHERE i.conciliado <> "
                                   "(SELECT COUNT(*) FROM aulario_TST.movbancos b WHERE b.referencia = i.referencia)"))
                .toInt();
        if (badlyMarked)
            faults << QStringLiteral("%1 lines marked other than their deposits were applied").arg(badlyMarked);
        const int withoutLine =
            count(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_cargo <> 0 AND "
                                 "aplicado <> (SELECT IFNULL(SUM(r_abono), 0) FROM recibos WHERE r_idmov = idmov)"));
        if (withoutLine)
            faults << QStringLiteral("%1 charges paid other than their receipt lines say").arg(withoutLine);
        // Each save keeps its token with its number: a number of two saves, or of two students.
        const int doubled = count(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM (SELECT document FROM save_tokens GROUP BY document HAVING COUNT(*) > 1) t) + "
            "(SELECT COUNT(*) FROM (SELECT recibo FROM recibos GROUP BY recibo HAVING COUNT(DISTINCT r_matricula) > 1) r)"));
        if (doubled) faults << QStringLiteral("%1 receipt numbers issued twice").arg(doubled);
        const int counterGap =
            count(QStringLiteral("SELECT folio - (SELECT IFNULL(MAX(recibo), 0) FROM recibos) FROM docfolios"));
        if (counterGap != 1) faults << QStringLiteral("the counter is %1 past the last receipt").arg(counterGap);
        int applied = 0;
        for (const bank::FeeOutput& s : outputs) applied += s.result.state == bank::FeeResult::State::Applied;
        RecordProperty("deposits_applied", applied);
        if (!faults.isEmpty()) faults << QStringLiteral("round %1; cashiers: %2").arg(attempt).arg(summary(boxes));
    }
    EXPECT_EQ(faults, QStringList{}) << firstValue.toStdString();
}

// The month's surcharge run on node 3 against a cashier's receipt on node 1,
// at the same moment, paying in full the fee of a student of the run's second
// step: one outcome per pair, the receipt saved before the run began (its fee
// then draws no surcharge) or refused because the run's surcharge of the fee
// comes first (written by the run's step or by the receipt itself); never a
// fee paid in full that then draws the surcharge. The run itself gets
// through, and a fee left unpaid always has its surcharge, of what it owed.
TEST_F(Cluster, SurchargeRunOnOneNodeAgainstReceiptsOnAnother)
{
    constexpr int kStudents = 2 * kStudentsPerStep, kPairs = 40;
    addStudents(1, kStudents, 1, 1000);
    nodes().exec(1, kSchool,
                 {QStringLiteral("INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, "
                                 "fecha_pago, recargo, porc_recargo, dia, ciclo_actual) VALUES "
                                 "(2, 1, 1000, '2026-09-05', 1, 10, '10', '2026-2027')")});
    std::vector<std::unique_ptr<db::Connection>> stations;
    for (int node : {3, 1}) {
        stations.push_back(
            std::make_unique<db::Connection>(QStringLiteral("estacion%1").arg(node), db::OnLostConnection::Report));
        stations.back()->setParams(nodes().params(node, kSchool));
    }
    int missedOrWrong = 0, failedRun = 0, badReceipt = 0, savedFirst = 0;
    QString firstValue;
    PairFailures pairFailures;
    for (int par = 0; par < kPairs; ++par) {
        nodes().exec(
            1, kSchool,
            {QStringLiteral("DELETE FROM movimientos_edocuenta WHERE ec_idconcepto = '0' OR num_recibo IS NOT NULL"),
             QStringLiteral("UPDATE movimientos_edocuenta SET aplicado = 0, diferencia = ec_cargo WHERE aplicado <> 0"),
             QStringLiteral("DELETE FROM recargos"), QStringLiteral("DELETE FROM recibos"),
             QStringLiteral("DELETE FROM save_tokens")});
        nodes().settle();
        const qint64 m = kStudentsPerStep + 1 + par % kStudentsPerStep;
        const qint64 idmov =
            nodes()
                .value(1, kSchool,
                       QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE ec_matricula = %1").arg(m))
                .toLongLong();
        billing::SurchargeRun run;
        billing::SavedReceipt receipt;
        const std::array<QString, 2> failures = saveTwoAtOnce([&](int i, const std::function<void()>& start) {
            db::Connection& c = *stations[size_t(i)];
            const billing::ReceiptData details{
                m,
                kCycle,
                QStringLiteral("REF"),
                billing::ChargeKind::Fee,
                {{QStringLiteral("2"), QStringLiteral("CUOTA 2"), platform::Money::fromUnits(1000),
                  platform::Money::fromUnits(1000), idmov}}};
            start();
            if (i == 0)
                run = billing::generateSurcharges(c, kCycle, QDate(2026, 10, 15), QStringLiteral("caja"));
            else
                receipt = billing::saveReceipt(c, details);
            return QString();
        });
        pairFailures.add(failures);
        if (!failures[0].isEmpty() || run.state != billing::SurchargeRun::State::Generated) {
            ++failedRun;
            if (firstValue.isEmpty()) firstValue = failures[0];
        }
        const bool paid = failures[1].isEmpty() && receipt.state == billing::SavedReceipt::State::Saved;
        if (failures[1].isEmpty() && !paid && receipt.state != billing::SavedReceipt::State::ChargesChanged)
            ++badReceipt;
        savedFirst += paid;
        const QStringList state = selectRows(
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_concepto LIKE 'RECARGO %' AND ec_matricula = %1), "
                "(SELECT COUNT(*) FROM movimientos_edocuenta WHERE ec_concepto LIKE 'RECARGO %' AND ec_cargo <> 100), "
                "diferencia FROM movimientos_edocuenta WHERE idmov = %2")
                .arg(m)
                .arg(idmov));
        // Paid in full without a surcharge, or unpaid with its surcharge of 100.00.
        const QLatin1String expected = paid ? QLatin1String("0|0|0.00") : QLatin1String("1|0|1000.00");
        if (state.value(0) != expected) {
            ++missedOrWrong;
            if (firstValue.isEmpty()) firstValue = QStringLiteral("pair %1: %2").arg(par).arg(state.value(0));
        }
    }
    EXPECT_EQ(missedOrWrong, 0) << "of " << kPairs << " pairs; " << firstValue.toStdString();
    EXPECT_EQ(failedRun, 0) << firstValue.toStdString();
    EXPECT_EQ(badReceipt, 0);
    EXPECT_EQ(pairFailures.count, 0) << pairFailures.first.toStdString();
    RecordProperty("receipts_saved_first", savedFirst);
}

// October's run pressed on node 1 and November's on node 2, at once and 30 ms
// apart, while a cashier's screen on node 3 opens a student of the runs' last
// step every 20 ms and a cashier on node 3 pays: each fee gets one surcharge
// of each run, each run's row adds up its surcharges, and the receipts are whole.
TEST_F(Cluster, TwoMonthsPressedOnTwoNodesWhileAScreenOpensTheStudent)
{
    constexpr int kStudents = 4 * kStudentsPerStep;
    constexpr qint64 kOpened = kStudents - 4; // not one of the cashier's students
    addStudents(1, kStudents, 2, 1000);
    nodes().exec(1, kSchool,
                 {QStringLiteral("INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, "
                                 "fecha_pago, recargo, porc_recargo, dia, ciclo_actual) VALUES "
                                 "(2, 1, 1000, '2026-09-05', 1, 10, '10', '2026-2027'), "
                                 "(3, 1, 1000, '2026-10-05', 1, 10, '10', '2026-2027')")});
    for (const int apart : {0, 30}) {
        SCOPED_TRACE(apart);
        nodes().exec(
            1, kSchool,
            {QStringLiteral("DELETE FROM movimientos_edocuenta WHERE ec_idconcepto = '0' OR num_recibo IS NOT NULL"),
             QStringLiteral("UPDATE movimientos_edocuenta SET aplicado = 0, diferencia = ec_cargo, recargo_corrida = "
                            "NULL"),
             QStringLiteral("DELETE FROM recargos"), QStringLiteral("DELETE FROM recargos_cargos"),
             QStringLiteral("DELETE FROM recibos"), QStringLiteral("DELETE FROM save_tokens"),
             QStringLiteral("UPDATE docfolios SET folio = 1")});
        nodes().settle();
        std::atomic<bool> pressed{false};
        QString screenError;
        std::thread screen([&] {
            db::Connection c(QStringLiteral("pantalla"), db::OnLostConnection::Report);
            c.setParams(nodes().params(3, kSchool));
            while (!pressed.load()) {
                try {
                    billing::writeOwedSurchargesNow(c, kOpened);
                } catch (const std::exception& e) {
                    if (screenError.isEmpty()) screenError = QString::fromUtf8(e.what());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        std::vector<CashDesk> boxes(1);
        boxes[0].node = 3;
        boxes[0].receiptCount = 200;
        for (qint64 m = 1; m <= kStudents; m += 7) boxes[0].enrolments.push_back(m);
        std::thread cashier([&] { collect(boxes[0], &pressed); });
        QString failures[2];
        std::thread presses[2];
        for (int k = 0; k < 2; ++k)
            presses[k] = std::thread([&, k] {
                db::Connection c(QStringLiteral("recargos%1").arg(k), db::OnLostConnection::Report);
                c.setParams(nodes().params(1 + k, kSchool));
                std::this_thread::sleep_for(std::chrono::milliseconds(k * apart));
                try {
                    billing::generateSurcharges(c, kCycle, QDate(2026, 10 + k, 15 + k), QStringLiteral("caja"));
                } catch (const std::exception& e) {
                    failures[k] = QString::fromUtf8(e.what());
                }
            });
        for (std::thread& t : presses) t.join();
        pressed = true;
        screen.join();
        cashier.join();
        nodes().settle();
        EXPECT_EQ(failures[0], QString());
        EXPECT_EQ(failures[1], QString());
        EXPECT_EQ(screenError, QString());
        EXPECT_EQ(boxes[0].failures, 0) << boxes[0].firstError.toStdString();
        db::Connection c(QStringLiteral("libro"), db::OnLostConnection::Report);
        c.setParams(nodes().params(1, kSchool));
        EXPECT_EQ(surchargeLedgerFaults(c), QStringList{});
        EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta e JOIN recargos r ON r.id = "
                                            "e.recargo_corrida WHERE e.ec_matricula = %1 AND e.ec_idconcepto = '0' "
                                            "GROUP BY e.ec_concepto, r.mes ORDER BY e.ec_concepto, r.mes")
                                 .arg(kOpened)),
                  (QStringList{"1", "1", "1", "1"}));
        EXPECT_EQ(selectRows(QStringLiteral("SELECT CONCAT_WS('|', mes, fecha, terminado) FROM recargos ORDER BY mes")),
                  (QStringList{"10|2026-10-15|1", "11|2026-11-16|1"}));
        RecordProperty(apart == 0 ? "receipts_at_once" : "receipts_30_ms_apart", int(boxes[0].told.size()));
    }
}

academics::employees::Employee employeeOf(const QString& rfc)
{
    academics::employees::Employee e;
    e.tipo = 2;
    e.clave = QStringLiteral("K-") + rfc;
    e.nombre = QStringLiteral("LUZ");
    e.paternal = QStringLiteral("SOLIS");
    e.rfc = rfc;
    e.curp = QStringLiteral("SOLL800101MJCLZZ09");
    e.imss = QStringLiteral("1234");
    e.id_checador = QStringLiteral("7") + rfc.right(2);
    e.estado = QStringLiteral("JALISCO");
    e.tel_casa = QStringLiteral("3312345678");
    e.ingreso = QDate(2026, 8, 1);
    e.fecha_nac = QDate(1980, 1, 1);
    e.sexo = QStringLiteral("FEMENINO");
    return e;
}

// One employee added at the same moment on node 1 and on node 2, many times:
// stored once, and the other workstation is told so in Spanish.
TEST_F(Cluster, OneEmployeeAddedOnTwoNodesIsStoredOnce)
{
    constexpr int kRounds = 20;
    std::vector<std::unique_ptr<db::Connection>> stations;
    for (int node : {1, 2}) {
        stations.push_back(
            std::make_unique<db::Connection>(QStringLiteral("estacion%1").arg(node), db::OnLostConnection::Report));
        stations.back()->setParams(nodes().params(node, kSchool));
    }
    const QSet<QString> notices{QStringLiteral("Ya existe un usuario con este RFC."),
                                QStringLiteral("Ya existe un usuario con esta clave."),
                                QStringLiteral("Ya esta asignado ese ID Checador a otro empleado"), db::conflictText()};
    int doubled = 0, withoutNotice = 0, none = 0;
    QString other;
    for (int r = 0; r < kRounds; ++r) {
        const QString rfc = QStringLiteral("DOBLE%1").arg(r, 2, 10, QLatin1Char('0'));
        std::array<std::optional<academics::employees::Rejection>, 2> refusals;
        const std::array<QString, 2> failures = saveTwoAtOnce([&](int i, const std::function<void()>& start) {
            const academics::employees::Employee e = employeeOf(rfc);
            start();
            refusals[size_t(i)] = academics::employees::add(*stations[size_t(i)], e);
            return QString();
        });
        const int savedRows =
            nodes()
                .value(1, kSchool, QStringLiteral("SELECT COUNT(*) FROM empleados WHERE rfc = '%1'").arg(rfc))
                .toInt();
        if (savedRows > 1) ++doubled;
        if (savedRows == 0) ++none;
        for (int i = 0; i < 2; ++i) {
            const QString said = !failures[size_t(i)].isEmpty() ? failures[size_t(i)]
                                 : refusals[size_t(i)]          ? refusals[size_t(i)]->messageText
                                                                : QString();
            const bool saved = failures[size_t(i)].isEmpty() && !refusals[size_t(i)];
            if (!saved && !notices.contains(said)) {
                ++withoutNotice;
                if (other.isEmpty()) other = said;
            }
        }
        // With one stored, exactly one workstation was told it saved.
        const int reportedSaved =
            int(failures[0].isEmpty() && !refusals[0]) + int(failures[1].isEmpty() && !refusals[1]);
        if (savedRows == 1 && reportedSaved != 1) ++withoutNotice;
    }
    EXPECT_EQ(doubled, 0) << "of " << kRounds << " rounds stored the employee twice";
    EXPECT_EQ(none, 0);
    EXPECT_EQ(withoutNotice, 0) << other.toStdString();
}

// Cashiers on nodes 1 and 2 go on while node 3 is killed with -9 and started
// again; it catches up, and the three nodes hold the same tables after.
TEST_F(Cluster, ANodeKilledMidRunRejoinsAndTheOthersGoOn)
{
    // The cashiers work until the node is back (kCap receipts each at most).
    constexpr int kCashDesks = 4, kCap = 1500;
    addStudents(1, 2 * kCashDesks, kCap / 2 + 1);
    std::vector<CashDesk> boxes(kCashDesks);
    for (int i = 0; i < kCashDesks; ++i) {
        boxes[size_t(i)].node = 1 + i % 2;
        boxes[size_t(i)].enrolments = {2 * i + 1, 2 * i + 2};
        boxes[size_t(i)].receiptCount = kCap;
    }
    std::atomic<bool> stop{false};
    bool before = false, withoutTheThird = false, after = false;
    collectTogether(
        boxes,
        [&] {
            before = receiptsGrow(20);
            nodes().kill(3);
            withoutTheThird = receiptsGrow(10);
            nodes().restart(3);
            after = receiptsGrow(10);
            stop = true;
        },
        &stop);
    EXPECT_TRUE(before);
    EXPECT_TRUE(withoutTheThird) << "the two nodes left did not go on";
    EXPECT_TRUE(after) << summary(boxes).toStdString() << nodes().status().toStdString();
    const QString r = summary(boxes);
    EXPECT_EQ(checkReceipts(boxes, 1), QStringList{}) << r.toStdString();
    nodes().settle();
    const QStringList tables{QStringLiteral("movimientos_edocuenta"), QStringLiteral("recibos"),
                             QStringLiteral("docfolios"), QStringLiteral("save_tokens")};
    const QStringList one = nodes().checksums(1, kSchool, tables);
    EXPECT_EQ(nodes().checksums(2, kSchool, tables), one);
    EXPECT_EQ(nodes().checksums(3, kSchool, tables), one) << nodes().status().toStdString();
    RecordProperty("receipts", r.toStdString());
}

// Whether the program's account logs in on node `node` with `password`.
bool logsIn(int node, const QString& password)
{
    db::ConnectionParams p = nodes().params(node, kSchool);
    p.password = password;
    db::Connection c(QStringLiteral("acceso"), db::OnLostConnection::Report);
    c.setParams(p);
    try {
        return queryValue(c, QStringLiteral("SELECT 1")) == QLatin1String("1");
    } catch (const std::exception&) {
        return false;
    }
}

// Each node's line of `cluster status` that does not say it is Synced in a
// cluster of `size`.
QStringList notSynced(int size)
{
    QStringList out;
    for (const QString& line : nodes().status().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.contains(QStringLiteral("state=Synced size=%1 status=Primary").arg(size))) out << line;
    return out;
}

// The password that the cluster's password file (DIR/node1/passwords) keeps
// is the program's password on every node, and no other one is.
TEST_F(Cluster, ThePasswordOfTheFileLogsInOnEveryNode)
{
    const QString kept = nodes().passwordInFile();
    ASSERT_FALSE(kept.isEmpty());
    for (int node = 1; node <= TestCluster::kNodes; ++node) {
        EXPECT_TRUE(logsIn(node, kept)) << "node " << node;
        EXPECT_FALSE(logsIn(node, kept + QLatin1Char('x'))) << "node " << node;
    }
}

// Node 1 killed with -9, rows committed on the others after it, the others
// stopped, the cluster started again with no password given: it starts from
// the node that left last (node 1's saved state says nothing), node 1 catches
// up, every committed row is on every node, and the password of the file
// logs in everywhere.
TEST_F(Cluster, AStartAfterNodeOneDiedKeepsEveryCommittedRow)
{
    addStudents(1, 5, 2);
    nodes().settle();
    nodes().kill(1);
    addStudents(6, 9, 2, 100, 2);
    addStudents(10, 12, 2, 100, 3);
    nodes().stopAll();
    nodes().startAll();
    EXPECT_EQ(notSynced(TestCluster::kNodes), QStringList{});
    const QString kept = nodes().passwordInFile();
    for (int node = 1; node <= TestCluster::kNodes; ++node) {
        EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*), SUM(matricula) FROM alumnos"), node),
                  QStringList{QStringLiteral("12|78")})
            << "node " << node;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta"), node), 24) << "node " << node;
        EXPECT_TRUE(logsIn(node, kept)) << "node " << node;
    }
}

// A status value of node `node`, read through the program's account.
QString wsrepStatus(int node, const QString& name)
{
    return nodes().value(node, QString(),
                         QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                        "WHERE VARIABLE_NAME = '%1'")
                             .arg(name.toUpper()));
}

// Node 1 killed with -9 while nodes 2 and 3 go on: `cluster status` says it
// is down, and `cluster start` joins it to them instead of starting a cluster
// of its own, leaving the running nodes alone: one cluster of three, and a
// row written on node 1 is on every node.
TEST_F(Cluster, AStartWhileTwoNodesRunJoinsTheThirdToThem)
{
    const qint64 second = nodes().pid(2), third = nodes().pid(3);
    nodes().kill(1);
    const QString status = nodes().status();
    EXPECT_TRUE(status.split(QLatin1Char('\n')).contains(QStringLiteral("node1 port=%1 down").arg(nodes().port(1))))
        << status.toStdString();
    nodes().startAll();
    const QString uuid = wsrepStatus(2, QStringLiteral("wsrep_cluster_state_uuid"));
    for (int node = 1; node <= TestCluster::kNodes; ++node) {
        EXPECT_EQ(wsrepStatus(node, QStringLiteral("wsrep_cluster_size")), QStringLiteral("3")) << "node " << node;
        EXPECT_EQ(wsrepStatus(node, QStringLiteral("wsrep_cluster_state_uuid")), uuid) << "node " << node;
    }
    EXPECT_EQ(nodes().pid(2), second);
    EXPECT_EQ(nodes().pid(3), third);
    addStudents(1, 3, 1);
    for (int node = 1; node <= TestCluster::kNodes; ++node)
        EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*), SUM(matricula) FROM alumnos"), node),
                  QStringList{QStringLiteral("3|6")})
            << "node " << node;
}

// The cluster's scripts run from a folder closed to every other account (a
// checkout under root's home or under a mktemp folder; under root the nodes
// run as the database's account): a node they start still rejoins.
TEST_F(Cluster, ANodeRejoinsByScriptsInAFolderClosedToTheNodes)
{
    const QTemporaryDir closed; // owner only
    ASSERT_TRUE(closed.isValid());
    const QString scripts = closed.filePath(QStringLiteral("scripts"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    for (const char* name : {"cluster", "dbserver", "folders"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/") + QLatin1String(name),
                                scripts + QLatin1Char('/') + QLatin1String(name)))
            << name;
    nodes().restart(2, scripts);
    EXPECT_EQ(notSynced(TestCluster::kNodes), QStringList{});
}

// Under root the nodes run as the database's account: a DIR under a folder
// closed to it is refused at once, saying so, before anything is seeded.
TEST(ClusterScript, AFolderAboveDirClosedToTheNodesIsFoundBeforeTheSeed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "the nodes run as this account, which passes its own folders";
    const QTemporaryDir closed; // owner only
    ASSERT_TRUE(closed.isValid());
    const QString dir = closed.filePath(QStringLiteral("cluster"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUBRA_DB_OWNER_PID"), QString::number(::getpid()));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/cluster"), {QStringLiteral("start"), dir});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString said = QString::fromUtf8(p.readAllStandardError());
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("cannot reach ") + dir)) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/node1"))) << said.toStdString();
}

// A node with an empty data folder joins the running cluster by a full state
// transfer and holds the rows committed before it came; what it writes
// reaches the others. It then leaves.
TEST_F(Cluster, ANodeWithoutDataJoinsAndSeesTheRows)
{
    addStudents(1, 7, 3);
    const int fresh = nodes().addNode();
    EXPECT_EQ(notSynced(TestCluster::kNodes + 1), QStringList{});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT COUNT(*), SUM(matricula) FROM alumnos"), fresh),
              QStringList{QStringLiteral("7|28")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta"), fresh), 21);
    EXPECT_TRUE(logsIn(fresh, nodes().passwordInFile()));
    nodes().exec(fresh, kSchool, {QStringLiteral("UPDATE alumnos SET nombres = 'NUEVO' WHERE matricula = 1")});
    EXPECT_EQ(selectRows(QStringLiteral("SELECT nombres FROM alumnos WHERE matricula = 1"), 1),
              QStringList{QStringLiteral("NUEVO")});
    nodes().stop(fresh);
}

// What is wrong with the cluster after a command: a node of the DIR (a node
// added by an earlier test too) not Synced in a cluster of them all, a data
// folder served by other than one server, or students other than
// `students` (1..n) on a node.
QStringList wholeness(int students)
{
    QStringList faults = notSynced(nodes().nodeCount());
    const QString expected = QStringLiteral("%1|%2").arg(students).arg(students * (students + 1) / 2);
    for (int node = 1; node <= nodes().nodeCount(); ++node) {
        const size_t servers = nodes().servers(node).size();
        if (servers != 1) faults << QStringLiteral("node%1's data folder served by %2 servers").arg(node).arg(servers);
        if (servers == 0) continue;
        try {
            const QString held =
                nodes().rows(node, kSchool, QStringLiteral("SELECT COUNT(*), SUM(matricula) FROM alumnos")).value(0);
            if (held != expected) faults << QStringLiteral("node%1 holds %2 students").arg(node).arg(held);
        } catch (const std::exception& e) {
            faults << QStringLiteral("node%1: %2").arg(node).arg(QString::fromUtf8(e.what()));
        }
    }
    return faults;
}

// The sentence of a command refused because another one runs on the DIR.
const QString kAnotherCommand = QStringLiteral("another command is running on ");

// Waits (60 s at most) until `ready` holds.
bool waitFor(const std::function<bool()>& ready)
{
    for (int i = 0; i < 6000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// An operator's second `start` while a command still works on the DIR: a
// start whose nodes still join (node 1 runs, node 2 has not joined: no pid
// file yet), and a restart of node 3 1.5 s in. The second is refused at once,
// saying so; the first ends its work; the cluster is whole after it, one
// server per data folder, every row on every node. Three tries each.
TEST_F(Cluster, ASecondStartWhileACommandWorksIsRefusedAndTheClusterStaysWhole)
{
    struct Case {
        const char* name;
        bool stopFirst;
        QString command;
        QStringList args;
        std::function<bool()> when;
    };
    const QString pidOf2 = nodes().dir() + QStringLiteral("/node2/mysqld.pid");
    const std::vector<Case> cases{
        {"start while the nodes join",
         true,
         QStringLiteral("start"),
         {},
         [&] { return !nodes().servers(1).empty() && !QFileInfo::exists(pidOf2); }},
        {"start 1.5 s into a restart", false, QStringLiteral("restart"), {QStringLiteral("3")}, [] {
             std::this_thread::sleep_for(std::chrono::milliseconds(1500));
             return true;
         }}};
    addStudents(1, 5, 2);
    nodes().settle();
    for (const Case& c : cases)
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(std::string(c.name) + ", try " + std::to_string(attempt));
            if (c.stopFirst) nodes().stopAll();
            const std::unique_ptr<QProcess> first = nodes().startScript(c.command, c.args);
            const bool inTime = waitFor([&] { return c.when() || first->waitForFinished(0); });
            const TestCluster::ScriptRun second = nodes().run(QStringLiteral("start"), {}, 60000);
            const TestCluster::ScriptRun firstRun = TestCluster::finish(*first, 300000);
            EXPECT_TRUE(inTime);
            EXPECT_EQ(firstRun.exitCode, 0) << firstRun.said.toStdString();
            EXPECT_NE(second.exitCode, 0);
            EXPECT_TRUE(second.said.contains(kAnotherCommand + nodes().dir())) << second.said.toStdString();
            EXPECT_LT(second.seconds, 5);
            EXPECT_EQ(wholeness(5), QStringList{}) << nodes().status().toStdString();
        }
}

// A restart of node 3 killed with -9 while its new server joins (it has no
// pid file yet); that server's process id (0: none came).
qint64 killRestartWhileItJoins()
{
    const std::vector<qint64> before = nodes().servers(3);
    const QString pidFile = nodes().dir() + QStringLiteral("/node3/mysqld.pid");
    const std::unique_ptr<QProcess> restart = nodes().startScript(QStringLiteral("restart"), {QStringLiteral("3")});
    std::vector<qint64> now;
    const bool joins = waitFor([&] {
        now = nodes().servers(3);
        return now.size() == 1 && now != before && !QFileInfo::exists(pidFile);
    });
    restart->kill();
    restart->waitForFinished(-1);
    return joins ? now.at(0) : 0;
}

// The most servers seen on node `node`'s folder at once while `run` runs.
size_t mostServersWhile(int node, const std::function<void()>& run)
{
    std::atomic<bool> done{false};
    size_t most = 0;
    std::thread watch([&] {
        while (!done) {
            most = std::max(most, nodes().servers(node).size());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    run();
    done = true;
    watch.join();
    return most;
}

// A restart killed with -9 while its server joins (no pid file yet): the
// DIR is free for the next command at once, and a start after it counts the
// joining server as node 3's (no second one on its folder): whole after it.
TEST_F(Cluster, ACommandKilledWhileItsNodeJoinsLeavesTheDirToTheNext)
{
    addStudents(1, 3, 1);
    nodes().settle();
    const qint64 joining = killRestartWhileItJoins();
    ASSERT_NE(joining, 0);
    TestCluster::ScriptRun start;
    const size_t most = mostServersWhile(3, [&] { start = nodes().run(QStringLiteral("start"), {}, 300000); });
    EXPECT_EQ(start.exitCode, 0) << start.said.toStdString();
    EXPECT_EQ(most, 1u) << start.said.toStdString();
    EXPECT_EQ(nodes().servers(3), std::vector<qint64>{joining});
    EXPECT_EQ(wholeness(3), QStringList{}) << nodes().status().toStdString();
}

// A second server started by hand on a restarting node's folder writes the
// node's error log and gives up ("[ERROR] Aborting"): the restart judges its
// own server alone, which joins.
TEST_F(Cluster, ARestartIsNotEndedByAnotherServersWordsInItsLog)
{
    addStudents(1, 4, 1);
    nodes().settle();
    const QString node3 = nodes().dir() + QStringLiteral("/node3");
    const qint64 logSize = QFileInfo(node3 + QStringLiteral("/error.log")).size();
    const std::vector<qint64> before = nodes().servers(3);
    const std::unique_ptr<QProcess> restart = nodes().startScript(QStringLiteral("restart"), {QStringLiteral("3")});
    // Once the new server runs and writes the log.
    ASSERT_TRUE(waitFor([&] {
        const std::vector<qint64> now = nodes().servers(3);
        return now.size() == 1 && now != before && QFileInfo(node3 + QStringLiteral("/error.log")).size() > logSize;
    }));
    // A server on a folder it cannot write: it starts, says so in the log
    // and gives up.
    const QString unwritable = node3 + QStringLiteral("/unwritable");
    ASSERT_TRUE(QDir().mkpath(unwritable));
    ASSERT_TRUE(QFile::setPermissions(unwritable, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const QString user = ::geteuid() == 0 ? QStringLiteral("mysql") : QString::fromLocal8Bit(account->pw_name);
    QProcess other;
    other.start(QStringLiteral("mariadbd"), {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + unwritable,
                                             QStringLiteral("--log-error=") + node3 + QStringLiteral("/error.log"),
                                             QStringLiteral("--socket=") + node3 + QStringLiteral("/other.sock"),
                                             QStringLiteral("--pid-file=") + node3 + QStringLiteral("/other.pid"),
                                             QStringLiteral("--skip-networking"), QStringLiteral("--user=") + user});
    ASSERT_TRUE(other.waitForFinished(30000));
    QFile log(node3 + QStringLiteral("/error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    ASSERT_TRUE(log.readAll().mid(logSize).contains("[ERROR] Aborting"));
    // While the restart still waits for its server.
    ASSERT_FALSE(restart->waitForFinished(0));
    const TestCluster::ScriptRun r = TestCluster::finish(*restart, 300000);
    EXPECT_EQ(r.exitCode, 0) << r.said.toStdString();
    EXPECT_EQ(wholeness(4), QStringList{}) << nodes().status().toStdString();
}

// A server started on node 3's folder before the restart (its first line is
// further up the log) gives up once the restart's server has written its
// first line. No mark on a line tells whose it is: the restart judges its own
// server by that server alone, and it joins.
TEST_F(Cluster, ARestartIsNotEndedByWordsThatFollowItsServersFirstLine)
{
    addStudents(1, 5, 1);
    nodes().settle();
    const QString logPath = nodes().dir() + QStringLiteral("/node3/error.log");
    const std::vector<qint64> before = nodes().servers(3);
    const std::unique_ptr<QProcess> restart = nodes().startScript(QStringLiteral("restart"), {QStringLiteral("3")});
    ASSERT_TRUE(waitFor([&] {
        const std::vector<qint64> now = nodes().servers(3);
        if (now.size() != 1 || now == before) return false;
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly)
               && log.readAll().contains(" as process " + QByteArray::number(now.at(0)) + '\n');
    }));
    // The other server's last words, as mariadbd writes them.
    const QByteArray at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(at
              + " 0 [ERROR] mariadbd: Can't lock aria control file './aria_log_control' for exclusive use, error: 11\n"
              + at + " 0 [ERROR] Aborting\n");
    log.close();
    ASSERT_FALSE(restart->waitForFinished(0));
    const TestCluster::ScriptRun r = TestCluster::finish(*restart, 300000);
    EXPECT_EQ(r.exitCode, 0) << r.said.toStdString();
    EXPECT_EQ(wholeness(5), QStringList{}) << nodes().status().toStdString();
}

// A restart whose own server gives up (a data file it cannot open) fails
// at once, says why, and leaves no server on the folder.
TEST_F(Cluster, ARestartWhoseServerGivesUpFailsAtOnce)
{
    addStudents(1, 2, 1);
    nodes().settle();
    const QString control = nodes().dir() + QStringLiteral("/node3/data/aria_log_control");
    nodes().stop(3);
    // A joiner that gave up forgets its position (it would need a whole
    // state transfer): the position of the orderly stop is put back after.
    QFile state(nodes().dir() + QStringLiteral("/node3/data/grastate.dat"));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray stopped = state.readAll();
    state.close();
    const QFile::Permissions was = QFile::permissions(control);
    ASSERT_TRUE(QFile::setPermissions(control, QFile::Permissions()));
    const TestCluster::ScriptRun r = nodes().run(QStringLiteral("restart"), {QStringLiteral("3")}, 300000);
    ASSERT_TRUE(QFile::setPermissions(control, was));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_LT(r.seconds, 30);
    EXPECT_TRUE(r.said.contains(QStringLiteral("did not start"))) << r.said.toStdString();
    EXPECT_TRUE(r.said.contains(QStringLiteral("aria_log_control"))) << r.said.toStdString();
    EXPECT_EQ(nodes().servers(3).size(), 0u);
    ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    state.write(stopped);
    state.close();
    nodes().restart(3);
    EXPECT_EQ(wholeness(2), QStringList{}) << nodes().status().toStdString();
}

// Two of three nodes killed: the survivor leaves the primary component.
// `restart` and `add` toward it say so at once and start nothing; the
// README's road for a cluster that lost its primary component (`stop DIR`,
// then `start DIR`) brings back all three with every row.
TEST_F(Cluster, TwoOfThreeKilledComeBackByTheReadmeRoad)
{
    addStudents(1, 6, 2);
    nodes().settle();
    nodes().kill(2);
    nodes().kill(3);
    ASSERT_TRUE(waitFor([] { return nodes().status().contains(QStringLiteral("status=non-Primary")); }))
        << nodes().status().toStdString();
    const QString ports = nodes().dir() + QStringLiteral("/ports");
    QFile before(ports);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray portsBefore = before.readAll();
    struct Case {
        QString command;
        QStringList args;
    };
    for (const Case& c : {Case{QStringLiteral("restart"), {QStringLiteral("2")}}, Case{QStringLiteral("add"), {}}}) {
        SCOPED_TRACE(c.command.toStdString());
        const TestCluster::ScriptRun r = nodes().run(c.command, c.args, 60000);
        EXPECT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_LT(r.seconds, 10);
        EXPECT_TRUE(r.said.contains(QStringLiteral("run but none is in the primary component")))
            << r.said.toStdString();
        for (const int node : {2, nodes().nodeCount() + 1}) {
            EXPECT_EQ(nodes().servers(node).size(), 0u) << "node " << node;
            for (const qint64 pid : nodes().servers(node)) ::kill(pid_t(pid), SIGKILL);
        }
    }
    QFile after(ports);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), portsBefore);
    EXPECT_FALSE(QFileInfo::exists(nodes().dir() + QStringLiteral("/node%1").arg(nodes().nodeCount() + 1)));
    const auto road = std::chrono::steady_clock::now();
    nodes().stopAll();
    // With every node stopped there is no cluster to join either.
    const TestCluster::ScriptRun alone = nodes().run(QStringLiteral("restart"), {QStringLiteral("2")}, 60000);
    EXPECT_NE(alone.exitCode, 0);
    EXPECT_LT(alone.seconds, 10);
    EXPECT_TRUE(alone.said.contains(QStringLiteral("there is no cluster to join"))) << alone.said.toStdString();
    EXPECT_EQ(nodes().servers(2).size(), 0u);
    nodes().startAll();
    RecordProperty(
        "road_seconds",
        int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - road).count()));
    EXPECT_EQ(wholeness(6), QStringList{}) << nodes().status().toStdString();
}

// A school's bank statement lines imported on node `node`, `lines` of them
// numbered from `first`, in statements of 10,000: every text at its column's
// full width, accented. 160,000 lines are some 65 MB of writes, more than
// the nodes' cache of recent writes (48 MB) holds.
constexpr int kLinesBeyondTheCache = 160000;
void importStatements(int node, int first, int lines)
{
    constexpr int kPerStatement = 10000;
    for (int from = first; from < first + lines; from += kPerStatement)
        nodes().exec(
            node, kCompany,
            {QStringLiteral(
                 "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, sucursal, codigo, descripcion, abono, "
                 "referencia, concepto, clave_importacion) "
                 "SELECT '%1', '2026-03-06', '10:30', '0187', 'DEPÓSITO', "
                 "RPAD(CONCAT('Depósito en efectivo ', n, ' de la señorita Núñez Peña '), 200, 'ñandú acción '), "
                 "1250.50, LPAD(CONCAT('Ref', n), 30, '0'), "
                 "RPAD(CONCAT('Colegiatura ', n, ' '), 100, 'inscripción año '), "
                 "RPAD(CONCAT('importación-', n, '-'), 80, 'é') "
                 "FROM (SELECT seq + %2 AS n FROM seq_1_to_%3) s")
                 .arg(kReconciledAccount)
                 .arg(from - 1)
                 .arg(std::min(kPerStatement, first + lines - from))});
}

// Node `node`'s error log from byte `from` on, and its size.
QByteArray errorLog(int node, qint64 from)
{
    QFile f(nodes().dir() + QStringLiteral("/node%1/error.log").arg(node));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from)) return {};
    return f.readAll();
}
qint64 errorLogSize(int node)
{
    return QFileInfo(nodes().dir() + QStringLiteral("/node%1/error.log").arg(node)).size();
}
// What a joiner's log says when it receives the whole state (no IST could
// serve it).
const QByteArray kWholeState = "WSREP_SST: [INFO] Proceeding with SST";

// The nodes whose rows of the cashiers' and the imports' tables differ from
// node 1's.
QStringList rowsUnlikeNodeOne()
{
    const QStringList school{QStringLiteral("movimientos_edocuenta"), QStringLiteral("recibos"),
                             QStringLiteral("docfolios"), QStringLiteral("save_tokens")};
    const QStringList company{QStringLiteral("ban_movbancos_imp")};
    const auto of = [&](int node) {
        return nodes().checksums(node, kSchool, school) + nodes().checksums(node, kCompany, company);
    };
    const QStringList one = of(1);
    QStringList out;
    for (int node = 2; node <= nodes().nodeCount(); ++node)
        if (const QStringList theirs = of(node); theirs != one)
            out << QStringLiteral("node%1: %2 (node1: %3)").arg(node).arg(theirs.join(' '), one.join(' '));
    return out;
}

// Node 3 stopped (or killed), once the others have gone on without it: a
// write at the moment they leave it out is refused ("Not connected to
// Primary Component").
bool withoutNodeThree();
void leaveOutNodeThree(bool kill)
{
    if (kill)
        nodes().kill(3);
    else
        nodes().stop(3);
    waitFor([] { return withoutNodeThree(); });
}

// Whether node 2 is in a primary component without node 3.
bool withoutNodeThree()
{
    try {
        return !nodes().status().contains(QStringLiteral("node3 port=%1 state").arg(nodes().port(3)))
               && wsrepStatus(2, QStringLiteral("wsrep_cluster_status")) == QLatin1String("Primary")
               && !wsrepStatus(2, QStringLiteral("wsrep_incoming_addresses"))
                       .contains(QStringLiteral(":%1").arg(nodes().port(3)));
    } catch (const std::exception&) {
        return false;
    }
}

// Four cashiers on nodes 1 and 2, each of two students (1..8, each with
// kCashierReceipts / 2 + 1 charges: receipts enough to go on through a slow
// whole state transfer), saving while `work` runs: from once 20 receipts are
// stored until 10 more are stored after it.
constexpr int kCashierReceipts = 4000;
struct CashiersAround {
    std::vector<CashDesk> boxes;
    bool before = false, after = false;
    QString failed; // what `work` threw
};
CashiersAround cashiersAround(const std::function<void()>& work)
{
    CashiersAround r;
    r.boxes.resize(4);
    for (int i = 0; i < 4; ++i) {
        r.boxes[size_t(i)].node = 1 + i % 2;
        r.boxes[size_t(i)].enrolments = {2 * i + 1, 2 * i + 2};
        r.boxes[size_t(i)].receiptCount = kCashierReceipts;
    }
    std::atomic<bool> stop{false};
    collectTogether(
        r.boxes,
        [&] {
            r.before = receiptsGrow(20);
            try {
                work();
            } catch (const std::exception& e) {
                r.failed = QString::fromUtf8(e.what());
            }
            r.after = receiptsGrow(10);
            stop = true;
        },
        &stop);
    return r;
}

// Node 3 stopped while the school imports more statement lines than the
// others' caches hold (a weekend of imports), cashiers saving on nodes 1 and
// 2 throughout: `restart` brings it back by a whole state transfer, the
// donor serving on; node 3 is Synced with every row, the receipts gapless.
TEST_F(Cluster, ANodeThatMissedMoreThanTheCacheRestartsWithEveryRow)
{
    addStudents(1, 8, kCashierReceipts / 2 + 1);
    bool whileItJoined = false;
    QByteArray joined;
    const CashiersAround c = cashiersAround([&] {
        leaveOutNodeThree(false);
        importStatements(2, 1, kLinesBeyondTheCache);
        const qint64 logAt = errorLogSize(3);
        const int saved = storedReceipts();
        const auto started = std::chrono::steady_clock::now();
        nodes().restart(3);
        RecordProperty(
            "restart_seconds",
            int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()));
        whileItJoined = storedReceipts() > saved;
        joined = errorLog(3, logAt);
    });
    EXPECT_EQ(c.failed, QString());
    EXPECT_TRUE(joined.contains(kWholeState)) << "node 3 caught up by IST: fewer writes than the cache holds";
    EXPECT_TRUE(c.before);
    EXPECT_TRUE(whileItJoined) << "no receipt saved while node 3 received the state";
    EXPECT_TRUE(c.after) << summary(c.boxes).toStdString() << nodes().status().toStdString();
    EXPECT_EQ(checkReceipts(c.boxes, 1), QStringList{}) << summary(c.boxes).toStdString();
    EXPECT_EQ(notSynced(nodes().nodeCount()), QStringList{});
    EXPECT_EQ(rowsUnlikeNodeOne(), QStringList{});
    RecordProperty("receipts", summary(c.boxes).toStdString());
}

// Node 3 killed, then more statement lines imported than the caches hold
// while cashiers save on nodes 1 and 2; then node 2 killed as well, so the
// node left is out of the primary component. The README's road (`stop`,
// `start`, `status`) brings every node back, node 3 by a whole state
// transfer, with every row; the cashiers save on all three after it, and
// the receipts of before and after are gapless.
TEST_F(Cluster, TwoOfThreeDeadWithMoreThanTheCacheWrittenComeBackByTheReadmeRoad)
{
    addStudents(1, 8, kCashierReceipts / 2 + 1);
    const CashiersAround c = cashiersAround([] {
        leaveOutNodeThree(true);
        importStatements(2, 1, kLinesBeyondTheCache);
    });
    ASSERT_EQ(c.failed, QString());
    std::vector<CashDesk> boxes = c.boxes;
    // Every other node but node 1 dies (with node 2, a node an earlier test
    // added): node 1 is left out of the primary component.
    for (int node = 2; node <= nodes().nodeCount(); ++node)
        if (node != 3) nodes().kill(node);
    ASSERT_TRUE(waitFor([] { return nodes().status().contains(QStringLiteral("status=non-Primary")); }))
        << nodes().status().toStdString();
    const qint64 logAt = errorLogSize(3);
    const auto road = std::chrono::steady_clock::now();
    QString failed;
    try {
        nodes().stopAll();
        nodes().startAll();
    } catch (const std::exception& e) {
        failed = QString::fromUtf8(e.what());
    }
    RecordProperty(
        "road_seconds",
        int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - road).count()));
    ASSERT_EQ(failed, QString());
    EXPECT_TRUE(errorLog(3, logAt).contains(kWholeState))
        << "node 3 caught up by IST: fewer writes than the cache holds";
    EXPECT_EQ(notSynced(nodes().nodeCount()), QStringList{});
    // After the road, a cashier on each of the three nodes.
    std::vector<CashDesk> afterwards(3);
    for (int i = 0; i < 3; ++i) {
        afterwards[size_t(i)].node = i + 1;
        afterwards[size_t(i)].enrolments = boxes[size_t(i)].enrolments;
        afterwards[size_t(i)].receiptCount = 20;
    }
    collectTogether(afterwards);
    boxes.insert(boxes.end(), afterwards.begin(), afterwards.end());
    EXPECT_TRUE(c.before);
    EXPECT_TRUE(c.after);
    for (const CashDesk& c : afterwards)
        EXPECT_FALSE(c.told.empty()) << "node " << c.node << ": " << c.firstError.toStdString();
    EXPECT_EQ(checkReceipts(boxes, 1), QStringList{}) << summary(boxes).toStdString();
    nodes().settle();
    EXPECT_EQ(rowsUnlikeNodeOne(), QStringList{});
}

// A restart killed while its node catches up (its server joins, with no pid
// file yet), and `restart` typed again at once: the second one finds that
// server and waits for it, never starting another on the folder, and ends
// with status 0 once the node is Synced, with every row.
TEST_F(Cluster, ARestartAfterAKilledOneWaitsForItsJoiningServer)
{
    addStudents(1, 4, 1);
    nodes().settle();
    leaveOutNodeThree(false);
    importStatements(2, 1, 40000); // some 16 MB to catch up by IST
    const qint64 joining = killRestartWhileItJoins();
    ASSERT_NE(joining, 0);
    TestCluster::ScriptRun again;
    const size_t most =
        mostServersWhile(3, [&] { again = nodes().run(QStringLiteral("restart"), {QStringLiteral("3")}, 300000); });
    EXPECT_EQ(again.exitCode, 0) << again.said.toStdString();
    EXPECT_TRUE(again.said.contains(QStringLiteral("node3 is joining"))) << again.said.toStdString();
    EXPECT_EQ(most, 1u) << again.said.toStdString();
    EXPECT_EQ(nodes().servers(3), std::vector<qint64>{joining});
    EXPECT_EQ(wholeness(4), QStringList{}) << nodes().status().toStdString();
    EXPECT_EQ(rowsUnlikeNodeOne(), QStringList{});
}

// `stop` and `restart` signal a node's own database server only, known by
// its executable and its data folder: a pid file naming another process (a
// number written there, or a killed server's number that the kernel handed
// to another process) leaves that process untouched, the file goes, and the
// node is stopped and started again all the same.
TEST_F(Cluster, APidFileNamingAnotherProcessLeavesThatProcessAlone)
{
    struct Case {
        const char* name;
        bool killed;
    };
    addStudents(1, 2, 1);
    nodes().settle();
    const QString pidFile = nodes().dir() + QStringLiteral("/node3/mysqld.pid");
    for (const Case& c : {Case{"a running node's pid file names another process", false},
                          Case{"a killed node's number went to another process", true}}) {
        SCOPED_TRACE(c.name);
        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(other.waitForStarted());
        if (c.killed) nodes().kill(3);
        QFile f(pidFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(other.processId()) + '\n');
        f.close();
        if (!c.killed) {
            const TestCluster::ScriptRun stopped = nodes().run(QStringLiteral("stop"), {QStringLiteral("3")}, 120000);
            EXPECT_EQ(stopped.exitCode, 0) << stopped.said.toStdString();
            EXPECT_TRUE(stopped.said.contains(QStringLiteral("not signalled"))) << stopped.said.toStdString();
            EXPECT_EQ(nodes().servers(3).size(), 0u);
        }
        const TestCluster::ScriptRun restarted = nodes().run(QStringLiteral("restart"), {QStringLiteral("3")}, 300000);
        EXPECT_EQ(restarted.exitCode, 0) << restarted.said.toStdString();
        EXPECT_FALSE(other.waitForFinished(200)) << "the other process was ended";
        EXPECT_EQ(::kill(pid_t(other.processId()), 0), 0);
        EXPECT_EQ(nodes().servers(3), std::vector<qint64>{nodes().pid(3)});
        EXPECT_EQ(wholeness(2), QStringList{}) << nodes().status().toStdString();
        other.kill();
        other.waitForFinished();
    }
}

// The joins that node logs from byte offsets `from` on record: each "Member
// J.0 (nodeJ) requested state transfer from 'nodeD'. Selected K.0 (nodeK)(STATE)
// as donor." line whose donor was not SYNCED, or was another node than the
// one the joiner named (Galera's fallback, which may pick a node that has
// only just joined itself), as said.
QStringList servedAmiss(const std::map<int, qint64>& from)
{
    QStringList out;
    QSet<QString> seen;
    static const QRegularExpression join(QStringLiteral(
        R"(requested state transfer from '([^']*)'\. Selected [0-9.]+ \(([^)]*)\)\(([A-Z]+)\) as donor)"));
    for (const auto& [node, at] : from)
        for (const QByteArray& line : errorLog(node, at).split('\n'))
            if (const QRegularExpressionMatch m = join.match(QString::fromUtf8(line));
                m.hasMatch()
                && (m.captured(3) != QLatin1String("SYNCED")
                    || (m.captured(1) != QLatin1String("*any*") && m.captured(1) != m.captured(2)))) {
                const QString text = QString::fromUtf8(line.mid(line.indexOf("Member")));
                if (!seen.contains(text)) out << text;
                seen.insert(text);
            }
    return out;
}

// Every node's log size now.
std::map<int, qint64> logSizes()
{
    std::map<int, qint64> out;
    for (int node = 1; node <= nodes().nodeCount(); ++node) out[node] = errorLogSize(node);
    return out;
}

// A writer on node 1 while `work` runs: students from `first` on, one a
// statement, until `work` has ended; a save refused (the node down or not yet
// joined) is tried again. The number of students told saved.
int writeOnNodeOneWhile(int first, const std::function<void()>& work)
{
    std::atomic<bool> stop{false};
    std::atomic<int> saved{0};
    std::thread writer([&] {
        for (int m = first; !stop;) {
            try {
                nodes().exec(1, kSchool,
                             // IGNORE: a save tried again after its commit's
                             // answer was lost stores the student once.
                             {QStringLiteral("INSERT IGNORE INTO alumnos (matricula, apellidop, nombres, id_nivel, "
                                             "ciclo_escolar, tipo_insc, status, referencia) VALUES (%1, 'P', 'N', 1, "
                                             "'2026-2027', 'Inscripción', 'Activo', 'REF%1')")
                                  .arg(m)});
                ++saved;
                ++m;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
    work();
    stop = true;
    writer.join();
    return saved;
}

// Every node of the DIR up, one that an earlier test added and stopped too.
void everyNodeUp()
{
    if (!notSynced(nodes().nodeCount()).isEmpty()) nodes().startAll();
}

// Node `node`'s server's environment variable `name` (empty: not set).
QByteArray serverEnvironment(int node, const QByteArray& name)
{
    const std::vector<qint64> s = nodes().servers(node);
    if (s.size() != 1) return "(" + QByteArray::number(qulonglong(s.size())) + " servers)";
    QFile f(QStringLiteral("/proc/%1/environ").arg(s.at(0)));
    if (!f.open(QIODevice::ReadOnly)) return "(unreadable)";
    for (const QByteArray& v : f.readAll().split('\0'))
        if (v.startsWith(name + '=')) return v.mid(name.size() + 1);
    return {};
}

// A stopped DIR of four nodes started again, three times, while node 1 (the
// one it starts from, the donor it names) is busy: node 3 lost its saved
// state and needs the whole state from it, and a cashier's station writes on
// node 1 throughout, so each joiner has events to catch up. Every node is
// Synced after each start, each joiner took its state from a node that was
// Synced, the one it named (never one that had only just joined), and every
// node holds every student saved.
TEST_F(Cluster, AStoppedFourNodeDirStartsWholeWhileItsDonorIsBusy)
{
    while (nodes().nodeCount() < 4) nodes().addNode();
    everyNodeUp();
    int students = 0;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        nodes().stopAll();
        ASSERT_TRUE(QFile::remove(nodes().dir() + QStringLiteral("/node3/data/grastate.dat")));
        const std::map<int, qint64> logs = logSizes();
        TestCluster::ScriptRun start;
        const auto began = std::chrono::steady_clock::now();
        students +=
            writeOnNodeOneWhile(students + 1, [&] { start = nodes().run(QStringLiteral("start"), {}, 600000); });
        RecordProperty(
            "start_seconds_" + std::to_string(round),
            int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count()));
        ASSERT_TRUE(start.finished) << nodes().status().toStdString();
        EXPECT_EQ(start.exitCode, 0) << start.said.toStdString();
        EXPECT_TRUE(errorLog(3, logs.at(3)).contains(kWholeState)) << "node 3 did not receive the whole state";
        EXPECT_EQ(servedAmiss(logs), QStringList{});
        EXPECT_EQ(notSynced(nodes().nodeCount()), QStringList{}) << start.said.toStdString();
        nodes().settle();
        const QString one = selectRows(QStringLiteral("SELECT COUNT(*), SUM(matricula) FROM alumnos")).value(0);
        EXPECT_EQ(one.section('|', 0, 0).toInt(), students);
        for (int node = 2; node <= nodes().nodeCount(); ++node)
            EXPECT_EQ(nodes().rows(node, kSchool, QStringLiteral("SELECT COUNT(*), SUM(matricula) FROM alumnos")),
                      QStringList{one})
                << "node " << node;
        if (HasFatalFailure()) return;
    }
    nodes().stop(4);
}

// The operator's TMPDIR a mode-700 folder of their own (what libpam-tmpdir
// gives root), closed to the nodes' account: a node that lost its saved
// state comes back by a whole transfer all the same, by `restart` and by a
// `start` of the stopped DIR, the transfer's temporary files in the nodes'
// own folders; no node's server gets the caller's TMPDIR.
TEST_F(Cluster, AWholeTransferWorksWhenTheCallersTmpdirIsPrivate)
{
    everyNodeUp();
    addStudents(1, 3, 1);
    nodes().settle();
    const QTemporaryDir privateTmp(QStringLiteral("/tmp/nubra-private-XXXXXX"));
    ASSERT_TRUE(privateTmp.isValid());
    ASSERT_EQ(QFileInfo(privateTmp.path()).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ExeGroup),
              QFile::Permissions());
    QProcessEnvironment env;
    env.insert(QStringLiteral("TMPDIR"), privateTmp.path());
    struct Case {
        const char* name;
        QString command;
        QStringList args;
    };
    for (const Case& c : {Case{"restart", QStringLiteral("restart"), {QStringLiteral("3")}},
                          Case{"start of the stopped DIR", QStringLiteral("start"), {}}}) {
        SCOPED_TRACE(c.name);
        if (c.command == QLatin1String("restart"))
            nodes().stop(3);
        else
            nodes().stopAll();
        ASSERT_TRUE(QFile::remove(nodes().dir() + QStringLiteral("/node3/data/grastate.dat")));
        const qint64 logAt = errorLogSize(3);
        const TestCluster::ScriptRun r = nodes().run(c.command, c.args, 600000, env);
        const QByteArray log = errorLog(3, logAt);
        EXPECT_EQ(r.exitCode, 0) << r.said.toStdString();
        EXPECT_TRUE(log.contains(kWholeState));
        EXPECT_FALSE(log.contains("Permission denied")) << log.right(2000).toStdString();
        EXPECT_EQ(wholeness(3), QStringList{}) << nodes().status().toStdString();
        for (int node = 1; node <= TestCluster::kNodes; ++node)
            EXPECT_EQ(serverEnvironment(node, "TMPDIR"),
                      QFile::encodeName(
                          QFileInfo(nodes().dir() + QStringLiteral("/node%1/tmp").arg(node)).canonicalFilePath()))
                << "node " << node;
        if (HasFatalFailure()) return;
    }
}

// A node whose IST port (picked free when the node was made) another process
// took meanwhile: its restart picks another one, says so, and the node
// catches up by IST on it.
TEST_F(Cluster, ARestartWhoseIstPortIsTakenPicksAnotherAndSaysSo)
{
    everyNodeUp();
    addStudents(1, 2, 1);
    nodes().settle();
    nodes().stop(3);
    addStudents(3, 6, 1);
    const auto line = [] {
        QFile f(nodes().dir() + QStringLiteral("/ports"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n').value(2) : QString();
    };
    const QString before = line();
    const int ist = before.section(' ', 2, 2).toInt();
    ASSERT_GT(ist, 0) << before.toStdString();
    // The other process: a listener on that port.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(other, 0);
    // (Past the TIME_WAIT of node 3's last transfer on it.)
    const int on = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(ist));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(other, 4), 0);
    const qint64 logAt = errorLogSize(3);
    const TestCluster::ScriptRun r = nodes().run(QStringLiteral("restart"), {QStringLiteral("3")}, 300000);
    ::close(other);
    EXPECT_EQ(r.exitCode, 0) << r.said.toStdString();
    EXPECT_TRUE(r.said.contains(QStringLiteral("another process holds the IST port"))) << r.said.toStdString();
    const QString after = line();
    EXPECT_NE(after.section(' ', 2, 2).toInt(), ist) << after.toStdString();
    EXPECT_EQ(after.section(' ', 0, 1), before.section(' ', 0, 1));
    EXPECT_FALSE(errorLog(3, logAt).contains(kWholeState)) << "node 3 did not catch up by IST";
    EXPECT_EQ(wholeness(6), QStringList{}) << nodes().status().toStdString();
}

// A start that cannot work (no socat for the state transfers on the PATH)
// says so before it makes a node, and the test cluster whose start failed
// leaves no folder behind: a test binary run that way fails, saying why.
TEST(ClusterScript, AStartThatCannotWorkSaysWhyAndLeavesNoFolder)
{
    if (!qEnvironmentVariableIsEmpty("NUBRA_CLUSTER_CHILD")) GTEST_SKIP() << "the child run";
    // A PATH of everything but socat.
    const QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // (The nodes' account runs programs of it too.)
    ASSERT_TRUE(QFile::setPermissions(bin.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                      | QFile::ExeOther));
    for (const QString& dir : {QStringLiteral("/usr/bin"), QStringLiteral("/bin")})
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::System))
            if (f.fileName() != QLatin1String("socat") && !QFileInfo::exists(bin.filePath(f.fileName())))
                QFile::link(f.absoluteFilePath(), bin.filePath(f.fileName()));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/usr/sbin:/sbin"));
    env.insert(QStringLiteral("NUBRA_CLUSTER_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Cluster.ThePasswordOfTheFileLogsInOnEveryNode")});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString said = QString::fromUtf8(child.readAllStandardError() + child.readAllStandardOutput());
    EXPECT_NE(child.exitCode(), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("cannot work: socat not found"))) << said.toStdString();
    const QStringList left =
        QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("nubra-test-%1-cluster*").arg(pid)}, QDir::AllEntries);
    EXPECT_EQ(left, QStringList{}) << said.toStdString();
}

} // namespace
