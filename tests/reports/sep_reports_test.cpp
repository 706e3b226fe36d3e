// The SEP reports: the group report's three sections in one document, its
// refusals and empty result; the level report's five counts per group around
// the late-enrolment date, the students it never counts, and its silent end
// without an inscription fee row.
#include "reports/f_reporte_activos_nivel.h"
#include "reports/f_reporte_alumnos_activos.h"
#include "student_rows.h"
#include "support/documents.h"
#include "support/widgets.h"

using namespace reporttest;
using testsupport::choose;
using testsupport::documentLines;

namespace {

// Fixture for both SEP report screens. The refusals they raise and the documents they preview are
// collected by the base class, in msgs and previews, and the tests read them back from there.
class SepReports : public ReportScreen {
protected:
    void SetUp() override
    {
        // The override hides the base SetUp, so it is called by hand, and first: the rows added
        // next need the screen test's database in place.
        ReportScreen::SetUp();
        structureRows();
    }
    void expectError(const QString& text, const QString& title)
    {
        // Exactly one message must be waiting, so a stray earlier one fails here as well. ASSERT
        // leaves just this helper: the calling test goes on, and the messages are then not
        // cleared.
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, text);
        EXPECT_EQ(msgs.messages[0].title, title);
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
        // Emptying the list lets the next refusal in the same test be counted from zero again.
        msgs.clear();
    }
};

TEST_F(SepReports, GroupReportSectionsAndRefusals)
{
    insertStudents({.n = 2, .group = 101});
    insertStudents({.n = 1, .status = QStringLiteral("Baja"), .group = 101});
    insertStudents({.n = 1, .kind = QStringLiteral("Preinscripción"), .group = 101});
    insertStudents({.n = 2, .group = 102});
    // Group 100 gets dropped students and no active one, which is the case that ends in the
    // no-data message further down.
    insertStudents({.n = 2, .status = QStringLiteral("Baja"), .group = 100, .extraColumns = {}, .extraValues = {}});
    // Puts the dropped pair in grade 11, the one later chosen as SEGUNDO PRIMARIA, so that they
    // belong to the grade and group being printed.
    schoolSql(QStringLiteral("UPDATE alumnos SET id_grado = 11 WHERE id_grupo = 100"));
    Tf_reporte_alumnos_activos* f = open(f_reporte_alumnos_activos);
    EXPECT_EQ(f->cmbGrado->placeholderText(), QStringLiteral("Seleccione un grado"));
    // Grades of active levels only, "<grade> <level>".
    QStringList grades;
    for (int i = 0; i < f->cmbGrado->count(); ++i) grades << f->cmbGrado->itemText(i);
    EXPECT_EQ(grades, (QStringList{"PRIMERO PRIMARIA", "SEGUNDO PRIMARIA", "PRIMERO SECUNDARIA"}));

    // The grade is checked before the group: with neither chosen the grade message comes, and with
    // the grade alone the group message.
    f->btnImprimirClick();
    expectError(QStringLiteral("Seleccionar grado !"), QStringLiteral("Reportes SEP"));
    choose(f->cmbGrado, QStringLiteral("PRIMERO PRIMARIA"));
    EXPECT_EQ(f->txtIdGrado->text(), QStringLiteral("10"));
    f->btnImprimirClick();
    expectError(QStringLiteral("Seleccionar grupo !"), QStringLiteral("Reportes SEP"));

    // Group B: no drops.
    choose(f->cmbGrupo, QStringLiteral("B"));
    EXPECT_EQ(f->txtIdGrupo->text(), QStringLiteral("102"));
    f->btnImprimirClick();
    // ASSERT rather than EXPECT, because the next block indexes the document and must not run
    // without it.
    ASSERT_EQ(previews.docs.size(), 1u);
    {
        const report::Document& d = previews.docs[0];
        EXPECT_EQ(d.texts("nombreC").size(), 2);
        EXPECT_EQ(d.texts("lblBajas"), QStringList{"ALUMNOS BAJAS"});
        EXPECT_EQ(d.texts("lblSep"), QStringList{"REPORTE PARA LA SEP DE PRIMERO PRIMARIA"});
        EXPECT_EQ(d.texts("lblGrupo"), QStringList{"GRUPO B"});
        EXPECT_EQ(d.texts("totalActivos"), QStringList{"2"});
        EXPECT_EQ(d.texts("totalBajas"), QStringList{"0"});
        // The starting count is active plus dropped and the final count is the active ones: here 2
        // + 0 = 2 and 2. Group A below gives 2 + 1 = 3 and 2.
        EXPECT_EQ(d.texts("inicio"), QStringList{"2"});
        EXPECT_EQ(d.texts("termino"), QStringList{"2"});
        // The drops section keeps its heading and its total of 0 with nobody in it, and the
        // document still has three pages.
        EXPECT_EQ(d.pageCount(), 3);
    }
    EXPECT_TRUE(queriesClosed());

    // Group A: two active, one dropped, the pre-enrolled left out.
    choose(f->cmbGrupo, QStringLiteral("A"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 2u);
    {
        const report::Document& d = previews.docs[1];
        // The active students come first and the dropped one after them, all under the same
        // element name, so the order of this list also proves the order of the sections.
        EXPECT_EQ(d.texts("nombreC"), (QStringList{"ACTI AM N1", "ACTI AM N2", "BAJA AM N1"}));
        EXPECT_EQ(d.texts("totalBajas"), QStringList{"1"});
        EXPECT_EQ(d.texts("inicio"), QStringList{"3"});
        EXPECT_EQ(d.texts("termino"), QStringList{"2"});
    }

    // All dropped: the message, the grade prompt changed, the group list emptied.
    choose(f->cmbGrado, QStringLiteral("SEGUNDO PRIMARIA"));
    choose(f->cmbGrupo, QStringLiteral("A"));
    f->btnImprimirClick();
    expectError(reports::kNoData, reports::kAttention);
    EXPECT_EQ(f->cmbGrado->placeholderText(), QStringLiteral("Seleccionar un grado"));
    EXPECT_EQ(f->cmbGrado->currentIndex(), -1);
    EXPECT_EQ(f->cmbGrupo->count(), 0);
    // The failed print has cleared the grade, so printing again stops at the first check instead
    // of repeating the query for the old choice.
    f->btnImprimirClick();
    expectError(QStringLiteral("Seleccionar grado !"), QStringLiteral("Reportes SEP"));
    EXPECT_EQ(previews.docs.size(), 2u);
}

TEST_F(SepReports, LevelReportCountsAroundTheLateDate)
{
    // Level 1 gets the inscription fee and level 2 just the monthly one, which leaves SECUNDARIA
    // without an inscription row for the last part of the test. The late date is one month after
    // the payment date of 2026-07-15.
    schoolSql(QStringLiteral(
        "INSERT INTO cuotas_concepto (id, concepto) VALUES (1, 'INSCRIPCIÓN'), (2, 'COLEGIATURA');"
        "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, fecha_pago, ciclo_actual) "
        "VALUES (1, 1, '2026-07-15', '2026-2027'), (2, 2, '2026-07-15', '2026-2027')"));
    // Late date: 2026-08-15.
    const QString date = QStringLiteral(", fecha_inscripcion");
    insertStudents({.n = 3, .group = 101, .extraColumns = date, .extraValues = QStringLiteral(", '2026-07-01'")});
    // The boundary pair: a student enrolled on 2026-08-15 itself is not late, the one of the
    // following day is. Together they give the single "despues" expected below.
    insertStudents({.n = 1, .group = 101, .extraColumns = date, .extraValues = QStringLiteral(", '2026-08-15'")});
    insertStudents({.n = 1, .group = 101, .extraColumns = date, .extraValues = QStringLiteral(", '2026-08-16'")});
    insertStudents({.n = 1, .status = QStringLiteral("Baja"), .group = 101});
    insertStudents({.n = 2, .kind = QStringLiteral("Preinscripción"), .group = 101});
    // A dropped pre-enrolled student: pre-enrolled, never a drop.
    insertStudents({.n = 1, .status = QStringLiteral("Baja"), .kind = QStringLiteral("Preinscripción"), .group = 102});
    insertStudents({.n = 4, .group = 102, .referencia = QString()}); // no reference: nowhere
    // Students of another school cycle are left out too, so group B shows nothing but its one
    // pre-enrolled student.
    insertStudents({.n = 2, .cycle = QStringLiteral("2025-2026"), .group = 102});

    Tf_reporte_activos_nivel* f = open(f_reporte_activos_nivel);
    f->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("Seleccionar nivel !"));
    msgs.clear();
    choose(f->cmbNivel, QStringLiteral("PRIMARIA"));
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    // Grade 11 (inactive) keeps its group A too: every grade of the level.
    EXPECT_EQ(
        documentLines(d, {"grupo", "preinscritos", "activos", "despues", "bajas", "Termino"}),
        (QStringList{"PRIMERO A PRIMARIA|2|6|1|1|5", "PRIMERO B PRIMARIA|1|0|0|0|0", "SEGUNDO A PRIMARIA|0|0|0|0|0"}));
    // The totals are the column sums over the three groups, for example 2 + 1 + 0 = 3
    // pre-enrolled.
    EXPECT_EQ(
        documentLines(d, {"total_preinscritos", "total_activos", "total_despues", "total_bajas", "total_Termino"}),
        QStringList{"3|6|1|1|5"});
    EXPECT_EQ(d.texts("lblSep"), QStringList{"Reporte para la SEP de PRIMARIA"});
    EXPECT_TRUE(queriesClosed());

    // No inscription fee row for the level: nothing at all.
    choose(f->cmbNivel, QStringLiteral("SECUNDARIA"));
    f->btnImprimirClick();
    // The messages were cleared before the first print, so an empty list proves that this one
    // raised none. The unchanged document count proves that nothing was previewed either.
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_EQ(previews.docs.size(), 1u);
    EXPECT_TRUE(queriesClosed());
}

} // namespace
