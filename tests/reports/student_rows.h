#pragma once
// Students for the student-report tests, inserted in bulk from the server's
// number sequence: n students of one cycle, status, enrolment type and group.
#include "fixtures.h"

namespace reporttest {

struct Students {
    int n = 1;
    QString cycle = QStringLiteral("2026-2027");
    QString status = QStringLiteral("Activo");
    QString kind = QStringLiteral("Inscripción");
    int level = 1, grade = 10, group = 101;
    QString referencia = QStringLiteral("REF");
    QString extraColumns{}, extraValues{}; // further columns, as ", col" and ", value"
};

inline void insertStudents(const Students& a)
{
    schoolSql(
        QStringLiteral("INSERT INTO alumnos (nombres, apellidop, apellidom, ciclo_escolar, status, tipo_insc, "
                       "id_nivel, id_grado, id_grupo, referencia%1) "
                       "SELECT CONCAT('N', seq), '%2', 'AM', '%3', '%4', '%5', %6, %7, %8, '%9'%10 FROM seq_1_to_%11")
            .arg(a.extraColumns, a.status.left(4).toUpper(), a.cycle, a.status, a.kind)
            .arg(a.level)
            .arg(a.grade)
            .arg(a.group)
            .arg(a.referencia, a.extraValues)
            .arg(a.n));
}

inline void cycles(const QString& values)
{
    TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ") + values,
                               QStringLiteral("aulario"));
}

} // namespace reporttest
