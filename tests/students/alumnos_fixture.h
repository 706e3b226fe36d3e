#pragma once
// What the tests of the student record, families, documents and fiscal
// customers share: the school TST with its structure (levels 1 to 5, the
// fixed-meaning levels 4 and 5 among them), cycles, full catalogue rights for
// user 20 and the session of a working day; plus small readers of the database.
#include "core/conexiones.h"
#include "core/sesion.h"
#include "students/frm_alumnos.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include "support/widgets.h"
#include <QComboBox>
#include <gtest/gtest.h>

namespace studenttest {

// Runs statements separated by ";" (none inside the values) on a connection of
// the program, which is much quicker than the command-line client.
inline void runStatements(db::Connection& c, const QString& text)
{
    db::Query q(c);
    for (const QString& s : text.split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty()) q.sql(s).exec();
}
inline void sql(const QString& text) { runStatements(dm->CONEXION_COLEGIO, text); }

// The audit log, "modulo|documento|tipo_mov" per entry.
inline QStringList auditLog()
{
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log ORDER BY id")).open();
    QStringList l;
    for (; !q.eof(); q.next())
        l << q.field("modulo").str() + '|' + q.field("documento").str() + '|' + q.field("tipo_mov").str();
    return l;
}

class School : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::createProgramForms();
        testsupport::TestServer::instance().resetData();
        testsupport::addTestGroup();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        setCatalogueRights("1", "1", "1");
        sesion.username = QStringLiteral("capturista");
        sesion.homoclave = QStringLiteral("TST");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        sesion.fecha_sistema = QDate(2026, 8, 20);
        runStatements(
            dm->CONEXION_PRINCIPAL,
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
    void setCatalogueRights(const char* newValue, const char* edit, const char* remove)
    {
        runStatements(dm->CONEXION_KVR, QStringLiteral("REPLACE INTO permisos_catalogos VALUES (20, '%1', '%2', '%3')")
                                            .arg(QLatin1String(newValue), QLatin1String(edit), QLatin1String(remove)));
        sesion.id_usuario = QStringLiteral("20");
    }
    // Statements on the group database.
    static void groupSql(const QString& text) { runStatements(dm->CONEXION_KVR, text); }
    testsupport::MessageRecorder msgs;
};

// The student saves: two families (3 and 4), a fiscal customer, documents of
// level 2, a fee plan of levels 2 and 4 (level 2 also in 2027-2028, at
// another price) and a second grade of level 2 (grade 6, group 7). The form is
// shown fresh; helpers fill it as a person would before "Guardar".
class StudentSave : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        sql(QStringLiteral(
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status, correo) VALUES (6, 'SEGUNDO', 2, '1', '0');"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (7, 'A', 6);"
            "INSERT INTO datos_padres (id, pa_nombre, ma_nombre, hermanos, estatus, pass_fweb) VALUES"
            " (3, 'PEDRO GARCIA', 'LUCIA LOPEZ', '0', 'Ninguno', '778899'),"
            " (4, 'JUAN RUIZ', 'ROSA DIAZ', '1', 'Activo', '');"
            "INSERT INTO cat_datos_fiscales (id, nombre, rfc) VALUES (1, 'ZETA SA', 'ZZZ010101AAA');"
            "INSERT INTO documentos (id, documento, id_nivel) VALUES (1, 'ACTA', 2), (2, 'CURP', 2), (3, 'ACTA', 4);"
            "INSERT INTO cuotas_concepto (id, concepto) VALUES (1, 'INSCRIPCION'), (2, 'MENSUALIDAD SEPTIEMBRE'),"
            " (3, 'MENSUALIDAD OCTUBRE');"
            "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, ciclo_actual) VALUES"
            " (1, 2, 3000, '2026-2027'), (2, 2, 2000, '2026-2027'), (3, 2, 2000, '2026-2027'),"
            " (2, 2, 2500, '2027-2028'), (1, 4, 4000, '2026-2027')"));
        f_alumnos->modulo.clear();
        f_alumnos->FormShow();
    }
    void TearDown() override { sql(QStringLiteral("DROP TRIGGER IF EXISTS falla_historial")); }

    // Makes every later history insert fail, to see that a save leaves nothing half-written.
    static void failHistory()
    {
        sql(QStringLiteral("CREATE TRIGGER falla_historial BEFORE INSERT ON historial_insc FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla provocada'"));
    }
    static void birthDate(const char* d, const char* m, const char* a)
    {
        f_alumnos->Combodia->setCurrentIndex(f_alumnos->Combodia->findText(QLatin1String(d)));
        f_alumnos->Combomes->setCurrentIndex(f_alumnos->Combomes->findText(QLatin1String(m)));
        f_alumnos->Comboano->setCurrentIndex(f_alumnos->Comboano->findText(QLatin1String(a)));
    }
    // The group as the group pick leaves it.
    static void setGroup(const char* id, const char* group, const char* grade, const char* level)
    {
        f_alumnos->id_grupo = f_alumnos->id_grupook = QLatin1String(id);
        f_alumnos->tgrupo->setText(QLatin1String(group));
        f_alumnos->tgrado->setText(QLatin1String(grade));
        f_alumnos->tnivel->setText(QString::fromUtf8(level));
    }
    // A complete new student of level 2 in family 3, with one delivered document.
    static void fillNew(const char* curp = "GALA150305MSRRPNA1")
    {
        Tf_alumnos* f = f_alumnos;
        f->tapellidop->setText(QStringLiteral("GARCIA"));
        f->tapellidom->setText(QStringLiteral("LOPEZ"));
        f->tnombre->setText(QStringLiteral("ANA"));
        f->ComboSexo->setCurrentIndex(f->ComboSexo->findText(QStringLiteral("Femenino")));
        f->Combociudad_nacimiento->setCurrentIndex(f->Combociudad_nacimiento->findText(QStringLiteral("SONORA")));
        f->tcurp->setText(QLatin1String(curp));
        birthDate("05", "03", "2015");
        setGroup("2", "A", "PRIMERO", "PRIMARIA");
        f->tid_padre->setText(QStringLiteral("3"));
        f->llenadocumentos();
        f->ListBox1->setCurrentRow(0);
        f->enviadocumento(); // "ACTA" delivered
    }
    // A column of one student.
    static QString studentValue(int enrolment, const char* column)
    {
        return testsupport::schoolValue(
            QStringLiteral("SELECT %1 FROM alumnos WHERE matricula = %2").arg(QLatin1String(column)).arg(enrolment));
    }
    static QString familyValue(int id, const char* column)
    {
        return testsupport::schoolValue(
            QStringLiteral("SELECT %1 FROM datos_padres WHERE id = %2").arg(QLatin1String(column)).arg(id));
    }
    // The student's history rows, "status|fecha|id_usuario|ciclo" in order.
    static QStringList history(int enrolment)
    {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql(QStringLiteral("SELECT status, fecha, id_usuario, ciclo_escolar FROM historial_insc "
                             "WHERE matricula_alumno = :m ORDER BY id"));
        q.param(":m", enrolment);
        q.open();
        QStringList l;
        for (; !q.eof(); q.next())
            l << QStringList{q.field("status").str(), q.field("fecha").str(), q.field("id_usuario").str(),
                             q.field("ciclo_escolar").str()}
                     .join(QLatin1Char('|'));
        return l;
    }
};

} // namespace studenttest
