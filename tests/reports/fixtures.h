#pragma once
// What the report screen tests share: the program's forms on the test school
// (TST) with the session a user has after "Entrar", the documents a print
// sends to the preview (caught by the preview hook, never a dialog), and rows
// of the structure catalogues.
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/report/render.h"
#include "support/app_fixture.h"
#include "support/previews.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace reporttest {

using testsupport::PreviewCapture;
using testsupport::schoolSql;
using testsupport::TestServer;

// The program as after a login into TST, with empty tables.
class ReportScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::createProgramForms();
        TestServer::instance().resetData();
        testsupport::addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("1");
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.homoclave = QStringLiteral("TST");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        sesion.fecha_sistema = QDate(2026, 9, 14);
    }
    void TearDown() override
    {
        for (QDialog* d : shown_) d->hide();
    }
    // Shows the form as the menu does (its FormShow runs), without blocking.
    template <class Form> Form* open(Form* f)
    {
        f->show();
        QCoreApplication::processEvents();
        f->activateWindow();
        shown_.push_back(f);
        return f;
    }
    // Whether every shared query of the school connection is closed.
    static bool queriesClosed()
    {
        return dm->q1.columnCount() == 0 && dm->q2.columnCount() == 0 && dm->q3.columnCount() == 0;
    }
    testsupport::MessageRecorder msgs;
    PreviewCapture previews;

private:
    std::vector<QDialog*> shown_;
};

// Three levels (the third not active), grades of the first two, groups.
inline void structureRows()
{
    schoolSql(QStringLiteral("INSERT INTO niveles (idniveles, descripcion, status, semestral) VALUES "
                             "(1, 'PRIMARIA', '1', '0'), (2, 'SECUNDARIA', '1', '1'), (3, 'PREPARATORIA', '0', '1');"
                             "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES "
                             "(10, 'PRIMERO', 1, '1'), (11, 'SEGUNDO', 1, '0'), (20, 'PRIMERO', 2, '1');"
                             "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES "
                             "(100, 'A', 11), (101, 'A', 10), (102, 'B', 10), (103, 'A', 20);"));
}

} // namespace reporttest
