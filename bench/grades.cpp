// Grades: for every student of a school, what the grade capture does with one
// student (load him, list his group's subjects or read his saved grades, fill
// the bimesters, compute the averages, save the set in one transaction),
// timed per student; then, against the limit, the same rows written by one
// multi-row insert in one transaction, and, as the floor of any save of one
// student at a time, each student's rows by one text insert committed on its
// own. Prints the median per student, the total (and its reads and saves),
// the statements per student (with 12 and with 24 subjects) and the ratios.
// Starts its own private database server, as the tests do.
//
// Every phase reports its statements and peak resident memory.
//
// Run: build/bench/bench_grades [students] [subjects] ("quick": 300 students)
#include "academics/grade_capture.h"
#include "academics/grade_rules.h"
#include "memoria.h"
#include "platform/db/query.h"
#include "platform/db/statements.h"
#include "support/test_server.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace academics::grading;

namespace {

const QString kCycle = QStringLiteral("2026-2027");
const QString kSchool = QStringLiteral("aulario_TST");

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// `students` students in groups of 30 of one bimester-scale level; each group
// has `subjects` subjects (a quarter complementary), each assigned to a teacher.
void buildSchool(int students, int subjects)
{
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    const int groups = (students + 29) / 30;
    server.sql(QStringLiteral(
                   "INSERT INTO niveles (idniveles, descripcion, semestral, calf) VALUES (1, 'PRIMARIA', '0', '6');"
                   "INSERT INTO grados (idgrados, descripcion, clave_nivel) VALUES (1, 'PRIMERO', 1);"
                   "INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT seq, CONCAT('G', seq), 1 FROM seq_1_to_%1;"
                   "INSERT INTO materias (idmaterias, materia, clave_grado, tipo) "
                   "SELECT seq, CONCAT('MATERIA ', seq), 1, IF(seq %% 4 = 0, '0', '1') FROM seq_1_to_%2;"
                   "INSERT INTO relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar) "
                   "SELECT m.seq, g.seq, m.seq, '%3' FROM seq_1_to_%1 g, seq_1_to_%2 m;"
                   "INSERT INTO alumnos (matricula, apellidop, nombres, id_nivel, id_grado, id_grupo, status) "
                   "SELECT seq, 'ALUMNO', CONCAT('NUMERO ', seq), 1, 1, 1 + (seq - 1) DIV 30, 'Activo' "
                   "FROM seq_1_to_%4;")
                   .arg(groups)
                   .arg(subjects)
                   .arg(kCycle)
                   .arg(students)
                   .replace(QStringLiteral("%%"), QStringLiteral("%")),
               kSchool);
}

struct Run {
    std::vector<double> perStudent;
    double totalMs = 0;
    double readsMs = 0, savedMs = 0; // the screen's reads; the saves
    double statementsPerStudent = 0;
    int rowsSaved = 0;
};

// Every student once, as the screen does it.
Run capture(db::Connection& c, int students)
{
    db::Query q(c);
    Run r;
    const uint64_t before = db::Connection::statementsSent();
    const Clock::time_point t0 = Clock::now();
    for (int m = 1; m <= students; ++m) {
        const Clock::time_point a = Clock::now();
        const auto al = readStudent(q, QString::number(m));
        Rows g = readSavedGrades(q, al->matricula, kCycle);
        if (g.isBlank()) g = subjectList(q, al->groupId, kCycle);
        r.readsMs += ms(Clock::now() - a);
        int k = 0;
        for (QStringList& f : g.official) {
            f[kDiagnosticColumn] = Hundredths::fromCount(700 + (m + k) % 300).content();
            for (int b = kTerm1Column; b < kTerm1Column + 3; ++b)
                f[b] = Hundredths::fromCount(500 + (m * 7 + k * 13 + b) % 501).content();
            ++k;
        }
        for (QStringList& f : g.supplementary) f[kDiagnosticColumn] = QStringLiteral("9.00");
        recomputeAverages(g.official);
        const Averages p = averages(g.official);
        (void)p;
        const Clock::time_point s = Clock::now();
        saveGrades(c, *al, kCycle, g);
        r.savedMs += ms(Clock::now() - s);
        r.rowsSaved += int(g.official.size() + g.supplementary.size());
        r.perStudent.push_back(ms(Clock::now() - a));
    }
    r.totalMs = ms(Clock::now() - t0);
    r.statementsPerStudent = double(db::Connection::statementsSent() - before) / students;
    return r;
}

QString literal(const QString& s)
{
    QString t = s;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

struct Ceiling {
    double single = 0, batched = 0;
    double perStudent = 0; // one transaction per student, as the screen saves
};

// The limits: the saved rows, read back, rewritten in one transaction by one
// multi-row insert, then by inserts of 1,000 rows (plain text either way).
Ceiling ceiling(db::Connection& c)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT * FROM captura_calificaciones ORDER BY matricula, CAST(orden AS UNSIGNED)")).open();
    QStringList cols;
    for (int i = 0; i < q.columnCount(); ++i) cols << QLatin1Char('`') + q.columnName(i) + QLatin1Char('`');
    const QString head = QStringLiteral("INSERT INTO captura_calificaciones (%1) VALUES ").arg(cols.join(u','));
    QStringList values;
    std::vector<qsizetype> studentStart; // where each student's rows start
    QString previous;
    for (; !q.eof(); q.next()) {
        if (q.field("matricula").str() != previous) {
            previous = q.field("matricula").str();
            studentStart.push_back(values.size());
        }
        QStringList v;
        for (int i = 0; i < q.columnCount(); ++i) v << literal(q.field(i).str());
        values << QLatin1Char('(') + v.join(u',') + QLatin1Char(')');
    }
    q.close();
    auto write = [&](qsizetype perStatement) {
        q.sql(QStringLiteral("DELETE FROM captura_calificaciones")).exec();
        const Clock::time_point t0 = Clock::now();
        db::Transaction tx(c);
        for (qsizetype since = 0; since < values.size(); since += perStatement)
            q.sql(head + values.mid(since, perStatement).join(u',')).exec();
        tx.commit();
        return ms(Clock::now() - t0);
    };
    Ceiling l;
    l.single = write(values.size());
    l.batched = write(1000);
    // What no save of one student at a time gets under: each student's rows
    // by one text insert, committed on its own.
    q.sql(QStringLiteral("DELETE FROM captura_calificaciones")).exec();
    studentStart.push_back(values.size());
    const Clock::time_point t0 = Clock::now();
    for (size_t i = 0; i + 1 < studentStart.size(); ++i) {
        db::Transaction tx(c);
        q.sql(head + values.mid(studentStart[i], studentStart[i + 1] - studentStart[i]).join(u',')).exec();
        tx.commit();
    }
    l.perStudent = ms(Clock::now() - t0);
    return l;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && QByteArray(argv[1]) == "quick";
    const int students = quick ? 300 : argc > 1 ? std::max(1, atoi(argv[1])) : 3000;
    bench::printLoad("at the start");
    const int subjects = argc > 2 ? std::max(1, atoi(argv[2])) : 12;

    auto& server = testsupport::TestServer::instance();
    server.sql(QStringLiteral("SET GLOBAL max_allowed_packet = 268435456"));
    buildSchool(students, subjects);
    db::Connection c(QStringLiteral("captura"), db::OnLostConnection::Report);
    c.setParams(server.params(kSchool));

    bench::resetPeak();
    const uint64_t v0 = db::roundTrips();
    const Run r = capture(c, students);
    const double tripsPerStudent = double(db::roundTrips() - v0) / students;
    std::printf("grades of %d students x %d subjects (%d rows):\n", students, subjects, r.rowsSaved);
    std::printf("  per student: median %.2f ms; total %.0f ms (reads %.0f ms, saves %.0f ms); statements per student "
                "%.1f, round trips %.1f; peak resident %.0f MB\n",
                median(r.perStudent), r.totalMs, r.readsMs, r.savedMs, r.statementsPerStudent, tripsPerStudent,
                bench::peakMb());
    const Run again = capture(c, std::min(students, 300));
    std::printf("  again over saved grades (300 students): median %.2f ms; statements per student %.1f\n",
                median(again.perStudent), again.statementsPerStudent);
    bench::resetPeak();
    const Ceiling ceil = ceiling(c);
    std::printf("  limit, the same %d rows in one transaction: one insert %.0f ms, inserts of 1,000 rows %.0f ms; "
                "total / best = %.1f (target <= 3); peak resident %.0f MB\n",
                r.rowsSaved, ceil.single, ceil.batched, r.totalMs / std::min(ceil.single, ceil.batched),
                bench::peakMb());
    std::printf("  floor of saving student by student: each student's rows by one text insert in a transaction of "
                "its own, %.0f ms (saves / floor = %.1f)\n",
                ceil.perStudent, r.savedMs / ceil.perStudent);

    buildSchool(300, subjects * 2);
    const Run twice = capture(c, 300);
    std::printf("  %d subjects (300 students): median %.2f ms; statements per student %.1f\n", subjects * 2,
                median(twice.perStudent), twice.statementsPerStudent);
    bench::printLoad("at the end");
    return 0;
}
