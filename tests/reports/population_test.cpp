// The six population-figure reports: one table of fixtures and the figures
// each prints, the refusals of the cycle lists, the zero-count refusal of the
// drops report and "N/D" for a percentage over nothing.
#include "reports/f_bajas_intra_interciclos.h"
#include "reports/f_reporte_alumnos.h"
#include "reports/f_reporte_comparativo_inicio_termino_y_bajas.h"
#include "reports/f_reporte_comparativo_inscripciones.h"
#include "reports/f_reporte_por_grado.h"
#include "reports/f_reporte_porcentaje_desercion.h"
#include "reports/population.h"
#include "student_rows.h"

using namespace reporttest;

namespace {

// Compares the figures printed by the population reports with students inserted under known
// cycles, statuses, kinds and grades. The reports that ask for a cycle go through print(), which
// picks it, presses the button and returns the named items as "name=value" texts; a refusal is
// read afterwards from the message the same call left. S is the cycle selected in most cases and P
// the one before it, which the comparing reports look up by themselves. The formatting of
// percentages is tested apart, without a form.
const QString S = QStringLiteral("2026-2027"), P = QStringLiteral("2025-2026");

// Offers the cycle lists three entries. The oldest, 2024-2025, has no cycle before it, which one
// refusal needs; P has a predecessor without students, which another needs.
class Population : public ReportScreen {
protected:
    void SetUp() override
    {
        ReportScreen::SetUp();
        cycles(QStringLiteral("('2024-2025'), ('2025-2026'), ('2026-2027')"));
    }
    // Picks a cycle by its text and prints; the figures of `items` on the
    // single document, joined "name=value".
    template <class Form> QStringList print(Form* f, const QString& cycle, const QStringList& items)
    {
        // Clearing both recorders makes whatever they hold after the call the result of this print
        // alone; expectError() relies on that.
        previews.docs.clear();
        msgs.clear();
        // An empty `cycle` leaves the list as it stands, which serves for printing with nothing
        // chosen or with a text typed by hand.
        if (!cycle.isEmpty()) f->cmbCiclo->setCurrentIndex(f->cmbCiclo->findText(cycle));
        f->btnImprimirClick();
        // Checked after refusals too, so an early return in a form must also leave the shared
        // queries closed.
        EXPECT_TRUE(queriesClosed());
        // An empty list stands for "no single document". Called with no items it is empty after a
        // successful print as well, so the refusal tests also need expectError(), which checks
        // that nothing was previewed.
        if (previews.docs.size() != 1) return {};
        QStringList out;
        // When several elements share a name, their texts are joined with a blank and a repeated
        // figure shows up as a mismatch.
        for (const QString& it : items) out << it + u'=' + previews.docs[0].texts(it).join(u' ');
        return out;
    }
    void expectError(const QString& text, const QString& title)
    {
        // Needs a print() just before it, as it expects exactly one message. A failed ASSERT
        // leaves this helper, not the calling test.
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, text);
        EXPECT_EQ(msgs.messages[0].title, title);
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
        EXPECT_TRUE(previews.docs.empty());
    }
};

TEST(PopulationFigures, PercentagesFromWholeNumbers)
{
    struct Case {
        qint64 num, den;
        const char* two;
        const char* fifteen;
    };
    // `two` has two decimals and a comma between thousands. `fifteen` keeps 15 significant digits
    // and drops trailing zeros: 1 of 3 gives 33.3333333333333, that is 2 + 13 digits, and 3 of 8
    // just 37.5. A zero denominator gives "N/D" in both.
    const Case cases[] = {
        {3, 8, "37.50", "37.5"},
        {1, 3, "33.33", "33.3333333333333"},
        {-1, 3, "-33.33", "-33.3333333333333"},
        {2, 3, "66.67", "66.6666666666667"},
        {123456, 10, "1,234,560.00", "1234560"},
        {5, 0, "N/D", "N/D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reports::enrolment::porcentaje(c.num, c.den), QString::fromUtf8(c.two)) << c.num << "/" << c.den;
        EXPECT_EQ(reports::enrolment::percent15(c.num, c.den), QString::fromUtf8(c.fifteen)) << c.num << "/" << c.den;
    }
}

TEST_F(Population, CountsByStatus)
{
    // Three active and one reactivated student make the 4 of totalInscritos. Both pre-inscribed
    // students count under preinscritos whatever their status, and the dropped one of them is left
    // out of bajas, which stays at 2. The four students of P appear in no figure.
    insertStudents({.n = 3});
    insertStudents({.n = 1, .status = QStringLiteral("Reactivar")});
    insertStudents({.n = 2, .status = QStringLiteral("Baja")});
    insertStudents({.n = 1, .kind = QStringLiteral("Preinscripción")});
    insertStudents({.n = 1, .status = QStringLiteral("Baja"), .kind = QStringLiteral("Preinscripción")});
    insertStudents({.n = 4, .cycle = P});
    Tf_reporte_alumnos* f = open(f_reporte_alumnos);
    // The count is the choice already made when the form opens, so the test prints without picking
    // anything.
    EXPECT_TRUE(f->rbConteo->isChecked());
    previews.docs.clear();
    f->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    EXPECT_EQ(d.texts("activos"), QStringList{"3"});
    EXPECT_EQ(d.texts("reactivados"), QStringList{"1"});
    EXPECT_EQ(d.texts("bajas"), QStringList{"2"});
    EXPECT_EQ(d.texts("preinscritos"), QStringList{"2"});
    EXPECT_EQ(d.texts("totalInscritos"), QStringList{"4"});
    EXPECT_EQ(d.texts("totalBajas"), QStringList{"2"});
    EXPECT_EQ(d.texts("title"), QStringList{"Conteo de alumnos por estatus"});
    EXPECT_TRUE(queriesClosed());
}

TEST_F(Population, CycleFiguresTable)
{
    // The fixture: drops in both cycles, P's active history, S's active
    // students of three levels, inscriptions by grade, grades outside the
    // fixed ids.
    insertStudents({.n = 3, .cycle = S, .status = QStringLiteral("Baja"), .level = 1, .grade = 1});
    insertStudents({.n = 2, .cycle = P, .status = QStringLiteral("Baja"), .level = 2, .grade = 3});
    insertStudents({.n = 10, .cycle = S, .level = 1, .grade = 2});
    // The kinds differ on purpose: these four and the two below are active students of S but must
    // not enter the inscriptions report.
    insertStudents({.n = 4, .cycle = S, .kind = QStringLiteral("Reinscripción"), .level = 2, .grade = 4});
    insertStudents({.n = 2, .cycle = S, .kind = QStringLiteral("Preinscripción"), .level = 3, .grade = 9});
    insertStudents({.n = 5, .cycle = S, .level = 2, .grade = 1}); // primary grade 1: inscriptions yes, population no
    // seq_1_to_10 is a virtual table of MariaDB's sequence engine that yields the numbers 1 to 10,
    // so this stores ten history rows. The desertion case reads them as anterior=10.
    schoolSql(QStringLiteral("INSERT INTO historial_insc (matricula_alumno, status, ciclo_escolar) "
                             "SELECT seq, 'Activo', '2025-2026' FROM seq_1_to_10"));
    // Active in S: 10 + 4 + 2 + 5 = 21.
    struct Case {
        // `run` opens the form and prints when the loop reaches the case, after all rows are
        // stored.
        const char* name;
        std::function<QStringList()> run;
        QStringList expected;
    };
    const Case cases[] = {
        {"drops: intra and inter cycle",
         [&] {
             // Both percentages are the change against the first figure of their pair: (3 - 2) / 2
             // = 50% and (2 - 3) / 3 = -33.33...%. The second pair holds the same counts the other
             // way round.
             return print(open(f_bajas_intra_interciclos), S,
                          {"anterior", "seleccionado", "pctIntra", "banterior", "bseleccionado", "pctInter",
                           "lblanterior", "subtitulo"});
         },
         {"anterior=2", "seleccionado=3", "pctIntra=50%", "banterior=3", "bseleccionado=2",
          "pctInter=-33.3333333333333%", "lblanterior=Bajas Intraciclo \"2025-2026\"",
          "subtitulo=Reporte Comparativo de Bajas Intraciclo-Interciclo 2026-2027"}},
        {"desertion",
         [&] {
             return print(open(f_reporte_porcentaje_desercion), S,
                          {"anterior", "banterior", "bseleccionado", "debieron", "seleccionado", "desercion",
                           "pctDesercion", "subtitulo"});
         },
         // Should have started 10 - 2 + 2 = 10; started 21: desertion -11 over 8.
         {"anterior=10", "banterior=2", "bseleccionado=2", "debieron=10", "seleccionado=21", "desercion=-11",
          "pctDesercion=%-137.50", "subtitulo=Reporte Porcentaje Desercion\"2025-2026\"/\"2026-2027\""}},
        {"start and finish",
         [&] {
             // Start counts the active students and finish is start less drops: 10 - 3 = 7 for the
             // first level, 21 - 3 = 18 in total. The percentage is 18 / 21 = 85.71. The second
             // level's 9 are the 4 and the 5 inserted above, with no drop in S.
             return print(open(f_reporte_comparativo_inicio_termino_y_bajas), S,
                          {"PreInicio", "PreTermino", "PreBajas", "PriInicio", "PriTermino", "SecInicio", "totalInicio",
                           "totalTermino", "totalBajas", "porcentaje"});
         },
         {"PreInicio=10", "PreTermino=7", "PreBajas=3", "PriInicio=9", "PriTermino=9", "SecInicio=2", "totalInicio=21",
          "totalTermino=18", "totalBajas=3", "porcentaje=% 85.71"}},
        {"start and finish, no active student",
         [&] {
             // P has history rows and two drops but no active student, so the start is 0 and the
             // percentage has nothing to divide by.
             return print(open(f_reporte_comparativo_inicio_termino_y_bajas), P,
                          {"totalInicio", "totalBajas", "porcentaje"});
         },
         {"totalInicio=0", "totalBajas=2", "porcentaje=N/D"}},
        {"inscriptions",
         [&] {
             // The total is 3 + 10 + 5 = 18. The re-inscribed four would belong to
             // InscripcionPri4, which therefore stays at 0.
             return print(open(f_reporte_comparativo_inscripciones), S,
                          {"InscripcionPre1", "InscripcionPre2", "InscripcionPri1", "InscripcionPri4",
                           "InscripcionSec3", "total"});
         },
         // Dropped students stay counted: the inscription type is all it asks.
         {"InscripcionPre1=3", "InscripcionPre2=10", "InscripcionPri1=5", "InscripcionPri4=0", "InscripcionSec3=0",
          "total=18"}},
        {"population per grade",
         [&] {
             // Dropped students count here too: 3 + 10 = 13 for the first level, then 4 and 2, 19
             // in total. The five students of level 2 in grade 1 fall under none of the fixed
             // grades and are missing from the sum.
             return print(open(f_reporte_por_grado), S,
                          {"primeroKinder", "segundoKinder", "sumaKinder", "segundoPrimaria", "primeroSecundaria",
                           "sumaPrimaria", "total"});
         },
         {"primeroKinder=3", "segundoKinder=10", "sumaKinder=13", "segundoPrimaria=4", "primeroSecundaria=2",
          "sumaPrimaria=4", "total=19"}},
    };
    // EXPECT lets the remaining reports run after a mismatch, and the name tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST_F(Population, RefusalsAndZeros)
{
    // Drops of S only: P's count is 0.
    insertStudents({.n = 2, .cycle = S, .status = QStringLiteral("Baja")});
    // Two history rows against the two drops of P inserted next: 2 - 2 = 0 is what the desertion
    // percentage divides by.
    schoolSql(QStringLiteral("INSERT INTO historial_insc (matricula_alumno, status, ciclo_escolar) "
                             "SELECT seq, 'Activo', '2025-2026' FROM seq_1_to_2"));
    insertStudents({.n = 2, .cycle = P, .status = QStringLiteral("Baja")}); // P drops = P active history

    Tf_bajas_intra_interciclos* drops = open(f_bajas_intra_interciclos);
    // Nothing has been chosen since the form opened, so this is the refusal for a missing cycle.
    EXPECT_TRUE(print(drops, QString(), {}).isEmpty());
    expectError(QStringLiteral("Selecciona un Ciclo Escolar"), QStringLiteral("Reporte Bajas Intra-Interciclos"));
    EXPECT_TRUE(print(drops, QStringLiteral("2024-2025"), {}).isEmpty());
    expectError(QStringLiteral("No existen ciclos anteriores al seleccionado."),
                QStringLiteral("Reporte Bajas Intra-Interciclos"));
    // P has two drops, but the cycle before it has none, and this report refuses when a count is
    // 0.
    EXPECT_TRUE(print(drops, P, {}).isEmpty()); // no drop in 2024-2025
    expectError(QStringLiteral("Algunos de los datos estan en 0."), QStringLiteral("Atención"));

    Tf_reporte_porcentaje_desercion* dropouts = open(f_reporte_porcentaje_desercion);
    EXPECT_TRUE(print(dropouts, QStringLiteral("2024-2025"), {}).isEmpty());
    expectError(QStringLiteral("No existen ciclos anteriores al seleccionado."),
                QStringLiteral("Reporte Porcentaje Desercion "));
    // Unlike the drops report, this one still prints when its divisor is 0 and shows "N/D" in
    // place of the percentage.
    EXPECT_EQ(print(dropouts, S, {"pctDesercion"}), QStringList{"pctDesercion=N/D"});

    Tf_reporte_comparativo_inscripciones* enrolments = open(f_reporte_comparativo_inscripciones);
    EXPECT_TRUE(print(enrolments, QString(), {}).isEmpty());
    expectError(QStringLiteral("Selecciona un Ciclo Escolar"),
                QStringLiteral("Reporte Comparativo Inscripcion Intra-Interciclos"));

    Tf_reporte_por_grado* grade = open(f_reporte_por_grado);
    // This list opens on a prompt instead of a cycle. Printing with the prompt still showing is
    // refused, with a text of its own.
    EXPECT_EQ(grade->cmbCiclo->currentText(), QStringLiteral("SELECCIONA UN CICLO ESCOLAR"));
    EXPECT_TRUE(print(grade, QString(), {}).isEmpty());
    expectError(QStringLiteral("Seleccione un ciclo escolar !"), QStringLiteral("Reportes por población por grado"));
    // A typed text that is no known cycle passes the check for the prompt, and the report comes
    // out with zeros instead of a refusal.
    grade->cmbCiclo->setEditText(QStringLiteral("ABC"));
    EXPECT_EQ(print(grade, QString(), {"primeroKinder", "total"}), (QStringList{"primeroKinder=0", "total=0"}));
    EXPECT_EQ(previews.docs[0].page(0).orientation, QPageLayout::Landscape);
}

} // namespace
