// The staff reports on small fixtures: employees by status and type, the
// salaried and fee-paid teachers with their hours, and the substitutions.
#include "academics/cadena_fixture.h"
#include "core/frm_menu_principal.h"
#include "platform/dates.h"
#include "platform/db/query.h"
#include "platform/report/render.h"
#include "reports/frm_reporte_empleados.h"
#include "reports/frm_reporte_maestros_honorarios.h"
#include "reports/frm_reporte_maestros_nominas.h"
#include "reports/frm_reporte_suplencias.h"
#include "reports/teacher_hours.h"

using namespace teaching_chain_test;

namespace {
// Fixture that keeps a copy of every previewed document in docs, in print order. The tests
// therefore address a report by its position, and a refused print adds no entry.
class StaffReports : public TeachingChain {
protected:
    StaffReports()
    {
        // Setting a handler returns the one it replaces, which is kept for the destructor. The
        // lambda holds this, so it must not stay installed longer than the fixture lives. The
        // document is copied because the checks read it after the print has returned.
        previous_ = report::setPreviewHandler([this](const report::Document& d, report::Zoom) { docs.push_back(d); });
    }
    // The destructor body runs before the members are destroyed, so the handler is gone while docs
    // still exists.
    ~StaffReports() override { report::setPreviewHandler(previous_); }
    std::vector<report::Document> docs;

private:
    report::PreviewHandler previous_;
};

TEST_F(StaffReports, EmployeesByStatusAndType)
{
    // Employee 1 has the mail flag set and a user name in mixed case, which the report prints in
    // lower case. Employee 2 has a user name but flag 0, and is also the inactive, fee-paid one.
    schoolSql("UPDATE empleados SET correo = 1, usuario = 'Ana.Lopez' WHERE id = 1;"
              "UPDATE empleados SET correo = 0, usuario = 'beto' , honorarios = 1, status = 0 WHERE id = 2;");
    Tf_reporte_empleados* f = open(f_reporte_empleados);
    // The status is asked for before the filter, so each print gets one step further: no status,
    // then no filter, then a document.
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("Seleccione el Estado a buscar."));
    f->cmbEdo->setCurrentText("AMBAS");
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("Seleccione una opción del filtro."));
    f->cmbFiltro->setCurrentText("TODO EL PERSONAL");
    f->btnImprimirClick();
    ASSERT_EQ(docs.size(), 1u);
    // AMBAS keeps the inactive employee among the seven. The checks at index 1 below rely on
    // employee 2 being the second line.
    EXPECT_EQ(docs[0].texts("nombre_empleado").size(), 7);
    EXPECT_EQ(docs[0].texts("correo").first(), "ana.lopez");
    EXPECT_EQ(docs[0].texts("correo")[1], ""); // flag 0, user name kept
    EXPECT_EQ(docs[0].texts("status")[1], "Inactivo");
    EXPECT_EQ(docs[0].texts("honorarios")[1], "Si");
    // No tutor is inactive in these rows, so a valid choice ends in the empty-result message,
    // which carries no icon, unlike an error.
    f->cmbEdo->setCurrentText("INACTIVO");
    f->cmbFiltro->setCurrentText("TUTORES");
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("No se encontraron registros"));
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::None);
}

TEST_F(StaffReports, SalariedAndFeePaidTeachers)
{
    // 1 salaried (8 h); 2 fee-paid active and 7 fee-paid dropped of the same
    // name (two lines); 6 fee-paid without subjects (not listed).
    schoolSql("UPDATE empleados SET honorarios = 1, clave_empleado = CONCAT('E', id) WHERE id IN (2, 6, 7);"
              "UPDATE empleados SET nombre = 'BETO', ap_paterno = 'MORA', ap_materno = 'DIAZ', status = 0 WHERE id = 7;"
              "INSERT INTO relacion_maestros_asignaturas VALUES (1, 1), (1, 2), (2, 1), (7, 2), (7, 5), (5, 1);");
    Tf_reporte_maestros_nominas* n = open(f_reporte_maestros_nominas);
    n->btnImprimirClick();
    ASSERT_EQ(docs.size(), 1u);
    // Employee 1 alone is left: employee 3 is salaried but has no subjects here, and employee 5
    // has a subject without being a teacher.
    EXPECT_EQ(docs[0].texts("maestro"), QStringList({"LOPEZ RUIZ ANA"}));
    EXPECT_TRUE(docs[0].texts().contains("Reporte de maestros y horas clase"));
    EXPECT_EQ(docs[0].texts("lineas"), QStringList({"1"}));

    // The menu call further down opens the dialog modally and does not return until it ends, so
    // the script for it has to be registered beforehand. The clicks and the checks inside it run
    // during that call.
    testsupport::ModalScript modal;
    modal.on("f_reporte_maestros_honorarios", [&](QDialog& d) {
        auto& h = static_cast<Tf_reporte_maestros_honorarios&>(d);
        // isVisibleTo asks whether the widget would show if the dialog did, so the check does not
        // depend on the dialog being on screen.
        EXPECT_FALSE(h.Date1->isVisibleTo(&h));
        h.Rgtipo->setItemIndex(1);
        // The click handler is called explicitly after the index is set, and the date box appears
        // as its result.
        h.RgtipoClick(1);
        EXPECT_TRUE(h.Date1->isVisibleTo(&h));
        // Two prints from one dialog: with the status choice untouched both active and dropped
        // teachers are listed, with item 1 just the active ones. They become docs[1] and docs[2],
        // after the salaried report in docs[0].
        h.btnImprimirClick();
        h.rgstatus->setItemIndex(1);
        h.btnImprimirClick();
        return 0;
    });
    f_menu_principal->showFeePaidTeachersReport();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[1].texts("maestro"), QStringList({"MORA DIAZ BETO", "MORA DIAZ BETO"}));
    // The two teachers share their full name, so the key tells them apart and shows that they were
    // not merged by name. Their totals are also equal: 5 for one subject, and 3 + 2 for the
    // other's two.
    EXPECT_EQ(docs[1].texts("clave"), QStringList({"E2", "E7"}));
    EXPECT_EQ(docs[1].texts("total"), QStringList({"5", "5"}));
    EXPECT_EQ(docs[1].texts("estatus"), QStringList({"Activo", "Baja"}));
    EXPECT_EQ(docs[2].texts("clave"), QStringList({"E2"}));
}

// Every choice of both teacher reports: salaried or fee-paid, all, active or
// dropped; each teacher once with the hours of his subjects, by name.
TEST_F(StaffReports, TeacherHoursForEveryKindAndStatus)
{
    // Salaried: 1 active (5 + 3 h), 3 dropped (0 + 2 h). Fee-paid: 2 active
    // (5 h), 7 dropped (3 h), 6 without subjects. 5 is no teacher.
    schoolSql("UPDATE empleados SET honorarios = 1 WHERE id IN (2, 6, 7);"
              "UPDATE empleados SET status = 0 WHERE id IN (3, 7);"
              "INSERT INTO relacion_maestros_asignaturas VALUES (1, 1), (1, 2), (3, 3), (3, 5), (2, 1), (7, 2), "
              "(5, 1);");
    struct Case {
        int feePaid;
        int status;           // 0 all, 1 active, 2 dropped
        const char* expected; // "id:name:hours:status" each, "|"-separated
    };
    // The subjects count 5, 3, 0 and 2 hours for ids 1, 2, 3 and 5. Teacher 1 has 5 + 3 = 8 and
    // teacher 3 has 0 + 2 = 2. Fee-paid teacher 6 has no subjects and appears in no case, not even
    // under "all".
    const Case cases[] = {
        {0, 0, "1:LOPEZ RUIZ ANA:8:1|3:NUÑEZ SOTO CARLA:2:0"},
        {0, 1, "1:LOPEZ RUIZ ANA:8:1"},
        {0, 2, "3:NUÑEZ SOTO CARLA:2:0"},
        {1, 0, "2:MORA DIAZ BETO:5:1|7:RAMOS VEGA GLORIA:3:0"},
        {1, 1, "2:MORA DIAZ BETO:5:1"},
        {1, 2, "7:RAMOS VEGA GLORIA:3:0"},
    };
    for (const Case& c : cases) {
        db::Query q(dm->CONEXION_COLEGIO);
        QStringList got;
        // The statement is run directly, without a form, so the six combinations test the shared
        // SQL itself. The loop reads to the end, and any extra or doubled teacher changes the
        // joined text.
        for (q.sql(reports::teacherHoursStatement(c.feePaid, c.status)).open(); !q.eof(); q.next())
            got << QStringList{q.field("id").str(), q.field("nombre_maestro").str(), q.field("total").str(),
                               q.field("status").str()}
                       .join(QLatin1Char(':'));
        // The std::string on the left makes this a comparison of text, not of pointers. The two
        // streamed numbers name the failing case, since all six share this line.
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), c.expected) << c.feePaid << " " << c.status;
    }
}

TEST_F(StaffReports, SubstitutionsByDateOrTeacher)
{
    Tf_reporte_suplencias* f = open(f_reporte_suplencias);
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("Seleccionar tipo reporte !"));
    f->rgTipo->setItemIndex(0);
    // As with the other radio groups, the index and its click handler are set off separately,
    // before the dates are filled in.
    f->rgTipoClick(0);
    f->fecha1->setDate(QDate(2026, 9, 1));
    f->fecha2->setDate(QDate(2026, 9, 30));
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("No existen datos !"));
    EXPECT_EQ(msgs.messages.back().title, "Aviso");
    // The first two rows fit September. LUIS is in the range too but has status 'C' and is left
    // out; RAUL falls on 1 October, one day after the range ends.
    schoolSql(
        "INSERT INTO suplencias (id_maestro, suplente, tipo_suplencia, fecha, hora_suplir, id_grupo, id_materia, status) "
        "VALUES (1, 'PEDRO', 0, '2026/09/14', '07:00 - 07:50', 101, 1, '0'),"
        "(1, 'PEDRO', 1, '2026/09/15', '08:00 - 08:50', 102, 2, '0'),"
        "(1, 'LUIS', 0, '2026/09/16', '09:00 - 09:50', 101, 1, 'C'),"
        "(2, 'RAUL', 1, '2026/10/01', '07:00 - 07:50', 103, 5, '0')");
    f->btnImprimirClick();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].texts("suplente"), QStringList({"PEDRO", "PEDRO"}));
    EXPECT_EQ(docs[0].texts("tipo"), QStringList({"Día completo", "Horas"}));
    // The stored dates are text "yyyy/mm/dd": the range finds them and they print as dates.
    EXPECT_EQ(docs[0].texts("fecha"),
              QStringList({platform::shortDate(QDate(2026, 9, 14)), platform::shortDate(QDate(2026, 9, 15))}));
    // This report puts the given name first, while the teacher reports begin with the surnames.
    EXPECT_EQ(docs[0].texts("NombreCompleto").first(), "ANA LOPEZ RUIZ");
    EXPECT_EQ(docs[0].texts("Salon").first(), "PRIMERO A PRIMARIA");
    EXPECT_TRUE(docs[0].texts().contains("HORAS SUPLIDAS"));
    // Searching by teacher ignores the dates: they still stand at September, yet the October row
    // of teacher 2 is found.
    f->rgTipo->setItemIndex(1);
    f->Edit2->setText("2");
    f->btnImprimirClick();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1].texts("suplente"), QStringList({"RAUL"}));
    EXPECT_EQ(docs[1].texts("materia"), QStringList({"FISICA"}));
}

} // namespace
