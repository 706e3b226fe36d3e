// The receipt counter, which every cashier waits for: a receipt holds it for
// one statement and its COMMIT, whatever it pays; the numbers stay gapless
// and each receipt's token tells its number, also when the save is run again
// after a deadlock and when several cashiers save at once. And a receipt's
// reads touch the student's open charges only, whatever his history.
#include "billing/receipts.h"
#include "platform/db/query.h"
#include "support/app_fixture.h"
#include "support/forced_deadlock.h"
#include "support/rows.h"
#include "support/school_db.h"
#include "support/surcharge_ledger.h"
#include "support/test_server.h"
#include <gtest/gtest.h>
#include <thread>

using namespace testsupport;

namespace {

constexpr int kStudents = 12;

class ReceiptCounter : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        // Students 1..12, each with five monthly fees of 1,500.00 due in order.
        schoolSql(QStringLiteral(
                      "INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 1);"
                      "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_grado, ciclo_escolar, status) "
                      "SELECT seq, 'LÓPEZ', 'PÉREZ', 'ANA', 3, '2026-2027', 'Activo' FROM seq_1_to_%1;"
                      "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                      "ec_grado, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) "
                      "SELECT a.seq, c.seq, CONCAT('MENSUALIDAD ', c.seq), '2026-2027', 3, "
                      "'2026-08-05' + INTERVAL c.seq MONTH, '2026-08-05' + INTERVAL c.seq MONTH, 1500, 1500, '0' "
                      "FROM seq_1_to_%1 a, seq_1_to_5 c ORDER BY a.seq, c.seq;")
                      .arg(kStudents),
                  Names::Utf8mb4);
        conn.setParams(schoolParams());
    }

    // Student m's first `n` open charges in due order, paid in full but the
    // last, paid `lastPart` (all of it when zero).
    billing::ReceiptData fees(qint64 m, int n, platform::Money lastPart = {})
    {
        billing::ReceiptData r{m, kCycle, QStringLiteral("REF 0001"), billing::ChargeKind::Fee, {}};
        const QStringList open = queryRows(
            conn, QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta "
                                 "WHERE ec_matricula = %1 AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' "
                                 "ORDER BY fecha_aux_recargos, ec_idconcepto, idmov LIMIT %2")
                      .arg(m)
                      .arg(n));
        for (int i = 0; i < open.size(); ++i) {
            const QStringList f = open[i].split(QLatin1Char('|'));
            const platform::Money due = *platform::Money::parse(f[3]);
            const platform::Money paid = i + 1 == open.size() && !lastPart.isZero() ? lastPart : due;
            r.lines.push_back({f[1], f[2], due, paid, f[0].toLongLong()});
        }
        return r;
    }

    // Whether every stored token names a receipt of the kind's rows, and how many.
    QString tokens()
    {
        return queryValue(conn, QStringLiteral("SELECT CONCAT(COUNT(*), '|', SUM(document = 0), '|', "
                                               "SUM(document NOT IN (SELECT recibo FROM recibos))) FROM save_tokens"));
    }

    db::Connection conn{QStringLiteral("cajero"), db::OnLostConnection::Report};
};

// The statements one session sent while the server's general log was on, in
// order: each "command|text" (Query and Execute only, what the server runs).
QStringList loggedStatements(unsigned long session, const std::function<void()>& work)
{
    auto& s = TestServer::instance();
    s.sql(QStringLiteral("SET GLOBAL general_log = 0; SET GLOBAL log_output = 'TABLE'; TRUNCATE mysql.general_log;"
                         "SET GLOBAL general_log = 1;"));
    work();
    s.sql(QStringLiteral(
              "SET GLOBAL general_log = 0;"
              "CREATE TABLE registro_general (n INT AUTO_INCREMENT PRIMARY KEY, orden VARCHAR(64), texto MEDIUMTEXT);"
              "INSERT INTO registro_general (orden, texto) SELECT command_type, CONVERT(argument USING utf8mb4) "
              "FROM mysql.general_log WHERE thread_id = %1 AND command_type IN ('Query', 'Execute');"
              "TRUNCATE mysql.general_log;")
              .arg(session),
          kSchoolDb);
    db::Connection reader(QStringLiteral("lector"), db::OnLostConnection::Report);
    reader.setParams(schoolParams());
    const QStringList rows = queryRows(reader, QStringLiteral("SELECT orden, texto FROM registro_general ORDER BY n"));
    s.sql(QStringLiteral("DROP TABLE registro_general;"), kSchoolDb);
    return rows;
}

// The statements sent after the one that takes the receipt number, up to
// the COMMIT; {"no counter"} or {"no COMMIT"} when either is missing.
QStringList betweenCounterAndCommit(const QStringList& log)
{
    qsizetype i = 0;
    while (i < log.size() && !log[i].contains(QLatin1String("UPDATE docfolios SET folio"))) ++i;
    if (i == log.size()) return {QStringLiteral("no counter")};
    QStringList out;
    for (++i; i < log.size(); ++i) {
        if (log[i].section(QLatin1Char('|'), 1).trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
            return out;
        out << log[i];
    }
    return {QStringLiteral("no COMMIT")};
}

// A fee receipt of two charges (the second paid in part) and a sale of two
// other concepts, each saved on a session's first save and on a later one:
// between the statement that takes the number and the COMMIT the receipt
// sends one statement, and that statement writes all that carries the number.
TEST_F(ReceiptCounter, IsHeldForOneStatementBeforeTheCommit)
{
    struct Case {
        const char* name;
        std::function<billing::ReceiptData()> receipt;
    };
    const Case cases[] = {
        {"a fee receipt, first of the session", [&] { return fees(1, 2, platform::Money::fromUnits(700)); }},
        {"a fee receipt, a later one", [&] { return fees(2, 2, platform::Money::fromUnits(700)); }},
        {"a sale of two concepts",
         [&] {
             return billing::ReceiptData{3,
                                         kCycle,
                                         kCash,
                                         billing::ChargeKind::NotFee,
                                         {{QStringLiteral("4"), QStringLiteral("UNIFORME DE GALA ÑANDÚ"),
                                           platform::Money::fromUnits(800), platform::Money::fromUnits(800), 0},
                                          {QStringLiteral("5"), QStringLiteral("CREDENCIAL"),
                                           platform::Money::fromCents(5050), platform::Money::fromCents(5050), 0}}};
         }},
    };
    int number = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const billing::ReceiptData r = k.receipt();
        if (number == 1) conn.close(); // a new session: its first save reads the session's mark too
        (void)conn.handle();
        billing::SavedReceipt saved;
        const QStringList log = loggedStatements(conn.serverThreadId(), [&] { saved = billing::saveReceipt(conn, r); });
        ASSERT_EQ(saved.state, billing::SavedReceipt::State::Saved);
        EXPECT_EQ(saved.recibo, number);
        const QStringList held = betweenCounterAndCommit(log);
        EXPECT_LE(held.size(), 1) << held.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(held.value(0).section(QLatin1Char('|'), 1).left(18), QStringLiteral("CALL EscribeRecibo"));
        // What it wrote under the number: the lines, the payments, the token.
        EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT COUNT(*) FROM recibos WHERE recibo = %1").arg(number)), "2");
        EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT CONCAT(COUNT(*), '|', SUM(ec_abono)) FROM "
                                                  "movimientos_edocuenta WHERE num_recibo = %1")
                                       .arg(number)),
                  QStringLiteral("2|%1").arg(saved.total.plain()));
        EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT document FROM save_tokens WHERE token = '%1'").arg(r.token)),
                  QString::number(number));
        ++number;
    }
    // The sale's charges carry its number; the student's fees what was paid.
    EXPECT_EQ(queryRows(conn, QStringLiteral("SELECT ec_concepto, recibo_venta FROM movimientos_edocuenta WHERE "
                                             "ec_matricula = 3 AND ec_cargo <> 0 AND recibo_venta IS NOT NULL")),
              (QStringList{"UNIFORME DE GALA ÑANDÚ|3", "CREDENCIAL|3"}));
    EXPECT_EQ(queryRows(conn, QStringLiteral("SELECT r_concepto, r_abono FROM recibos WHERE recibo = 1 ORDER BY "
                                             "id_recibo")),
              (QStringList{"PAGO MENSUALIDAD 1|1500.00", "MENSUALIDAD 2|700.00"}));
    EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT folio FROM docfolios")), "4");
    EXPECT_EQ(tokens(), "3|0|0");
    EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
}

// The receipt ended by the server as a deadlock's victim once it holds its
// number (at its first receipt line) runs again whole under the same token:
// one receipt, the number the first try took, the token naming it.
TEST_F(ReceiptCounter, ADeadlockAfterTheNumberRunsTheReceiptAgainUnderItsNumber)
{
    const billing::ReceiptData r = fees(4, 2);
    billing::SavedReceipt saved;
    {
        ForcedDeadlock deadlock(kSchoolDb, QStringLiteral("recibos"), QStringLiteral("INSERT"));
        EXPECT_EQ(deadlock.around([&] { saved = billing::saveReceipt(conn, r); }), 1) << "the save met one deadlock";
    }
    EXPECT_EQ(saved.state, billing::SavedReceipt::State::Saved);
    EXPECT_EQ(saved.recibo, 1);
    EXPECT_EQ(queryRows(conn, QStringLiteral("SELECT recibo, r_abono FROM recibos")),
              (QStringList{"1|1500.00", "1|1500.00"}));
    EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT folio FROM docfolios")), "2");
    EXPECT_EQ(tokens(), "1|0|0");
    // Pressed again, the same receipt is found saved and writes nothing.
    EXPECT_EQ(billing::saveReceipt(conn, r).state, billing::SavedReceipt::State::AlreadySavedReceipt);
    EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT COUNT(*) FROM recibos")), "2");
    EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
}

// Six cashiers at once, two of them on the same students, each paying one or
// two charges a receipt: the numbers run on without a gap, every token names
// its receipt, and the ledger holds every payment once.
TEST_F(ReceiptCounter, CashiersAtOnceKeepTheNumbersGaplessAndTheLedgerWhole)
{
    constexpr int kCashiers = 6, kReceipts = 8;
    std::vector<int> saved(kCashiers), refused(kCashiers);
    std::vector<QString> failures(kCashiers);
    std::vector<std::thread> threads;
    for (int k = 0; k < kCashiers; ++k)
        threads.emplace_back([&, k] {
            db::Connection c(QStringLiteral("cajero%1").arg(k), db::OnLostConnection::Report);
            c.setParams(schoolParams());
            db::Query q(c);
            for (int i = 0; i < kReceipts; ++i) {
                // Cashiers k and k + 3 share students.
                const qint64 m = 1 + (k % 3) * 4 + i % 4;
                q.sql(QStringLiteral("SELECT idmov, ec_idconcepto, ec_concepto, diferencia FROM movimientos_edocuenta "
                                     "WHERE ec_matricula = :m AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C' "
                                     "ORDER BY fecha_aux_recargos, ec_idconcepto, idmov LIMIT :n"));
                q.param(":m", m).param(":n", qint64(1 + i % 2)).open();
                billing::ReceiptData r{m, kCycle, QStringLiteral("REF"), billing::ChargeKind::Fee, {}};
                for (; !q.eof(); q.next())
                    r.lines.push_back({q.field("ec_idconcepto").str(), q.field("ec_concepto").str(),
                                       q.field("diferencia").money(), q.field("diferencia").money(),
                                       q.field("idmov").integer()});
                q.close();
                if (r.lines.empty()) continue;
                try {
                    const billing::SavedReceipt g = billing::saveReceipt(c, r);
                    ++(g.state == billing::SavedReceipt::State::Saved ? saved : refused)[size_t(k)];
                } catch (const std::exception& e) {
                    failures[size_t(k)] = QString::fromUtf8(e.what());
                }
            }
        });
    for (std::thread& t : threads) t.join();
    int total = 0;
    for (int k = 0; k < kCashiers; ++k) {
        EXPECT_EQ(failures[size_t(k)], QString()) << k;
        total += saved[size_t(k)];
    }
    // A cashier whose charges the other one paid first is refused (ChargesChanged).
    EXPECT_GE(total, kCashiers * kReceipts / 2);
    EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT CONCAT(MIN(recibo), '|', MAX(recibo), '|', COUNT(DISTINCT "
                                              "recibo)) FROM recibos")),
              QStringLiteral("1|%1|%1").arg(total));
    EXPECT_EQ(queryValue(conn, QStringLiteral("SELECT folio FROM docfolios")), QString::number(1 + total));
    EXPECT_EQ(tokens(), QStringLiteral("%1|0|0").arg(total));
    // Each payment row is its receipt line's, and each charge was applied what its lines paid.
    EXPECT_EQ(
        queryValue(conn, QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta WHERE num_recibo IS NOT NULL")),
        queryValue(conn, QStringLiteral("SELECT COUNT(*) FROM recibos")));
    EXPECT_EQ(surchargeLedgerFaults(conn), QStringList{});
}

using OpenCharges = ReceiptCounter;

// Student 20 has paid 15 charges before (30 paid rows: the charges and their
// payments), student 21 nothing; each owes one more charge, due on the same
// day. A receipt of it reads as many rows for either (within 2): its reads
// and locks touch the open charges alone.
TEST_F(OpenCharges, AReceiptReadsAsManyRowsWhateverTheStudentsHistory)
{
    schoolSql(QStringLiteral(
                  "INSERT INTO alumnos (matricula, apellidop, nombres, id_grado, status) VALUES "
                  "(20, 'CON', 'HISTORIA', 3, 'Activo'), (21, 'SIN', 'HISTORIA', 3, 'Activo');"
                  "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                  "ec_fecha, fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) "
                  "SELECT 20, seq, CONCAT('MENSUALIDAD ', seq), '2025-2026', '2025-01-05' + INTERVAL seq MONTH, "
                  "'2025-01-05' + INTERVAL seq MONTH, 1500, 1500, 0, '0' FROM seq_1_to_15;"
                  "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                  "ec_fecha, fecha_aux_recargos, ec_abono, num_recibo, status) "
                  "SELECT 20, 'EFECTIVO', CONCAT('PAGO MENSUALIDAD ', seq), '2025-2026', '2025-01-06' + INTERVAL seq "
                  "MONTH, '2025-01-06' + INTERVAL seq MONTH, 1500, 900 + seq, '0' FROM seq_1_to_15;"
                  "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                  "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) "
                  "SELECT seq, '2', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', '2026-09-05', '2026-09-05', 1500, 1500, '0' "
                  "FROM seq_20_to_21;"),
              Names::Utf8mb4);
    // The session's first save reads the session's mark besides: made before.
    ASSERT_EQ(billing::saveReceipt(conn, fees(1, 1)).state, billing::SavedReceipt::State::Saved);
    qint64 read[2] = {0, 0};
    for (int m : {20, 21}) {
        const billing::ReceiptData r = fees(m, 1);
        ASSERT_EQ(r.lines.size(), 1u);
        const qint64 before = handlerReads(conn);
        EXPECT_EQ(billing::saveReceipt(conn, r).state, billing::SavedReceipt::State::Saved);
        read[m - 20] = handlerReads(conn) - before;
    }
    RecordProperty("rows_read_with_history", std::to_string(read[0]));
    RecordProperty("rows_read_without", std::to_string(read[1]));
    EXPECT_LE(std::abs(read[0] - read[1]), 2) << "with 30 paid rows " << read[0] << ", with none " << read[1];
}

} // namespace
