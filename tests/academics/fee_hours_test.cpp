// Fee-paid hours and pay: the period rules and columns as tables, then one
// teacher's month slice of recorded classes through the screen and its report.
#include "academics/cadena_fixture.h"
#include "academics/fee_hours.h"
#include "academics/frm_honorarios_horas.h"
#include "core/text_routines.h"
#include "platform/report/render.h"
#include <QProcess>

using namespace teaching_chain_test;

namespace {
// Day 1 is Tuesday 1 September 2026. Numbers past 30 run on into October, so day 31 is the 1st.
QDate day(int d) { return QDate(2026, 9, 1).addDays(d - 1); }
using FeeHours = TeachingChain;

TEST(FeeHoursRules, PeriodsAndColumns)
{
    struct Period {
        const char* name;
        QDate a, b;
        const char* messageText;
    };
    // The length is the difference between the dates: 1 to 17 gives 16 and passes, 1 to 18 gives
    // 17. The week rule is separate: Saturday 19 plus 16 days and Sunday 20 plus 15 both end on
    // Monday 5 October, in a fourth calendar week, whereas Sunday 20 plus 13 ends on Saturday 3
    // October, still in the third.
    const Period periods[] = {
        {"1st to 17th, 16 days", day(1), day(17), ""},
        {"1st to 18th", day(1), day(18), "El período no debe de ser mayor a 16 días"},
        {"reversed order", day(17), day(1), ""},
        {"Saturday start, 16 days", day(19), day(19).addDays(16), "El período no debe pasar de tres semanas"},
        {"Sunday start reaching a fourth Monday", day(20), day(20).addDays(15),
         "El período no debe pasar de tres semanas"},
        {"Sunday start, two weeks", day(20), day(20).addDays(13), ""},
    };
    for (const Period& p : periods)
        EXPECT_EQ(academics::fee_hours::checkPeriod(p.a, p.b), QString::fromUtf8(p.messageText)) << p.name;

    // A Wednesday start: Wednesday 11, Saturday 14, Sunday on the total 15, Monday 16.
    const QDate wednesday = day(16);
    // A week takes seven columns, Monday to Saturday and then its total. The first starts at 9
    // even if the period begins later, so Wednesday is 11 and the next Monday 16.
    EXPECT_EQ(academics::fee_hours::columna(wednesday, wednesday), 11);
    EXPECT_EQ(academics::fee_hours::columna(wednesday, day(19)), 14);
    EXPECT_EQ(academics::fee_hours::columna(wednesday, day(20)), 15);
    EXPECT_EQ(academics::fee_hours::columna(wednesday, day(21)), 16);

    // 150 an hour and 7 classes given; a Sunday class is neither shown nor paid.
    academics::fee_hours::ScheduledSubject p{"1", "ESPAÑOL", "G"};
    // Two classes are scheduled on Mondays; they make up the weekly total in column 8 and have no
    // part in the pay.
    p.perDay[0] = 2;
    // Paid are 3 + 4 = 7 classes, 7 x 150 = 1,050.00. Counting the 5 of Sunday would give 12 and
    // 1,800.00.
    const std::vector<academics::fee_hours::GivenClasses> given = {
        {"1", "ESPAÑOL", day(16), 3}, {"1", "ESPAÑOL", day(19), 4}, {"1", "ESPAÑOL", day(20), 5}};
    const auto r = academics::fee_hours::calculate(day(16), day(30), {p}, given, platform::Money::fromUnits(150));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][30], "  1,050.00");
    EXPECT_EQ(core::formato_mascara("999,999.99", r.total), "  1,050.00");
    EXPECT_EQ(r.rows[0][15], "7");
    EXPECT_EQ(r.rows[0][8], " 2");
}

TEST_F(FeeHours, OneTeachersRecordedClassesOnScreenAndReport)
{
    schoolSql(
        "UPDATE empleados SET honorarios = 1, costo_hora = 150, ocupacion = 'DOCENTE' WHERE id IN (1, 2);"
        "INSERT INTO materias (idmaterias, clave, materia, clave_grado, status, tipo, horas) VALUES "
        "(6, 'ESP2', 'ESPAÑOL', 20, '1', '1', '1');"
        "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
        "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
        "(101, 1, 1, '07', '00', '07', '50', 'lunes', '2026-2027'), (101, 1, 1, '08', '00', '08', '50', 'lunes', '2026-2027'),"
        "(101, 1, 1, '07', '00', '07', '50', 'miercoles', '2026-2027'), (101, 1, 2, '07', '00', '07', '50', 'sabado', '2026-2027'),"
        "(103, 1, 6, '09', '00', '09', '50', 'jueves', '2026-2027'),"
        "(101, 1, 1, '07', '00', '07', '50', 'martes', '2025-2026');"
        "INSERT INTO log_asistencia (id_maestro, fecha, id_materia, id_grupo, incidencia) VALUES "
        "(1, '2026-09-16', 1, 101, 'TRAB'), (1, '2026-09-19', 1, 101, 'TRAB'), (1, '2026-09-20', 1, 101, 'TRAB'),"
        "(1, '2026-09-21', 1, 101, 'TRAB'), (1, '2026-09-21', 1, 101, 'TRAB'), (1, '2026-09-23', 1, 101, 'TRAB'),"
        "(1, '2026-09-28', 1, 101, 'TRAB'), (1, '2026-09-28', 1, 101, 'FALTA'), (1, '2026-10-01', 1, 101, 'TRAB'),"
        "(1, '2026-09-26', 2, 101, 'TRAB'), (1, '2026-09-17', 6, 103, 'TRAB'), (2, '2026-09-16', 1, 101, 'TRAB');");
    TForm_Honorarios_Horas* f = open(Form_Honorarios_Horas);
    ASSERT_EQ(f->GridEmpleados->rows(), 3);
    EXPECT_EQ(f->GridEmpleados->cell(3, 1), "   150.00");
    f->GridEmpleados->setRow(1);

    // Refusals first: nothing is shown.
    f->dFecIni->setDate(day(1));
    f->dFecFin->setDate(day(18));
    f->BtnConsultarClick();
    EXPECT_TRUE(msgs.last("El período no debe de ser mayor a 16 días"));
    EXPECT_EQ(msgs.messages.back().title, "Alerta");
    EXPECT_EQ(f->GridHorarios->rows(), 1);

    // The dates in reverse order count the same period.
    f->dFecIni->setDate(day(30));
    f->dFecFin->setDate(day(16));
    f->BtnConsultarClick();
    ASSERT_EQ(f->GridHorarios->rows(), 4);
    // Takes the whole row, so the comparison also proves that the columns left blank in the
    // expected list are blank on screen.
    const auto row = [&](int r) {
        QStringList l;
        for (int c = 0; c < academics::fee_hours::kColumns; ++c) l << f->GridHorarios->cell(c, r);
        return l;
    };
    QStringList spanish(32);
    spanish[0] = "ESPAÑOL";
    spanish[1] = "PRIMEROo \"A\" PRIMARIA";
    spanish[2] = "2";
    spanish[3] = "1"; // the slot of 2025-2026 still in the timetable is scheduled
    spanish[4] = "1";
    // Columns 2 to 7 are the timetable from Monday to Saturday: 2 + 1 + 1 = 4 classes a week.
    spanish[8] = " 4";
    spanish[11] = "1";
    spanish[14] = "1"; // a Saturday class, paid
    // The classes of the 16th and the 19th; the one recorded on Sunday the 20th would have made it
    // 3.
    spanish[15] = "2";
    spanish[16] = "2";
    spanish[18] = "1";
    spanish[22] = "3";
    // The 28th has two records, but the one marked FALTA does not count. The class of 1 October
    // lies outside the period.
    spanish[23] = "1";
    spanish[29] = "1";
    // The week totals 2 + 3 + 1 give 6 classes, at 150 each 900.00.
    spanish[30] = "    900.00";
    spanish[31] = "1";
    EXPECT_EQ(row(1), spanish);
    // The second subject of that name keeps its own row and classes.
    EXPECT_EQ(row(2)[31], "6");
    // Subject 6 has the same name as subject 1, so its Thursday slot and its class of the 17th
    // prove that rows are kept apart by id, not by name.
    EXPECT_EQ(row(2)[5], "1");
    EXPECT_EQ(row(2)[12], "1");
    EXPECT_EQ(row(2)[30], "    150.00");
    EXPECT_EQ(row(3)[0], "MATEMATICAS");
    EXPECT_EQ(row(3)[21], "1");
    // 6 + 1 + 1 = 8 classes at 150. The class recorded for teacher 2 on the 16th is not among
    // them.
    EXPECT_EQ(f->nCostoTotal->text(), "  1,200.00");
    EXPECT_TRUE(f->BotonImprimir->isEnabled());

    testsupport::MessageRecorder nothing;
    std::vector<report::Document> docs;
    // The handler refers to the local docs, so the previous one is put back before the ASSERT on
    // the count, which could otherwise return early and leave a handler pointing at a dead vector.
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    // Printed twice on purpose: a running total carried over from the first run would show 16 in
    // the second document instead of 8.
    f->BotonImprimirClick();
    f->BotonImprimirClick();
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 2u);
    for (const report::Document& d : docs) {
        const QStringList t = d.texts();
        for (const char* s : {"Reporte de Horas de Honorarios", "Hrs Semanales", "LOPEZ RUIZ ANA", "DOCENTE",
                              "Costo Total: $  1,200.00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
        EXPECT_EQ(d.texts("horas"), QStringList({"6", "1", "1"}));
        EXPECT_EQ(d.texts("horasTotales"), QStringList({"8"})); // starts again with each run
    }

    // Touching the selection clears the result.
    f->GridEmpleadosClick();
    EXPECT_EQ(f->GridHorarios->rows(), 1);
    EXPECT_FALSE(f->BotonImprimir->isEnabled());
}

TEST_F(FeeHours, RecordedSliceOfTheClockProgram)
{
    schoolSql(
        "UPDATE empleados SET honorarios = 1, costo_hora = 100 WHERE id = 1;"
        "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
        "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
        "(101, 1, 1, '07', '00', '07', '50', 'lunes', '2026-2027'), (101, 1, 2, '08', '00', '08', '50', 'sabado', '2026-2027'),"
        "(101, 2, 1, '09', '00', '09', '50', 'martes', '2026-2027');");
    // The script takes the database, the first and last day and the school cycle, and prints SQL.
    // Its exit code is checked before that output is run against the school database.
    QProcess p;
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/clock_records"),
            {"aulario_TST", "2026-09-14", "2026-09-29", "2026-2027"});
    ASSERT_TRUE(p.waitForFinished());
    ASSERT_EQ(p.exitCode(), 0);
    schoolSql(QString::fromUtf8(p.readAllStandardOutput()));
    // Every class of the slice is a row naming its teacher's clock record of that day.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM log_asistencia", QString()), "8");
    // The join keeps a class only if its clock record has the same teacher and the same day, so a
    // count of 8 again means that none is wrongly tied.
    EXPECT_EQ(
        schoolValue(
            "SELECT COUNT(*) FROM log_asistencia l JOIN asistencia_movtos_maestros m ON m.movtos = l.id_movtos_ma "
            "AND m.id_empleado = l.id_maestro AND DATE(m.entrada) = l.fecha",
            QString()),
        "8");
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM asistencia_movtos_maestros WHERE salida IS NULL", QString()), "1");
    // Weekdays from the 14th to the 29th: 5 + 5 + 2 = 12.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM asistencia_movtos_maestros WHERE trabajador = '1'", QString()),
              "12"); // employee 5, weekdays
    // The number of classes given is read from what the script wrote, and the pay must then equal
    // that number times the 100 an hour.
    const QString worked =
        schoolValue("SELECT COUNT(*) FROM log_asistencia WHERE id_maestro = 1 AND incidencia = 'TRAB'", QString());
    const auto r = academics::fee_hours::fetchHours(dm->CONEXION_COLEGIO, "1", QDate(2026, 9, 14), QDate(2026, 9, 29),
                                                    platform::Money::fromUnits(100));
    EXPECT_EQ(r.total, platform::Money::fromUnits(100).times(worked.toInt()));
}

} // namespace
