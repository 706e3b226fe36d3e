#pragma once
// What the tests of the student record, families, documents and fiscal
// customers share: the school TST with its structure (levels 1 to 5, the
// fixed-meaning levels 4 and 5 among them), cycles, full catalogue rights for
// user 20 and the session of a working day; plus small readers of the database.
#include "core/conexiones.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QComboBox>
#include <gtest/gtest.h>

namespace alumnostest {

inline const QString kEscuela = QStringLiteral("aulario_TST");

// Runs statements separated by ";" (none inside the values) on a connection of
// the program, which is much quicker than the command-line client.
inline void ejecuta(db::Connection& c, const QString& text)
{
    db::Query q(c);
    for (const QString& s : text.split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty()) q.sql(s).exec();
}
inline void sql(const QString& text) { ejecuta(dm->CONEXION_COLEGIO, text); }

// The first column of the first row, "<none>" without a row.
inline QString uno(const QString& select)
{
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(select).open();
    return q.eof() ? QStringLiteral("<none>") : q.field(0).str();
}

// The audit log, "modulo|documento|tipo_mov" per entry.
inline QStringList bitacora()
{
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log ORDER BY id")).open();
    QStringList l;
    for (; !q.eof(); q.next())
        l << q.field("modulo").str() + '|' + q.field("documento").str() + '|' + q.field("tipo_mov").str();
    return l;
}

inline QStringList items(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

// Chooses an entry as a person does (the user-only signal fires).
inline void elige(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

class Escuela : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::createProgramForms();
        testsupport::TestServer::instance().resetData();
        testsupport::addTestGroup();
        dm->apuntaUnidad(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        derechos("1", "1", "1");
        sesion.username = QStringLiteral("capturista");
        sesion.homoclave = QStringLiteral("TST");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        sesion.fecha_sistema = QDate(2026, 8, 20);
        ejecuta(dm->CONEXION_PRINCIPAL,
                QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2027-2028'), ('2025-2026'), ('2026-2027')"));
        sql(QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PREESCOLAR', '1'), (2, 'PRIMARIA', '1'),"
            " (3, 'SECUNDARIA', '0'), (4, 'PREPARATORIA', '1'), (5, 'BACHILLERATO EJECUTIVO', '1');"
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (1, 'PRIMERO', 1, '1', '0'),"
            " (2, 'PRIMERO', 2, '1', '0'), (3, 'PRIMERO', 3, '1', '1'), (4, 'PRIMERO', 4, '1', '1'),"
            " (5, 'PRIMERO', 5, '1', '1');"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (1, 'A', 1), (2, 'A', 2), (3, 'A', 3),"
            " (4, 'A', 4), (5, 'A', 5), (6, 'B', 2)"));
    }
    void derechos(const char* nuevo, const char* editar, const char* eliminar)
    {
        ejecuta(dm->CONEXION_KVR, QStringLiteral("REPLACE INTO permisos_catalogos VALUES (20, '%1', '%2', '%3')")
                                      .arg(QLatin1String(nuevo), QLatin1String(editar), QLatin1String(eliminar)));
        sesion.id_usuario = QStringLiteral("20");
    }
    // Statements on the group database.
    static void grupo(const QString& text) { ejecuta(dm->CONEXION_KVR, text); }
    testsupport::MessageRecorder msgs;
};

} // namespace alumnostest
