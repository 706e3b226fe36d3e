/*
 * Checks the school look-ups against a live test database: the receipt counter, the turn column on
 * subject rows, texts built from student and employee records, and the picker dialogs. The fixture
 * opens the school and sets the cycle; the tests then insert the rows they need with schoolSql,
 * call a core function and compare its answer or the stored row. A receipt number has to be taken
 * inside an open transaction and counts once that is committed. Picker tests register a script
 * that plays the user before they make the call, since the call returns after the dialog has
 * closed.
 */
#include "academics/frm_busqueda_maestros.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_busqueda_grupo.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace testsupport;

namespace {

// Reads the stored counter directly, so a test can tell a missing row (-1) from the 1 that
// core::folio_recibo answers in that case.
qint64 savedFolio()
{
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT folio FROM docfolios WHERE documento = 'Recibo'")).open();
    return q.eof() ? -1 : q.field("folio").integer();
}

// Counts the rows of every document, not just 'Recibo', so a counter row created on the quiet
// would show up. COUNT gives one row even for an empty table, hence no eof check.
int folioRows()
{
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM docfolios")).open();
    return int(q.field("n").integer());
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        openTestSchool();
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
    }
    // Two separate chains: group 1 'A' is in grade 1 'PRIMERO' of level 1 'PRIMARIA', group 2 'B'
    // in grade 2 'SEGUNDO' of level 2 'SECUNDARIA'. A look-up that mixes the chains gives a
    // visibly wrong text.
    void structure()
    {
        schoolSql(QStringLiteral(
            "INSERT INTO niveles (idniveles, descripcion, status) VALUES (1, 'PRIMARIA', '1'), (2, 'SECUNDARIA', '1');"
            "INSERT INTO grados (idgrados, descripcion, clave_nivel, status) VALUES (1, 'PRIMERO', 1, '1'), (2, 'SEGUNDO', 2, '1');"
            "INSERT INTO grupos (idgrupos, grupo, clave_grado) VALUES (1, 'A', 1), (2, 'B', 2);"));
    }
};

// ---- Receipt counter ----

TEST_F(Lookups, EightWorkstationsTakeDistinctConsecutiveReceiptNumbers)
{
    schoolSql(QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Recibo', 1)"));
    const db::ConnectionParams params = TestServer::instance().params(kSchoolDb);
    std::vector<int> taken;
    std::mutex m;
    std::vector<std::string> failures;
    std::vector<std::thread> stations;
    for (int e = 0; e < 8; ++e) {
        // The threads share params, taken, failures and the mutex by reference. These locals
        // outlive the threads because all of them are joined further down, before the test can
        // return.
        stations.emplace_back([&] {
            // An exception that leaves a thread function ends the whole program, so it is kept as
            // text and judged after the join.
            try {
                // Each station has its own connection, as separate workstations would, so the
                // stations compete for the number in the database and not over a shared object.
                db::Connection c(QStringLiteral("estacion"), db::OnLostConnection::Rerun);
                c.setParams(params);
                std::vector<int> own;
                for (int i = 0; i < 200; ++i) {
                    // One transaction per number: the commit at the end of each round lets the
                    // other stations take theirs in between.
                    db::Transaction tx(c);
                    own.push_back(core::toma_folio_recibo(c));
                    tx.commit();
                }
                // The lock is taken once, after all 200 numbers are drawn. Locking inside the loop
                // would line the stations up and hide a clash between them.
                const std::lock_guard<std::mutex> lock(m);
                taken.insert(taken.end(), own.begin(), own.end());
            } catch (const std::exception& ex) {
                const std::lock_guard<std::mutex> lock(m);
                failures.push_back(ex.what());
            }
        });
    }
    for (auto& t : stations) t.join();
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    ASSERT_TRUE(failures.empty()) << failures.front();
    ASSERT_EQ(taken.size(), 1600u);
    std::sort(taken.begin(), taken.end());
    // 8 stations times 200 numbers give 1 to 1600 once sorted. Any repeat or gap shifts the list:
    // with 5 taken twice, index 5 would hold 5 instead of 6.
    for (int i = 0; i < 1600; ++i) ASSERT_EQ(taken[size_t(i)], i + 1) << "position " << i;
    // The row stores the next number to hand out, not the last one taken, so it stands one above
    // 1600.
    EXPECT_EQ(savedFolio(), 1601);
    EXPECT_EQ(core::folio_recibo(), 1601);
}

TEST_F(Lookups, AnEmptyFolioCountsAsOne)
{
    schoolSql(QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Recibo', NULL)"));
    // Reading treats NULL as 1. Taking must agree with it: it hands out 1 and stores 2.
    EXPECT_EQ(core::folio_recibo(), 1);
    {
        db::Transaction tx(dm->CONEXION_COLEGIO);
        EXPECT_EQ(core::toma_folio_recibo(dm->CONEXION_COLEGIO), 1);
        tx.commit();
    }
    EXPECT_EQ(savedFolio(), 2);

    // In SQL, NULL + 1 is still NULL, so a plain increment would leave the counter empty. Counting
    // NULL as 1 gives 1 + 1 = 2.
    schoolSql(QStringLiteral("UPDATE docfolios SET folio = NULL"));
    core::incrementa_folio_recibo(dm->CONEXION_COLEGIO);
    EXPECT_EQ(savedFolio(), 2);
}

TEST_F(Lookups, ANumberTakenInARolledBackReceiptIsGivenBack)
{
    schoolSql(QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Recibo', 40)"));
    {
        // The inner block ends the transaction without a commit, which undoes the step to 41. The
        // stored 40 is then free for the next receipt, and no gap is left in the numbering.
        db::Transaction tx(dm->CONEXION_COLEGIO);
        EXPECT_EQ(core::toma_folio_recibo(dm->CONEXION_COLEGIO), 40);
    } // the receipt failed: no commit
    EXPECT_EQ(savedFolio(), 40);
}

TEST_F(Lookups, WithoutTheCounterRowNoNumberIsTaken)
{
    // The table is not empty but holds another document's counter, so the calls must look for
    // 'Recibo' and must not settle for whichever row they find.
    schoolSql(QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Factura', 7)"));
    EXPECT_EQ(core::folio_recibo(), 1); // only what the next receipt is expected to take
    {
        db::Transaction tx(dm->CONEXION_COLEGIO);
        EXPECT_THROW(core::toma_folio_recibo(dm->CONEXION_COLEGIO), core::ReceiptFolioError);
        // Committing after the refused take would save anything it had written, so the row checks
        // below see the real outcome and not one cleaned up by a rollback.
        tx.commit();
    }
    EXPECT_THROW(core::incrementa_folio_recibo(dm->CONEXION_COLEGIO), core::ReceiptFolioError);
    EXPECT_EQ(folioRows(), 1);
    EXPECT_EQ(savedFolio(), -1);
}

TEST_F(Lookups, AReceiptNumberIsTakenOnlyInsideATransaction)
{
    schoolSql(QStringLiteral("INSERT INTO docfolios (documento, folio) VALUES ('Recibo', 5)"));
    // With no transaction open the call is refused before it changes anything: the counter stays
    // at 5.
    EXPECT_THROW(core::toma_folio_recibo(dm->CONEXION_COLEGIO), std::logic_error);
    EXPECT_EQ(savedFolio(), 5);
}

// ---- Look-ups ----

// A save's turn on its subject's row: the rows that exist are written once
// each; a school database made before the column gets a Spanish message, not
// the server's error.
TEST_F(Lookups, TurnsOnTheRowsOfTheirSubjects)
{
    structure();
    db::Connection& c = dm->CONEXION_COLEGIO;
    {
        db::Transaction t(c);
        // The answer lists the ids that have no row. Group 2 is named twice and 99 does not exist,
        // so 99 alone comes back and the rows that do exist still get their turn.
        EXPECT_EQ(core::takeTurns(c, core::TurnOf::Group, {2, 1, 2, 99}), std::vector<qint64>{99})
            << "the one without a row";
        EXPECT_TRUE(core::takeTurn(c, core::TurnOf::Group, 1));
        EXPECT_FALSE(core::takeTurn(c, core::TurnOf::Employee, 5));
        t.commit();
    }
    // Group 1 was written by the list and again by the single call, which gives 2. Group 2, listed
    // twice, was written once, which gives 1. Counting the repeat would read "2,2".
    EXPECT_EQ(queryValue(c, QStringLiteral("SELECT GROUP_CONCAT(turno ORDER BY idgrupos) FROM grupos")), "2,1");

    // Puts the dropped column back from its destructor, so later tests find it however this one
    // ends. It is declared before the transaction, and locals are destroyed in reverse order, so
    // the transaction is closed before the table is altered.
    struct Column {
        ~Column() { schoolSql(QStringLiteral("ALTER TABLE alumnos ADD COLUMN turno INT NOT NULL DEFAULT 0;")); }
    };
    schoolSql(QStringLiteral("ALTER TABLE alumnos DROP COLUMN turno;"));
    const Column restoreColumn;
    db::Transaction t(c);
    // Uses try and catch because the message itself is checked. ADD_FAILURE covers the case where
    // nothing is thrown, which would otherwise pass unnoticed.
    try {
        (void)core::takeTurn(c, core::TurnOf::Student, 1);
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(db::userText(e),
                  QStringLiteral("La base de datos de la unidad no está actualizada (falta la columna \"turno\" "
                                 "de \"alumnos\"). Avise al administrador del sistema."));
    }
}

TEST_F(Lookups, MonthNumbers)
{
    struct Case {
        const char* mes;
        const char* number;
    };
    // The case of the letters does not matter, the spelling does: variants, abbreviations, padded
    // names and digits give an empty text. Callers have to trim first and be ready for "".
    const Case cases[] = {
        {"enero", "01"},
        {"Febrero", "02"},
        {"MARZO", "03"},
        {"abril", "04"},
        {"mayo", "05"},
        {"junio", "06"},
        {"julio", "07"},
        {"agosto", "08"},
        {"Septiembre", "09"},
        {"octubre", "10"},
        {"noviembre", "11"},
        {"DICIEMBRE", "12"},
        {"setiembre", ""},
        {"sep", ""},
        {" enero", ""},
        {"enero ", ""},
        {"", ""},
        {"13", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::numero_mes(QString::fromUtf8(c.mes)), QString::fromUtf8(c.number)) << c.mes;
}

TEST_F(Lookups, GradeGroupAndLevelOfAStudent)
{
    structure();
    // Students 2, 3 and 4 each have one link to a missing row (99), student 5 has three NULLs.
    // That tests each link on its own.
    schoolSql(QStringLiteral(
        "INSERT INTO alumnos (matricula, nombres, id_nivel, id_grado, id_grupo) VALUES "
        "(1, 'A', 1, 1, 1), (2, 'B', 1, 1, 99), (3, 'C', 1, 99, 1), (4, 'D', 99, 1, 1), (5, 'E', NULL, NULL, NULL),"
        "(6, 'F', 2, 2, 2)"));
    struct Case {
        const char* name;
        const char* matricula;
        const char* content;
    };
    // The text is grade, blank, group, " de ", level. One missing part empties them all: student 2
    // has a valid grade and level, yet the result is just the separators, "  de ".
    const Case cases[] = {
        {"complete", "1", "PRIMERO A de PRIMARIA"},
        {"other level", "6", "SEGUNDO B de SECUNDARIA"},
        {"group missing", "2", "  de "},
        {"grade missing", "3", "  de "},
        {"level missing", "4", "  de "},
        {"no group, grade or level", "5", "  de "},
        {"no student", "77", "  de "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::grado_grupo_alumno(QString::fromUtf8(c.matricula)), QString::fromUtf8(c.content)) << c.name;
}

TEST_F(Lookups, NamesOfStudentsAndEmployees)
{
    schoolSql(QStringLiteral(
        "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom) VALUES "
        "(1, 'ANA MARÍA', 'PÉREZ', 'LUNA'), (2, 'LUIS', 'SOTO', '');"
        "INSERT INTO empleados (id, nombre, ap_paterno, ap_materno) VALUES (3, 'JUAN', 'RUIZ', ''), (4, 'EVA', 'MORA', 'DIAZ');"));
    struct Case {
        const char* name;
        // A plain function pointer lets one table drive both look-ups, which share their
        // signature.
        QString (*fn)(const QString&);
        const char* id;
        const char* content;
    };
    // The name parts are joined with blanks whether or not they are filled, so 'LUIS', 'SOTO' and
    // '' end in a blank. An unknown id gives an empty text, without the blanks.
    const Case cases[] = {
        {"student", core::nombre_alumno, "1", "ANA MARÍA PÉREZ LUNA"},
        {"student without second surname ends with a blank", core::nombre_alumno, "2", "LUIS SOTO "},
        {"no student", core::nombre_alumno, "9", ""},
        {"employee without second surname", core::nombre_empleado, "3", "JUAN RUIZ "},
        {"employee", core::nombre_empleado, "4", "EVA MORA DIAZ"},
        {"no employee", core::nombre_empleado, "9", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(QString::fromUtf8(c.id)), QString::fromUtf8(c.content)) << c.name;
}

TEST_F(Lookups, StudentDataByColumnNames)
{
    schoolSql(QStringLiteral(
        "INSERT INTO alumnos (matricula, nombres, apellidop, curp, id_papa, status) VALUES "
        "(10, 'ROSA', 'GIL', 'GIRO010101MSRLSS01', NULL, 'Baja'), (11, 'PEPE', 'LARA', '', 3, 'Reactivar')"));
    // Values come back in the order asked for, not in table order, and a NULL keeps its place as
    // "". Callers can therefore rely on the position.
    EXPECT_EQ(core::datos_alumno(QStringLiteral("10"), {"curp", "nombres", "id_papa", "status"}),
              (QStringList{"GIRO010101MSRLSS01", "ROSA", "", "Baja"}));
    EXPECT_EQ(core::datos_alumno(QStringLiteral("11"), {"id_papa"}), QStringList{"3"});
    // An unknown student gives an empty list, which differs from a list of empty values. A caller
    // has to check for it before taking an element.
    EXPECT_TRUE(core::datos_alumno(QStringLiteral("12"), {"nombres"}).isEmpty());
    // Only columns of alumnos: anything else never reaches the statement.
    for (const char* bad : {"nombre", "curp FROM alumnos; --", "1", "COUNT(*)", ""})
        EXPECT_THROW(core::datos_alumno(QStringLiteral("10"), {"nombres", QString::fromUtf8(bad)}),
                     std::invalid_argument)
            << bad;

    // 'Baja' counts as withdrawn; 'Reactivar' does not, and neither does a student without a row.
    EXPECT_TRUE(core::alumno_de_baja(QStringLiteral("10")));
    EXPECT_FALSE(core::alumno_de_baja(QStringLiteral("11")));
    EXPECT_FALSE(core::alumno_de_baja(QStringLiteral("12")));
}

TEST_F(Lookups, OpenChargesInAnyCycle)
{
    schoolSql(QStringLiteral(
        "INSERT INTO movimientos_edocuenta (ec_matricula, ec_ciclo_escolar, ec_cargo, ec_abono, diferencia, status) VALUES "
        "(1, '2024-2025', 500, 0, 200, ''),"   // open, earlier cycle
        "(2, '2026-2027', 500, 0, 500, 'C'),"  // cancelled
        "(3, '2026-2027', 500, 0, 0, ''),"     // paid
        "(4, '2026-2027', 0, 300, 300, ''),"   // a payment row
        "(5, '2026-2027', 500, 0, -50, '0')")) // overpaid: a credit, nothing owed
        ;
    struct Case {
        const char* matricula;
        bool debt;
    };
    // A debt needs a charge above zero, a positive difference and a status other than 'C'. Student
    // 1 still owes 200 from 2024-2025 although the session is in 2026-2027; student 4 has a
    // difference of 300 but no charge; student 6 has no rows.
    const Case cases[] = {{"1", true}, {"2", false}, {"3", false}, {"4", false}, {"5", false}, {"6", false}};
    for (const auto& c : cases) EXPECT_EQ(core::tiene_adeudo(QString::fromLatin1(c.matricula)), c.debt) << c.matricula;
}

// ---- Pickers ----

TEST_F(Lookups, StudentPickerReturnsTheCurrentRowAndSalirTellsACancel)
{
    structure();
    schoolSql(QStringLiteral(
        "INSERT INTO alumnos (matricula, nombres, id_nivel, id_grado, id_grupo) VALUES (1, 'A', 1, 1, 1), (2, 'B', 2, 2, 2)"));
    ModalScript modal;
    // The script runs while busca_alumno waits on its dialog and drives the form as a user would.
    // The cast relies on this name belonging to that form type.
    modal.on("f_busqueda_alumnos", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_alumnos&>(d);
        f.grid_alumnos->setRow(2);
        f.grid_alumnosDblClick();
        return f.result();
    });
    EXPECT_EQ(core::busca_alumno(), QStringLiteral("2"));
    EXPECT_FALSE(f_busqueda_alumnos->salir);

    modal.on("f_busqueda_alumnos", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_alumnos&>(d);
        f.grid_alumnos->setRow(1);
        f.bsalirClick();
        return f.result();
    });
    // Leaving the dialog still returns the row the cursor was on. The text alone cannot tell a
    // cancel from a choice, so callers must also look at salir.
    EXPECT_EQ(core::busca_alumno(), QStringLiteral("1"));
    EXPECT_TRUE(f_busqueda_alumnos->salir);
}

TEST_F(Lookups, GroupPickerGivesNothingWithoutAChoice)
{
    structure();
    ModalScript modal;
    modal.on("f_busqueda_grupo", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_grupo&>(d);
        f.gridBusqueda->setRow(2);
        f.gridBusquedaDblClick();
        return f.result();
    });
    EXPECT_EQ(core::busca_grupo(), QStringLiteral("2"));

    modal.on("f_busqueda_grupo", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_grupo&>(d);
        f.gridBusqueda->setRow(1); // moved, then left
        f.AdvSmoothButton7Click();
        return f.result();
    });
    // Unlike the student picker, this one drops the current row when it is left. QString() also
    // compares equal to an empty text, so either form passes.
    EXPECT_EQ(core::busca_grupo(), QString());

    schoolSql(QStringLiteral("DELETE FROM grupos"));
    modal.on("f_busqueda_grupo", [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_grupo&>(d);
        f.gridBusqueda->setRow(1); // the blank row of an empty list
        f.gridBusquedaDblClick();
        EXPECT_TRUE(f.isVisible()); // not a choice: the dialog stays
        f.AdvSmoothButton7Click();
        return f.result();
    });
    EXPECT_EQ(core::busca_grupo(), QString());
}

TEST_F(Lookups, TeacherPickerStatement)
{
    // Types 3 and 2 each have one employee with honorarios 0 and one with 1, so the type test and
    // the fee test can fail independently.
    schoolSql(QStringLiteral(
        "INSERT INTO empleados (id, clave, nombre, tipo_empleado, honorarios) VALUES "
        "(1, 'E1', 'UNO', 3, 0), (2, 'E2', 'DOS', 2, 1), (3, 'E3', 'TRES', 2, 0), (4, 'E4', 'CUATRO', 1, 1), "
        "(5, 'E5', 'CINCO', 3, 1)"));
    // The order is added to the end of the statement, so teachersStatement has to return text that
    // an ORDER BY can follow.
    const auto ids = [](const QString& statement) {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql(statement + QStringLiteral(" ORDER BY id")).open();
        QStringList out;
        for (; !q.eof(); q.next()) out << q.field("id").str();
        return out;
    };
    struct Case {
        int feePaid;
        QStringList kinds;
        QStringList ids;
    };
    // Value 1 keeps honorarios 1, value 2 keeps honorarios 0, and 3 does not filter. In the fifth
    // case, an ungrouped "type 3 OR type 2 AND fee" would also let in employee 1, who has type 3
    // and fee 0. The padded " 1 " must still match type 1.
    const Case cases[] = {
        {3, {"3", "2"}, {"1", "2", "3", "5"}}, // every fee kind
        {0, {" 1 "}, {"4"}},
        {1, {"2"}, {"2"}},           // fee-paid only
        {2, {"2"}, {"3"}},           // salaried only
        {1, {"3", "2"}, {"2", "5"}}, // the fee test holds for every type listed
        {2, {"3", "2"}, {"1", "3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(core::teachersStatement(c.feePaid, c.kinds)), c.ids)
            << c.feePaid << " " << c.kinds.join(',').toStdString();

    // The picker's grid reads these columns.
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(core::teachersStatement(3, {"3"})).open();
    QStringList columns;
    for (int i = 0; i < q.columnCount(); ++i) columns << q.columnName(i);
    // The lists are compared in order, so moving a column in the statement fails here as well as
    // dropping one.
    EXPECT_EQ(columns, (QStringList{"id", "clave", "nombre", "ap_paterno", "ap_materno", "tipo_empleado", "honorarios",
                                    "status"}));

    // The statement comes back as finished text with no parameters to bind, so the types are
    // checked while it is built: an empty list and a type that is not a number are both refused.
    EXPECT_THROW(core::teachersStatement(3, {}), std::invalid_argument);
    EXPECT_THROW(core::teachersStatement(3, {"2) OR (1=1"}), std::invalid_argument);
}

} // namespace
