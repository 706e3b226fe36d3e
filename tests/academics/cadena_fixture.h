#pragma once
// What the teaching-chain tests share: the program's forms on the test school
// (TST) after a login with every catalogue right, and a small school: two
// levels, grades, groups, teachers, subjects, lists and assignments.
#include "core/conexiones.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include <QCoreApplication>
#include <QDialog>
#include <gtest/gtest.h>
#include <vector>

namespace teaching_chain_test {

using testsupport::schoolSql;
using testsupport::schoolValue;
using testsupport::TestServer;

// Levels 1 PRIMARIA, 2 SECUNDARIA (3 inactive); grades 10 PRIMERO and 20 PRIMERO
// SECUNDARIA; groups 101 A, 102 B of grade 10, 103 A of grade 20. Teachers 1..4
// (4 a tutor, 5 administrative), 6 and 7 with an empty clave. Subjects of
// grade 10: 1 ESPAÑOL (5 h), 2 MATEMATICAS (3 h), 3 MUSICA (0 h), 4 ARTE ("2.5");
// of grade 20: 5 FISICA (2 h).
inline void addSmallSchool()
{
    schoolSql(QStringLiteral(
        "INSERT INTO niveles (idniveles, descripcion, status, semestral) VALUES "
        "(1, 'PRIMARIA', '1', '0'), (2, 'SECUNDARIA', '1', '1'), (3, 'PREPARATORIA', '0', '1');"
        "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES "
        "(10, 'PRIMERO', 1, '1'), (20, 'PRIMERO', 2, '1'), (30, 'PRIMERO', 3, '1');"
        "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (101, 'A', 10), (102, 'B', 10), (103, 'A', 20), (104, 'A', 30);"
        "INSERT INTO empleados (id, clave, tipo_empleado, nombre, ap_paterno, ap_materno, status) VALUES "
        "(1, 'M1', 2, 'ANA', 'LOPEZ', 'RUIZ', 1), (2, 'M2', 2, 'BETO', 'MORA', 'DIAZ', 1),"
        "(3, 'M3', 2, 'CARLA', 'NUÑEZ', 'SOTO', 1), (4, 'T4', 3, 'DANIEL', 'ORTIZ', 'PAZ', 1),"
        "(5, 'A5', 1, 'ELENA', 'PEREZ', 'LARA', 1), (6, '', 2, 'FELIPE', 'QUIROZ', 'LUNA', 1),"
        "(7, '', 2, 'GLORIA', 'RAMOS', 'VEGA', 1);"
        "INSERT INTO materias (idmaterias, clave, materia, clave_grado, status, tipo, horas) VALUES "
        "(1, 'ESP1', 'ESPAÑOL', 10, '1', '1', '5'), (2, 'MAT1', 'MATEMATICAS', 10, '1', '1', '3'),"
        "(3, 'MUS1', 'MUSICA', 10, '1', '0', '0'), (4, 'ART1', 'ARTE', 10, '1', '0', '2.5'),"
        "(5, 'FIS2', 'FISICA', 20, '1', '1', '2');"));
}

class TeachingChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::createProgramForms();
        TestServer::instance().resetData();
        testsupport::addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        TestServer::instance().sql(QStringLiteral("INSERT INTO permisos_catalogos VALUES (1, '1', '1', '1');"),
                                   QStringLiteral("kvr"));
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("1");
        sesion.username = QStringLiteral("prueba");
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.homoclave = QStringLiteral("TST");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        sesion.fecha_sistema = QDate(2026, 9, 14);
        addSmallSchool();
    }
    void TearDown() override
    {
        for (QDialog* d : shown_) d->hide();
    }
    template <class Form> Form* open(Form* f)
    {
        f->show();
        QCoreApplication::processEvents();
        shown_.push_back(f);
        return f;
    }
    testsupport::MessageRecorder msgs;

private:
    std::vector<QDialog*> shown_;
};

} // namespace teaching_chain_test
