/*
 * Adds a small school to the bank fixture's session and keeps track of the forms a test opens.
 * CampusTest::SetUp runs the base first, because its reset would wipe the rows inserted here.
 * Tests show a form through openForm, and TearDown hides it again.
 */
#pragma once
// The campus service tests: the bank fixture's session, the structure of two
// levels (one without savings), three groups and students, a print capture.
#include "bank/bank_fixture.h"
#include "platform/report/render.h"
#include "support/previews.h"
#include <QCoreApplication>

namespace banktest {

inline void schoolSql(const QString& text) { sql(text, QStringLiteral("aulario_TST")); }

inline QStringList schoolRows(const QString& text) { return databaseRows(QStringLiteral("aulario_TST"), text); }

class CampusTest : public BankTest {
protected:
    void SetUp() override
    {
        BankTest::SetUp();
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        // The four students differ on purpose: 2 is a Baja, 4 belongs to the 2025-2026 cycle, and
        // 1 and 2 share group 100 while 3 and 4 sit in groups of their own.
        schoolSql(QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1'), (2, 'SECUNDARIA', '1'),"
            " (3, 'KINDER', '0');"
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES (10, 'PRIMERO', 1, '1'),"
            " (11, 'SEGUNDO', 1, '1'), (20, 'PRIMERO', 2, '1'), (30, 'UNICO', 3, '1');"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (100, 'A', 10), (101, 'B', 10), (110, 'A', 11),"
            " (200, 'A', 20), (300, 'A', 30);"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, ciclo_escolar,"
            " status, tipo_insc, referencia, referencia_libros, referencia_uniformes, sorteo) VALUES"
            " (1, 'PEREZ', 'LOPEZ', 'ANA', 1, 10, 100, '2026-2027', 'Activo', 'Inscripción', 'TST00011', 'TST0001L1', 'TST0001U1', '1'),"
            " (2, 'NUÑEZ', 'DIAZ', 'JOSÉ', 1, 10, 100, '2026-2027', 'Baja', 'Inscripción', 'TST00022', '', '', '1'),"
            " (3, 'RUIZ', 'SOTO', 'LUIS', 1, 11, 110, '2026-2027', 'Activo', 'Reinscripción', 'TST00033', 'TST0003L3', 'TST0003U3', '1'),"
            " (4, 'MORA', 'GIL', 'EVA', 1, 10, 101, '2025-2026', 'Activo', 'Preinscripción', 'TST00044', '', '', '1');"));
    }
    // Pending events are processed before returning, so the form has handled its show by the time
    // the test touches it.
    template <class Form> Form* openForm(Form* f)
    {
        f->show();
        QCoreApplication::processEvents();
        opened_.push_back(f);
        return f;
    }
    void TearDown() override
    {
        // Forms are hidden and not deleted, since the tests reach them through global pointers and
        // a later test shows the same object again.
        for (QDialog* d : opened_) d->hide();
    }
    testsupport::PreviewCapture previews;

private:
    std::vector<QDialog*> opened_;
};

} // namespace banktest
