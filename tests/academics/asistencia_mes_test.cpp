/*
 * Tests that a month's attendance list is saved whole or not at all, against a real database. The
 * helpers insert students and build rows whose marks follow from the matricula. guarda_lista
 * stores a new list and answers YaGuardada when the month is already there; actualiza_lista
 * rewrites rows found through idasistencia_mes. The cases count rows and marks after a refusal, a
 * failing row and two simultaneous saves.
 */
#include "academics/asistencia_mes.h"
#include "platform/db/query.h"
#include "students/alumnos_fixture.h"
#include <thread>

using namespace alumnostest;
using namespace testsupport;

namespace {

// Grade 2 (PRIMERO PRIMARIA) group 2 "A" gets `n` students, matriculas 1..n.
void alumnosGrupo(int n, int desde = 1, int grupo = 2)
{
    // The surname's number is padded to three digits so that text order follows number order:
    // AP002 sorts before AP010.
    QStringList v;
    for (int i = desde; i < desde + n; ++i)
        v << QStringLiteral("(%1, 'AP%2', 'AM', 'NOMBRE', 2, 2, %3)").arg(i).arg(i, 3, 10, QLatin1Char('0')).arg(grupo);
    sql("INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo) VALUES " +
        v.join(','));
}

std::vector<asistencia::Fila> filas(int n, int desde = 1)
{
    std::vector<asistencia::Fila> l;
    for (int i = desde; i < desde + n; ++i) {
        asistencia::Fila f;
        f.matricula = QString::number(i);
        f.marcas[0] = 1;
        // Student 1 gets marks 0 and 1; for student 25 the remainder is 0, so a single mark is
        // set. Mark 0 is thus 1 in each row, which the sums of uno rely on.
        f.marcas[size_t(i % 25)] = 1;
        f.id_nivel = "2";
        f.id_grado = "2";
        f.id_grupo = "2";
        l.push_back(f);
    }
    return l;
}

const asistencia::Lista kMarzo{"2", "2", "Marzo", "2026-2027"};

class AsistenciaGuardado : public Escuela {};

TEST_F(AsistenciaGuardado, NewListIsOneInsertAndADuplicateWritesNothing)
{
    alumnosGrupo(3);
    // Read after the students are inserted, so the difference covers the save alone.
    const uint64_t antes = db::Connection::statementsSent();
    EXPECT_EQ(asistencia::guarda_lista(dm->CONEXION_COLEGIO, kMarzo, filas(3)), asistencia::Guardado::Guardada);
    EXPECT_LE(db::Connection::statementsSent() - antes, 3u); // begin, the insert, commit
    EXPECT_EQ(uno("SELECT COUNT(*) FROM asistencia_mes WHERE mes = 'Marzo' AND ciclo = '2026-2027'"), "3");
    EXPECT_EQ(uno("SELECT CONCAT(uno, dos, tres, cuatro, veinticinco, id_nivel, id_grado, id_grupo) "
                  "FROM asistencia_mes WHERE id_alumno = 1"),
              "11000222");

    // One student more than the saved list: the whole second list is refused.
    alumnosGrupo(1, 4);
    EXPECT_EQ(asistencia::guarda_lista(dm->CONEXION_COLEGIO, kMarzo, filas(4)), asistencia::Guardado::YaGuardada);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM asistencia_mes"), "3");
    // A refusal must close its transaction too, or the next save on this connection would start
    // inside it.
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
}

TEST_F(AsistenciaGuardado, FailureOnTheTwentiethRowWritesNothing)
{
    alumnosGrupo(25);
    // The trigger's body has semicolons of its own, so the delimiter is changed while it is
    // created.
    TestServer::instance().sql(QStringLiteral(
        "DELIMITER //\nCREATE TRIGGER falla_veinte BEFORE INSERT ON asistencia_mes FOR EACH ROW "
        "IF NEW.id_alumno = 20 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla veinte'; END IF//\nDELIMITER ;"),
        kEscuela);
    EXPECT_THROW(asistencia::guarda_lista(dm->CONEXION_COLEGIO, kMarzo, filas(25)), db::Error);
    TestServer::instance().sql(QStringLiteral("DROP TRIGGER falla_veinte"), kEscuela);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM asistencia_mes"), "0");

    // The update of a saved list is as whole: a failing row undoes the others.
    ASSERT_EQ(asistencia::guarda_lista(dm->CONEXION_COLEGIO, kMarzo, filas(25)), asistencia::Guardado::Guardada);
    std::vector<asistencia::Fila> l = filas(25);
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql("SELECT id_alumno, idasistencia_mes FROM asistencia_mes ORDER BY id_alumno").open();
    // The rows come in student order, so l[i] belongs to student i + 1 and l[19] to student 20.
    for (size_t i = 0; !q.eof(); q.next(), ++i) {
        l[i].idasistencia_mes = q.field("idasistencia_mes").str();
        l[i].marcas.fill(0);
    }
    l[19].id_grado = "no es numero";
    EXPECT_THROW(asistencia::actualiza_lista(dm->CONEXION_COLEGIO, l), db::Error);
    // Still 25 ones: the zeros written for the rows before student 20 were undone.
    EXPECT_EQ(uno("SELECT SUM(uno) FROM asistencia_mes"), "25");
    l[19].id_grado = "2";
    asistencia::actualiza_lista(dm->CONEXION_COLEGIO, l);
    EXPECT_EQ(uno("SELECT SUM(uno) FROM asistencia_mes"), "0");
}

TEST_F(AsistenciaGuardado, TwoConnectionsSavingTheSameListLeaveOne)
{
    alumnosGrupo(30);
    const db::ConnectionParams p = dm->CONEXION_COLEGIO.params();
    asistencia::Guardado r[2];
    std::thread hilos[2];
    for (int i = 0; i < 2; ++i)
        hilos[i] = std::thread([&, i] {
            // Each thread has its own connection, and so its own transaction, and writes its own
            // element of r, which is read after the joins.
            db::Connection c(QStringLiteral("estacion%1").arg(i), db::OnLostConnection::Report);
            c.setParams(p);
            r[i] = asistencia::guarda_lista(c, kMarzo, filas(30));
        });
    for (auto& h : hilos) h.join();
    EXPECT_EQ(int(r[0] == asistencia::Guardado::Guardada) + int(r[1] == asistencia::Guardado::Guardada), 1);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM asistencia_mes"), "30");
}

} // namespace
