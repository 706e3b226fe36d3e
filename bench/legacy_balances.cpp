// Legacy balance import: a file of N charge rows (default 10,000) of 2,000
// students read, mapped, checked against the ledger and stored, then the same
// file stored again (nothing to add); against a plain multi-row insert of the
// same rows in one transaction. Prints times, the ratio and the statements
// sent. Starts its own private database server, as the tests do.
//
// Run: build/bench/bench_legacy_balances [rows]
#include "billing/balance_import.h"
#include "platform/db/query.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Builds the input text in memory, one pipe-separated charge per line. Rows go round the 2,000
// students before the month moves on, so the default 10,000 rows give each student five charges,
// in months 1 to 5.
QByteArray dataFile(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const int student = 1 + i % 2000, mes = 1 + (i / 2000) % 12;
        // Row i = 4321 gives student L322, month 03 and amount 1,821.50. The row number goes into
        // the concept, so no two rows are alike, and the amount carries a thousands comma that the
        // reader has to accept. From row 16,000 on, months 9 to 12 are written as 08.
        out += QStringLiteral("L%1|PREVA|COLEGIATURA MES %2|2013-2014|2014-%3-01|1,%4.50|2014-%3-05|1|0\n")
                   .arg(student)
                   .arg(i)
                   .arg(mes > 8 ? 8 : mes, 2, 10, QLatin1Char('0'))
                   .arg(100 + i % 900)
                   .toUtf8();
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number, zero or a negative count becomes one row.
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    auto& server = testsupport::TestServer::instance();
    // The old references L1 to L2000 match the first column that dataFile writes; changing the
    // number of students means changing both places.
    server.sql(QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, status, referencia_antigua) "
                              "SELECT seq, 'ALUMNO', 'X', 'Activo', CONCAT('L', seq) FROM seq_1_to_2000;"),
               QStringLiteral("aulario_TST"));
    db::Connection conn(QStringLiteral("bench"), db::OnLostConnection::Report);
    conn.setParams(server.params(QStringLiteral("aulario_TST")));
    const QByteArray bytes = dataFile(n);
    billing::ImportOptions o;

    // The counter is a running total, so only differences count: s1 - s0 covers mapping and the
    // first store, s2 - s1 the repeat alone.
    const uint64_t s0 = db::Connection::statementsSent();
    const Clock::time_point t0 = Clock::now();
    const billing::BalanceReading l = billing::readBalanceFile(bytes, o, text::Encoding::Windows1252);
    const Clock::time_point t1 = Clock::now();
    QString shortfall;
    const auto m = billing::mapReferences(conn, l.rows, &shortfall);
    const Clock::time_point t2 = Clock::now();
    const int saved = billing::saveImportedCharges(conn, l.rows, *m);
    const Clock::time_point t3 = Clock::now();
    const uint64_t s1 = db::Connection::statementsSent();
    const int again = billing::saveImportedCharges(conn, l.rows, *m);
    const Clock::time_point t4 = Clock::now();
    const uint64_t s2 = db::Connection::statementsSent();

    // The same rows by a plain multi-row insert, 1,000 per statement, one transaction.
    db::Query q(conn);
    // Empties the ledger before the clock starts, so the plain insert does not run on top of the
    // imported rows.
    q.sql(QStringLiteral("DELETE FROM movimientos_edocuenta")).exec();
    const Clock::time_point b0 = Clock::now();
    {
        db::Transaction tx(conn);
        for (size_t since = 0; since < l.rows.size(); since += 1000) {
            const size_t upTo = std::min(l.rows.size(), since + 1000);
            QStringList values;
            // Placeholder numbers restart in every statement: row 1005 binds as :m5. The amount :a
            // fills both the charge and its outstanding difference, as nothing has been paid yet.
            for (size_t j = since; j < upTo; ++j)
                values << QStringLiteral("(:m%1, 'PREVA', :c%1, '2013-2014', :f%1, :a%1, :a%1, :x%1, 1, '0')")
                              .arg(j - since);
            q.sql(QStringLiteral(
                      "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, "
                      "ec_ciclo_escolar, ec_fecha, ec_cargo, diferencia, fecha_aux_recargos, cuota, status) VALUES ")
                  + values.join(QStringLiteral(", ")));
            for (size_t j = since; j < upTo; ++j) {
                const QString p = QString::number(j - since);
                q.param(QStringLiteral(":m") + p, (*m)[j]).param(QStringLiteral(":c") + p, l.rows[j].gridCells[2]);
                q.param(QStringLiteral(":f") + p, l.rows[j].fecha).param(QStringLiteral(":a") + p, l.rows[j].monto);
                q.param(QStringLiteral(":x") + p, l.rows[j].auxDate);
            }
            q.exec();
        }
        tx.commit();
    }
    // Taken after the block closes, so the commit is included. The plain insert reuses the parsed
    // rows and mapped students, while the import's time also covers parsing and mapping.
    const double base = ms(Clock::now() - b0);
    const double import = ms(t3 - t0);
    std::printf("legacy import of %d rows: parse %.0f ms, map %.0f ms, check + store %.0f ms, total %.0f ms "
                "(%d stored, %llu statements)\n",
                n, ms(t1 - t0), ms(t2 - t1), ms(t3 - t2), import, saved, (unsigned long long)(s1 - s0));
    std::printf("same file again: %.0f ms (%d stored, %llu statements)\n", ms(t4 - t3), again,
                (unsigned long long)(s2 - s1));
    // Above 1 the import is the faster: 200 ms plain against 400 ms imported prints 0.50x.
    std::printf("plain multi-row insert of the same rows: %.0f ms; import speed relative to it: %.2fx\n", base,
                base / import);
    return 0;
}
