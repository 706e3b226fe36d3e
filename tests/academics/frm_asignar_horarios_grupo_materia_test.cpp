/*
 * Tests the screen that places a group's subjects in the week, and the saving functions beneath
 * it. Picking a group loads its assignments into the grid g, with the hours still to place, and
 * its stored slots into one grid per day; a chosen assignment is then added slot by slot, and
 * btnGuardarClick writes the whole set. Other tests call saveTimetable from two connections at
 * once, or insert rows directly, to check the rules that hold between workstations. Stored results
 * are read back through saved.
 */
#include "academics/frm_asignar_horarios_grupo_materia.h"
#include "academics/timetables.h"
#include "cadena_fixture.h"
#include "platform/db/error.h"
#include "platform/ui/span_header.h"
#include "support/concurrent_pairs.h"
#include <thread>

using namespace teaching_chain_test;
using academics::timetable::Assignment;
using academics::timetable::Slot;

namespace {

// Hours and minutes are separate two-digit texts, entry first and then exit: "07", "00", "07",
// "50" is 07:00 to 07:50. The day is the lower-case name kept in nombre_tab.
Slot slot(const QString& teacher, const QString& subject, const QString& he, const QString& me, const QString& hs,
          const QString& ms, const QString& day)
{
    Slot c;
    c.id_maestro = teacher;
    c.id_materia = subject;
    c.hora_entrada = he;
    c.minutos_entrada = me;
    c.hora_salida = hs;
    c.minutos_salida = ms;
    c.dia = day;
    return c;
}

// Puts a group's stored slots in one line, such as "martes 0700-0750 1", where the last number is
// the teacher. Days are sorted by name, not by their place in the week, so jueves comes before
// lunes.
QString saved(const QString& group)
{
    return schoolValue(
        "SELECT GROUP_CONCAT(CONCAT(nombre_tab, ' ', hora_entrada, minutos_entrada, '-', hora_salida, "
        "minutos_salida, ' ', id_maestro) ORDER BY nombre_tab, hora_entrada, minutos_entrada SEPARATOR ', ') "
        "FROM relacion_grupo_horarios WHERE id_grupo = "
            + group,
        QString());
}

// Opens the screen on two groups that share their teachers, so that a slot stored for 102 can
// clash with one placed in 101.
class GroupTimetable : public TeachingChain {
protected:
    Tf_asignar_horarios_grupo_materia* f = nullptr;
    void SetUp() override
    {
        TeachingChain::SetUp();
        // ESPAÑOL 2 h a week: teacher 1 in groups 101 and 102; MUSICA (0 h) by teacher 2 in 101.
        schoolSql(
            "UPDATE materias SET horas = '2' WHERE idmaterias = 1;"
            "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 1, '2026-2027'), (2, 101, 3, '2026-2027'),"
            "(1, 102, 1, '2026-2027'), (2, 102, 3, '2026-2027');"
            "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
            "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
            "(102, 1, 1, '07', '00', '07', '50', 'lunes', '2026-2027'), (102, 1, 1, '09', '00', '09', '50', 'martes', '2026-2027')");
        f = open(f_asignar_horarios_grupo_materia);
    }
    // The change handler is called by hand after the index is set, as the step that loads the
    // group.
    void pickGroup(const QString& content)
    {
        const int i = f->cmbGrupos->findText(content);
        f->cmbGrupos->setCurrentIndex(i);
        f->cmbGruposChange(i);
    }
    // Finds the assignment by teacher (column 0) and subject (column 3) and double-clicks it. The
    // choice lasts over later calls of add, until another one is made.
    void choose(const QString& teacher, const QString& subject)
    {
        for (int r = 1; r < f->g->rows(); ++r)
            if (f->g->cell(0, r) == teacher && f->g->cell(3, r) == subject) f->g->setRow(r);
        f->gDblClickCell();
    }
    // Places the chosen assignment on a day's page, counted from 0 for Monday to 5 for Saturday.
    void add(int currentPage, const QString& he, const QString& me, const QString& hs = {}, const QString& ms = {})
    {
        f->tabs->setCurrentIndex(currentPage);
        f->hora_entrada->setCurrentIndex(f->hora_entrada->findText(he));
        // The entry handlers fill in the exit, so an exit passed by the caller has to be set after
        // them. An entry of 07:00 gives 07:50.
        f->hora_entradaChange();
        f->min_entrada->setCurrentIndex(f->min_entrada->findText(me));
        f->min_entradaChange();
        if (!hs.isEmpty()) f->hora_salida->setCurrentIndex(f->hora_salida->findText(hs));
        if (!ms.isEmpty()) f->min_salida->setCurrentIndex(f->min_salida->findText(ms));
        // Cleared just before the button, so whatever msgs holds afterwards comes from this
        // addition.
        msgs.clear();
        f->btnAgregarClick();
    }
    // Column 6 holds the hours still to place. The "?" for a missing row cannot be mistaken for a
    // count.
    QString remaining(const QString& teacher, const QString& subject)
    {
        for (int r = 1; r < f->g->rows(); ++r)
            if (f->g->cell(0, r) == teacher && f->g->cell(3, r) == subject) return f->g->cell(6, r);
        return "?";
    }
};

// Goes through the refusals of btnAgregarClick, then a removal, a save refused for missing hours,
// a good save and a reload.
TEST_F(GroupTimetable, BuildsAndSavesTheScreensSet)
{
    pickGroup("PRIMERO A PRIMARIA");
    EXPECT_EQ(f->g->rows(), 3);
    EXPECT_EQ(remaining("1", "1"), "2");
    auto* h = qobject_cast<ui::SpanHeader*>(f->gLunes->horizontalHeader());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->spanCaption(3), "Entrada");
    EXPECT_EQ(h->spanCaption(6), "Salida");

    choose("2", "3");
    add(0, "08", "00");
    EXPECT_TRUE(msgs.last("La asignatura necesita tener horas para poder ser asignada."));

    choose("1", "1");
    add(0, "07", "00"); // the teacher has Monday 07:00 in group B
    EXPECT_TRUE(msgs.last(
        "El maestro ya tiene una asignatura con este horario de entrada el dia: lunes, con la materia: espaÑol"));
    // 07:20 falls inside the teacher's 07:00-07:50 in group 102 without sharing its start, so the
    // notice is the one for an overlap.
    add(0, "07", "20");
    EXPECT_TRUE(msgs.last("El maestro esta ocupado este horario con otro grupo."));
    add(1, "07", "00"); // Tuesday
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_EQ(f->hora_salida->currentText(), "07");
    EXPECT_EQ(f->min_salida->currentText(), "50");
    EXPECT_EQ(f->gMartes->cell(3, 1), "07:00");
    // The other slot ends at 07:50 and this one begins then: the end of a slot does not count as
    // occupied.
    add(0, "07", "50"); // touches the other group's slot
    EXPECT_TRUE(msgs.messages.empty());
    // The subject has 2 hours a week; Tuesday 07:00 and Monday 07:50 used both.
    EXPECT_EQ(remaining("1", "1"), "0");
    add(2, "10", "00");
    EXPECT_TRUE(msgs.last("Todas las horas ya fueron asignadas."));

    // A removal gives one hour back.
    f->tabs->setCurrentIndex(0);
    f->gLunes->setRow(1);
    f->btnQuitarClick();
    EXPECT_EQ(remaining("1", "1"), "1");
    // The heading and one empty row: a day without slots keeps a blank line.
    EXPECT_EQ(f->gLunes->rows(), 2);
    EXPECT_TRUE(f->gLunes->cell(0, 1).isEmpty());
    msgs.clear();
    f->btnGuardarClick();
    // One of the two hours is unplaced again, and a set that is not complete is not written.
    // MUSICA, with 0 hours, does not hold up the save below.
    EXPECT_TRUE(msgs.last("Faltan horas por asignar de la materia PRIMERO - ESPAÑOL"));
    EXPECT_EQ(saved("101"), "");
    add(4, "12", "00");
    f->btnGuardarClick();
    EXPECT_TRUE(msgs.last("Se guardo la información."));
    EXPECT_EQ(saved("101"), "martes 0700-0750 1, viernes 1200-1250 1");

    // Loading again shows the stored set, Monday empty, hours all placed.
    pickGroup("PRIMERO B PRIMARIA");
    // Going to the other group and back makes the screen read the set from the database instead of
    // showing what it still held.
    pickGroup("PRIMERO A PRIMARIA");
    EXPECT_EQ(f->cells().size(), 2u);
    EXPECT_TRUE(f->gLunes->cell(0, 1).isEmpty());
    EXPECT_EQ(remaining("1", "1"), "0");
}

// Changes the data behind the loaded screen, to show that a save checks the database again and
// that a failure halfway leaves the stored set as it was.
TEST_F(GroupTimetable, LoweredHoursBlockAndAFailedInsertKeepsTheSet)
{
    schoolSql(
        "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
        "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
        "(101, 1, 1, '08', '00', '08', '50', 'lunes', '2026-2027'), (101, 1, 1, '08', '00', '08', '50', 'jueves', '2026-2027')");
    pickGroup("PRIMERO A PRIMARIA");
    EXPECT_EQ(remaining("1", "1"), "0");

    // Another workstation lowers the hours after the load: the save refuses.
    schoolSql("UPDATE materias SET horas = '1' WHERE idmaterias = 1");
    msgs.clear();
    f->btnGuardarClick();
    // Two slots are placed but only 1 hour is now allowed, which leaves -1.
    EXPECT_TRUE(msgs.last("Una asignatura tiene horas en contra. Actualice las horas que ya estan divididas."));
    schoolSql("UPDATE materias SET horas = '2' WHERE idmaterias = 1");

    // An assignment gone meanwhile.
    schoolSql("DELETE FROM relacion_maestros_grupo WHERE id_grupo = 101 AND id_maestro = 2");
    f->btnGuardarClick();
    // The deleted assignment had no slot placed, yet the save is refused: the group's assignments
    // are compared as a whole.
    EXPECT_TRUE(msgs.last("Las asignaciones del grupo cambiaron. Vuelva a cargar el grupo."));
    schoolSql("INSERT INTO relacion_maestros_grupo VALUES (2, 101, 3, '2026-2027')");

    // A row the database rejects: nothing changes.
    f->tabs->setCurrentIndex(3);
    f->gJueves->setRow(1);
    f->btnQuitarClick();
    choose("1", "1");
    add(5, "11", "00");
    ASSERT_TRUE(msgs.messages.empty());
    // The trigger rejects Saturday rows only, so the failure comes from the database during the
    // save and not from the screen's own checks.
    schoolSql(
        "DELIMITER //\nCREATE TRIGGER rechaza_horario BEFORE INSERT ON relacion_grupo_horarios FOR EACH ROW "
        "BEGIN IF NEW.nombre_tab = 'sabado' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rechazado'; END IF; END//\n"
        "DELIMITER ;\n");
    EXPECT_THROW(f->btnGuardarClick(), db::Error);
    schoolSql("DROP TRIGGER rechaza_horario");
    // The Thursday slot had been removed on the screen, but it is still stored, since the failed
    // save undid its deletions along with its insertions.
    EXPECT_EQ(saved("101"), "jueves 0800-0850 1, lunes 0800-0850 1");
}

// Two workstations save two groups at once, both placing teacher 3 on Monday.
void atOnce(const std::vector<Slot>& a, const std::vector<Slot>& b, academics::timetable::Saved* ra,
            academics::timetable::Saved* rb)
{
    // Each thread opens its own connection, named after its group, as two workstations would. The
    // "1" in the assignment matches the weekly hours given to the subject in materias.
    const auto save = [](const QString& g, const std::vector<Slot>& s, academics::timetable::Saved* r) {
        db::Connection c(QStringLiteral("puesto") + g, db::OnLostConnection::Report);
        c.setParams(dm->parameters(QStringLiteral("aulario_TST")));
        const std::vector<Assignment> screen = {{"3", "2", "", "", "", "1", 0}};
        *r = academics::timetable::saveTimetable(c, g, "2026-2027", screen, s);
    };
    std::thread ta(save, QStringLiteral("101"), a, ra);
    std::thread tb(save, QStringLiteral("102"), b, rb);
    // ra and rb are filled in by the threads, so they may be read only after both joins.
    ta.join();
    tb.join();
}

// Whichever save comes second must see the slot of the first and be refused; the test does not
// depend on which one wins.
TEST_F(GroupTimetable, TwoWorkstationsCannotDoubleBookATeacher)
{
    schoolSql("UPDATE materias SET horas = '1' WHERE idmaterias = 2;"
              "DELETE FROM relacion_maestros_grupo; DELETE FROM relacion_grupo_horarios;"
              "INSERT INTO relacion_maestros_grupo VALUES (3, 101, 2, '2026-2027'), (3, 102, 2, '2026-2027');");
    struct Case {
        Slot a, b;
        QString notice;
    };
    // The first pair overlaps from 07:30 to 07:50 with different starts; the second has the same
    // start and different ends. Each kind of clash has its own notice.
    const Case cases[] = {
        {slot("3", "2", "07", "00", "07", "50", "lunes"), slot("3", "2", "07", "30", "08", "20", "lunes"),
         "El maestro esta ocupado este horario con otro grupo."},
        {slot("3", "2", "07", "00", "07", "50", "lunes"), slot("3", "2", "07", "00", "07", "40", "lunes"),
         "El maestro ya tiene una asignatura con este horario de entrada el dia: lunes, con la materia: matematicas"},
    };
    for (const auto& c : cases) {
        schoolSql("DELETE FROM relacion_grupo_horarios");
        academics::timetable::Saved ra, rb;
        atOnce({c.a}, {c.b}, &ra, &rb);
        // Exactly one of the two was written, and the notice is then taken from the other.
        EXPECT_NE(ra.written, rb.written) << c.notice.toStdString();
        EXPECT_EQ(ra.written ? rb.notice : ra.notice, c.notice);
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM relacion_grupo_horarios", QString()), "1");
    }
}

// Two workstations save the timetables of two groups that share no teacher,
// at the same moment, many times: every save is written.
TEST_F(GroupTimetable, TwoGroupsWithoutACommonTeacherSaveAtOnce)
{
    schoolSql("UPDATE materias SET horas = '2' WHERE idmaterias IN (1, 2);"
              "DELETE FROM relacion_maestros_grupo; DELETE FROM relacion_grupo_horarios;"
              "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 1, '2026-2027'), (2, 102, 2, '2026-2027');");
    const auto side = [](const QString& group, const QString& teacher, const QString& subject) {
        return [=](db::Connection& c, int round) {
            // Odd rounds use 07:00 and even ones 09:00, so each save replaces the stored rows with
            // different ones.
            const QString hour = round % 2 ? QStringLiteral("07") : QStringLiteral("09");
            const std::vector<Assignment> screen = {{teacher, subject, "", "", "", "2", 0}};
            const std::vector<Slot> cells = {slot(teacher, subject, hour, "00", hour, "50", "lunes"),
                                             slot(teacher, subject, hour, "00", hour, "50", "martes")};
            const academics::timetable::Saved r =
                academics::timetable::saveTimetable(c, group, "2026-2027", screen, cells);
            // A refusal is returned and not thrown, so it is turned into an error here for
            // savePairs to count as a failure.
            if (!r.written) throw db::Error(0, {}, r.notice);
        };
    };
    const testsupport::PairsOutcome r = testsupport::savePairs(dm->parameters(QStringLiteral("aulario_TST")), 200,
                                                               side("101", "1", "1"), side("102", "2", "2"));
    EXPECT_EQ(r.failures, 0) << r.firstError.toStdString();
    // 07:00 is the hour of the odd rounds, and with 200 rounds counted from 0 the last is 199.
    EXPECT_EQ(saved("101"), "lunes 0700-0750 1, martes 0700-0750 1");
    EXPECT_EQ(saved("102"), "lunes 0700-0750 2, martes 0700-0750 2");
}

// Checks the table's unique keys and the text that duplicateKeyNotice makes from the database's
// message.
TEST_F(GroupTimetable, TheKeysAnswerWithTheScreensMessages)
{
    schoolSql(
        "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
        "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES (101, 2, 3, '07', '00', '07', '50', 'lunes', '2026-2027')");
    db::Query q(dm->CONEXION_COLEGIO);
    // Inserts a row by SQL, past the screen's checks, so that only the keys can refuse it. The
    // exit is 07:40 where the stored row has 07:50, so a clash cannot depend on the exit.
    const auto code = [&](const QString& group, const QString& teacher) {
        try {
            q.sql(
                "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
                "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
                "(:g, :t, 3, '07', '00', '07', '40', 'lunes', '2026-2027')");
            q.param(":g", group);
            q.param(":t", teacher);
            q.exec();
        } catch (const db::Error& e) {
            return academics::timetable::duplicateKeyNotice(e.message());
        }
        // An explicit QString, because both returns of the lambda must have the same type.
        return QString("stored");
    };
    // The stored row is group 101 with teacher 2. The same group with another teacher meets the
    // group's key, another group with the same teacher meets the teacher's, and a pair that shares
    // neither is stored.
    EXPECT_EQ(code("101", "3"), "Ya existe ese horario de entrada.");
    EXPECT_EQ(code("103", "2"), "El maestro ya tiene una asignatura con este horario de entrada el dia: ");
    EXPECT_EQ(code("103", "3"), "stored");
}

} // namespace
