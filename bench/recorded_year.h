#pragma once
// A recorded school year of the clock tables for the staff benchmarks: 100
// fee-paid teachers (ids 1..100, each giving 5 classes a weekday to group t,
// about 120,000 class rows) and 64 administrative employees (ids 101..164),
// about 40,000 staff clock records in all, written by scripts/clock_records
// into the test school (aulario_TST) over cycle 2026-2027.
#include "support/test_server.h"
#include <QProcess>
#include <QStringList>

namespace bench {

inline void loadRegisteredYear()
{
    auto& server = testsupport::TestServer::instance();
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
}

} // namespace bench
