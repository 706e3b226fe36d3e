/*
 * Pins down the rules for placing a class slot in the week, by calling the rule functions directly
 * with no form or database. Every check answers with the notice the user would read, and an empty
 * string means the slot or the save is accepted. checkAdd joins the separate rules in a fixed
 * order: hours left, exit after entry, the teacher's week, then the group's day. The save check
 * works on assignments whose hoursLeft has been filled in beforehand.
 */
#include "academics/timetable_rules.h"
#include <gtest/gtest.h>

using namespace academics::timetable;

namespace {

// Times come first, as entry hour, entry minute, exit hour and exit minute; the defaults put slots
// on the same day with the same teacher, so two of them clash unless a test says otherwise.
Slot slot(const QString& he, const QString& me, const QString& hs, const QString& ms, const QString& day = "lunes",
          const QString& subject = "ESPAÑOL Y LECTURA", const QString& teacher = "1", const QString& subjectId = "1")
{
    Slot c;
    c.id_maestro = teacher;
    c.id_materia = subjectId;
    c.hora_entrada = he;
    c.minutos_entrada = me;
    c.hora_salida = hs;
    c.minutos_salida = ms;
    c.dia = day;
    c.materia = subject;
    return c;
}

TEST(TimetableRules, ExitProposals)
{
    struct Case {
        const char* h;
        const char* m;
        const char* hs;
        const char* ms;
    };
    // Minutes carry into the hour, 07:20 plus 50 giving 08:10, but the hour does not wrap at
    // midnight: 23:50 gives 24:40, so an exit still compares as later than its entry.
    const Case cases[] = {
        {"07", "00", "07", "50"}, {"07", "20", "08", "10"}, {"23", "50", "24", "40"}, {"24", "10", "25", "00"}};
    for (const auto& c : cases) {
        const Hour s = proposeExit(c.h, c.m, 50);
        EXPECT_EQ(s.hora, c.hs) << c.h << c.m;
        EXPECT_EQ(s.minutes, c.ms) << c.h << c.m;
    }
    // The value is hour times 100 plus minutes, 7 * 100 + 50, not minutes since midnight. It is
    // good for ordering times, not for subtracting them.
    EXPECT_EQ(hhmm("07", "50"), 750);
}

TEST(TimetableRules, ClashesLetSlotsTouch)
{
    const std::vector<Slot> currentWeek = {slot("07", "00", "07", "50")};
    struct Case {
        Slot added;
        QString notice;
    };
    // An equal entry or exit is told before a plain overlap: 07:00 to 07:40 also overlaps, yet
    // gets the entry notice. The subject is lowered except for its Ñ, which stays a capital.
    const Case cases[] = {
        {slot("07", "50", "08", "40"), ""}, // begins when the other ends
        {slot("06", "10", "07", "00"), ""}, // ends when the other begins
        {slot("07", "40", "08", "30"), "El maestro esta ocupado este horario con otro grupo."},
        {slot("06", "30", "09", "00"), "El maestro esta ocupado este horario con otro grupo."}, // encloses it
        {slot("07", "10", "07", "40"), "El maestro esta ocupado este horario con otro grupo."}, // inside it
        {slot("07", "00", "07", "50", "martes"), ""},
        {slot("07", "00", "07", "40"),
         "El maestro ya tiene una asignatura con este horario de entrada el dia: lunes, con la materia: espaÑol y lectura"},
        {slot("07", "10", "07", "50"),
         "El maestro ya tiene una asignatura con este horario de salida el dia: lunes, con la materia: espaÑol y lectura"},
    };
    for (const auto& c : cases) EXPECT_EQ(checkTeacher(c.added, currentWeek), c.notice) << c.added.entrada();

    const std::vector<Slot> day = {slot("07", "00", "07", "50")};
    EXPECT_EQ(checkGroup(slot("07", "00", "08", "00"), day), "Ya existe ese horario de entrada.");
    EXPECT_EQ(checkGroup(slot("06", "50", "07", "50"), day), "Ya existe ese horario de salida.");
    EXPECT_EQ(checkGroup(slot("07", "40", "08", "30"), day), "Esta ocupado este horario.");
    EXPECT_EQ(checkGroup(slot("07", "50", "08", "40"), day), "");
}

TEST(TimetableRules, AddChecksRunInOrder)
{
    const std::vector<Slot> currentWeek = {slot("07", "00", "07", "50")};
    const std::vector<Slot> day = {slot("08", "00", "08", "50")};
    // Each row breaks every later test too: the first one answers.
    EXPECT_EQ(checkAdd(0, slot("08", "00", "07", "00"), currentWeek, day), "Todas las horas ya fueron asignadas.");
    EXPECT_EQ(checkAdd(1, slot("08", "00", "08", "00"), currentWeek, day),
              "La hora de salida debe ser mayor a la de entrada.");
    // 07:00 repeats the teacher's entry and 08:50 the group's exit, so this shows the teacher's
    // week is looked at first.
    EXPECT_EQ(checkAdd(1, slot("07", "00", "08", "50"), currentWeek, day).left(30), "El maestro ya tiene una asigna");
    EXPECT_EQ(checkAdd(1, slot("08", "00", "08", "40"), currentWeek, day), "Ya existe ese horario de entrada.");
    EXPECT_EQ(checkAdd(1, slot("09", "00", "09", "50"), currentWeek, day), "");
}

TEST(TimetableRules, RemainingHoursAndSaveChecks)
{
    struct Case {
        const char* hours;
        int whole;
    };
    const Case cases[] = {{"5", 5}, {"0", 0}, {"2.5", 0}, {"-1", 0}, {"", 0}, {" 3 ", 3}, {"x", 0}};
    for (const auto& c : cases) EXPECT_EQ(wholeHours(c.hours), c.whole) << c.hours;
    EXPECT_TRUE(validHours("0"));
    EXPECT_FALSE(validHours("2.5"));
    EXPECT_FALSE(validHours("-1"));

    // The last two values are the weekly hours as text and the hours left.
    Assignment esp{"1", "1", "LOPEZ RUIZ ANA", "PRIMERO - ESPAÑOL", "ESPAÑOL", "2", 0};
    const std::vector<Slot> two = {slot("07", "00", "07", "50"), slot("08", "00", "08", "50", "martes")};
    EXPECT_EQ(hoursLeft(esp, two), 0);
    EXPECT_EQ(hoursLeft(esp, {two[0]}), 1); // a removal gives one back
    esp.horas = "1";                        // hours lowered below the slots
    // checkSave is given no slots, so the field has to be refreshed first; 1 hour less 2 slots is
    // kept as -1, not raised to 0.
    esp.hoursLeft = hoursLeft(esp, two);
    EXPECT_EQ(esp.hoursLeft, -1);
    EXPECT_EQ(checkSave({esp}), "Una asignatura tiene horas en contra. Actualice las horas que ya estan divididas.");

    Assignment music{"2", "3", "MORA DIAZ BETO", "PRIMERO - MUSICA", "MUSICA", "0", 0};
    Assignment art{"2", "4", "MORA DIAZ BETO", "PRIMERO - ARTE", "ARTE", "2.5", 0};
    Assignment mat{"3", "2", "NUÑEZ SOTO CARLA", "PRIMERO - MATEMATICAS", "MATEMATICAS", "3", 2};
    Assignment physics{"3", "5", "NUÑEZ SOTO CARLA", "PRIMERO - FISICA", "FISICA", "2", 1};
    art.hoursLeft = hoursLeft(art, {});
    EXPECT_EQ(art.hoursLeft, 0);
    EXPECT_EQ(checkSave({music, art}), ""); // 0-hour and non-whole subjects never block
    // Both subjects lack hours, and the first in the list is the one named.
    EXPECT_EQ(checkSave({music, mat, physics}), "Faltan horas por asignar de la materia PRIMERO - MATEMATICAS");
}

TEST(TimetableRules, WeekdayPositions) { EXPECT_EQ(dayPosition("sabado"), 5); }

} // namespace
