/*
 * Sets up the database and the global state that a report bench prints from. fill() clears the
 * test server, then writes the cycles to the group database and everything else to the unit's
 * through sql(), in two batches because only the second depends on n. useSchool() writes no rows:
 * it turns the global dm and sesion to that unit, so it follows fill() and needs dm to exist
 * already. The functions are inline so that more than one source can include the header.
 */
#pragma once
// The school the student report benches print from: three levels with the
// fixed grade ids, two groups per grade; n students of the current cycle in
// every status and enrolment type, n / 3 of the one before (some dropped),
// n / 2 families, history rows, fiscal customers.
#include "core/conexiones.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include <QString>

namespace benchschool {

inline void sql(const QString& s) { testsupport::TestServer::instance().sql(s, QStringLiteral("aulario_TST")); }

inline void fill(int n)
{
    // Clears first because the ids below are fixed and would meet the rows of an earlier fill.
    testsupport::TestServer::instance().resetData();
    testsupport::addTestGroup();
    testsupport::TestServer::instance().sql(
        QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2024-2025'), ('2025-2026'), ('2026-2027')"),
        QStringLiteral("aulario"));
    // Grades, groups and levels have to agree with the arithmetic of the next batch, which derives
    // a student's grade from the group with the same (id + 1) DIV 2 used here.
    sql(QStringLiteral(
        "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PREESCOLAR', '1'), (2, 'PRIMARIA', '1'),"
        " (3, 'SECUNDARIA', '1');"
        "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) SELECT seq, CONCAT('GRADO ', seq), "
        " IF(seq <= 3, 1, IF(seq <= 8, 2, 3)), '1' FROM seq_1_to_11;"
        "INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT seq, IF(seq % 2 = 0, 'A', 'B'), (seq + 1) DIV 2 "
        " FROM seq_1_to_22;"
        "INSERT INTO cuotas_concepto (id, concepto) VALUES (1, 'INSCRIPCIÓN');"
        "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, fecha_pago, ciclo_actual) VALUES "
        " (1, 1, '2026-07-01', '2026-2027'), (1, 2, '2026-07-01', '2026-2027'), (1, 3, '2026-07-01', '2026-2027');"
        "INSERT INTO cat_datos_fiscales (id, nombre, rfc) SELECT seq, CONCAT('CLIENTE ', seq), CONCAT('RFC', seq) "
        " FROM seq_1_to_100;"));
    // Matricula 8, for example, gets group 9, grade 5 and, through the UPDATE, level 2; its status
    // is the ninth of the list, Baja. Re-enrolment dates go only to those whose remainder by 5 is
    // 2, the same ones typed Reinscripción. With an even n every family has two children, as
    // hermanos says. Attendance is limited to the current cycle because the earlier students are
    // all in group 1 too.
    sql(QStringLiteral(
            "INSERT INTO datos_padres (id, pa_nombre, ma_nombre, pa_tel, ma_tel, hermanos) SELECT seq, CONCAT('PADRE ', seq), "
            " CONCAT('MADRE ', seq), IF(seq % 3 = 0, '', CONCAT('55', seq)), CONCAT('66', seq), '2' FROM seq_1_to_%1;"
            "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, id_papa, ciclo_escolar, ciclo_reinsc, status, "
            " tipo_insc, id_grupo, id_grado, id_nivel, referencia, fecha_inscripcion, fecha_reinscripcion, factura, "
            " cliente_fiscal, correo_sistema, password) "
            "SELECT seq, CONCAT('NOMBRE ', seq), CONCAT('PATERNO ', seq % 97), 'MATERNO', (seq - 1) % %1 + 1, '2026-2027', "
            " IF(seq % 7 = 0, '2026-2027', ''), ELT(1 + seq % 10, 'Activo', 'Activo', 'Activo', 'Activo', 'Activo', "
            " 'Activo', 'Reactivar', 'Activo', 'Baja', 'Activo'), ELT(1 + seq % 5, 'Inscripción', 'Inscripción', "
            " 'Reinscripción', 'Inscripción', 'Preinscripción'), 1 + seq % 22, (1 + seq % 22 + 1) DIV 2, 0, "
            " CONCAT('TST', seq), DATE_ADD('2026-06-01', INTERVAL seq % 120 DAY), "
            " IF(seq % 5 = 2, DATE_ADD('2026-06-01', INTERVAL seq % 90 DAY), NULL), IF(seq % 20 = 0, 'SI', 'NO'), "
            " 1 + seq % 100, CONCAT('a', seq, '@x.mx'), CONCAT('k', seq) FROM seq_1_to_%2;"
            "UPDATE alumnos a JOIN grados g ON g.idgrados = a.id_grado SET a.id_nivel = g.clave_nivel;"
            "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, ciclo_escolar, status, tipo_insc, id_grupo, "
            " id_grado, id_nivel) SELECT %2 + seq, 'ANTERIOR', 'PATERNO', 'MATERNO', '2025-2026', "
            " IF(seq % 4 = 0, 'Baja', 'Activo'), 'Inscripción', 1, 1, 1 FROM seq_1_to_%3;"
            "INSERT INTO historial_insc (matricula_alumno, status, ciclo_escolar) SELECT seq, 'Activo', '2025-2026' "
            " FROM seq_1_to_%2;"
            "INSERT INTO asistencia_mes (id_alumno, uno, cinco, veinte, id_nivel, id_grado, id_grupo, mes, ciclo) "
            " SELECT matricula, 1, matricula % 2, 1, id_nivel, id_grado, id_grupo, 'Septiembre', '2026-2027' "
            " FROM alumnos WHERE id_grupo = 1 AND ciclo_escolar = '2026-2027';")
            .arg(n / 2)
            .arg(n)
            .arg(n / 3));
}

// The data module and the session on the filled school, as a login leaves them.
inline void useSchool()
{
    dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    // Replaced whole before the three fields are set, so nothing from a previous use survives.
    sesion = core::Session{};
    sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
    sesion.homoclave = QStringLiteral("TST");
    sesion.ciclo_escolar = QStringLiteral("2026-2027");
}

} // namespace benchschool
