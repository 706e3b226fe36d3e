// Worked hours: the screen's choices and refusals in order, then the four
// reports on one recorded slice of the clock tables, with a class row that
// joins to nothing and two teachers of one name. Also the subtitle of the
// non-working-days list.
#include "academics/cadena_fixture.h"
#include "core/frm_menu_principal.h"
#include "platform/db/connection.h"
#include "reports/fixtures.h"
#include "reports/frm_hrtrabajadas.h"
#include "reports/frm_reporte_dias_inhabiles.h"
#include "support/printers.h"
#include <QProcess>

using namespace teaching_chain_test;

namespace {

// Drives the worked-hours form through its own widgets and handlers against the test database.
// Each step is judged by three things: the state of the widgets, the newest notice and the
// documents the preview hook catches. The count of statements sent tells a refusal made before the
// database is asked from an answer that came back empty. The first test is one long walk on a
// single form, so its steps depend on the state left by those before them. The second stores
// teachers, timetable and clock rows first, then prints five sets of choices from them.
class HoursWorked : public TeachingChain {
protected:
    // Statements sent while "Imprimir" runs.
    uint64_t statementsOfPrint(Tfm_hrtrabajadas* f)
    {
        // A difference of two readings, so statements sent earlier by setup or by the choices on
        // the form do not count.
        const uint64_t before = db::Connection::statementsSent();
        f->btnImprimirClick();
        return db::Connection::statementsSent() - before;
    }
    // Looks at the newest message, so call it right after the action it judges. The title is fixed
    // here: every notice checked through this helper must carry the same one.
    bool notice(const QString& content, ui::Icon icon) const
    {
        return msgs.last(content) && msgs.messages.back().title == "Aviso - Nubra" && msgs.messages.back().icon == icon;
    }
    // Row 0 is the heading, so reading starts at 1. A grid with the heading alone has rows() == 1
    // and gives an empty list.
    QStringList ids(const ui::Grid* g) const
    {
        QStringList r;
        for (int i = 1; i < g->rows(); ++i) r << g->cell(0, i);
        return r;
    }
    reporttest::PreviewCapture previews;
};

TEST_F(HoursWorked, ChoicesAndRefusalsInOrder)
{
    // Makes 2 and 3 the fee-paid employees. The other five of the seven (1, 4, 5, 6, 7) stay
    // salaried, and the id lists below rest on this split.
    schoolSql("UPDATE empleados SET honorarios = 1 WHERE id IN (2, 3);");
    Tfm_hrtrabajadas* f = open(fm_hrtrabajadas);
    for (QRadioButton* b : {f->rb_honorarios, f->rb_nomina, f->rb_admin, f->rb_maestro, f->rb_fechas, f->rb_nombre})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{f->gb_opciones, f->gp_tipoEmp, f->dtpDesde, f->dtpHasta,
                                                      f->txt_nombre, f->gridMaestros})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f->gridMaestros->rows(), 1);
    EXPECT_EQ(f->gridMaestros->cell(2, 0), "APELLIDO");
    // The pickers stop at the day after the working date.
    EXPECT_EQ(f->dtpDesde->date(), QDate(2026, 9, 14));
    // The 30th lies past the limit of 14 + 1, so the picker settles on the 15th instead of taking
    // the date.
    f->dtpHasta->setDate(QDate(2026, 9, 30));
    EXPECT_EQ(f->dtpHasta->date(), QDate(2026, 9, 15));

    // Every refusal comes before any statement.
    EXPECT_EQ(statementsOfPrint(f), 0u);
    EXPECT_TRUE(notice("Selecciona Una Opcion Disponible", ui::Icon::Error));
    // Salaried staff need a second choice, the employee type, before the report options open. The
    // grid is filled already at this point, with both types mixed.
    f->rb_nomina->click();
    EXPECT_FALSE(f->gb_opciones->isEnabled());
    EXPECT_TRUE(f->gp_tipoEmp->isEnabled());
    EXPECT_EQ(ids(f->gridMaestros), QStringList({"1", "4", "5", "6", "7"}));
    EXPECT_EQ(statementsOfPrint(f), 0u); // no employee type yet
    EXPECT_TRUE(notice("Selecciona Una Opcion Disponible", ui::Icon::Error));
    f->rb_maestro->click();
    EXPECT_TRUE(f->gb_opciones->isEnabled());
    EXPECT_EQ(statementsOfPrint(f), 0u);
    EXPECT_TRUE(notice("Selecciona un tipo de reporte", ui::Icon::Information));
    f->rb_fechas->click();
    EXPECT_TRUE(f->dtpDesde->isEnabled());
    EXPECT_FALSE(f->gridMaestros->isEnabled());
    // Both dates lie within the limit of the 15th, so neither is cut back and the refusal comes
    // from their order alone.
    f->dtpDesde->setDate(QDate(2026, 9, 15));
    f->dtpHasta->setDate(QDate(2026, 9, 14));
    EXPECT_EQ(statementsOfPrint(f), 0u);
    EXPECT_TRUE(notice("La primera fecha no puede ser Mayor a la segunda", ui::Icon::Information));
    // With 1 to 14 September the order is right and the print reaches the database for the first
    // time. One statement finds no rows, and the notice takes the place of a preview.
    f->dtpDesde->setDate(QDate(2026, 9, 1));
    EXPECT_EQ(statementsOfPrint(f), 1u);
    EXPECT_TRUE(notice("No existe información para mostrar", ui::Icon::Information));
    EXPECT_TRUE(previews.docs.empty());

    f->rb_admin->click();
    EXPECT_EQ(ids(f->gridMaestros), QStringList({"5"}));
    // Fee-paid employees have no type to choose, so that group closes. The report type chosen
    // earlier survives this switch, unlike the switch to "Nomina" further down.
    f->rb_honorarios->click();
    EXPECT_FALSE(f->gp_tipoEmp->isEnabled());
    EXPECT_TRUE(f->rb_fechas->isChecked());
    EXPECT_EQ(ids(f->gridMaestros), QStringList({"2", "3"}));
    f->rb_nombre->click();
    EXPECT_TRUE(f->gridMaestros->isEnabled());
    EXPECT_TRUE(f->txt_nombre->isEnabled());
    // The filter looks in the three name parts of every employee.
    f->txt_nombre->setText("lop");
    // The handler is called directly with the typed text. Lower case "lop" finds employee 1, who
    // is not fee-paid although that choice is still active: the filter ignores letter case and the
    // employment choice.
    f->txt_nombreChange("lop");
    EXPECT_EQ(ids(f->gridMaestros), QStringList({"1"}));
    // The box still holds "lop", yet seven rows come back, so the handler goes by its argument and
    // not by the text in the box.
    f->txt_nombreChange("A");
    EXPECT_EQ(ids(f->gridMaestros).size(), 7);
    // No row chosen: nothing to show.
    f->gridMaestros->setRow(0);
    // Row 0 is the heading. The print does not refuse beforehand here: it sends its one statement
    // and reports the empty result.
    EXPECT_EQ(statementsOfPrint(f), 1u);
    EXPECT_TRUE(notice("No existe información para mostrar", ui::Icon::Information));

    // "Nomina" takes the report type away again; a new showing resets all.
    f->rb_nomina->click();
    EXPECT_FALSE(f->rb_nombre->isChecked());
    EXPECT_FALSE(f->gridMaestros->isEnabled());
    f->FormShow();
    EXPECT_FALSE(f->rb_nomina->isChecked());
    EXPECT_EQ(f->gridMaestros->rows(), 1);
}

// Five cases cover the four reports, because the teachers-by-dates report runs once for fee-paid
// and once for salaried teachers.
TEST_F(HoursWorked, FourReportsOnARecordedSlice)
{
    // Fee-paid teachers 1 and 2 share one name; 3 is salaried; 5 administrative.
    schoolSql(
        "UPDATE empleados SET honorarios = 1 WHERE id IN (1, 2);"
        "UPDATE empleados SET nombre = 'ANA', ap_paterno = 'LOPEZ', ap_materno = 'RUIZ' WHERE id = 2;"
        "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
        "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
        "(101, 1, 1, '07', '00', '07', '50', 'lunes', '2026-2027'), (102, 1, 2, '08', '00', '08', '50', 'miercoles', '2026-2027'),"
        "(103, 2, 5, '09', '00', '09', '50', 'martes', '2026-2027'), (101, 3, 1, '07', '00', '07', '50', 'jueves', '2026-2027');");
    // The script prints SQL on its standard output, which is then run on the school database. A
    // failed start, a timeout or a non-zero exit ends the test before any of that output is
    // loaded.
    QProcess p;
    p.start(QStringLiteral(NUBRA_SOURCE_DIR "/scripts/clock_records"),
            {"aulario_TST", "2026-09-14", "2026-09-25", "2026-2027"});
    ASSERT_TRUE(p.waitForFinished());
    ASSERT_EQ(p.exitCode(), 0);
    schoolSql(QString::fromUtf8(p.readAllStandardOutput()));
    // A class of teacher 1 with no group, subject or clock record; a class out of the range.
    schoolSql(
        "INSERT INTO log_asistencia (id_maestro, fecha, id_grupo, id_materia, hr_entrada, incidencia, id_movtos_ma) VALUES "
        "(1, '2026-09-18', 999, NULL, '10:00:00', 'TRAB', NULL), (1, '2026-10-05', 101, 1, '07:00:00', 'TRAB', NULL);");
    // These two checks guard a precondition of the last block: the slice's record without an exit
    // belongs to employee 5 on 25 September, so it is the last line of the staff report.
    ASSERT_EQ(schoolValue("SELECT DATE(entrada) FROM asistencia_movtos_maestros WHERE salida IS NULL", QString()),
              "2026-09-25");
    ASSERT_EQ(schoolValue("SELECT id_empleado FROM asistencia_movtos_maestros WHERE salida IS NULL", QString()), "5");

    // With the working date of the first test, 14 September, the pickers would stop at the 15th
    // and the range up to the 25th could not be set.
    sesion.fecha_sistema = QDate(2026, 9, 30); // the pickers reach the whole slice
    Tfm_hrtrabajadas* f = open(fm_hrtrabajadas);
    // FormShow clears the choices of the case before. The clicks then follow the order in which
    // the groups open, since click() on a disabled button does nothing. `kind` is null for
    // fee-paid teachers, whose type group is closed. An id that matches no row leaves the grid's
    // row as it is.
    auto pickChoices = [f](QRadioButton* employees, QRadioButton* kind, QRadioButton* report, const QString& id) {
        f->FormShow();
        employees->click();
        if (kind) kind->click();
        report->click();
        f->dtpDesde->setDate(QDate(2026, 9, 14));
        f->dtpHasta->setDate(QDate(2026, 9, 25));
        for (int r = 1; r < f->gridMaestros->rows(); ++r)
            if (f->gridMaestros->cell(0, r) == id) f->gridMaestros->setRow(r);
    };
    // The choices are kept as a function so that they are made afresh on the shared form just
    // before each print.
    struct Case {
        const char* name;
        std::function<void()> pickChoices;
        uint64_t statements;
        QStringList names;  // the "Nombre:" lines
        const char* column; // a column every line fills
        QStringList values; // its texts, line by line
    };
    const QStringList anaLines{"ANA LOPEZ RUIZ", "ANA LOPEZ RUIZ"};
    // Teacher 1 by date (the 18th joins to nothing), then teacher 2: told apart by id.
    const QStringList startTimes12{"07:00:00", "08:00:00", "10:00:00", "07:00:00", "08:00:00", "09:00:00", "09:00:00"};
    // The range runs from Monday 14 to Friday 25 September 2026. Teacher 1 has Mondays at 07:00
    // and Wednesdays at 08:00, plus the loose row of Friday 18 at 10:00: five lines. Teacher 2 has
    // two Tuesdays at 09:00, teacher 3 two Thursdays at 07:00, and the staff member ten weekdays.
    // The class of 5 October falls outside.
    const Case cases[] = {
        {"fee-paid teachers by dates", [&] { pickChoices(f->rb_honorarios, nullptr, f->rb_fechas, {}); }, 2, anaLines,
         "hr_entrada", startTimes12},
        {"salaried teachers by dates",
         [&] { pickChoices(f->rb_nomina, f->rb_maestro, f->rb_fechas, {}); },
         2,
         {"CARLA NUÑEZ SOTO"},
         "hr_entrada",
         {"07:00:00", "07:00:00"}},
        {"one teacher",
         [&] { pickChoices(f->rb_honorarios, nullptr, f->rb_nombre, "1"); },
         1,
         {"ANA LOPEZ RUIZ"},
         "hr_entrada",
         startTimes12.mid(0, 5)},
        {"staff by dates",
         [&] { pickChoices(f->rb_nomina, f->rb_admin, f->rb_fechas, {}); },
         2,
         {"ELENA PEREZ LARA"},
         "entrada_dia",
         QStringList(10, "08:00:00")},
        {"one staff member",
         [&] { pickChoices(f->rb_nomina, f->rb_admin, f->rb_nombre, "5"); },
         1,
         {"ELENA PEREZ LARA"},
         "entrada_dia",
         QStringList(10, "08:00:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        previews.docs.clear();
        c.pickChoices();
        EXPECT_EQ(statementsOfPrint(f), c.statements);
        ASSERT_EQ(previews.docs.size(), 1u);
        const report::Document& d = previews.docs[0];
        EXPECT_EQ(d.texts("nombre"), c.names);
        EXPECT_EQ(d.texts(c.column), c.values);
        // The same title and headings are expected from the teacher and the staff reports alike.
        const QStringList t = d.page(0).texts();
        for (const char* s :
             {"SISTEMA EDUCATIVO MONTALBO", "Reporte Horas Trabajadas del Maestro", "ESCUELA: COLEGIO PRUEBA",
              "CICLO ESCOLAR: 2026-2027", "Nombre:", "ENTRADA", "MÓDULO", "DURACION", "INCIDENCIA"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    }

    // The class rows: subject key and name, group, the clock record's incident;
    // the row that joins to nothing prints empty cells.
    previews.docs.clear();
    // Printed again because the loop cleared the documents for each case and ended on a staff
    // report.
    cases[0].pickChoices();
    statementsOfPrint(f);
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    EXPECT_EQ(d.texts("clave").mid(0, 3), QStringList({"ESP1", "MAT1", ""}));
    EXPECT_EQ(d.texts("materia").mid(0, 3), QStringList({"ESPAÑOL", "MATEMATICAS", ""}));
    EXPECT_EQ(d.texts("grupo").mid(0, 3), QStringList({"PRIMERO A PRIMARIA", "PRIMERO B PRIMARIA", ""}));
    // The expected incident is read from the database because the script chose it. The earliest
    // class of teacher 1 is the first line of the report.
    EXPECT_EQ(d.texts("incidencia")[0],
              schoolValue("SELECT m.incidencia FROM log_asistencia l JOIN asistencia_movtos_maestros m "
                          "ON m.movtos = l.id_movtos_ma WHERE l.id_maestro = 1 ORDER BY l.fecha LIMIT 1",
                          QString()));
    // The loose class row itself holds 'TRAB', yet the cell is empty: the column shows the clock
    // record's incident, not the one stored with the class.
    EXPECT_EQ(d.texts("incidencia")[2], "");
    EXPECT_EQ(d.texts("hr_salida_ch")[2], "");

    // The staff records: times as hh:mm:ss; the last record has no exit yet.
    previews.docs.clear();
    cases[3].pickChoices();
    statementsOfPrint(f);
    ASSERT_EQ(previews.docs.size(), 1u);
    const QStringList leavingTimes = previews.docs[0].texts("hora_salida");
    ASSERT_EQ(leavingTimes.size(), 10);
    EXPECT_EQ(leavingTimes.back(), "");
    EXPECT_EQ(previews.docs[0].texts("horas_bloque").back(), "");
    // The minutes come from the script, so a pattern is matched instead of a fixed time.
    EXPECT_TRUE(QRegularExpression("^15:\\d\\d:00$").match(leavingTimes.front()).hasMatch())
        << leavingTimes.front().toStdString();
    EXPECT_TRUE(
        QRegularExpression("^0\\d:\\d\\d:00$").match(previews.docs[0].texts("horas_bloque").front()).hasMatch());
}

TEST_F(HoursWorked, NonWorkingDaysListHasItsSubtitle)
{
    schoolSql("INSERT INTO fechas_inhabiles (dia_festivo, descripcion) VALUES ('2026-11-16', 'REVOLUCION');");
    open(f_reporte_dias_inhabiles)->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    // The two texts differ only in letter case, so each is looked up by its element name.
    EXPECT_EQ(previews.docs[0].page(0).texts("title"), QStringList({"REPORTE DE DÍAS INHÁBILES"}));
    EXPECT_EQ(previews.docs[0].page(0).texts("subtitulo"), QStringList({"Reporte de días inhábiles"}));
}

TEST_F(HoursWorked, MenuItemOpensTheScreen)
{
    testsupport::ModalScript script;
    QAction* a =
        f_menu_principal->itemByPath({"Operaciones", "Control Escolar", "Ctrl. Maestros", "Reporte Horas Trabajadas"});
    ASSERT_NE(a, nullptr);
    // trigger() does nothing on a disabled action, so the item is enabled first, whatever rights
    // the session gave it.
    a->setEnabled(true);
    a->trigger();
    EXPECT_EQ(script.shown, QStringList({"fm_hrtrabajadas"}));
    // The blank at the end belongs to the title; the comparison is exact.
    EXPECT_EQ(fm_hrtrabajadas->windowTitle(), "Reporte De Horas Trabajadas ");
    EXPECT_EQ(fm_hrtrabajadas->Shader1->text(), "Reporte Horas Trabajadas de Maestros");
}

} // namespace
