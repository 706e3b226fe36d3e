// Fee-paid hours: TraeHoras (two statements and the pure layout of the 32
// columns) for one teacher and 16 days, on a recorded year of a school with 100
// teachers (5 classes a weekday: about 120,000 class rows) and 64
// administrative employees (about 40,000 staff clock records in all), written
// by scripts/clock_records. Prints the median. Starts its own database server.
//
// Run: build/bench/bench_honorarios [rounds]
#include "academics/honorarios_horas.h"
#include "core/conexiones.h"
#include "platform/db/query.h"
#include "support/app_fixture.h"
#include "support/test_server.h"
#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rondas = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    testsupport::createProgramForms();
    auto& server = testsupport::TestServer::instance();
    server.resetData();
    QStringList sql{"SET SESSION max_recursive_iterations = 10000;"};
    sql << "INSERT INTO empleados (id, tipo_empleado, honorarios, nombre, status, costo_hora) "
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 164) "
           "SELECT i, IF(i <= 100, 2, 1), IF(i <= 100, 1, 0), CONCAT('EMPLEADO ', i), 1, 150 FROM n;";
    sql << "INSERT INTO materias (idmaterias, clave, materia, clave_grado, status, tipo, horas) "
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6) "
           "SELECT i, CONCAT('M', i), CONCAT('MATERIA ', i), 1, '1', '1', '5' FROM n;";
    // Teacher t gives periods 1..5 of every weekday, subject (t + p) % 6 + 1, group t.
    sql << "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
           "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) "
           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2499) "
           "SELECT i DIV 25 + 1, i DIV 25 + 1, (i DIV 25 + i % 5) % 6 + 1, LPAD(7 + i % 5, 2, '0'), '00', "
           "LPAD(7 + i % 5, 2, '0'), '50', ELT((i DIV 5) % 5 + 1, 'lunes', 'martes', 'miercoles', 'jueves', 'viernes'), "
           "'2026-2027' FROM n;";
    server.sql(sql.join("\n"), QStringLiteral("aulario_TST"));
    QProcess p;
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/clock_records"),
            {"aulario_TST", "2026-08-24", "2027-07-23", "2026-2027"});
    p.waitForFinished(-1);
    server.sql(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("aulario_TST"));
    dm->apuntaUnidad(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql("SELECT (SELECT COUNT(*) FROM log_asistencia) AS clases, (SELECT COUNT(*) FROM asistencia_movtos_maestros) AS movtos");
    q.open();
    std::printf("recorded year: %lld class rows, %lld staff clock records\n", q.field("clases").integer(),
                q.field("movtos").integer());
    std::vector<double> t;
    Money total;
    for (int r = 0; r < rondas; ++r) {
        const auto a = Clock::now();
        const auto res = honorarios::trae_horas(dm->CONEXION_COLEGIO, QString::number(r % 100 + 1), "2026-2027",
                                                QDate(2027, 3, 1), QDate(2027, 3, 17), Money::fromUnits(150));
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        total = res.total;
    }
    std::sort(t.begin(), t.end());
    std::printf("TraeHoras, one teacher, 16 days: median %.2f ms (%d rounds; last pay %s)\n", t[t.size() / 2], rondas,
                qPrintable(total.format()));
    return 0;
}
