/*
 * Checks the monthly attendance lists at two levels. The AttendanceSave tests call saveList and
 * refreshList directly and read asistencia_mes back to see that a list is stored whole or not at
 * all, also under a failing row, a forced deadlock or two connections at once. The
 * AttendanceScreen tests drive the global form: grade, group and month are picked, the grid is
 * loaded, boxes are ticked and a button handler is called, then the messages, the table and the
 * audit log are compared. Rows must exist in alumnos before a list is loaded, and the two button
 * states tell a new list from a saved one.
 */
#include "academics/frm_asistencia_alumnos_mes.h"
#include "academics/monthly_attendance.h"
#include "platform/db/query.h"
#include "platform/ui/span_header.h"
#include "students/alumnos_fixture.h"
#include "support/concurrent_pairs.h"
#include "support/forced_deadlock.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <memory>

using namespace studenttest;
using namespace testsupport;

namespace {

// Grade 2 (PRIMERO PRIMARIA) group 2 "A" gets `n` students, enrolments 1..n.
void groupStudents(int n, int since = 1, int group = 2)
{
    // One INSERT carries the whole group, so n must be at least 1: with no tuples the VALUES
    // clause would be empty. The surname is padded to three digits, 1 giving AP001, which keeps
    // surname order equal to enrolment order and is the text the screen test expects in the name
    // column.
    QStringList v;
    for (int i = since; i < since + n; ++i)
        v << QStringLiteral("(%1, 'AP%2', 'AM', 'NOMBRE', 2, 2, %3)").arg(i).arg(i, 3, 10, QLatin1Char('0')).arg(group);
    sql("INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo) VALUES "
        + v.join(','));
}

// Builds the marks that go with groupStudents for its default group. Each student is marked on the
// first day and on the day at index i % 25, so student 1 has indexes 0 and 1, student 20 has 0 and
// 20, and student 25 has only index 0 because 25 % 25 falls on the first day again. A sum over the
// first day therefore equals the number of rows.
std::vector<academics::attendance::Row> attendanceRows(int n, int since = 1)
{
    std::vector<academics::attendance::Row> l;
    for (int i = since; i < since + n; ++i) {
        academics::attendance::Row f;
        f.matricula = QString::number(i);
        f.marks[0] = 1;
        f.marks[size_t(i % 25)] = 1;
        f.id_nivel = "2";
        f.id_grado = "2";
        f.id_grupo = "2";
        l.push_back(f);
    }
    return l;
}

// The grade and group ids here must agree with those attendanceRows puts in each row. The school
// cycle belongs to the identity of a list as much as the month does: the same March in another
// cycle is a separate list.
const academics::attendance::List kMarch{"2", "2", "Marzo", "2026-2027"};

// Adds nothing to School; it gives the tests that call the saving functions without the screen a
// suite of their own.
class AttendanceSave : public School { };

TEST_F(AttendanceSave, NewListIsOneInsertAndADuplicateWritesNothing)
{
    groupStudents(3);
    // The counter is read just before the save, so the difference covers that call alone. One
    // INSERT per student would send five statements for three rows, begin and commit included, and
    // break the limit of three.
    const uint64_t before = db::Connection::statementsSent();
    EXPECT_EQ(academics::attendance::saveList(dm->CONEXION_COLEGIO, kMarch, attendanceRows(3)),
              academics::attendance::Saved::SavedList);
    EXPECT_LE(db::Connection::statementsSent() - before, 3u); // begin, the insert, commit
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM asistencia_mes WHERE mes = 'Marzo' AND ciclo = '2026-2027'"), "3");
    // Student 1 is marked at indexes 0 and 1, so uno and dos are 1, the three other days read are
    // 0, and the ids 2, 2 and 2 close the string: 11000222.
    EXPECT_EQ(schoolValue("SELECT CONCAT(uno, dos, tres, cuatro, veinticinco, id_nivel, id_grado, id_grupo) "
                          "FROM asistencia_mes WHERE id_alumno = 1"),
              "11000222");

    // One student more than the saved list: the whole second list is refused.
    groupStudents(1, 4);
    EXPECT_EQ(academics::attendance::saveList(dm->CONEXION_COLEGIO, kMarch, attendanceRows(4)),
              academics::attendance::Saved::AlreadySaved);
    // Student 4 had no row yet, but the refusal concerns the list and not the single student, so
    // the count stays at 3 instead of growing to 4.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM asistencia_mes"), "3");
    // A refusal has to end its transaction as well; left open, it would take in whatever the next
    // user of this shared connection writes.
    EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
}

TEST_F(AttendanceSave, FailureOnTheTwentiethRowWritesNothing)
{
    // With 25 students the failing one has rows on both sides, so a save that stopped halfway
    // would leave a count between 0 and 25.
    groupStudents(25);
    // The trigger makes the server itself refuse student 20, with the SQLSTATE meant for
    // user-defined errors. The body contains semicolons, so the delimiter is changed around it;
    // DELIMITER is a command of the mysql client and not SQL the server understands.
    TestServer::instance().sql(
        QStringLiteral(
            "DELIMITER //\nCREATE TRIGGER falla_veinte BEFORE INSERT ON asistencia_mes FOR EACH ROW "
            "IF NEW.id_alumno = 20 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla veinte'; END IF//\nDELIMITER ;"),
        kSchoolDb);
    EXPECT_THROW(academics::attendance::saveList(dm->CONEXION_COLEGIO, kMarch, attendanceRows(25)), db::Error);
    // The trigger must go before the second half, which needs the same 25 rows to be stored in
    // full.
    TestServer::instance().sql(QStringLiteral("DROP TRIGGER falla_veinte"), kSchoolDb);
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM asistencia_mes"), "0");

    // The update of a saved list is as whole: a failing row undoes the others.
    ASSERT_EQ(academics::attendance::saveList(dm->CONEXION_COLEGIO, kMarch, attendanceRows(25)),
              academics::attendance::Saved::SavedList);
    std::vector<academics::attendance::Row> l = attendanceRows(25);
    db::Query q(dm->CONEXION_COLEGIO);
    // Reading in student order pairs the i-th key with l[i], since attendanceRows builds its rows
    // in ascending enrolment. Without the key of its stored row, an entry could not be matched to
    // what it updates.
    q.sql("SELECT id_alumno, idasistencia_mes FROM asistencia_mes ORDER BY id_alumno").open();
    for (size_t i = 0; !q.eof(); q.next(), ++i) {
        l[i].idasistencia_mes = q.field("idasistencia_mes").str();
        // Clearing the marks makes progress visible in one number: the first-day sum is 25 before
        // the update, 0 after a complete one, and something between if only part of the rows were
        // written.
        l[i].marks.fill(0);
    }
    // Index 19 is student 20. A word where the grade id belongs makes the server reject that row,
    // and the sum must then still be 25.
    l[19].id_grado = "no es numero";
    EXPECT_THROW(academics::attendance::refreshList(dm->CONEXION_COLEGIO, l), db::Error);
    EXPECT_EQ(schoolValue("SELECT SUM(uno) FROM asistencia_mes"), "25");
    // Only the bad grade is put right, so the same list going through now shows that the failed
    // attempt left neither the rows nor the connection in a state that blocks a retry.
    l[19].id_grado = "2";
    academics::attendance::refreshList(dm->CONEXION_COLEGIO, l);
    EXPECT_EQ(schoolValue("SELECT SUM(uno) FROM asistencia_mes"), "0");
}

// The new list and the update of a saved one, each ended once by the server
// as a deadlock's victim: run again whole, saved once, as if alone.
TEST_F(AttendanceSave, ASaveEndedByADeadlockRunsAgainWhole)
{
    groupStudents(5);
    struct Case {
        const char* name;
        const char* event;
        std::function<void()> save;
        const char* expected; // rows, and the students marked on the first day
    };
    // The order of the cases matters: the update reads the keys of the five rows that the new list
    // has just stored, and nothing empties the table between them.
    const Case cases[] = {
        {"the new list", "INSERT",
         [] {
             EXPECT_EQ(academics::attendance::saveList(dm->CONEXION_COLEGIO, kMarch, attendanceRows(5)),
                       academics::attendance::Saved::SavedList);
         },
         "5|5"},
        {"the update of the list", "UPDATE",
         [] {
             std::vector<academics::attendance::Row> l = attendanceRows(5);
             db::Query q(dm->CONEXION_COLEGIO);
             q.sql("SELECT idasistencia_mes FROM asistencia_mes ORDER BY id_alumno").open();
             for (size_t i = 0; !q.eof(); q.next(), ++i) {
                 l[i].idasistencia_mes = q.field("idasistencia_mes").str();
                 // Only the first day is cleared, so a complete update keeps five rows and brings
                 // the sum of uno from 5 to 0.
                 l[i].marks[0] = 0;
             }
             academics::attendance::refreshList(dm->CONEXION_COLEGIO, l);
         },
         "5|0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        {
            // The inner block ends the life of this object before the table is checked, and the
            // next case builds its own for the other event.
            ForcedDeadlock deadlock(kSchoolDb, QStringLiteral("asistencia_mes"), QString::fromLatin1(k.event));
            EXPECT_EQ(deadlock.around([&] {
                // The error is turned into a test failure here, so it does not escape through
                // around() and the deadlock count can still be compared. The lambda has no retry
                // loop of its own: a second run has to come from the code under test.
                try {
                    k.save();
                } catch (const db::Error& e) {
                    ADD_FAILURE() << e.message().toStdString();
                }
            }),
                      1)
                << "the save met one deadlock";
        }
        // Count and sum together tell the outcomes apart: a new list stored twice would read
        // 10|10, and a lost one would have a count of 0.
        EXPECT_EQ(schoolValue("SELECT CONCAT(COUNT(*), '|', SUM(uno)) FROM asistencia_mes"),
                  QString::fromLatin1(k.expected));
        EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
    }
}

// Two workstations save the same new list at the same moment, 200 times: one
// saves it, the other is told it is saved (also when the server breaks their
// meeting on the unique key as a deadlock); never an error, never two lists.
TEST_F(AttendanceSave, TwoConnectionsSavingTheSameListLeaveOne)
{
    groupStudents(30);
    const db::ConnectionParams p = dm->CONEXION_COLEGIO.params();
    std::vector<std::unique_ptr<db::Connection>> workstations;
    for (int i = 0; i < 2; ++i) {
        // Each side needs its own connection, hence its own server session. Sharing one would put
        // both saves in the same session, and they could not compete for the unique key.
        workstations.push_back(
            std::make_unique<db::Connection>(QStringLiteral("estacion%1").arg(i), db::OnLostConnection::Report));
        workstations.back()->setParams(p);
    }
    PairFailures failures;
    int wrong = 0;
    for (int par = 0; par < 200; ++par) {
        // The table is emptied before each pair so that both sides again start from a list that
        // does not exist.
        db::Query(dm->CONEXION_COLEGIO).sql("DELETE FROM asistencia_mes").exec();
        // Both results start as AlreadySaved, so a side that ends before assigning its result is
        // not counted as having saved.
        academics::attendance::Saved r[2] = {academics::attendance::Saved::AlreadySaved,
                                             academics::attendance::Saved::AlreadySaved};
        failures.add(saveTwoAtOnce([&](int i, const std::function<void()>& start) {
            // The rows are built before start(), which leaves only the save itself after the
            // signal and brings the two saves as close together as possible. Each side writes its
            // own element of r, so the results need no lock.
            const std::vector<academics::attendance::Row> list = attendanceRows(30);
            start();
            r[i] = academics::attendance::saveList(*workstations[size_t(i)], kMarch, list);
            return QString();
        }));
        // A pair is right only with exactly one SavedList and 30 rows: 60 would mean two lists,
        // and fewer than 30 a partial one. Wrong pairs are counted instead of stopping the loop,
        // so the final figure tells how often it happened in 200 tries.
        if (int(r[0] == academics::attendance::Saved::SavedList) + int(r[1] == academics::attendance::Saved::SavedList)
                != 1
            || schoolValue("SELECT COUNT(*) FROM asistencia_mes") != QLatin1String("30"))
            ++wrong;
    }
    EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
    EXPECT_EQ(wrong, 0);
}

// Reads the global pointer at each call, which lets the static helpers and the captureless lambdas
// reach the form without keeping a copy of it.
Tf_asistencia_alumnos_mes* fm() { return f_asistencia_alumnos_mes; }
using C = Tf_asistencia_alumnos_mes;

// The screen over group "A" of PRIMERO PRIMARIA with three students; group "B" has none.
class AttendanceScreen : public School {
protected:
    // The students are inserted before the form is shown, and the base SetUp has to run first
    // because the insert needs its database.
    void SetUp() override
    {
        School::SetUp();
        groupStudents(3);
        ui::showModal(*fm());
    }
    static void pickList(const char* group, const char* month)
    {
        choose(fm()->ComboBox1, "PRIMERO PRIMARIA", Qt::MatchExactly);
        choose(fm()->ComboBox2, QLatin1String(group), Qt::MatchExactly);
        choose(fm()->ComboBox3, QLatin1String(month), Qt::MatchExactly);
    }
    static void load(const char* month = "Marzo", const char* group = "A")
    {
        pickList(group, month);
        fm()->btnAltasClick();
    }
    // Cells with a box in a row, as "k" numbers joined by commas, ticked ones with "*".
    static QString cells(int row)
    {
        QStringList l;
        for (int k = 1; k <= 25; ++k) {
            // Cells are numbered from 1 while the offset starts at 0: k = 1 is kFirstCellColumn
            // and k = 25 is 24 columns further, the last day of the fifth week. Days without a box
            // are left out of the string, so it shows which days the month has as well as which
            // are ticked.
            const int col = C::kFirstCellColumn + k - 1;
            if (fm()->gridBusqueda->hasCheck(col, row))
                l << QString::number(k) + (fm()->gridBusqueda->isChecked(col, row) ? "*" : "");
        }
        return l.join(',');
    }
    // Takes the same 1-based k as cells(). It does not look whether the cell has a box, so the
    // caller must choose a day that the loaded month holds.
    static void mark(int row, int k, bool v = true)
    {
        fm()->gridBusqueda->setCheckCell(C::kFirstCellColumn + k - 1, row, v);
    }
    static QStringList saved()
    {
        db::Query q(dm->CONEXION_COLEGIO);
        // CONCAT_WS skips NULL values, so a day stored as NULL would shorten the string and fail
        // the comparison instead of passing for 0. Ordering by student and then cycle keeps the
        // result stable when two cycles are stored.
        q.sql("SELECT CONCAT_WS('|', id_alumno, mes, ciclo, uno, dos, tres, veinte, veintitres, veinticuatro, "
              "id_grado, id_grupo) FROM asistencia_mes ORDER BY id_alumno, ciclo")
            .open();
        QStringList l;
        for (; !q.eof(); q.next()) l << q.field(0).str();
        return l;
    }
    // As a member it is constructed with the fixture, and so is already there when SetUp calls
    // ui::showModal.
    ModalScript modal;
};

// A click on the text of the grade, group or month list opens it, as a click
// on its arrow does, and the list stays open for the choice.
TEST_F(AttendanceScreen, AClickOnAListsTextOpensIt)
{
    // A popup needs a visible window, so the form is really shown and the pending events are
    // processed before the first click. Qt also opens no popup for a combo box without items,
    // which is why a grade is chosen before the lists are clicked.
    fm()->show();
    QCoreApplication::processEvents();
    choose(fm()->ComboBox1, "PRIMERO PRIMARIA", Qt::MatchExactly);
    for (QComboBox* c : {fm()->ComboBox1, fm()->ComboBox2, fm()->ComboBox3}) {
        clickList(c);
        EXPECT_TRUE(c->view()->isVisible()) << c->objectName().toStdString();
        // An open popup takes the mouse input, so it is closed before the next list gets its
        // click.
        c->hidePopup();
        EXPECT_TRUE(c->lineEdit() == nullptr || c->lineEdit()->isReadOnly()) << "nothing is typed into it";
    }
    fm()->hide();
}

TEST_F(AttendanceScreen, NewListSavedReloadedAndUpdated)
{
    EXPECT_EQ(comboItems(fm()->ComboBox1), (QStringList{"PRIMERO PREESCOLAR", "PRIMERO PRIMARIA",
                                                        "PRIMERO PREPARATORIA", "PRIMERO BACHILLERATO EJECUTIVO"}));
    // The captions are read at the first and the last of the 25 day columns, which pins the grid
    // to five weeks of five days.
    EXPECT_EQ(fm()->spanHeader->spanCaption(C::kFirstCellColumn), " Semana 1 ");
    EXPECT_EQ(fm()->spanHeader->spanCaption(C::kFirstCellColumn + 24), " Semana 5 ");
    load(); // March 2027 starts on a Monday: cells 1 to 23
    ASSERT_EQ(fm()->gridBusqueda->rows(), 4);
    // The two buttons exclude each other: a list not stored yet can only be saved, and after the
    // reload below only updated.
    EXPECT_TRUE(fm()->guardar->isEnabled());
    EXPECT_FALSE(fm()->btnActualizar->isEnabled());
    // March 2027 has four full working weeks, 20 cells, and then Monday 29 to Wednesday 31, which
    // makes 23. Cells 24 and 25 have no box.
    const QString march = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23";
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(cells(r), march) << r;
    EXPECT_EQ(fm()->gridBusqueda->cell(C::kNameColumn, 1), "AP001 AM NOMBRE");
    mark(1, 1);
    mark(1, 23);
    mark(2, 2);
    choose(fm()->ComboBox3, "Abril", Qt::MatchExactly); // the month shown at the save is not the list's
    fm()->guardarClick();
    EXPECT_TRUE(msgs.last("Lista de asistencia guardada !"));
    EXPECT_EQ(msgs.messages.back().title, "Asistencia de alumnos");
    EXPECT_EQ(auditLog(), (QStringList{"Catalogo Asistencia Alumnos por mes|PRIMERO PRIMARIA|ALTAS"}));
    // A finished save also resets the screen: the grid shrinks from four rows, a header and three
    // students, to two, and the month goes from Abril to its first entry. The list must therefore
    // be picked and loaded again before the update.
    EXPECT_EQ(fm()->gridBusqueda->rows(), 2);
    EXPECT_EQ(fm()->ComboBox3->currentIndex(), 0);
    EXPECT_EQ(saved(), (QStringList{"1|Marzo|2026-2027|1|0|0|0|1|0|2|2", "2|Marzo|2026-2027|0|1|0|0|0|0|2|2",
                                    "3|Marzo|2026-2027|0|0|0|0|0|0|2|2"}));

    load();
    EXPECT_FALSE(fm()->guardar->isEnabled());
    EXPECT_TRUE(fm()->btnActualizar->isEnabled());
    // QString::replace changes each occurrence it finds, so the patterns are long enough to match
    // once: "1,2," does not occur in "11,12," or "21,22,", and "23" is found only at the end.
    EXPECT_EQ(cells(1), QString(march).replace("1,2,", "1*,2,").replace("23", "23*"));
    EXPECT_EQ(cells(2), QString(march).replace("1,2,3", "1,2*,3"));
    // The row keys are taken before the update and compared after it, because deleting and
    // inserting the rows again could give the same marks under new keys.
    const QString ids = schoolValue("SELECT GROUP_CONCAT(idasistencia_mes ORDER BY id_alumno) FROM asistencia_mes");
    // One box is cleared and one is ticked, so the update has to work in both directions:
    // veintitres of student 1 goes from 1 to 0 and veinte of student 3 from 0 to 1.
    mark(1, 23, false);
    mark(3, 20);
    msgs.answers = {true};
    fm()->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Lista de asistencia guardada !"));
    EXPECT_EQ(saved(), (QStringList{"1|Marzo|2026-2027|1|0|0|0|0|0|2|2", "2|Marzo|2026-2027|0|1|0|0|0|0|2|2",
                                    "3|Marzo|2026-2027|0|0|0|1|0|0|2|2"}));
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(idasistencia_mes ORDER BY id_alumno) FROM asistencia_mes"), ids);
    EXPECT_EQ(auditLog().last(), "Catalogo Asistencia Alumnos por mes|PRIMERO PRIMARIA|CAMBIOS");

    load();
    // With a refusal as the prepared answer, the two presses must leave the table as it was: the
    // first-day sum is still the single mark of student 1.
    msgs.answers = {false};
    fm()->AdvSmoothButton1Click();
    fm()->btnActualizarClick();
    EXPECT_EQ(schoolValue("SELECT SUM(uno) FROM asistencia_mes"), "1");
}

TEST_F(AttendanceScreen, FebruaryStartingOnSaturdayStoresNoFifthWeek)
{
    // The cycle is set before loading because it decides the year of the month. February 2020
    // begins on a Saturday and its weekdays run from Monday 3 to Friday 28, exactly four weeks, so
    // the boxes stop at cell 20.
    sesion.ciclo_escolar = "2019-2020";
    load("Febrero");
    EXPECT_EQ(cells(1), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    fm()->AdvSmoothButton4Click();
    EXPECT_EQ(cells(1), "1*,2*,3*,4*,5*,6*,7*,8*,9*,10*,11*,12*,13*,14*,15*,16*,17*,18*,19*,20*");
    EXPECT_FALSE(fm()->gridBusqueda->hasCheck(C::kFirstCellColumn + 20, 1));
    fm()->guardarClick();
    // Three students ticked on both the first and the twentieth day give 6. The days of the fifth
    // week add up to 0, so ticking the whole month did not reach days without a box.
    EXPECT_EQ(
        schoolValue("SELECT CONCAT(SUM(uno + veinte), '|', SUM(veintiuno + veintidos + veintitres + veinticuatro + "
                    "veinticinco)) FROM asistencia_mes WHERE mes = 'Febrero' AND ciclo = '2019-2020'"),
        "6|0");
}

TEST_F(AttendanceScreen, RefusalsAndAListSavedElsewhere)
{
    fm()->AdvSmoothButton4Click();
    EXPECT_TRUE(msgs.last("No existen datos !"));
    struct Case {
        bool grade;
        bool group;
        bool monthChosen;
        const char* search;
        const char* saveMessage;
    };
    // Each row chooses one list more than the row before, and the message names the first one
    // still open, which fixes the order of the checks as grade, group, month. A null search text
    // means the search button is not pressed in that row.
    const Case cases[] = {
        {false, false, false, "Seleccionar un grado !", "Seleccionar un grado !"},
        {true, false, false, "Seleccionar un grupo !", "Seleccionar un grupo !"},
        {true, true, false, "Seleccionar un mes !", "Seleccionar día !"},
        {true, true, true, nullptr, "No existen datos !"}, // lists chosen, nothing loaded
    };
    for (const Case& c : cases) {
        fm()->AdvSmoothButton2Click();
        if (c.grade) choose(fm()->ComboBox1, "PRIMERO PRIMARIA", Qt::MatchExactly);
        if (c.group) choose(fm()->ComboBox2, "A", Qt::MatchExactly);
        if (c.monthChosen) choose(fm()->ComboBox3, "Marzo", Qt::MatchExactly);
        msgs.clear();
        fm()->guardarClick();
        // The save messages are decoded as UTF-8 because one of them has an accented letter; the
        // search messages are plain ASCII, so Latin-1 is enough for them.
        EXPECT_TRUE(msgs.last(QString::fromUtf8(c.saveMessage))) << c.saveMessage;
        EXPECT_EQ(msgs.messages.back().title, "Asistencia de Alumnos");
        if (c.search) {
            fm()->btnAltasClick();
            EXPECT_TRUE(msgs.last(QLatin1String(c.search))) << c.search;
        }
    }
    load("Marzo", "B");
    EXPECT_TRUE(msgs.last("No existen alumnos en el grupo."));
    EXPECT_EQ(msgs.messages.back().title, "Atención");
    EXPECT_EQ(fm()->ComboBox1->currentIndex(), -1);

    setCatalogueRights("0", "0", "1");
    // The list is picked again because the empty group has just cleared the choice. Calling
    // btnActualizarClick directly goes past the enabled state of the button, so the refusal has to
    // come from the handler itself.
    load();
    fm()->guardarClick();
    EXPECT_TRUE(msgs.last("No tiene permiso para dar de alta"));
    fm()->btnActualizarClick();
    EXPECT_TRUE(msgs.last("No tiene permiso para hacer cambios"));
    setCatalogueRights("1", "1", "1");

    // Another workstation saves the same list while this one is ticking.
    db::Connection other(QStringLiteral("otra"), db::OnLostConnection::Report);
    other.setParams(dm->CONEXION_COLEGIO.params());
    // The other connection stores a single student while this screen holds three. The save must
    // still be refused as a whole: the final count of 1 shows that students 2 and 3 were not added
    // to the foreign list.
    academics::attendance::saveList(other, kMarch, attendanceRows(1));
    mark(1, 5);
    fm()->guardarClick();
    EXPECT_TRUE(msgs.last("La lista de asistencia de ese grupo y mes ya fue guardada."));
    EXPECT_EQ(msgs.messages.back().title, "Asistencia de Alumnos");
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Error);
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM asistencia_mes"), "1");
    // Neither the refusals for missing rights nor the refused duplicate stored anything, so none
    // of them may leave an audit row.
    EXPECT_TRUE(auditLog().isEmpty());
}

TEST_F(AttendanceScreen, AnEarlierCyclesMonthIsNotLoaded)
{
    // The older list holds marks for students 1 and 2 on days that March 2027 shows too, so a
    // search by grade, group and month alone would bring them up as ticks and offer an update
    // instead of a save.
    academics::attendance::saveList(dm->CONEXION_COLEGIO, {"2", "2", "Marzo", "2025-2026"}, attendanceRows(2));
    load();
    EXPECT_TRUE(fm()->guardar->isEnabled());
    EXPECT_EQ(fm()->gridBusqueda->rows(), 4);
    EXPECT_FALSE(cells(1).contains('*'));
    mark(3, 3);
    fm()->guardarClick();
    load();
    // Two March lists are stored by now. Four grid rows show that the students are not doubled by
    // the older cycle, and the table holds 2 + 3 = 5 rows.
    EXPECT_EQ(fm()->gridBusqueda->rows(), 4);
    EXPECT_EQ(cells(3), "1,2,3*,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM asistencia_mes"), "5");
}

// A list of a grade and a level named as long as their columns hold: saved,
// told so, and its audit row holds the grade and level whole, with no error
// after the success.
TEST_F(AttendanceScreen, AListOfTheLongestGradeAndLevelIsLoggedWholeAfterItsSuccess)
{
    // Each phrase has 18 characters, so four repeats give 72 and the cut to 60 fills the column.
    // The cut falls inside a word, which leaves no space at the end that a comparison could lose.
    const QString grade = QString(QStringLiteral("PRIMERO AÑO ÚNICO ")).repeated(4).left(60);
    const QString level = QString(QStringLiteral("PRIMARIA BILINGÜE ")).repeated(4).left(60);
    sql(QStringLiteral("UPDATE grados SET descripcion = '%1' WHERE idgrados = 2;"
                       "UPDATE niveles SET descripcion = '%2' WHERE idniveles = 2")
            .arg(grade, level));
    // SetUp showed the form while the old names were stored; showing it again lets the grade list
    // offer the new ones.
    ui::showModal(*fm());
    const QString caption = grade + ' ' + level;
    // 60 characters, a space and 60 more. Checking the length first ensures that the test really
    // runs at the limit.
    ASSERT_EQ(caption.size(), 121);
    choose(fm()->ComboBox1, caption, Qt::MatchExactly);
    choose(fm()->ComboBox2, "A", Qt::MatchExactly);
    choose(fm()->ComboBox3, "Marzo", Qt::MatchExactly);
    fm()->btnAltasClick();
    ASSERT_EQ(fm()->gridBusqueda->rows(), 4);
    mark(1, 1);
    msgs.clear();
    ui::guarded([] { fm()->guardarClick(); });
    // The whole list of messages is compared, not just the last one, so an error told after the
    // success would fail the test. That is why the messages are cleared right before the press.
    EXPECT_EQ(msgs.texts(), QStringList{"Lista de asistencia guardada !"});
    EXPECT_EQ(auditLog(), QStringList{"Catalogo Asistencia Alumnos por mes|" + caption + "|ALTAS"});
    EXPECT_EQ(saved().size(), 3);
}

} // namespace
