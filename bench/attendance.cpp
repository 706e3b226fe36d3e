// Attendance and clock records, on a private database server as the tests use:
//  1. the clock viewer's statement for one student and one month over an
//     asistencia_movtos of 1,000,000 records of 3,000 clock numbers (median of
//     100), against the same statement on a table that holds only that
//     student's records;
//  2. one month's attendance lists of a school of 3,000 students in 80 groups,
//     each saved as the screen saves it (total, median per list, statements per
//     list), against one multi-row insert of the same 3,000 rows.
//
// Run: build/bench/bench_attendance [records] [students]
#include "academics/clock_records.h"
#include "academics/monthly_attendance.h"
#include "platform/db/query.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double clockView(db::Connection& c)
{
    db::Query q(c);
    std::vector<double> t;
    size_t found = 0;
    for (int i = 0; i < 100; ++i) {
        const Clock::time_point a = Clock::now();
        found = academics::clock_records::consulta(q, QStringLiteral("42"), QDate(2026, 3, 1), QDate(2026, 3, 31))
                    .records.size();
        t.push_back(ms(Clock::now() - a));
    }
    std::printf("    %zu records found; ", found);
    return median(t);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::max(3000, atoi(argv[1])) : 1000000;
    const int students = argc > 2 ? std::max(80, atoi(argv[2])) : 3000;
    auto& server = testsupport::TestServer::instance();
    server.sql(QStringLiteral("SET GLOBAL max_allowed_packet = 268435456"));

    // 1. Clock records: clock number k has one record a day from 2026-01-01.
    server.resetData();
    server.sql(
        QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, nombres, folio_reloj_checador) "
            "SELECT seq, 'ALUMNO', CONCAT('NUMERO ', seq), CONCAT('C', LPAD(seq, 4, '0')) FROM seq_1_to_3000;"
            "INSERT INTO asistencia_movtos (idchecador, entrada, salida) "
            "SELECT CONCAT('C', LPAD(1 + seq %% 3000, 4, '0')), "
            "TIMESTAMP('2026-01-01' + INTERVAL (seq DIV 3000) DAY, '07:00:00') + INTERVAL (seq %% 37) MINUTE, "
            "TIMESTAMP('2026-01-01' + INTERVAL (seq DIV 3000) DAY, '14:00:00') FROM seq_0_to_%1;"
            "ANALYZE TABLE asistencia_movtos;"
            "CREATE DATABASE IF NOT EXISTS solo_reloj;"
            "CREATE TABLE solo_reloj.alumnos LIKE alumnos;"
            "CREATE TABLE solo_reloj.asistencia_movtos LIKE asistencia_movtos;"
            "INSERT INTO solo_reloj.alumnos (matricula, apellidop, nombres, folio_reloj_checador) "
            "SELECT matricula, apellidop, nombres, folio_reloj_checador FROM alumnos WHERE matricula = 42;"
            "INSERT INTO solo_reloj.asistencia_movtos SELECT * FROM asistencia_movtos WHERE idchecador = 'C0042';")
            .arg(records - 1)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
        QStringLiteral("aulario_TST"));
    // The program's account reaches only the group's databases: this one is the bench's own.
    server.sql(QStringLiteral("GRANT ALL ON solo_reloj.* TO '%1'@'127.0.0.1'").arg(server.user()));
    db::Connection large(QStringLiteral("grande"), db::OnLostConnection::Report);
    large.setParams(server.params(QStringLiteral("aulario_TST")));
    db::Connection solo(QStringLiteral("solo"), db::OnLostConnection::Report);
    solo.setParams(server.params(QStringLiteral("solo_reloj")));
    std::printf("clock records of one student in March 2026 (median of 100):\n");
    const double g = clockView(large);
    std::printf("%d records over 3,000 clock numbers: %.3f ms\n", records, g);
    const double s = clockView(solo);
    std::printf("only the student's records: %.3f ms\n", s);
    std::printf("  ratio %.2f (target within 3x)\n", g / s);
    server.sql(QStringLiteral("DROP DATABASE solo_reloj"));

    // 2. Attendance lists: `students` students in 80 groups, one month saved list by list.
    server.resetData();
    server.sql(
        QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, id_grupo) "
                       "SELECT seq, 'ALUMNO', CONCAT('NUMERO ', seq), 1, 1 + (seq - 1) %% 8, 1 + (seq - 1) %% 80 "
                       "FROM seq_1_to_%1")
            .arg(students)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
        QStringLiteral("aulario_TST"));
    std::vector<std::vector<academics::attendance::Row>> lists(80);
    std::vector<academics::attendance::Row> all;
    {
        db::Query q(large);
        q.sql(QStringLiteral("SELECT matricula, id_nivel, id_grado, id_grupo FROM alumnos ORDER BY matricula")).open();
        for (; !q.eof(); q.next()) {
            academics::attendance::Row f;
            f.matricula = q.field("matricula").str();
            for (int k = 1; k < 24; ++k) f.marks[size_t(k)] = (k + q.recNo()) % 9 ? 1 : 0;
            f.id_nivel = q.field("id_nivel").str();
            f.id_grado = q.field("id_grado").str();
            f.id_grupo = q.field("id_grupo").str();
            lists[size_t(q.field("id_grupo").integer() - 1)].push_back(f);
            all.push_back(f);
        }
    }
    std::vector<double> byList;
    const uint64_t before = db::Connection::statementsSent();
    const Clock::time_point t0 = Clock::now();
    for (const auto& l : lists) {
        const Clock::time_point a = Clock::now();
        academics::attendance::saveList(
            large, {l[0].id_grado, l[0].id_grupo, QStringLiteral("Septiembre"), QStringLiteral("2026-2027")}, l);
        byList.push_back(ms(Clock::now() - a));
    }
    const double total = ms(Clock::now() - t0);
    const double statements = double(db::Connection::statementsSent() - before) / 80;
    // The limit: the same rows as one plain multi-row insert (values are the bench's own numbers).
    QString sql = QStringLiteral("INSERT INTO asistencia_mes (id_alumno, ")
                  + academics::attendance::columns().join(u',')
                  + QStringLiteral(", id_nivel, id_grado, id_grupo, mes, ciclo) VALUES ");
    for (size_t i = 0; i < all.size(); ++i) {
        const academics::attendance::Row& f = all[i];
        QStringList v{f.matricula};
        for (int m : f.marks) v << QString::number(m);
        v << f.id_nivel << f.id_grado << f.id_grupo << QStringLiteral("'Octubre'") << QStringLiteral("'2026-2027'");
        sql += (i ? QStringLiteral(",(") : QStringLiteral("(")) + v.join(u',') + u')';
    }
    db::Query q(large);
    const Clock::time_point l0 = Clock::now();
    {
        db::Transaction tx(large);
        q.sql(sql).exec();
        tx.commit();
    }
    const double limitMs = ms(Clock::now() - l0);
    std::printf("attendance of %d students in 80 lists: total %.0f ms; median per list %.2f ms; "
                "statements per list %.1f\n",
                students, total, median(byList), statements);
    std::printf("one multi-row insert of the same %zu rows: %.0f ms; ratio %.2f (target within 3x)\n", all.size(),
                limitMs, total / limitMs);
    return 0;
}
