// The teaching-chain reports on a small fixture, read from the Document the
// preview receives: teachers' timetables and subjects, a group's timetable
// with its legend, and a teacher's effectiveness.
#include "fixtures.h"
#include "reports/averages.h"
#include "reports/frm_rep_acad_efecmae.h"
#include "reports/frm_reporte_grupo_horarios.h"
#include "reports/frm_reporte_maestro_asignatura.h"
#include "reports/frm_reporte_maestro_horarios.h"
#include "reports/group_timetable_scratch.h"
#include "support/concurrent_pairs.h"
#include "support/documents.h"
#include "support/widgets.h"
#include <memory>

using namespace reporttest;
using testsupport::choose;
using testsupport::documentLines;

namespace {

// Stores small timetables and grades straight in the school's tables, drives the report forms
// through their own handlers and compares grids, messages and captured previews with values worked
// out by hand. slot() formats one value tuple in the column order of the INSERT in saveSlots(), so
// the two must change together. SetUp() lays down staff and subjects after the base class has
// prepared the program, and the tests add their own slots, links or grades before using a form.
// The document count in previews keeps growing through a test, which is how a refused print is
// told from a successful one.
QString slot(int group, int teacher, int subject, const char* startHour, const char* startMinute, const char* endHour,
             const char* endMinute, const char* day, const char* cycle = "2026-2027")
{
    return QStringLiteral("(%1, %2, %3, '%4', '%5', '%6', '%7', '%8', '%9')")
        .arg(group)
        .arg(teacher)
        .arg(subject)
        .arg(startHour, startMinute, endHour, endMinute, day, cycle);
}

class TeachingReports : public ReportScreen {
protected:
    // The base SetUp() has to come first, because the inserts here need the school it prepares.
    // Teachers 1 and 3 deliberately share one full name, so a report that merged people by name
    // would lose one of them.
    void SetUp() override
    {
        ReportScreen::SetUp();
        structureRows();
        // Employee 4 is of type 1, and the tests expect only types 2 and 3 to be offered as
        // teachers. The doubled quote stores the key ESP'1, which carries an apostrophe through
        // the group timetable and its legend.
        schoolSql(
            "INSERT INTO empleados (id, clave, tipo_empleado, nombre, ap_paterno, ap_materno, status) VALUES "
            "(1, 'M1', 2, 'ANA', 'LOPEZ', 'RUIZ', 1), (2, 'T2', 3, 'BETO', 'MORA', 'DIAZ', 1),"
            "(3, 'M3', 2, 'ANA', 'LOPEZ', 'RUIZ', 1), (4, 'A4', 1, 'CARLA', 'NUÑEZ', 'SOTO', 1);"
            "INSERT INTO materias (idmaterias, clave, materia, clave_grado, horas) VALUES "
            "(1, 'ESP''1', 'ESPAÑOL', 10, '5'), (2, 'MAT1', 'MATEMATICAS', 10, '3'), (3, 'FIS', 'FISICA', 20, '2');");
    }
    // Joins ready-made tuples into a single INSERT. An empty list would leave VALUES with nothing
    // after it, which is a syntax error, so pass at least one slot.
    void saveSlots(const QStringList& values)
    {
        schoolSql(
            "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
            "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
            + values.join(", "));
    }
};

TEST_F(TeachingReports, TeacherTimetablesPrintMondayToSaturday)
{
    // The slots go in out of day and hour order, so the printed order has to come from the report.
    // Teacher 1 owns five of them, teachers 2 and 3 one apiece, seven in all.
    saveSlots({slot(101, 1, 1, "09", "00", "09", "50", "sabado"), slot(101, 1, 2, "08", "00", "08", "50", "martes"),
               slot(101, 1, 1, "07", "00", "07", "50", "martes"), slot(101, 1, 2, "10", "00", "10", "50", "lunes"),
               slot(102, 1, 1, "07", "00", "07", "50", "miercoles", "2025-2026"),
               slot(101, 2, 2, "11", "00", "11", "50", "jueves"), slot(102, 3, 1, "07", "00", "07", "50", "viernes")});
    auto* f = open(f_reporte_maestro_horarios);
    // The id and the name are filled by hand, as if a teacher had been picked; the name is also
    // what the heading is checked against.
    f->edBusquedaID->setText("1");
    f->edBusqueda->setText("ANA LOPEZ RUIZ");
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(documentLines(previews.docs[0], {"dia", "inicio", "fin", "grupo_materia"}),
              (QStringList{"Lunes|10:00|10:50|PRIMERO A PRIMARIA - MATEMATICAS",
                           "Martes|07:00|07:50|PRIMERO A PRIMARIA - ESPAÑOL",
                           "Martes|08:00|08:50|PRIMERO A PRIMARIA - MATEMATICAS",
                           "Miercoles|07:00|07:50|PRIMERO B PRIMARIA - ESPAÑOL", // an earlier cycle prints too
                           "Sabado|09:00|09:50|PRIMERO A PRIMARIA - ESPAÑOL"}));
    EXPECT_EQ(previews.docs[0].texts("maestro"), QStringList{"ANA LOPEZ RUIZ"});

    // Item 1 switches the report from the chosen teacher to all those with slots. The handler is
    // called explicitly after the index is set.
    f->rdFiltro->setItemIndex(1);
    f->rdFiltroClick(1);
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 2u);
    // Two teachers of one name both print, each with his own slots.
    EXPECT_EQ(previews.docs[1].texts("titulo"),
              (QStringList{"ANA LOPEZ RUIZ (MAESTRO)", "ANA LOPEZ RUIZ (MAESTRO)", "BETO MORA DIAZ (TUTOR)"}));
    // Five days of teacher 1 take positions 0 to 4, so position 5 is the Friday of the second ANA
    // LOPEZ RUIZ and the Thursday of BETO comes last. This shows that the two namesakes are not
    // mixed.
    EXPECT_EQ(previews.docs[1].texts("dia").size(), 7);
    EXPECT_EQ(previews.docs[1].texts("dia").value(5), "Viernes");
    // With three teachers printed, a query per teacher would already exceed this limit.
    EXPECT_LE(f->statements, 2);
    EXPECT_TRUE(queriesClosed());

    schoolSql("DELETE FROM relacion_grupo_horarios");
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("No existen registros."));
}

TEST_F(TeachingReports, TeacherSubjectsAndATeacherWithout)
{
    // Both links belong to teacher 1, with subjects 1 and 3; teachers 2 and 3 stay without any, to
    // exercise the placeholder line.
    schoolSql("INSERT INTO relacion_maestros_asignaturas VALUES (1, 1), (1, 3)");
    auto* f = open(f_reporte_maestro_asignatura);
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("Seleccione algún maestro."));
    // Row 0 is the header, so the walk starts at 1. A double click moves the current row's teacher
    // into the print list.
    for (int r = 1; r < f->g->rows(); ++r) {
        f->g->setRow(r);
        f->gDblClick();
    }
    // Picking the first teacher again must be refused: the message appears and the list stays at
    // three.
    f->g->setRow(1);
    f->gDblClick();
    EXPECT_TRUE(msgs.last("El maestro ya se encuentra en la lista."));
    EXPECT_EQ(f->lstId->count(), 3);
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.docs[0].texts("maestro"), (QStringList{"LOPEZ RUIZ ANA", "LOPEZ RUIZ ANA", "MORA DIAZ BETO"}));
    const QStringList sub = documentLines(previews.docs[0], {"materia", "grado", "nivel"});
    // Two subjects for teacher 1 plus one placeholder for each of the other two give 2 + 1 + 1 = 4
    // lines. The placeholder leaves grade and level empty, hence the two trailing bars.
    EXPECT_EQ(sub.size(), 4);
    EXPECT_TRUE(sub.contains("ESPAÑOL|PRIMERO|PRIMARIA"));
    EXPECT_TRUE(sub.contains("FISICA|PRIMERO|SECUNDARIA"));
    EXPECT_EQ(sub.count("SIN ASIGNATURAS||"), 2);
}

TEST_F(TeachingReports, GroupTimetableWithItsLegend)
{
    // Group 101 has four slots in 2026-2027 with three start times: 07:00 twice, 08:00 and 10:00.
    // The 2025-2026 slot falls at the same Monday hour with another subject, so ignoring the cycle
    // would disturb the 07:00 line.
    saveSlots({slot(101, 1, 1, "07", "00", "07", "50", "lunes"), slot(101, 1, 1, "07", "00", "07", "40", "martes"),
               slot(101, 2, 2, "08", "00", "08", "50", "sabado"), slot(101, 2, 2, "10", "00", "10", "50", "lunes"),
               slot(101, 2, 2, "07", "00", "07", "50", "lunes", "2025-2026"),
               slot(102, 1, 1, "09", "00", "09", "50", "lunes")});
    TestServer::instance().sql("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027');", "aulario");
    auto* f = open(f_reporte_grupo_horarios);
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("Seleccione el ciclo escolar."));
    choose(f->cmbCiclo, "2026-2027");
    choose(f->cmbGrupos, "PRIMERO A PRIMARIA");
    // One line per start time, even when two ends differ.
    EXPECT_EQ(f->g->rows(), 4);
    EXPECT_EQ(f->g->cell(0, 1), "07:00");
    // Column 3 is Tuesday, whose slot ends at 07:40 while Monday's ends at 07:50; both sit on the
    // 07:00 line.
    EXPECT_EQ(f->g->cell(3, 1), "ESP'1");
    EXPECT_EQ(f->g->cell(7, 2), "MAT1"); // Saturday

    // Another user's build leaves this user's rows alone.
    sesion.id_usuario = "2";
    // Changing the session user before the choice makes the build run for user 2. Group 102 has a
    // single slot in this cycle, hence one row against the three of user 1.
    choose(f->cmbGrupos, "PRIMERO B PRIMARIA");
    sesion.id_usuario = "1";
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql("SELECT id_usuario, COUNT(*) AS n FROM grupo_horarios_tmp GROUP BY id_usuario ORDER BY id_usuario").open();
    QStringList accounts;
    for (; !q.eof(); q.next()) accounts << q.field("id_usuario").str() + "=" + q.field("n").str();
    EXPECT_EQ(accounts, (QStringList{"1=3", "2=1"}));
    f->cmbGrupos->setCurrentIndex(f->cmbGrupos->findText("PRIMERO A PRIMARIA")); // shown, not rebuilt
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    EXPECT_EQ(documentLines(d, {"entrada", "lunes", "martes", "sabado"}),
              (QStringList{"07:00|ESP'1|ESP'1|", "08:00|||MAT1", "10:00|MAT1||"}));
    // The legend names a subject once, although both subjects fill two slots of the week.
    EXPECT_EQ(d.texts("qrMemo"), (QStringList{"ESP'1: ESPAÑOL", "MAT1: MATEMATICAS"}));
    EXPECT_EQ(d.texts("grupo"), QStringList{"GRUPO: PRIMERO A PRIMARIA"});
    EXPECT_EQ(d.texts("cycle"), QStringList{"CICLO: 2026-2027"});

    // A group without slots: the user's rows are gone.
    choose(f->cmbGrupos, "PRIMERO A SECUNDARIA");
    // Even without slots the grid keeps one line below its header, so a row count of 2 means an
    // empty timetable here.
    EXPECT_EQ(f->g->rows(), 2);
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.last("No se encontraron registros."));
    EXPECT_EQ(previews.docs.size(), 1u);
}

// Two users building the group timetable at once, neither with rows yet (200
// pairs): neither waits on nor deadlocks with the other, and each keeps
// exactly its own lines.
TEST_F(TeachingReports, TwoUsersBuildingTheGroupTimetableAtOnceNeverMeet)
{
    // The two users write over separate connections, opened once and reused for the 200 pairs, so
    // that locks between sessions can really show up.
    std::vector<std::unique_ptr<db::Connection>> stations;
    for (int i = 0; i < 2; ++i) {
        stations.push_back(
            std::make_unique<db::Connection>(QStringLiteral("estacion%1").arg(i), db::OnLostConnection::Report));
        stations.back()->setParams(TestServer::instance().params("aulario_TST"));
    }
    testsupport::PairFailures failures;
    for (int par = 0; par < 200; ++par)
        failures.add(testsupport::saveTwoAtOnce([&](int i, const std::function<void()>& start) {
            // The ids never repeat: pair 0 uses 1000 and 1001, pair 199 uses 1398 and 1399. So
            // both users of a pair start without rows, the case to be tested.
            const QString user = QString::number(1000 + 2 * par + i);
            // The user's id stands in for the subject, under Monday at 07:00 and Tuesday at 08:00,
            // so a row filed under the wrong user can be recognised afterwards.
            const std::vector<reports::GroupTimetableRow> timetables = {{"07:00", "07:50", user, "", "", "", "", ""},
                                                                        {"08:00", "08:50", "", user, "", "", "", ""}};
            // The rows are built before start(), leaving only the write itself to compete with the
            // other user.
            start();
            reports::writeGroupTimetablesTmp(*stations[size_t(i)], user, timetables);
            return QString();
        }));
    EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(
         "SELECT COUNT(*) AS n, SUM(lunes = id_usuario AND entrada = '07:00') + SUM(martes = id_usuario AND entrada = '08:00') "
         "AS propias FROM grupo_horarios_tmp")
        .open();
    // 400 users with two rows each make 800. A correct row meets exactly one of the two
    // conditions, so the second total must also be 800; a lost, doubled or swapped row changes one
    // of them.
    EXPECT_EQ(q.field("n").str() + "|" + q.field("propias").str(), "800|800");
}

TEST_F(TeachingReports, EffectivenessAveragesInHundredths)
{
    // Averages are whole hundredths with halves rounded up: 3075 / 4 = 768.75 becomes 769, shown
    // as 7.69, and 5 / 2 = 2.5 becomes 3. shortFormat() drops a trailing zero, so 850 reads 8.5.
    EXPECT_EQ(reports::averages::shortFormat(reports::averages::media(850 + 725 + 900 + 600, 4)), "7.69");
    EXPECT_EQ(reports::averages::twoDecimals(reports::averages::media(5, 2)), "0.03");
    EXPECT_EQ(reports::averages::shortFormat(850), "8.5");

    // Group 101 is linked twice, once per subject, so a join on the group alone would double its
    // grades. The grade rows call it B although the catalogue has it as A, and the grouped lines
    // must show the text of the grade row. Grades carry a trailing space and one is blank.
    schoolSql(
        "INSERT INTO relacion_maestros_grupo VALUES (1, 101, 1, '2026-2027'), (1, 101, 2, '2026-2027'),"
        "(1, 103, 3, '2026-2027'), (1, 102, 1, '2025-2026');"
        "INSERT INTO captura_calificaciones (matricula, ciclo, id_grupo, id_materia, grado, grupo, nivel, materia, "
        "promedio_materias) VALUES "
        "('1', '2026-2027', '101', '1', 'PRIMERO', 'B', 'PRIMARIA', 'ESPAÑOL', '8.50 '),"
        "('2', '2026-2027', '101', '1', 'PRIMERO', 'B', 'PRIMARIA', 'ESPAÑOL', '7.25 '),"
        "('1', '2026-2027', '101', '2', 'PRIMERO', 'B', 'PRIMARIA', 'MATEMATICAS', '9.00 '),"
        "('3', '2026-2027', '103', '3', 'PRIMERO', 'A', 'SECUNDARIA', 'FISICA', '6.00 '),"
        "('4', '2026-2027', '103', '3', 'PRIMERO', 'A', 'SECUNDARIA', 'FISICA', ''),"
        "('1', '2025-2026', '101', '1', 'PRIMERO', 'B', 'PRIMARIA', 'ESPAÑOL', '5.00 '),"
        "('5', '2025-2026', '102', '1', 'PRIMERO', 'A', 'PRIMARIA', 'ESPAÑOL', '5.00 ');");
    auto* f = open(form_rep_acad_efecmae);
    f->edBusquedaID->setText("1");
    f->edBusqueda->setText("ANA LOPEZ RUIZ");
    f->bactualizarClick();
    // Each grade row of the teacher's groups once, of this cycle only.
    ASSERT_EQ(f->AdvStringGrid1->rows(), 6);
    EXPECT_EQ(f->AdvStringGrid1->cell(3, 1), "1");
    EXPECT_EQ(f->AdvStringGrid1->cell(4, 1), "8.50 ");
    EXPECT_FALSE(f->AdvStringGrid1->isColumnHidden(3));
    EXPECT_EQ(f->Edit1->text(), "6.15"); // (8.50 + 7.25 + 9.00 + 6.00 + 0) / 5
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.docs[0].texts("alumno").size(), 5);
    EXPECT_EQ(previews.docs[0].texts("profesor"), QStringList{"Profesor: ANA LOPEZ RUIZ"});

    struct Grouping {
        QRadioButton* button;
        QStringList lines;
        const char* general;
    };
    // Per group, 101 gives (850 + 725 + 900) / 3 = 825 and 103 gives (600 + 0) / 2 = 300. Per
    // subject, ESPAÑOL gives 1575 / 2 = 787.5, rounded to 788. The general figure averages the
    // lines, not the students: (825 + 300) / 2 = 562.5 becomes 5.63, and (788 + 900 + 300) / 3
    // becomes 6.63.
    const Grouping cases[] = {
        {f->RadioButton1, {"PRIMERO B|ESPAÑOL|8.25", "PRIMERO A|FISICA|3.00"}, "5.63"},
        {f->RadioButton2, {"PRIMERO B|ESPAÑOL|8.25", "PRIMERO A|FISICA|3.00"}, "5.63"},
        {f->RadioButton3, {"PRIMERO B|ESPAÑOL|7.88", "PRIMERO B|MATEMATICAS|9.00", "PRIMERO A|FISICA|3.00"}, "6.63"},
    };
    for (const auto& c : cases) {
        c.button->setChecked(true);
        f->RadioButtonClick();
        f->bactualizarClick();
        QStringList got;
        // Columns 0, 2 and 4 hold group, subject and average; column 3, the student, is hidden
        // while grouped.
        for (int r = 1; r < f->AdvStringGrid1->rows(); ++r)
            got << f->AdvStringGrid1->cell(0, r) + "|" + f->AdvStringGrid1->cell(2, r) + "|"
                       + f->AdvStringGrid1->cell(4, r);
        EXPECT_EQ(got, c.lines) << c.button->text().toStdString();
        EXPECT_EQ(f->Edit1->text(), c.general);
        EXPECT_TRUE(f->AdvStringGrid1->isColumnHidden(3));
    }
    // The last grouping is still active, so this print must carry no student lines, unlike the
    // first one with its five.
    f->btnImprimirClick();
    EXPECT_TRUE(previews.docs.back().texts("alumno").isEmpty());
}

} // namespace
