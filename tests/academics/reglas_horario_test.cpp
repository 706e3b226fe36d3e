/*
 * Checks the timetable rules as plain functions over strings and vectors, without a database or a
 * form. Times travel as separate hour and minute texts, and a rule answers with the message for
 * the user, where an empty string means that nothing stands in the way. The tests go from
 * proposing an exit time, through clashes with the slots of a teacher or a group, to the combined
 * check before adding a slot and the count of hours that decides whether a timetable can be saved.
 */
#include "academics/reglas_horario.h"
#include <gtest/gtest.h>

using namespace academics::horario;

namespace {

// The defaults describe a Monday slot of teacher 1 with subject 1, so a case states only its times
// and whatever differs from that.
Casilla slot(const QString& he, const QString& me, const QString& hs, const QString& ms, const QString& dia = "lunes",
             const QString& materia = "ESPAÑOL Y LECTURA", const QString& maestro = "1", const QString& id_materia = "1")
{
    Casilla c;
    c.id_maestro = maestro;
    c.id_materia = id_materia;
    c.hora_entrada = he;
    c.minutos_entrada = me;
    c.hora_salida = hs;
    c.minutos_salida = ms;
    c.dia = dia;
    c.materia = materia;
    return c;
}

TEST(ReglasHorario, ExitProposals)
{
    struct Case { const char* h; const char* m; const char* hs; const char* ms; };
    // The proposal adds the 50 minutes and carries into the hour: 07:20 becomes 08:10. It does not
    // wrap at midnight, so 23:50 gives 24:40, and an exit still compares as later than its entry.
    const Case cases[] = {{"07", "00", "07", "50"}, {"07", "20", "08", "10"}, {"23", "50", "24", "40"}, {"24", "10", "25", "00"}};
    for (const auto& c : cases) {
        const Hora s = propone_salida(c.h, c.m, 50);
        EXPECT_EQ(s.hora, c.hs) << c.h << c.m;
        EXPECT_EQ(s.minutos, c.ms) << c.h << c.m;
    }
    // The value is hour * 100 + minutes, 750 for 07:50, and not the 470 minutes since midnight. It
    // serves to order times; differences between two values are not durations.
    EXPECT_EQ(hhmm("07", "50"), 750);
}

TEST(ReglasHorario, ClashesLetSlotsTouch)
{
    const std::vector<Casilla> semana = {slot("07", "00", "07", "50")};
    struct Case { Casilla nueva; QString aviso; };
    // A shared entry or exit time is reported before the general clash: 07:00 to 07:40 also lies
    // inside the stored slot, yet it gets the message that names day and subject. That message
    // carries the subject in lower case except for the Ñ, which stays a capital.
    const Case cases[] = {
        {slot("07", "50", "08", "40"), ""},   // begins when the other ends
        {slot("06", "10", "07", "00"), ""},   // ends when the other begins
        {slot("07", "40", "08", "30"), "El maestro esta ocupado este horario con otro grupo."},
        {slot("06", "30", "09", "00"), "El maestro esta ocupado este horario con otro grupo."},   // encloses it
        {slot("07", "10", "07", "40"), "El maestro esta ocupado este horario con otro grupo."},   // inside it
        {slot("07", "00", "07", "50", "martes"), ""},
        {slot("07", "00", "07", "40"),
         "El maestro ya tiene una asignatura con este horario de entrada el dia: lunes, con la materia: espaÑol y lectura"},
        {slot("07", "10", "07", "50"),
         "El maestro ya tiene una asignatura con este horario de salida el dia: lunes, con la materia: espaÑol y lectura"},
    };
    for (const auto& c : cases) EXPECT_EQ(prueba_maestro(c.nueva, semana), c.aviso) << c.nueva.entrada();

    const std::vector<Casilla> dia = {slot("07", "00", "07", "50")};
    // The group check follows the same order as the one for teachers, with its own shorter texts:
    // equal entry, equal exit, then any other overlap, while slots that only touch are accepted.
    EXPECT_EQ(prueba_grupo(slot("07", "00", "08", "00"), dia), "Ya existe ese horario de entrada.");
    EXPECT_EQ(prueba_grupo(slot("06", "50", "07", "50"), dia), "Ya existe ese horario de salida.");
    EXPECT_EQ(prueba_grupo(slot("07", "40", "08", "30"), dia), "Esta ocupado este horario.");
    EXPECT_EQ(prueba_grupo(slot("07", "50", "08", "40"), dia), "");
}

TEST(ReglasHorario, AddChecksRunInOrder)
{
    const std::vector<Casilla> semana = {slot("07", "00", "07", "50")};
    const std::vector<Casilla> dia = {slot("08", "00", "08", "50")};
    // Each row breaks every later test too: the first one answers.
    EXPECT_EQ(prueba_agregar(0, slot("08", "00", "07", "00"), semana, dia), "Todas las horas ya fueron asignadas.");
    // An exit equal to the entry is refused too, so a slot of no length cannot be added.
    EXPECT_EQ(prueba_agregar(1, slot("08", "00", "08", "00"), semana, dia), "La hora de salida debe ser mayor a la de entrada.");
    // This slot shares its entry with the teacher's week and its exit with the group's day, so the
    // answer shows that the teacher is checked first. Comparing 30 characters is enough to tell
    // the message without its day and subject.
    EXPECT_EQ(prueba_agregar(1, slot("07", "00", "08", "50"), semana, dia).left(30), "El maestro ya tiene una asigna");
    EXPECT_EQ(prueba_agregar(1, slot("08", "00", "08", "40"), semana, dia), "Ya existe ese horario de entrada.");
    EXPECT_EQ(prueba_agregar(1, slot("09", "00", "09", "50"), semana, dia), "");
}

TEST(ReglasHorario, RemainingHoursAndSaveChecks)
{
    struct Case { const char* horas; int whole; };
    // Text that is not a whole number of zero or more counts as 0 hours, and blanks around a
    // number are ignored. The result alone cannot tell "0" from "2.5"; horas_validas makes that
    // difference.
    const Case cases[] = {{"5", 5}, {"0", 0}, {"2.5", 0}, {"-1", 0}, {"", 0}, {" 3 ", 3}, {"x", 0}};
    for (const auto& c : cases) EXPECT_EQ(horas_enteras(c.horas), c.whole) << c.horas;
    EXPECT_TRUE(horas_validas("0"));
    EXPECT_FALSE(horas_validas("2.5"));
    EXPECT_FALSE(horas_validas("-1"));

    Asignacion esp{"1", "1", "LOPEZ RUIZ ANA", "PRIMERO - ESPAÑOL", "ESPAÑOL", "2", 0};
    const std::vector<Casilla> dos = {slot("07", "00", "07", "50"), slot("08", "00", "08", "50", "martes")};
    EXPECT_EQ(faltantes(esp, dos), 0);
    EXPECT_EQ(faltantes(esp, {dos[0]}), 1);   // a removal gives one back
    // One hour less two placed slots gives -1. A negative balance has its own message, apart from
    // the one for hours still missing.
    esp.horas = "1";                          // hours lowered below the slots
    esp.faltantes = faltantes(esp, dos);
    EXPECT_EQ(esp.faltantes, -1);
    EXPECT_EQ(revisa_guardado({esp}), "Una asignatura tiene horas en contra. Actualice las horas que ya estan divididas.");

    Asignacion musica{"2", "3", "MORA DIAZ BETO", "PRIMERO - MUSICA", "MUSICA", "0", 0};
    Asignacion arte{"2", "4", "MORA DIAZ BETO", "PRIMERO - ARTE", "ARTE", "2.5", 0};
    Asignacion mat{"3", "2", "NUÑEZ SOTO CARLA", "PRIMERO - MATEMATICAS", "MATEMATICAS", "3", 2};
    Asignacion fis{"3", "5", "NUÑEZ SOTO CARLA", "PRIMERO - FISICA", "FISICA", "2", 1};
    arte.faltantes = faltantes(arte, {});
    EXPECT_EQ(arte.faltantes, 0);
    EXPECT_EQ(revisa_guardado({musica, arte}), "");   // 0-hour and non-whole subjects never block
    // Both mat and fis lack hours, and the first of them in the list is named. Their balances are
    // set by hand, since revisa_guardado judges the stored faltantes.
    EXPECT_EQ(revisa_guardado({musica, mat, fis}), "Faltan horas por asignar de la materia PRIMERO - MATEMATICAS");
}

TEST(ReglasHorario, WeekdayNames)
{
    EXPECT_EQ(dia_impreso("miercoles"), "Miercoles");
    // A day outside the timetable gives an empty text instead of an error.
    EXPECT_EQ(dia_impreso("domingo"), "");
    EXPECT_EQ(posicion_dia("sabado"), 5);
}

} // namespace
