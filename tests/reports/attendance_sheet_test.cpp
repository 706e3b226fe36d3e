// The attendance sheets: the blank sheet's students, boxes and total, its
// empty result, and the lists after a print; the saved monthly attendance's
// refusals, marks, boxes and empty results, and its lists after each.
#include "academics/attendance_rules.h"
#include "reports/attendance_sheet.h"
#include "reports/f_reporte_asistencia_mes.h"
#include "reports/f_reporte_lista_asistencia_alumnos.h"
#include "student_rows.h"
#include "support/widgets.h"

using namespace reporttest;
using testsupport::choose;

namespace {

// The rectangles of one item on a page, in order.
std::vector<QRectF> boxes(const report::Page& p, const QString& name)
{
    std::vector<QRectF> out;
    // The elements of a page are of several kinds. get_if gives null for one that is not a box, so
    // the pointer is tested before its name is read.
    for (const report::Element& e : p.elements)
        if (const auto* b = std::get_if<report::BoxElement>(&e); b && b->name == name) out.push_back(b->rect);
    return out;
}

class AttendanceSheets : public ReportScreen {
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called explicitly; the rows are
        // added after it.
        ReportScreen::SetUp();
        structureRows();
    }
};

TEST(AttendanceBoxes, CellsFollowTheWeekAndWeekday)
{
    using reports::attendance_sheet::cell;
    // Cell k: week (k - 1) / 5, weekday (k - 1) % 5; a gap between weeks.
    const double step = reports::attendance_sheet::kWidthActiveByLevel,
                 week = 5 * step + reports::attendance_sheet::kGap;
    struct Case {
        int k;
        double x;
    };
    // Example for k = 23: (23 - 1) / 5 = 4 full weeks and (23 - 1) % 5 = 2 weekdays, so 4 * week +
    // 2 * step. Cells 5 and 6 stand on either side of the first gap.
    const Case cases[] = {{1, 0},
                          {2, step},
                          {5, 4 * step},
                          {6, week},
                          {11, 2 * week},
                          {23, 4 * week + 2 * step},
                          {25, 4 * week + 4 * step}};
    for (const Case& c : cases) {
        // The 10 is the left edge handed to cell; the x of each case is counted from there.
        EXPECT_DOUBLE_EQ(cell(c.k, 10).left(), 10 + c.x) << c.k;
        EXPECT_DOUBLE_EQ(cell(c.k, 10).width(), step) << c.k;
    }
    // Week 2 begins at cell 5 * (2 - 1) + 1 = 6, so both functions must give the same left edge.
    EXPECT_DOUBLE_EQ(reports::attendance_sheet::currentWeek(2, 10, 0, 4).left(), cell(6, 10).left());
}

// Goes through one open form: a print with nothing chosen, one for a group with nobody to list,
// and one that succeeds. Group 101 is the "A" and group 102 the "B" chosen below.
TEST_F(AttendanceSheets, BlankSheetLinesBoxesAndTotal)
{
    insertStudents({.n = 2, .group = 101});
    insertStudents({.n = 1, .status = QStringLiteral("Baja"), .group = 101});
    insertStudents({.n = 1, .kind = QStringLiteral("Preinscripción"), .group = 101});
    // Re-enrolled for this cycle but still holding the earlier cycle: counted, not listed.
    insertStudents({.n = 1,
                    .cycle = QStringLiteral("2025-2026"),
                    .group = 101,
                    .extraColumns = QStringLiteral(", ciclo_reinsc"),
                    .extraValues = QStringLiteral(", '2026-2027'")});
    insertStudents({.n = 3, .status = QStringLiteral("Baja"), .group = 102});

    Tf_reporte_lista_asistencia_alumnos* f = open(f_reporte_lista_asistencia_alumnos);
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, reports::kNoData);
    // Cleared so that the next count of one message covers the next print only.
    msgs.clear();
    // A group whose students were all dropped.
    choose(f->cmbNiveles, QStringLiteral("PRIMARIA"));
    choose(f->cmbGrados, QStringLiteral("PRIMERO"));
    choose(f->cmbGrupos, QStringLiteral("B"));
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, reports::kNoData);
    EXPECT_EQ(msgs.messages[0].title, reports::kAttention);
    EXPECT_EQ(f->focusWidget(), f->cmbNiveles);
    EXPECT_TRUE(previews.docs.empty());

    // Only the group is chosen again: an empty result leaves level and grade in place, unlike a
    // print that succeeds, which clears the lists.
    choose(f->cmbGrupos, QStringLiteral("A"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    EXPECT_EQ(d.texts("nombre"), (QStringList{"ACTI AM N1", "ACTI AM N2"}));
    // The two listed students plus the re-enrolled one. The dropped and the pre-enrolled student
    // of the group are neither listed nor counted.
    EXPECT_EQ(d.texts("total"), QStringList{"TOTAL  3"});
    EXPECT_EQ(d.texts("lblLista"), QStringList{"LISTA DE ASISTENCIA DE PRIMERO \"A\" DE PRIMARIA"});
    EXPECT_EQ(d.texts("groupName"), QStringList{"COLEGIO PRUEBA"});
    EXPECT_EQ(d.texts("cycle"), QStringList{"CICLO ESCOLAR 2026-2027"});
    QStringList days;
    for (int k = 1; k <= 25; ++k) days += d.texts(QStringLiteral("dia%1").arg(k));
    // One letter for each cell, Monday to Friday, five times over. A missing or repeated day would
    // shift or lengthen the joined text.
    EXPECT_EQ(days.join(QString()), QStringLiteral("LMMJV").repeated(5));
    // 25 boxes per line, at the cells' positions.
    for (int k = 1; k <= 25; ++k) {
        const std::vector<QRectF> b = boxes(d.page(0), QStringLiteral("casilla%1").arg(k));
        // One box for each of the two listed students. The check must stop the test on failure
        // because b[0] is read next.
        ASSERT_EQ(b.size(), 2u) << k;
        // Subtracting the left edge of the first box removes the sheet's own margin, which leaves
        // the distance that cell(k, 0) gives, 0 for the first cell.
        EXPECT_NEAR(b[0].left() - boxes(d.page(0), QStringLiteral("casilla1"))[0].left(),
                    reports::attendance_sheet::cell(k, 0).left(), 1e-9)
            << k;
    }
    // The lists lose their choice after a print.
    EXPECT_EQ(f->cascade->id_grupos, 0);
    EXPECT_EQ(f->cmbNiveles->currentIndex(), -1);
    EXPECT_TRUE(queriesClosed());
}

// One saved row of a monthly list: the student, the 25 marks, grade, group, month and cycle.
void monthAttendance(int enrolment, const std::vector<int>& marks, int grade, int group, const QString& month,
                     const QString& cycle = QStringLiteral("2026-2027"))
{
    // Marks missing at the end of the vector are saved as 0, and any past the 25th are ignored.
    QStringList v;
    for (int k = 0; k < 25; ++k) v << QString::number(k < int(marks.size()) ? marks[size_t(k)] : 0);
    // Each arg call fills the lowest marker still open, so the calls must keep the order of the
    // markers: columns, student, marks, grade, group, then month and cycle together. The level is
    // always 1.
    schoolSql(QStringLiteral("INSERT INTO asistencia_mes (id_alumno, %1, id_nivel, id_grado, id_grupo, mes, ciclo) "
                             "VALUES (%2, %3, 1, %4, %5, '%6', '%7')")
                  .arg(academics::attendance::columns().join(u','))
                  .arg(enrolment)
                  .arg(v.join(u','))
                  .arg(grade)
                  .arg(group)
                  .arg(month, cycle));
}

// Types into an editable list as a person would.
void type(QComboBox* list, const QString& text)
{
    list->setEditText(text);
    // Qt sends textEdited only for a user's own typing, not for a text set by code, so it is
    // emitted by hand to reach whatever listens for it.
    emit list->lineEdit()->textEdited(text);
}

class MonthlyAttendance : public AttendanceSheets {
protected:
    // Checks the state in which the form opens. The tests call it on the fresh form and again
    // after refusals, a print and empty results, since each of them has to bring the form back to
    // this state.
    void expectCleared(Tf_reporte_asistencia_mes* f)
    {
        EXPECT_EQ(f->cmbGrado->currentText(), QStringLiteral("Seleccione un grado"));
        // The groups depend on the grade, so without a grade the list holds no entries at all.
        EXPECT_EQ(f->cmbGrupo->count(), 0);
        EXPECT_TRUE(f->cmbGrupo->currentText().isEmpty());
        EXPECT_TRUE(f->txtIdGrado->text().isEmpty());
        EXPECT_TRUE(f->txtIdGrupo->text().isEmpty());
        EXPECT_EQ(f->cmbMes->currentText(), QStringLiteral("Seleccionar un mes"));
        EXPECT_TRUE(queriesClosed());
    }
    // An empty text leaves its list alone, which lets a case leave out one choice. The grade goes
    // first because the group list is empty until there is one.
    void choose(Tf_reporte_asistencia_mes* f, const QString& grade, const QString& group, const QString& month)
    {
        // The qualified name is needed: inside the class this member hides the function of the
        // same name.
        if (!grade.isEmpty()) testsupport::choose(f->cmbGrado, grade);
        if (!group.isEmpty()) testsupport::choose(f->cmbGrupo, group);
        if (!month.isEmpty()) testsupport::choose(f->cmbMes, month);
    }
};

TEST_F(MonthlyAttendance, RefusalsInOrderThenCleared)
{
    Tf_reporte_asistencia_mes* f = open(f_reporte_asistencia_mes);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Reporte Asistencia por mes"));
    EXPECT_EQ(f->Shader1->text(), QStringLiteral("   Asistencia de alumnos por mes"));
    // isHidden tells whether the field itself was hidden, so the answer does not depend on the
    // window being on screen.
    EXPECT_TRUE(f->txtIdGrado->isHidden());
    QStringList months;
    for (int i = 0; i < f->cmbMes->count(); ++i) months << f->cmbMes->itemText(i);
    EXPECT_EQ(months, academics::attendance::monthList());
    expectCleared(f);

    struct Case {
        QString grade, group, month, message;
        QWidget* focus;
    };
    // The first case lacks both grade and group, yet only the grade is reported: one message for
    // each print, for the first thing missing.
    const Case cases[] = {
        {{}, {}, QStringLiteral("Marzo"), QStringLiteral("Seleccionar un grado !"), f->cmbGrado},
        {QStringLiteral("PRIMERO PRIMARIA"),
         {},
         QStringLiteral("Marzo"),
         QStringLiteral("Seleccionar un grupo !"),
         f->cmbGrupo},
        {QStringLiteral("PRIMERO PRIMARIA"),
         QStringLiteral("A"),
         {},
         QStringLiteral("Seleccionar un mes !"),
         f->cmbMes},
    };
    for (const Case& c : cases) {
        // Every case chooses from the start, as the refusal before it has cleared the form.
        choose(f, c.grade, c.group, c.month);
        f->btnImprimirClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(msgs.messages[0].text, c.message);
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Asistencia de Alumnos"));
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
        // The focus must end on the list that lacked its choice, even though the form is cleared
        // as well.
        EXPECT_EQ(f->focusWidget(), c.focus) << c.message.toStdString();
        expectCleared(f);
        msgs.clear();
    }
    EXPECT_TRUE(previews.docs.empty());
}

// Saves the wanted list among rows that each miss it by one thing, then checks that only the
// wanted rows print, with each mark in its own cell.
TEST_F(MonthlyAttendance, SavedMarksInTheCellsOfTheMonth)
{
    schoolSql(QStringLiteral(
        "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, ciclo_escolar, status, id_nivel, "
        "id_grado, id_grupo) VALUES (7, 'ANA', 'RUIZ', '', '2026-2027', 'Activo', 1, 10, 101), "
        "(8, 'LUIS', 'ALBA', 'SOTO', '2026-2027', 'Baja', 1, 10, 101), "
        "(9, 'EVA', 'MORA', 'PAZ', '2026-2027', 'Activo', 1, 10, 102)"));
    // RUIZ: ticked cells 3 and 25, a stray 2 in cell 4; ALBA (dropped since): every cell ticked.
    std::vector<int> ruiz(25, 0);
    // The vector counts from 0 and the cells from 1: index 2 is cell 3, index 3 is cell 4 and
    // index 24 is cell 25.
    ruiz[2] = 1;
    ruiz[3] = 2;
    ruiz[24] = 1;
    monthAttendance(7, ruiz, 10, 101, QStringLiteral("Octubre"));
    monthAttendance(8, std::vector<int>(25, 1), 10, 101, QStringLiteral("Octubre"));
    // Other lists: another month, another cycle, another group, and a student who no longer exists.
    monthAttendance(7, std::vector<int>(25, 1), 10, 101, QStringLiteral("Noviembre"));
    monthAttendance(9, std::vector<int>(25, 1), 10, 101, QStringLiteral("Octubre"), QStringLiteral("2025-2026"));
    monthAttendance(9, std::vector<int>(25, 1), 10, 102, QStringLiteral("Octubre"));
    monthAttendance(99, std::vector<int>(25, 1), 10, 101, QStringLiteral("Octubre"));

    Tf_reporte_asistencia_mes* f = open(f_reporte_asistencia_mes);
    choose(f, QStringLiteral("PRIMERO PRIMARIA"), QStringLiteral("A"), QStringLiteral("Octubre"));
    // The hidden fields hold the ids behind the chosen texts, the same grade 10 and group 101 as
    // in the saved rows.
    EXPECT_EQ(f->txtIdGrado->text(), QStringLiteral("10"));
    EXPECT_EQ(f->txtIdGrupo->text(), QStringLiteral("101"));
    f->btnImprimirClick();
    EXPECT_TRUE(msgs.messages.empty());
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    // Ordered by name, not by number or by order of saving. ALBA stays listed though dropped,
    // because her marks were saved for this month. RUIZ has an empty second surname, which must
    // not leave a double blank. Student 99 has saved marks but no student row and is left out.
    EXPECT_EQ(d.texts("nombreC"), (QStringList{"ALBA SOTO LUIS", "RUIZ ANA"}));
    EXPECT_EQ(d.texts("id_alumno"), (QStringList{"8", "7"}));
    for (int k = 1; k <= 25; ++k) {
        // Only a 1 prints as a mark; the 2 saved in cell 4 leaves it empty.
        const QString ruizMark = (k == 3 || k == 25) ? QStringLiteral("*") : QString();
        // ALBA's line comes first and is ticked throughout. An empty mark still counts as a text,
        // so each cell gives two entries.
        EXPECT_EQ(d.texts(QStringLiteral("marca%1").arg(k)), (QStringList{"*", ruizMark})) << k;
        // One box per line in the cell's place, its mark inside it.
        const std::vector<QRectF> b = boxes(d.page(0), QStringLiteral("casilla%1").arg(k));
        ASSERT_EQ(b.size(), 2u) << k;
        EXPECT_NEAR(b[0].left() - boxes(d.page(0), QStringLiteral("casilla1"))[0].left(),
                    reports::attendance_sheet::cell(k, 0).left(), 1e-9)
            << k;
    }
    EXPECT_EQ(d.texts("title"), QStringList{"Reporte de asistencia por mes"});
    EXPECT_EQ(d.texts("school"), QStringList{"ESCUELA: COLEGIO PRUEBA"});
    EXPECT_EQ(d.texts("lblGrado"), QStringList{"GRADO: PRIMERO PRIMARIA"});
    EXPECT_EQ(d.texts("lblGrupo"), QStringList{"GRUPO: A"});
    EXPECT_EQ(d.texts("lblMes"), QStringList{"MES: Octubre"});
    // Joining the texts first lets the check hold whether the item is absent or prints without a
    // year.
    EXPECT_FALSE(d.texts("cycle").join(QString()).contains(QStringLiteral("2026")));
    QStringList weeks, days;
    for (int w = 1; w <= 5; ++w) weeks += d.texts(QStringLiteral("lblSemana%1").arg(w));
    for (int k = 1; k <= 25; ++k) days += d.texts(QStringLiteral("dia%1").arg(k));
    EXPECT_EQ(weeks, (QStringList{"Semana 1", "Semana 2", "Semana 3", "Semana 4", "Semana 5"}));
    EXPECT_EQ(days.join(QString()), QStringLiteral("LMMJV").repeated(5));
    EXPECT_EQ(d.texts("page"), QStringList{"Página: 1"});
    expectCleared(f);

    // Typed texts count as chosen ones.
    type(f->cmbGrado, QStringLiteral("PRIMERO PRIMARIA"));
    type(f->cmbGrupo, QStringLiteral("A"));
    type(f->cmbMes, QStringLiteral("Noviembre"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 2u);
    // Only RUIZ has a row for November, so the second document has one line although the group is
    // the same.
    EXPECT_EQ(previews.docs[1].texts("nombreC"), QStringList{"RUIZ ANA"});
    EXPECT_EQ(previews.docs[1].texts("lblMes"), QStringList{"MES: Noviembre"});
}

// Here all three texts are filled in, so the print gets past the refusals for a missing choice and
// has to report an empty result instead, with its own message and title.
TEST_F(MonthlyAttendance, NothingSavedIsNotFound)
{
    schoolSql(QStringLiteral(
        "INSERT INTO alumnos (matricula, nombres, apellidop, apellidom, ciclo_escolar, status, id_nivel, "
        "id_grado, id_grupo) VALUES (7, 'ANA', 'RUIZ', '', '2026-2027', 'Activo', 1, 10, 101)"));
    // Matches the first case in everything but the cycle, so that case fails if the cycle is not
    // part of the search.
    monthAttendance(7, std::vector<int>(25, 1), 10, 101, QStringLiteral("Octubre"), QStringLiteral("2025-2026"));
    Tf_reporte_asistencia_mes* f = open(f_reporte_asistencia_mes);
    // A month captured only in another cycle; a typed grade, group or month that matches nothing.
    struct Case {
        QString grade, group, month;
    };
    // The first case uses valid texts throughout; the others each spoil one: group "Z", grade
    // "NOVENO PRIMARIA" and month "Octubr". An unknown text must lead to the same message as a
    // list that was never saved.
    const Case cases[] = {{QStringLiteral("PRIMERO PRIMARIA"), QStringLiteral("A"), QStringLiteral("Octubre")},
                          {QStringLiteral("PRIMERO PRIMARIA"), QStringLiteral("Z"), QStringLiteral("Octubre")},
                          {QStringLiteral("NOVENO PRIMARIA"), QStringLiteral("A"), QStringLiteral("Octubre")},
                          {QStringLiteral("PRIMERO PRIMARIA"), QStringLiteral("A"), QStringLiteral("Octubr")}};
    for (const Case& c : cases) {
        // Typed instead of chosen, because some of these texts are meant to match no entry. All
        // three are entered each time, as the print before has cleared them.
        type(f->cmbGrado, c.grade);
        type(f->cmbGrupo, c.group);
        type(f->cmbMes, c.month);
        f->btnImprimirClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.grade.toStdString();
        EXPECT_EQ(msgs.messages[0].text, QStringLiteral("Registro no encontrado."));
        EXPECT_EQ(msgs.messages[0].title, reports::kAttention);
        expectCleared(f);
        msgs.clear();
    }
    EXPECT_TRUE(previews.docs.empty());
}

} // namespace
