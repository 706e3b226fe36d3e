// Charge generation of one cycle for 3,000 students of one level: for each
// student the charges are generated from the level's fee plan (pure rules) and
// saved into the ledger in one transaction (student row locked, existence test,
// one multi-row insert, enrolment history marked). Prints the median and 90th
// percentile time per student, the total, and the statements sent to the server
// per student (db::Connection::statementsSent()). Starts its own private
// database server, as the tests do.
//
// Run: build/bench/bench_charge_generation [students]
#include "billing/charge_generation.h"
#include "platform/db/query.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// The SQL in prepara() writes the same cycle as plain text, so change both together; otherwise the
// charges are generated for a cycle that the students, plan and history rows do not have.
const QString kCycle = QStringLiteral("2026-2027");

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Level 1: enrolment, insurance, internet, raffle and ten monthly fees.
std::vector<billing::ChargePlanRow> prepara(int students)
{
    auto& server = testsupport::TestServer::instance();
    // All the set-up goes into one script, sent once at the end of the function. SET NAMES comes
    // first so that the accented names that follow are read as UTF-8.
    QString sql = QStringLiteral(
        "SET NAMES utf8mb4;\n"
        "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');\n"
        "INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (1, 'PRIMERO', 1, '1', '1');\n");
    // The name holds UTF-8 bytes and is decoded with fromUtf8 at each use; the price is in whole
    // currency units, as Money::fromUnits takes it.
    struct Concept {
        const char* name;
        const char* date;
        int price;
    };
    const Concept feeConcepts[] = {
        {"INSCRIPCIÓN", "2026-08-15", 3000},
        {"SEGURO", "2026-08-20", 400},
        {"INTERNET", "2026-09-01", 300},
        {"SORTEO", "2026-10-01", 200},
        {"MENSUALIDAD SEPTIEMBRE", "2026-09-05", 2500},
        {"MENSUALIDAD OCTUBRE", "2026-10-05", 2500},
        {"MENSUALIDAD NOVIEMBRE", "2026-11-05", 2500},
        {"MENSUALIDAD DICIEMBRE", "2026-12-05", 2500},
        {"MENSUALIDAD ENERO", "2027-01-05", 2500},
        {"MENSUALIDAD FEBRERO", "2027-02-05", 2500},
        {"MENSUALIDAD MARZO", "2027-03-05", 2500},
        {"MENSUALIDAD ABRIL", "2027-04-05", 2500},
        {"MENSUALIDAD MAYO", "2027-05-05", 2500},
        {"MENSUALIDAD JUNIO", "2027-06-05", 2500},
    };
    std::vector<billing::ChargePlanRow> plan;
    int id = 0;
    for (const Concept& c : feeConcepts) {
        // Raised before use, so the ids run from 1 to 14 in list order, and one id ties together
        // the concept, its level row and its plan row.
        ++id;
        sql += QStringLiteral(
                   "INSERT INTO cuotas_concepto (id, concepto, frecuencia_de_pago) VALUES (%1, '%2', 'Mensual');\n")
                   .arg(id)
                   .arg(QString::fromUtf8(c.name));
        sql += QStringLiteral(
                   "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, "
                   "fecha_pago, recargo, ciclo_actual) VALUES (%1, 1, 'SI', %2, '%3', 1, '2026-2027');\n")
                   .arg(id)
                   .arg(c.price)
                   .arg(QString::fromLatin1(c.date));
        // The plan is built beside the SQL and not read back from the tables, so a change to a
        // price, date or flag must be made in both places.
        plan.push_back({id, QString::fromUtf8(c.name), QStringLiteral("SI"), platform::Money::fromUnits(c.price),
                        QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate), true, std::nullopt});
    }
    QStringList studentList, history;
    // The number m is the student's matricula, and main() walks the same range when it saves. At
    // least one student is needed, because an INSERT with an empty VALUES list is a syntax error.
    for (int m = 1; m <= students; ++m) {
        studentList
            << QStringLiteral("(%1, 'ALUMNO', 'NUMERO %1', 1, 1, '2026-2027', 'Inscripción', 'Activo', '1')").arg(m);
        // Some enrol late, in the second half of September.
        history << QStringLiteral("(%1, 'Inscripción', '%2', '2026-2027', '0')")
                       .arg(m)
                       .arg(m % 4 == 0 ? QStringLiteral("2026-09-%1").arg(16 + m % 10) : QStringLiteral("2026-08-01"));
    }
    // One multi-row insert for all the students, placed before the history rows that refer to them
    // by matricula.
    sql += QStringLiteral("INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, ciclo_escolar, "
                          "tipo_insc, status, sorteo) VALUES ")
           + studentList.join(QLatin1Char(',')) + QStringLiteral(";\n");
    sql += QStringLiteral(
               "INSERT INTO historial_insc (matricula_alumno, status, fecha, ciclo_escolar, cuota_generada) VALUES ")
           + history.join(QLatin1Char(',')) + QStringLiteral(";\n");
    server.sql(sql, QStringLiteral("aulario_TST"));
    return plan;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower bound turns that into one student.
    // The bound also keeps the sample lists from being empty, which pct() relies on.
    const int students = argc > 1 ? std::max(1, atoi(argv[1])) : 3000;

    auto& server = testsupport::TestServer::instance();
    const std::vector<billing::ChargePlanRow> plan = prepara(students);

    db::Connection conn(QStringLiteral("bench"), db::OnLostConnection::Report);
    conn.setParams(server.params(QStringLiteral("aulario_TST")));
    // Opened before the statement counter is first read, so that nothing sent while connecting is
    // counted against the students.
    conn.open();

    // One student record serves the whole run; only the matricula and the enrolment date change
    // from one turn to the next.
    billing::StudentForCharges student;
    student.nivel = 1;
    student.grado = QStringLiteral("PRIMERO");
    student.correo = true;
    student.status = QStringLiteral("Activo");
    student.tipo_insc = QStringLiteral("Inscripción");
    student.sorteo = QStringLiteral("1");

    std::vector<double> perStudent, generateOnly;
    perStudent.reserve(size_t(students));
    size_t charges = 0;
    const uint64_t sent0 = db::Connection::statementsSent();
    const Clock::time_point t0 = Clock::now();
    for (int m = 1; m <= students; ++m) {
        // Must follow the same rule as the history rows in prepara(): student 8 enrols on 16 + 8 =
        // 24 September, student 20 on the 16th, student 7 on 1 August.
        const QDate enrolled = m % 4 == 0 ? QDate(2026, 9, 16 + m % 10) : QDate(2026, 8, 1);
        const Clock::time_point s0 = Clock::now();
        const billing::Generation g = billing::generateCharges(student, kCycle, enrolled, plan, QStringLiteral("DGB"));
        const Clock::time_point s1 = Clock::now();
        // The first save that does not end in Saved stops the benchmark with exit code 1, because
        // the figures per student would no longer cover the same work.
        if (billing::saveGeneratedCharges(conn, m, kCycle, g.charges) != billing::SaveResult::Saved) {
            std::fprintf(stderr, "student %d was not saved\n", m);
            return 1;
        }
        const Clock::time_point s2 = Clock::now();
        generateOnly.push_back(ms(s1 - s0));
        perStudent.push_back(ms(s2 - s0));
        charges += g.charges.size();
    }
    // Time and statements are both taken before the COUNT query below, so that the check does not
    // enter the figures.
    const double total = ms(Clock::now() - t0);
    const uint64_t sent = db::Connection::statementsSent() - sent0;

    db::Query q(conn);
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM movimientos_edocuenta")).open();
    // Takes the list by value, so sorting leaves the caller's order alone. With 3,000 times, p =
    // 0.5 picks index 1500 and p = 0.9 index 2700; the min keeps p = 1 inside the list.
    const auto pct = [](std::vector<double> v, double p) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    };
    std::printf("students                  %d\n", students);
    std::printf("charges written           %zu (ledger rows %lld)\n", charges, q.field("n").integer());
    std::printf("generate+save, median     %.3f ms per student\n", pct(perStudent, 0.5));
    std::printf("generate+save, p90        %.3f ms per student\n", pct(perStudent, 0.9));
    std::printf("generate only, median     %.4f ms per student\n", pct(generateOnly, 0.5));
    std::printf("total                     %.1f s\n", total / 1000.0);
    std::printf("statements per student    %.2f\n", double(sent) / double(students));
    return 0;
}
