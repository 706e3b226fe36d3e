/*
 * Tests the subject catalogue, the teachers' subject lists, the assignment of teachers to groups,
 * and the saves of timetables and substitutions, on the school database of the TeachingChain
 * fixture. Many cases act as a person at the screen: they fill the controls, call the event
 * handlers directly, then compare the recorded messages and the stored rows. An answer is queued
 * in msgs before a handler that asks for confirmation. Some cases also call the save functions
 * directly, because these repeat the screen's checks; others use more connections and threads to
 * play a second workstation.
 */
#include "academics/assignments.h"
#include "academics/frm_asignacion_maestros_grupos.h"
#include "academics/frm_busqueda_materia.h"
#include "academics/frm_materias.h"
#include "academics/frm_relacion_asignaturas_maestros.h"
#include "academics/subjects.h"
#include "academics/substitutions.h"
#include "academics/timetables.h"
#include "cadena_fixture.h"
#include "platform/db/error.h"
#include "support/concurrent_pairs.h"
#include <chrono>
#include <functional>
#include <thread>

using namespace teaching_chain_test;
using testsupport::ModalScript;

namespace {

const QString kDuplicateSubject = QStringLiteral("Ya existe la materia, favor de corregirlo.");

// Fills the subject catalogue as a person would, with the grade of that label.
void fill(Tf_materias* f, const QString& code, const QString& name, const QString& grade, const QString& hours)
{
    f->Edit1->setText(code);
    f->Edit2->setText(name);
    // findText gives -1 when no label matches, which would leave the form without a grade. The
    // change handler is then called by hand with the same index, as a person's choice would do.
    const int i = f->ComboBox1->findText(grade);
    f->ComboBox1->setCurrentIndex(i);
    f->ComboBox1Change(i);
    f->RadioButton1->setChecked(true);
    f->RadioButton3->setChecked(true);
    f->Edit5->setText(hours);
}

using Subjects = TeachingChain;

// A subject's name is unique within its grade, while its key may repeat. The add and the rename
// are tested apart because each has its own way to the database.
TEST_F(Subjects, OneNamePerGradeOnBothSaves)
{
    Tf_materias* f = open(f_materias);
    struct Case {
        const char* code;
        const char* name;
        const char* grade;
        bool saved;
    };
    const Case cases[] = {
        {"ESP9", "ESPAÑOL", "PRIMERO PRIMARIA", false},  // same name, same grade
        {"ESP9", "ESPAÑOL", "PRIMERO SECUNDARIA", true}, // same name, other grade
        {"ESP1", "LECTURA", "PRIMERO PRIMARIA", true},   // same key, other name
    };
    for (const auto& c : cases) {
        msgs.clear();
        fill(f, c.code, c.name, c.grade, "4");
        f->btnAltasClick();
        // A successful save shows a message as well, so one is expected in each case; back() on an
        // empty list would be undefined.
        ASSERT_FALSE(msgs.messages.empty());
        EXPECT_EQ(msgs.messages.back().text == kDuplicateSubject, !c.saved) << c.name << " " << c.grade;
        if (!c.saved) {
            EXPECT_EQ(msgs.messages.back().title, "Atención");
            f->limpiar();
        }
    }
    // Two of the three cases were saved; the refused one must not be counted here.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM materias", QString()), "7");

    // A rename onto a name of the same grade is refused and writes nothing.
    f->Edit3->setText("2");
    EXPECT_EQ(f->Edit2->text(), "MATEMATICAS");
    f->Edit2->setText("ESPAÑOL");
    // Queued before the click: the update asks for confirmation first, and the duplicate is found
    // after the yes.
    msgs.answers = {true};
    f->btnActualizarClick();
    EXPECT_TRUE(msgs.last(kDuplicateSubject));
    EXPECT_EQ(schoolValue("SELECT materia FROM materias WHERE idmaterias = 2", QString()), "MATEMATICAS");

    // Hours must be whole weekly slots.
    f->limpiar();
    fill(f, "QUI1", "QUIMICA", "PRIMERO PRIMARIA", "2.5");
    f->btnAltasClick();
    EXPECT_TRUE(msgs.last("Introducir horas a la semana !"));
    EXPECT_EQ(msgs.messages.back().title, "Asignaturas");
}

TEST_F(Subjects, AnotherWorkstationsInsertSinceTheCheckIsRefused)
{
    // Workstation B has inserted the name and not committed yet; A's check cannot
    // see it, so A's insert waits on the key and then finds the duplicate.
    db::Connection b(QStringLiteral("b"), db::OnLostConnection::Report);
    b.setParams(dm->parameters(QStringLiteral("aulario_TST")));
    db::Query qb(b);
    b.begin();
    qb.sql("INSERT INTO materias (clave, materia, clave_grado, horas) VALUES ('X', 'HISTORIA', 10, '2')").exec();
    // Starts as true so that the expectation below holds only if the insert really answered false.
    bool saved = true;
    std::thread a([&] {
        // The thread opens a connection of its own: the wait on B's key needs a second
        // transaction, and the fixture's connection stays free for the main thread.
        db::Connection c(QStringLiteral("a"), db::OnLostConnection::Report);
        c.setParams(dm->parameters(QStringLiteral("aulario_TST")));
        db::Query q(c);
        saved = academics::subject_catalog::insert(q, {"Y", "HISTORIA", "10", "1", "1", "2"});
    });
    // Gives A time to pass its check and block on B's uncommitted key. With a shorter pause A
    // might start after the commit and find the name by its check, and the duplicate raised by the
    // insert would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    b.commit();
    // The join comes before saved is read, so the thread's write is complete and visible.
    a.join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM materias WHERE materia = 'HISTORIA'", QString()), "1");
}

TEST_F(Subjects, DeleteRefusedWhileListed)
{
    // Teacher 1 lists subject 2. The first delete is confirmed and still refused; once the row is
    // gone, the same steps delete the subject.
    schoolSql("INSERT INTO relacion_maestros_asignaturas VALUES (1, 2)");
    Tf_materias* f = open(f_materias);
    f->Edit3->setText("2");
    msgs.answers = {true};
    f->btnBajasClick();
    EXPECT_TRUE(msgs.last("La materia esta asignada a un maestro, no se puede eliminar."));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM materias WHERE idmaterias = 2", QString()), "1");
    schoolSql("DELETE FROM relacion_maestros_asignaturas");
    f->Edit3->setText("2");
    msgs.answers = {true};
    f->btnBajasClick();
    EXPECT_TRUE(msgs.last("Materia eliminada correctamente !"));
    EXPECT_EQ(msgs.messages.back().title, "Matereias");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM materias WHERE idmaterias = 2", QString()), "0");
}

// The search window serves two callers, told apart by modulo. With "asignatura" the chosen id goes
// to the registered answer, and modulo is emptied after the showing, so the next pick goes to the
// catalogue again.
TEST_F(Subjects, SearchAnswersForOneShowing)
{
    Tf_materias* f = open(f_materias);
    QString forLog;
    academics::registerSubjectAnswer([&](const QString& id) { forLog = id; });
    ModalScript modal;
    // Builds the script that plays the person in the modal window: load the grid, select the row
    // whose column 4 holds the id, double-click it. Rows start at 1 because row 0 is the header.
    // The id is captured by value, as the script runs after choose has returned.
    const auto choose = [](const QString& id) {
        return [id](QDialog& d) {
            auto& b = static_cast<Tf_busqueda_materia&>(d);
            b.FormShow();
            for (int r = 1; r < b.gridBusqueda->rows(); ++r)
                if (b.gridBusqueda->cell(4, r) == id) b.gridBusqueda->setRow(r);
            b.gridBusquedaDblClick();
            return 1;
        };
    };
    // The event log's pick.
    f_busqueda_materia->modulo = "asignatura";
    modal.on("f_busqueda_materia", choose("5"));
    ui::showModal(*f_busqueda_materia);
    EXPECT_EQ(forLog, "5");
    EXPECT_TRUE(f_busqueda_materia->modulo.isEmpty());
    // The log's pick must leave the open catalogue form untouched.
    EXPECT_TRUE(f->Edit3->text().isEmpty());

    // Then the catalogue's: it loads, also when the id is already in Edit3.
    modal.on("f_busqueda_materia", choose("2"));
    f->btnBuscarClick();
    EXPECT_EQ(f->Edit2->text(), "MATEMATICAS");
    // Edit3 already holds 2, so picking 2 again does not change its text. The edited name shows
    // whether the form was loaded again all the same.
    f->Edit2->setText("CAMBIADO");
    modal.on("f_busqueda_materia", choose("2"));
    f->btnBuscarClick();
    EXPECT_EQ(f->Edit2->text(), "MATEMATICAS");
    EXPECT_EQ(f->ComboBox1->currentText(), "PRIMERO PRIMARIA");
    // A loaded subject is already stored, so adding is off.
    EXPECT_FALSE(f->btnAltas->isEnabled());
    EXPECT_TRUE(f_busqueda_materia->modulo.isEmpty());
    EXPECT_EQ(forLog, "5");
    // The registered answer holds a reference to the local forLog, so it is removed before the
    // test ends; a later call would write to a dead variable.
    academics::registerSubjectAnswer({});
}

using TeacherList = TeachingChain;

// Teacher 1 lists subjects 1 and 2. Subject 1 is assigned to group 101 in 2026-2027 and cannot be
// removed; subject 2 was assigned in 2025-2026 alone and can.
TEST_F(TeacherList, RemoveRefusedForACurrentAssignmentOnly)
{
    schoolSql("INSERT INTO relacion_maestros_asignaturas VALUES (1, 1), (1, 2);"
              "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 1, '2026-2027'), (1, 101, 2, '2025-2026');");
    Tf_relacion_asignaturas_maestros* f = open(f_relacion_asignaturas_maestros);
    f->g->setRow(1); // ordered by name: ANA first
    ASSERT_EQ(f->g->cell(0, 1), "1");
    f->gDblClick();
    EXPECT_EQ(f->lblNota->text(), "MAESTRO CON ASIGNATURAS.");
    ASSERT_EQ(f->lstMateriasAsignadas->count(), 2);
    // The names and the ids are parallel lists. This finds the row of subject 1 whatever the
    // order; with two entries, 1 - esp is the other row.
    const int esp = f->lstMateriasAsignadasID->item(0)->text() == "1" ? 0 : 1;
    f->lstMateriasAsignadas->setCurrentRow(esp);
    f->btnMenosClick();
    EXPECT_TRUE(msgs.last("Esta materia ya fue asignada a un grupo con este maestro, favor de ir al modulo de "
                          "\"Asignación grupo al maestro\" y removerla."));
    EXPECT_EQ(f->lstMateriasAsignadas->count(), 2);
    f->lstMateriasAsignadas->setCurrentRow(1 - esp); // assigned in an earlier cycle only
    f->btnMenosClick();
    EXPECT_EQ(f->lstMateriasAsignadas->count(), 1);
    f->btnActualizarClick();
    EXPECT_TRUE(msgs.last("Información Actualizada."));
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(id_asignatura) FROM relacion_maestros_asignaturas", QString()), "1");

    // The save repeats the check: an assignment made meanwhile keeps the subject.
    EXPECT_EQ(academics::assignments::saveTeacherList(dm->CONEXION_COLEGIO, "1", {}, "2026-2027"),
              academics::assignments::Outcome::EnUso);
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM relacion_maestros_asignaturas", QString()), "1");
}

TEST_F(TeacherList, FailedUpdateKeepsTheOldList)
{
    // The trigger rejects subject 3 alone. In the new list 1, 3 the first insert passes and the
    // second fails, so the old list 1, 2 survives only if the whole replacement is undone.
    schoolSql(
        "INSERT INTO relacion_maestros_asignaturas VALUES (2, 1), (2, 2);\nDELIMITER //\n"
        "CREATE TRIGGER rechaza_lista BEFORE INSERT ON relacion_maestros_asignaturas FOR EACH ROW "
        "BEGIN IF NEW.id_asignatura = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rechazada'; END IF; END//\n"
        "DELIMITER ;\n");
    EXPECT_THROW(academics::assignments::saveTeacherList(dm->CONEXION_COLEGIO, "2", {"1", "3"}, "2026-2027"),
                 db::Error);
    schoolSql("DROP TRIGGER rechaza_lista");
    EXPECT_EQ(
        schoolValue("SELECT GROUP_CONCAT(id_asignatura ORDER BY id_asignatura) FROM relacion_maestros_asignaturas",
                    QString()),
        "1,2");

    // Adding twice keeps one copy.
    Tf_relacion_asignaturas_maestros* f = open(f_relacion_asignaturas_maestros);
    f->cmbNivel->setCurrentIndex(1);
    f->cmbNivelChange(1);
    // An ASSERT, because the steps below select rows of this list and mean nothing if the level
    // did not fill it.
    ASSERT_EQ(f->lstMaterias->count(), 4);
    f->lstMaterias->setCurrentRow(0);
    f->lstMateriasClick();
    f->btnMasClick();
    f->btnMasClick(); // the selection moved on: the second subject
    // Back to the first subject, which is already in the assigned list: this third click is
    // refused and the count stays at 2.
    f->lstMaterias->setCurrentRow(0);
    f->btnMasClick();
    EXPECT_TRUE(msgs.last("La asignatura seleccionada ya se encuentra en el listado de asignadas."));
    EXPECT_EQ(f->lstMateriasAsignadas->count(), 2);
}

using GroupTeachers = TeachingChain;

// Opens the group screen on known subject lists. Tests choose a group with pickGroup first and
// then call add, since the teachers offered depend on the group.
class GroupAssignments : public TeachingChain {
protected:
    Tf_asignacion_maestros_grupos* f = nullptr;
    void SetUp() override
    {
        TeachingChain::SetUp();
        // Stored before the form is opened, so the screen finds them. Teachers 1 and 2 share
        // subject 1, and teachers 1, 6 and 7 share subject 2; teacher 3 has subject 5 alone and is
        // not offered for PRIMERO A.
        schoolSql("INSERT INTO relacion_maestros_asignaturas VALUES (1, 1), (1, 2), (2, 1), (6, 2), (7, 2), (3, 5);");
        f = open(f_asignacion_maestros_grupos);
    }
    void pickGroup(const QString& content)
    {
        // value(0) gives a null item when no group has exactly this text; the click then runs
        // without a selected group.
        f->lstGrupos->setCurrentItem(f->lstGrupos->findItems(content, Qt::MatchExactly).value(0));
        f->lstGruposClick();
    }
    // Finds the ids in the parallel id lists and selects the same rows in the visible ones. The
    // teacher's click comes before the subject search because it fills that teacher's subjects. An
    // id that is not found leaves the selection as it was, so a wrong id does not fail here.
    void add(const QString& teacher, const QString& subjectId)
    {
        for (int i = 0; i < f->lstMaestrosID->count(); ++i)
            if (f->lstMaestrosID->item(i)->text() == teacher) f->lstMaestros->setCurrentRow(i);
        f->lstMaestrosClick();
        for (int i = 0; i < f->lstMateriasID->count(); ++i)
            if (f->lstMateriasID->item(i)->text() == subjectId) f->lstMateriasAsignadas->setCurrentRow(i);
        f->lstMateriasAsignadasClick();
        f->btnAgregarClick();
    }
};

TEST_F(GroupAssignments, PairsAreUniqueAndSavesKeepOtherCycles)
{
    // A row of the earlier cycle for the same group: the save replaces the current cycle's rows
    // and must leave this one.
    schoolSql("INSERT INTO relacion_maestros_grupo VALUES (2, 101, 1, '2025-2026')");
    pickGroup("PRIMERO A PRIMARIA");
    // One entry per employee: both teachers without a key are listed.
    QStringList ids;
    for (int i = 0; i < f->lstMaestrosID->count(); ++i) ids << f->lstMaestrosID->item(i)->text();
    EXPECT_EQ(ids, (QStringList{"1", "2", "6", "7"}));
    add("1", "1");
    add("1", "1");
    EXPECT_TRUE(msgs.last("Ya se encuentra asignado el maestro con esta asignatura."));
    add("2", "1"); // a second teacher for the subject
    add("6", "2");
    // The header and three pairs: 1 with 1, 2 with 1, and 6 with 2. The repeated pair added no
    // row.
    EXPECT_EQ(f->g->rows(), 4);
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Información guardada."));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM relacion_maestros_grupo WHERE ciclo_escolar = '2026-2027'", QString()),
              "3");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM relacion_maestros_grupo WHERE ciclo_escolar = '2025-2026'", QString()),
              "1");
    EXPECT_TRUE(f->btnImprimir->isEnabled());
}

// Two workstations save the assignments of two groups at the same moment,
// many times, each pair the first save of its two groups (next to each
// other, nothing stored yet): every save is written.
TEST_F(GroupAssignments, TwoGroupsSaveTheirAssignmentsAtOnce)
{
    // Makes 400 groups with ids 2000 to 2399, two for each of the 200 rounds, so no group is saved
    // twice.
    schoolSql(
        "INSERT INTO grupos (idgrupos, grupo, clave_grado) SELECT 2000 + seq, CONCAT('P', seq), 10 FROM seq_0_to_399");
    const auto side = [](int which) {
        return [=](db::Connection& c, int round) {
            const std::vector<std::pair<QString, QString>> teacherSubjects = {{"1", "1"}, {"2", "2"}, {"6", "2"}};
            // In round 0 the two sides save groups 2000 and 2001, in round 199 groups 2398 and
            // 2399. The neighbouring ids make both transactions work on the same stretch of the
            // index.
            if (academics::assignments::saveGroup(c, QString::number(2000 + 2 * round + which), "2026-2027",
                                                  teacherSubjects)
                != academics::assignments::Outcome::Saved)
                throw db::Error(0, {}, QStringLiteral("no guardado"));
        };
    };
    const testsupport::PairsOutcome r =
        testsupport::savePairs(dm->parameters(QStringLiteral("aulario_TST")), 200, side(0), side(1));
    EXPECT_EQ(r.failures, 0) << r.firstError.toStdString();
    // 400 groups with three pairs each make 1200 rows. The second number shows that no group is
    // left out.
    EXPECT_EQ(
        schoolValue(
            "SELECT CONCAT(COUNT(*), '/', COUNT(DISTINCT id_grupo)) FROM relacion_maestros_grupo WHERE id_grupo >= 2000",
            QString()),
        "1200/400");
}

TEST_F(GroupAssignments, AssignmentWithASlotStays)
{
    // The slot belongs to 2025-2026 and the assignment to 2026-2027: a slot of another cycle
    // blocks the removal too.
    schoolSql(
        "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 1, '2026-2027');"
        "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
        "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES (101, 1, 1, '07', '00', '07', '50', 'lunes', '2025-2026')");
    pickGroup("PRIMERO A PRIMARIA");
    ASSERT_EQ(f->g->cell(0, 1), "1");
    f->g->setRow(1);
    f->btnQuitarClick();
    EXPECT_TRUE(msgs.last("El maestro ya tiene horario asignado. Primero quite las horas que ya le fueron asignada y "
                          "después quite al maestro del grupo."));
    EXPECT_EQ(f->g->cell(0, 1), "1");
    // The save repeats the check.
    EXPECT_EQ(academics::assignments::saveGroup(dm->CONEXION_COLEGIO, "101", "2026-2027", {}),
              academics::assignments::Outcome::EnUso);
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM relacion_maestros_grupo", QString()), "1");

    // "Limpiar" drops the group: "Guardar" then refuses instead of emptying it.
    f->btnLimpiarClick();
    msgs.clear();
    // With no group chosen, saving, printing and choosing a teacher give the same refusal. The
    // count below shows that the stored assignment was not emptied.
    for (auto action :
         {&Tf_asignacion_maestros_grupos::btnGuardarClick, &Tf_asignacion_maestros_grupos::btnImprimirClick,
          &Tf_asignacion_maestros_grupos::lstMaestrosClick}) {
        (f->*action)();
        EXPECT_TRUE(msgs.last("Seleccione el grupo."));
    }
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM relacion_maestros_grupo", QString()), "1");
}

// The save's subject (a group, a teacher) deleted by another workstation after
// the screen loaded it: the save is refused, says so, and writes nothing.
using DeletedSubject = TeachingChain;

TEST_F(DeletedSubject, ASaveWhoseGroupOrTeacherIsGoneWritesNothing)
{
    using namespace academics;
    const QString cycle = QStringLiteral("2026-2027");
    // One row of the table: the statement that deletes the subject, the save tried afterwards, and
    // a query whose value must be the same before and after. save turns the different outcome
    // types into text, so one loop can compare them all.
    struct Case {
        const char* name;
        const char* deletes;
        std::function<QString(db::Connection&)> save; // what the save answered
        QString refused;                              // its answer when refused
        const char* stored;                           // what stays as it was
        QString before;
    };
    const Case cases[] = {
        {"the timetable of a deleted group", "DELETE FROM grupos WHERE idgrupos = 101",
         [&](db::Connection& c) {
             db::Query q(c);
             const auto screen = timetable::groupAssignments(q, QStringLiteral("101"), cycle);
             // The empty last argument holds no slots, so a save that went through would remove
             // the kept slot and the count would fall from 1 to 0.
             const timetable::Saved r = timetable::saveTimetable(c, QStringLiteral("101"), cycle, screen, {});
             return r.written ? QStringLiteral("written") : r.notice;
         },
         QStringLiteral("El grupo ya no existe. Vuelva a abrir la pantalla."),
         "SELECT COUNT(*) FROM relacion_grupo_horarios WHERE id_grupo = 101", "1"},
        {"the assignments of a deleted group", "DELETE FROM grupos WHERE idgrupos = 101",
         [&](db::Connection& c) {
             // Written, this would replace the row of teacher 1 with teachers 1 and 2, and the
             // stored value would change from 1 to a list of two.
             return assignments::saveGroup(
                        c, QStringLiteral("101"), cycle,
                        {{QStringLiteral("1"), QStringLiteral("3")}, {QStringLiteral("2"), QStringLiteral("2")}})
                            == assignments::Outcome::NoGroup
                        ? QStringLiteral("no group")
                        : QStringLiteral("written");
         },
         QStringLiteral("no group"),
         "SELECT GROUP_CONCAT(id_maestro) FROM relacion_maestros_grupo WHERE id_grupo = 101", "1"},
        {"a group's assignments naming a deleted teacher", "DELETE FROM empleados WHERE id = 2",
         [&](db::Connection& c) {
             // Teacher 1 still exists and teacher 2 does not: one missing teacher refuses the
             // whole list, so the valid pair is not stored either.
             return assignments::saveGroup(
                        c, QStringLiteral("101"), cycle,
                        {{QStringLiteral("1"), QStringLiteral("3")}, {QStringLiteral("2"), QStringLiteral("2")}})
                            == assignments::Outcome::NoTeacher
                        ? QStringLiteral("no teacher")
                        : QStringLiteral("written");
         },
         QStringLiteral("no teacher"),
         "SELECT GROUP_CONCAT(id_maestro) FROM relacion_maestros_grupo WHERE id_grupo = 101", "1"},
        {"the subject list of a deleted teacher", "DELETE FROM empleados WHERE id = 3",
         [&](db::Connection& c) {
             return assignments::saveTeacherList(c, QStringLiteral("3"), {QStringLiteral("1")}, cycle)
                            == assignments::Outcome::NoTeacher
                        ? QStringLiteral("no teacher")
                        : QStringLiteral("written");
         },
         QStringLiteral("no teacher"), "SELECT COUNT(*) FROM relacion_maestros_asignaturas WHERE id_maestro = 3", "0"},
        {"the substitutions of a deleted teacher", "DELETE FROM empleados WHERE id = 1",
         [&](db::Connection& c) {
             // The day's name agrees with the date passed below: 14 September 2026 is a Monday.
             const substitutions::Lesson l{QStringLiteral("Lunes"),     QStringLiteral("07:00 - 07:50"),
                                           QStringLiteral("PRIMERO A"), QStringLiteral("ESPAÑOL"),
                                           QStringLiteral("101"),       QStringLiteral("1")};
             switch (substitutions::registerSubstitutions(c, QStringLiteral("1"), QStringLiteral("SUPLENTE"), 0,
                                                          QDate(2026, 9, 14), {l})) {
             case substitutions::SubstitutionSave::Saved: return QStringLiteral("written");
             case substitutions::SubstitutionSave::AlreadyRegistered: return QStringLiteral("already");
             // Leaves the switch for the return after it, so the function has a return on each
             // path.
             case substitutions::SubstitutionSave::NoTeacher: break;
             }
             return QStringLiteral("no teacher");
         },
         QStringLiteral("no teacher"), "SELECT COUNT(*) FROM suplencias", "0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case deletes a group or a teacher, so the school is built again for the next one.
        // The calls stay paired: the framework's SetUp is closed by the first TearDown, and the
        // last SetUp by the framework's own TearDown.
        TearDown();
        SetUp();
        // Teacher 1 gives MUSICA (0 h a week) to group 101, with one slot kept.
        schoolSql(
            "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 3, '2026-2027');"
            "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
            "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
            "(101, 1, 3, '07', '00', '07', '50', 'lunes', '2026-2027');");
        // Checked before the delete, so an equal value at the end means that the rows stayed and
        // not that the query found nothing from the start.
        ASSERT_EQ(schoolValue(QString::fromLatin1(k.stored), QString()), k.before);
        schoolSql(QString::fromLatin1(k.deletes));
        EXPECT_EQ(k.save(dm->CONEXION_COLEGIO), k.refused);
        // The delete itself must leave these rows in place too; if it removed them along with the
        // group or teacher, this would fail even after a correct refusal.
        EXPECT_EQ(schoolValue(QString::fromLatin1(k.stored), QString()), k.before) << "written all the same";
    }
}

} // namespace
