// Timetables: every group's timetable save (saveTimetable: group and teacher
// locks, locking re-reads, the clash re-check, one delete and one multi-row
// insert) on a school of 80 groups x 30 slots and 60 teachers, beside a bare
// delete plus multi-row insert of the same rows in one transaction; and the
// "GENERAL" teacher-timetable report of that school (statements, lay-out time).
// Prints medians and statements per save. Starts its own database server.
//
// Run: build/bench/bench_timetables [rounds]
#include "academics/timetables.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "reports/frm_reporte_maestro_horarios.h"
#include "support/app_fixture.h"
#include "support/test_server.h"
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;
using academics::timetable::Assignment;
using academics::timetable::Slot;

namespace {

// Shared by the seeded rows, the session, the saves and the bare writes, so that each write
// replaces the rows of the same cycle instead of adding a second set beside them.
const QString kCycle = QStringLiteral("2026-2027");
// The school's size is repeated as literals in buildSchool's SQL (seq_1_to_80, seq_1_to_60,
// seq_1_to_6), so a change here has to be made there too. kTeachers only feeds the last printed
// line; teacherOf works without it.
constexpr int kGroups = 80, kTeachers = 60, kSubjects = 6;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// Takes its own copy, so sorting leaves the caller's samples in run order. With an even count it
// returns the upper of the two middle values (3 for 1, 2, 3, 4), and 0 for no samples.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Groups g = 1..80 in two shifts (g % 2); 6 days x 5 periods; subject
// k = (day + period) % 6; teacher = (assignment within the shift) / 4 + 1, so
// no teacher is in two places at once.
int teacherOf(int g, int k) { return ((g / 2) * kSubjects + k) / 4 + 1; }

// One group's full week of 30 slots. For each of the 5 periods exactly one of the 6 days gives a
// certain subject, so each subject comes up 5 times, which matches the hours in assignments() and
// in materias.
std::vector<Slot> cells(int g)
{
    std::vector<Slot> v;
    for (int d = 0; d < 6; ++d)
        for (int p = 0; p < 5; ++p) {
            // Groups share the same k at the same day and period. A teacher holds four consecutive
            // assignments of a shift, whose k all differ, so they never fall in the same slot:
            // teacher 2 has k 4 and 5 in group 1, and k 0 and 1 in group 3.
            const int k = (d + p) % kSubjects;
            const int period = p + (g % 2) * 5;
            // Minutes since midnight. Even groups run from 7:00 to 11:10 and odd ones follow from
            // 11:10 to 15:20: group 1 at p = 0 has period 5, so 420 + 250 = 670, which is 11:10,
            // and ends at 720, 12:00.
            const int ini = 7 * 60 + period * 50, fin = ini + 50;
            Slot c;
            c.id_maestro = QString::number(teacherOf(g, k));
            c.id_materia = QString::number(k + 1);
            c.hora_entrada = twoDigits(ini / 60);
            c.minutos_entrada = twoDigits(ini % 60);
            c.hora_salida = twoDigits(fin / 60);
            c.minutos_salida = twoDigits(fin % 60);
            c.dia = academics::timetable::days()[d];
            v.push_back(c);
        }
    return v;
}

// Pairs each subject with the same teacherOf(g, k) that cells() uses, so the assignments and the
// slots of a group agree on who teaches what.
std::vector<Assignment> assignments(int g)
{
    std::vector<Assignment> v;
    for (int k = 0; k < kSubjects; ++k) {
        Assignment a;
        a.id_maestro = QString::number(teacherOf(g, k));
        a.id_materia = QString::number(k + 1);
        a.horas = QStringLiteral("5");
        v.push_back(a);
    }
    return v;
}

// Loads the whole timetable before anything is timed: 480 assignments and 2,400 slots. Even the
// first measured save therefore replaces existing rows rather than filling an empty table.
void buildSchool()
{
    QStringList sql;
    sql << "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1');"
        << "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES (1, 'PRIMERO', 1, '1');"
        << "INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT seq, CONCAT('G', seq), 1 FROM seq_1_to_80;"
        << "INSERT INTO empleados (id, clave, tipo_empleado, nombre, ap_paterno, ap_materno) "
           "SELECT seq, CONCAT('M', seq), 2, CONCAT('MAESTRO ', seq), 'APELLIDO', 'SEGUNDO' FROM seq_1_to_60;"
        << "INSERT INTO materias (idmaterias, clave, materia, clave_grado, horas) "
           "SELECT seq, CONCAT('MAT', seq), CONCAT('MATERIA ', seq), 1, '5' FROM seq_1_to_6;";
    // The insert built from this list names no columns, so its values depend on the table's column
    // order: teacher, group, subject, cycle.
    QStringList assigned, values;
    for (int g = 1; g <= kGroups; ++g) {
        for (const Assignment& a : assignments(g))
            assigned << QStringLiteral("(%1, %2, %3, '%4')").arg(a.id_maestro).arg(g).arg(a.id_materia, kCycle);
        for (const Slot& c : cells(g))
            values << QStringLiteral("(%1, %2, %3, '%4', '%5', '%6', '%7', '%8', '%9')")
                          .arg(g)
                          .arg(c.id_maestro, c.id_materia, c.hora_entrada, c.minutos_entrada, c.hora_salida,
                               c.minutos_salida, c.dia, kCycle);
    }
    sql << "INSERT INTO relacion_maestros_grupo VALUES " + assigned.join(", ") + ";";
    sql << "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
           "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
               + values.join(", ") + ";";
    testsupport::TestServer::instance().sql(sql.join("\n"), QStringLiteral("aulario_TST"));
}

// The same rows written bare: one delete and one multi-row insert in a transaction.
void bare(db::Connection& c, int g, const std::vector<Slot>& s)
{
    db::Query q(c);
    db::Transaction tx(c);
    q.sql("DELETE FROM relacion_grupo_horarios WHERE id_grupo = :g AND ciclo_escolar = :c");
    q.param(":g", g);
    q.param(":c", kCycle);
    q.exec();
    QStringList v;
    // The group and cycle placeholders are shared by all rows, while the other seven carry the
    // row's index to stay distinct. The binding loop below must build the same names.
    for (size_t i = 0; i < s.size(); ++i)
        v << QStringLiteral("(:g, :t%1, :m%1, :he%1, :me%1, :hs%1, :ms%1, :d%1, :c)").arg(i);
    q.sql("INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
          "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
          + v.join(", "));
    q.param(":g", g);
    q.param(":c", kCycle);
    for (size_t i = 0; i < s.size(); ++i) {
        const QString n = QString::number(i);
        q.param(":t" + n, s[i].id_maestro);
        q.param(":m" + n, s[i].id_materia);
        q.param(":he" + n, s[i].hora_entrada);
        q.param(":me" + n, s[i].minutos_entrada);
        q.param(":hs" + n, s[i].hora_salida);
        q.param(":ms" + n, s[i].minutos_salida);
        q.param(":d" + n, s[i].dia);
    }
    q.exec();
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, since Qt picks its platform plugin there; the bench
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least one round, also for an argument that is not a number (atoi gives 0), so the sample
    // vectors read by min_element and front() below are never empty.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    testsupport::createProgramForms();
    testsupport::TestServer::instance().resetData();
    testsupport::addTestGroup();
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    sesion.ciclo_escolar = kCycle;
    sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
    buildSchool();

    db::Connection conn(QStringLiteral("bench"), db::OnLostConnection::Report);
    conn.setParams(testsupport::TestServer::instance().params(QStringLiteral("aulario_TST")));
    std::vector<double> save, plain;
    std::vector<uint64_t> stmts, plainStmts;
    int refused = 0;
    for (int r = 0; r < rounds; ++r)
        for (int g = 1; g <= kGroups; ++g) {
            // Built before the clock starts, so the save is charged only for its own work. bare()
            // does assemble its SQL text inside its timed span.
            const auto s = cells(g);
            const auto a = assignments(g);
            uint64_t n0 = db::Connection::statementsSent();
            Clock::time_point t0 = Clock::now();
            const academics::timetable::Saved res =
                academics::timetable::saveTimetable(conn, QString::number(g), kCycle, a, s);
            save.push_back(ms(Clock::now() - t0));
            stmts.push_back(db::Connection::statementsSent() - n0);
            // A refused save still leaves its time and statement count among the samples, so the
            // median describes written saves only when the printed refusals are 0.
            if (!res.written) ++refused;
            n0 = db::Connection::statementsSent();
            t0 = Clock::now();
            // Alternating with the save group by group puts both under the same conditions, and
            // leaves the group's 30 rows in place for the next round.
            bare(conn, g, s);
            plain.push_back(ms(Clock::now() - t0));
            plainStmts.push_back(db::Connection::statementsSent() - n0);
        }
    std::printf(
        "timetable save, %d groups x 30 slots, %d rounds: median %.2f ms, %llu..%llu statements per save, %d refused\n",
        kGroups, rounds, median(save), (unsigned long long)*std::min_element(stmts.begin(), stmts.end()),
        (unsigned long long)*std::max_element(stmts.begin(), stmts.end()), refused);
    // The floor of 0.001 ms keeps the ratio from dividing by zero.
    std::printf("bare delete + multi-row insert: median %.2f ms, %llu statements; ratio %.2fx\n", median(plain),
                (unsigned long long)plainStmts.front(), median(save) / std::max(0.001, median(plain)));

    // A save of 6 slots takes as many statements as one of 30.
    {
        sesion.ciclo_escolar = kCycle;
        std::vector<Slot> few;
        std::vector<Assignment> a = assignments(1);
        // The reduced timetable holds each subject once, so the assigned hours, and materias.horas
        // below, drop from 5 to 1 to agree with it.
        for (auto& x : a) x.horas = QStringLiteral("1");
        testsupport::TestServer::instance().sql("UPDATE materias SET horas = '1'", QStringLiteral("aulario_TST"));
        // Keeps the first slot of each subject: five from the first day (k 0 to 4) and the sixth
        // from the last period of the second day, where 1 + 4 = 5.
        for (const Slot& c : cells(1))
            if (std::none_of(few.begin(), few.end(), [&](const Slot& p) { return p.id_materia == c.id_materia; }))
                few.push_back(c);
        const uint64_t n0 = db::Connection::statementsSent();
        const auto res = academics::timetable::saveTimetable(conn, QStringLiteral("1"), kCycle, a, few);
        std::printf("save of %zu slots: %llu statements (%s)\n", few.size(),
                    (unsigned long long)(db::Connection::statementsSent() - n0), res.written ? "saved" : "refused");
        // Puts back the subject hours and then group 1's 30 slots, so the report below reads the
        // full school again.
        testsupport::TestServer::instance().sql("UPDATE materias SET horas = '5'", QStringLiteral("aulario_TST"));
        bare(conn, 1, cells(1));
    }

    // The "GENERAL" teacher-timetable report.
    std::vector<double> layout;
    int pages = 0;
    // Installed before the first click, so that each laid-out document arrives here and only its
    // page count is kept. The handler runs within the click, and so within the measured time.
    report::setPreviewHandler([&](const report::Document& d, report::Zoom) { pages = d.pageCount(); });
    f_reporte_maestro_horarios->rdFiltro->setItemIndex(1);
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point t0 = Clock::now();
        f_reporte_maestro_horarios->btnImprimirClick();
        layout.push_back(ms(Clock::now() - t0));
    }
    // The slot count printed is worked out from the constants (80 x 30 = 2,400), not read from the
    // database.
    std::printf(
        "GENERAL teacher timetables (%d teachers, %d slots): median %.1f ms read + lay-out, %d statements, %d pages\n",
        kTeachers, kGroups * 30, median(layout), f_reporte_maestro_horarios->statements, pages);
    return 0;
}
