/*
 * Checks the grade rules end to end on plain string rows: hundredths arithmetic and formatting,
 * averages, extra exams, which cell may be edited, and validation of the typed grade. A subject is
 * a row of 13 cells, with the diagnostic at 1, bimesters at 2 to 6, extra exams at 9 to 11 and the
 * average at 12. The rules read and rewrite those cells by index, so a shifted cell changes the
 * meaning of a row. Most tests walk a table of cases and print the case's name or input on
 * failure. Expected strings are exact, including the blank that ends a computed average.
 */
#include "academics/grade_rules.h"
#include <QLocale>
#include <gtest/gtest.h>

using namespace academics::grading;

namespace {

// An official row: subject, diagnostic, five bimesters, extra exams, average.
QStringList officialRow(const QStringList& bim, const QStringList& extras = {"0.00", "0.00", "0.00"},
                        const QString& mean = QStringLiteral("0.00"), const QString& diag = QStringLiteral("0.00"))
{
    // Cell order is the contract here: the subject is index 0 and the diagnostic index 1, so the
    // first bimester lands on index 2.
    QStringList f{QStringLiteral("MATEMATICAS"), diag};
    // Missing bimesters are padded with "0.00", the mark of an uncaptured grade, and entries past
    // the fifth are ignored. The later columns therefore keep their index whatever the size of
    // bim.
    for (int i = 0; i < 5; ++i) f << (i < bim.size() ? bim[i] : QStringLiteral("0.00"));
    // Columns 7 and 8 are fixed fillers; newRow puts its second and third arguments in the same
    // places. The extras list must hold exactly three cells, or the average no longer falls on
    // column 12.
    f << QStringLiteral("7") << QStringLiteral("1") << extras << mean;
    return f;
}

// Converts to std::string so that gtest compares with a C string by content and prints readable
// text when it fails.
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

TEST(GradeRules, HundredthsFormatWithOneDecimalMark)
{
    // The workstation's locale does not reach the texts.
    const QLocale previous;
    // German formatting uses a decimal comma and a dot for thousands, so any rule that fell back
    // on the default locale would yield "8,50" instead of "8.50" below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Hundredths::fromCount(850).content(), "8.50");
    // mean() groups thousands and ends with a blank, whereas content() adds no blank. That blank
    // is part of the stored text and shows up in the average column throughout these tests.
    EXPECT_EQ(Hundredths::fromCount(123456).mean(), "1,234.56 ");
    EXPECT_EQ(Hundredths::fromCount(0).mean(), "0.00 ");
    // The trailing blank is tolerated, so an average written by mean() can be read back: "8.50 "
    // gives 850.
    EXPECT_EQ(Hundredths::parse(QStringLiteral("8.50 ")).value(), 850);
    // A text that is no number counts as zero instead of failing.
    EXPECT_EQ(Hundredths::parse(QStringLiteral("NA")).value(), 0);
    // The default locale is shared by the whole process, so it is put back before other tests run.
    // The EXPECT macros do not leave the function, so a failed check above still reaches this
    // line.
    QLocale::setDefault(previous);
}

TEST(GradeRules, ScaleAndPassingGrade)
{
    EXPECT_EQ(scale(QStringLiteral("1")), Scale::HalfYearly);
    // Of the texts tried, just "1" selects the semester scale; zero, empty, another digit and a
    // word all fall back to the two-monthly one.
    for (const char* t : {"0", "", "2", "si"}) EXPECT_EQ(scale(QString::fromLatin1(t)), Scale::TwoMonthly) << t;
    // The minimum is held in hundredths: "60" becomes 6000 and "6.5" becomes 650. Unreadable or
    // null text gives 0.
    EXPECT_EQ(passingMinimum(QStringLiteral("60")).value(), 6000);
    EXPECT_EQ(passingMinimum(QStringLiteral("6.5")).value(), 650);
    EXPECT_EQ(passingMinimum(QStringLiteral("seis")).value(), 0);
    EXPECT_EQ(passingMinimum(QString()).value(), 0);
}

TEST(GradeRules, AveragesAreExactHundredths)
{
    struct Case {
        const char* name;
        std::vector<QStringList> rows; // official rows before the recomputation
        QStringList subject;           // column 12 after it
        QString bim1;                  // "I BIM" box
        QString general;
    };
    // The two kinds of average divide differently. A subject divides by its captured bimesters:
    // 8.00 and 9.00 give 17.00 / 2 = 8.50, the three zeros being skipped. A bimester box divides
    // by the number of subjects, uncaptured ones included: (8.00 + 0.00) / 2 = 4.00, and the
    // general average likewise (8.50 + 0.00) / 2 = 4.25. Halves go up: 16.25 / 2 = 8.125 becomes
    // 8.13.
    const Case cases[] = {
        {"two subjects, one uncaptured",
         {officialRow({"8.00", "9.00"}), officialRow({})},
         {"8.50 ", "0.00 "},
         "4.00",
         "4.25 "},
        {"averages 8 and 6", {officialRow({"8.00"}), officialRow({"6.00"})}, {"8.00 ", "6.00 "}, "7.00", "7.00 "},
        {"8.25 and 8.00 round half up", {officialRow({"8.25", "8.00"})}, {"8.13 "}, "8.25", "8.13 "},
        {"8, 9 and 9", {officialRow({"8.00", "9.00", "9.00"})}, {"8.67 "}, "8.00", "8.67 "},
        {"bimester average over N",
         {officialRow({"8.00"}), officialRow({"9.00"}), officialRow({"9.00"})},
         {"8.00 ", "9.00 ", "9.00 "},
         "8.67",
         "8.67 "},
        {"the diagnostic does not count",
         {officialRow({"6.00"}, {"0.00", "0.00", "0.00"}, "0.00", "10.00")},
         {"6.00 "},
         "6.00",
         "6.00 "},
        {"no official subject", {}, {}, "0.00", "0.00 "},
    };
    for (const Case& c : cases) {
        // recomputeAverages writes into the rows it is given, so it works on a copy and the table
        // stays constant.
        std::vector<QStringList> rows = c.rows;
        recomputeAverages(rows);
        QStringList subject;
        // The averages are gathered into one list, so a single comparison covers the number and
        // order of the rows as well as their texts.
        for (const QStringList& r : rows) subject << r[kAverageColumn];
        EXPECT_EQ(subject, c.subject) << c.name;
        // Must follow recomputeAverages, because the general average is built from column 12 of
        // the rows.
        const Averages p = averages(rows);
        EXPECT_EQ(p.term[0].content(), c.bim1) << c.name;
        EXPECT_EQ(p.general.mean(), c.general) << c.name;
        // With no rows there is nothing to divide by; all the bimester boxes must still read zero,
        // not just the first one checked above.
        if (c.rows.empty()) {
            for (const Hundredths& b : p.term) EXPECT_EQ(b.content(), "0.00");
        }
    }
}

TEST(GradeRules, ExtraExamsReplaceTheAverageAndSurviveOtherCaptures)
{
    // Semester scale, M = 60: a failing subject (55) and a passing one.
    std::vector<QStringList> rows{officialRow({"50.00", "55.00", "60.00"}), officialRow({"80.00", "80.00", "80.00"})};
    // Row 0 gets (50 + 55 + 60) / 3 = 55.00, below the minimum of 60, and row 1 gets 80.00.
    recomputeAverages(rows);
    EXPECT_EQ(rows[0][kAverageColumn], "55.00 ");
    const Hundredths m = Hundredths::fromCount(6000);
    // Compared with true explicitly because the result can also be empty; a bare truth test of an
    // optional would only tell that it holds a value, even if that value were false.
    EXPECT_EQ(extrasAfterCapture(rows, Scale::HalfYearly, m), true);
    // On load the failing average alone is not enough: the answer depends on a grade being present
    // in an extra exam cell, and none is yet.
    EXPECT_FALSE(extrasOnLoad(rows));

    struct Step {
        int col;
        const char* grade;
        const char* average;
    };
    const Step steps[] = {
        {kMakeUpColumn, "55.00", "55.00"},
        {kSpecialColumn, "58.00", "58.00"},
        {kInterTermColumn, "70.00", "70.00"},
    };
    // The row is kept between steps, so the exams accumulate as they would in use: 55, then 55 and
    // 58, then 55, 58 and 70. The average takes the newest grade each time, and applyExtras writes
    // it without the trailing blank.
    for (const Step& st : steps) {
        rows[0][st.col] = QString::fromLatin1(st.grade);
        applyExtras(rows[0]);
        EXPECT_EQ(rows[0][kAverageColumn], st.average) << st.col;
    }
    // An extra exam after another: "REGULARI." 70, then "ESPECIAL" 80.
    QStringList r = officialRow({"50.00", "55.00", "60.00"}, {"70.00", "0.00", "0.00"}, "55.00 ");
    // The stored average of "55.00 " is overwritten by the 70.00 already in the first extra cell;
    // the bimesters are not averaged again.
    applyExtras(r);
    EXPECT_EQ(r[kAverageColumn], "70.00");
    r[kSpecialColumn] = QStringLiteral("80.00");
    applyExtras(r);
    EXPECT_EQ(r[kAverageColumn], "80.00");

    // Another subject's bimester capture keeps the passed extra exam.
    rows[1][kTerm1Column] = QStringLiteral("90.00");
    // Recomputing goes over all rows, not just the edited one. Row 0 must keep 70.00 from its last
    // extra exam instead of returning to the 55.00 of its bimesters, while row 1 becomes (90 + 80
    // + 80) / 3 = 83.33.
    recomputeAverages(rows);
    EXPECT_EQ(rows[0][kAverageColumn], "70.00");
    EXPECT_EQ(rows[1][kAverageColumn], "83.33 ");
    // Every average passes now, but a row holds an extra exam: the columns stay.
    EXPECT_EQ(extrasAfterCapture(rows, Scale::HalfYearly, m), true);
    // The answer has changed from false to true since the first check, because the steps above
    // left grades in row 0's extra cells.
    EXPECT_TRUE(extrasOnLoad(rows));
    // Shows that the general average uses the replaced average: (70.00 + 83.33) / 2 = 76.665,
    // rounded up to 76.67.
    EXPECT_EQ(averages(rows).general.mean(), "76.67 ");
}

TEST(GradeRules, ExtraExamColumnsShowOrHide)
{
    const Hundredths m = Hundredths::fromCount(6000);
    struct Case {
        const char* name;
        std::vector<QStringList> rows;
        // Optional because the rule has three outcomes: show, hide, or no answer at all on the
        // two-monthly scale.
        std::optional<bool> afterSemesterCapture;
        bool onLoad;
    };
    // After a capture, either a failing average or an existing extra grade shows the columns. The
    // 65.00 case isolates the second reason, since 65 passes the minimum of 60. Empty extra cells
    // count the same as "0.00".
    const Case cases[] = {
        {"all passing, no extra", {officialRow({"70.00"}, {"0.00", "0.00", "0.00"}, "70.00 ")}, false, false},
        {"one failing", {officialRow({"55.00"}, {"0.00", "0.00", "0.00"}, "55.00 ")}, true, false},
        {"only an inter-semester exam", {officialRow({"55.00"}, {"0.00", "0.00", "65.00"}, "65.00")}, true, true},
        {"empty extra cells of old rows", {officialRow({"70.00"}, {"", "", ""}, "70.00 ")}, false, false},
        {"no official subject", {}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extrasAfterCapture(c.rows, Scale::HalfYearly, m), c.afterSemesterCapture) << c.name;
        // The two-monthly scale gives no answer whatever the rows contain, even when a subject
        // fails.
        EXPECT_EQ(extrasAfterCapture(c.rows, Scale::TwoMonthly, m), std::nullopt) << c.name;
        EXPECT_EQ(extrasOnLoad(c.rows), c.onLoad) << c.name;
    }
}

TEST(GradeRules, NewAndSavedRows)
{
    // With "1" as third argument the grades start as "0.00"; with "0", as in the next check, they
    // start as "--" and the average as an empty text. These starting marks matter later, since the
    // capture rules look at them to tell whether a cell has been graded.
    EXPECT_EQ(newRow("ESPAÑOL", "3", "1"), (QStringList{"ESPAÑOL", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "3",
                                                        "1", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(newRow("INGLES", "4", "0"),
              (QStringList{"INGLES", "--", "--", "--", "--", "--", "--", "4", "0", "--", "--", "--", ""}));
    // Grades are brought to two decimals, "8" to "8.00" and "8.5" to "8.50", but the average
    // passes through with its blank. It is not recomputed: bimesters 8.50 and 9.25 would give
    // 8.88, not 8.58.
    EXPECT_EQ(savedOfficialRow(
                  {"ESPAÑOL", "8", "8.5", "9.25", "0.00", "0.00", "0.00", "3", "1", "0.00", "0.00", "0.00", "8.58 "}),
              (QStringList{"ESPAÑOL", "8.00", "8.50", "9.25", "0.00", "0.00", "0.00", "3", "1", "0.00", "0.00", "0.00",
                           "8.58 "}));
}

namespace {
const QString kEarlierFirstOne = QStringLiteral("Hay que calificar el bimestre anterior primero.");
const QString kExtra =
    QStringLiteral("Ya tiene un examen extra capturado, es imposible modificar calificación bimestral.");
// The number closing the message tells at which stage the subject passed: 1 by its bimesters, 2
// after the first extra exam, 3 after the second.
QString passing(int n)
{
    return QStringLiteral("Imposible introducir calificación por que el promedio de esta materia es aprobatorio%1.")
        .arg(n);
}
// The flag picks the kind of box: true for a numeric grade, false for the A/NA choice of
// supplementary subjects on the semester scale.
Decision captureBox(bool numeric = true) { return {Decision::Kind::Capture, QString(), numeric}; }
Decision notice(const QString& t) { return {Decision::Kind::Notice, t, true}; }
} // namespace

TEST(GradeRules, WhichCellMayBeCapturedNow)
{
    // The scale is left at its default, which the cases below expect to behave as two-monthly; the
    // minimum is 6.00 here and 60.00 on the semester scale.
    Context bim;
    bim.minimum = Hundredths::fromCount(600);
    Context sem;
    sem.scale = Scale::HalfYearly;
    sem.minimum = Hundredths::fromCount(6000);
    // Each variant differs from its base in one flag, so a notice about the student, cycle or
    // enrolment can be traced to that flag alone.
    Context withoutStudent = bim, past = bim, dropped = sem;
    withoutStudent.hasStudent = false;
    past.currentCycle = false;
    dropped.baja = true;

    const QStringList emptyRow = officialRow({});
    const QStringList bim1 = officialRow({"8.00"}, {"0.00", "0.00", "0.00"}, "8.00 ", "7.00");
    // From here on the averages are typed in by hand to agree with the grades, because neither
    // recomputeAverages nor applyExtras runs in this test.
    const QStringList complete = officialRow({"70.00", "70.00", "70.00"}, {"0.00", "0.00", "0.00"}, "70.00 ", "60.00");
    const QStringList failed = officialRow({"50.00", "55.00", "60.00"}, {"0.00", "0.00", "0.00"}, "55.00 ", "60.00");
    const QStringList withR = officialRow({"50.00", "55.00", "60.00"}, {"55.00", "0.00", "0.00"}, "55.00", "60.00");
    const QStringList withRPassed =
        officialRow({"50.00", "55.00", "60.00"}, {"70.00", "0.00", "0.00"}, "70.00", "60.00");
    const QStringList withE = officialRow({"50.00", "55.00", "60.00"}, {"55.00", "58.00", "0.00"}, "58.00", "60.00");
    const QStringList withEPassed =
        officialRow({"50.00", "55.00", "60.00"}, {"55.00", "80.00", "0.00"}, "80.00", "60.00");
    const QStringList withI = officialRow({"50.00", "55.00", "60.00"}, {"55.00", "58.00", "70.00"}, "70.00", "60.00");
    QStringList withoutSubject = emptyRow;
    withoutSubject[0].clear();

    struct Case {
        const char* name;
        Context c;
        QStringList row;
        int col;
        Decision d;
    };
    // Cells open from left to right, and a graded cell can be edited again until a later stage
    // depends on it. One extra grade freezes the diagnostic and bimesters, and each extra exam
    // freezes the one before. The freeze notice wins over the passing one: with 55, 58 and 70,
    // column 10 reports the freeze although the average passes. The latest exam stays editable
    // even when it passes, as with 80.00 in column 10.
    const Case official[] = {
        {"no student", withoutStudent, emptyRow, 1, notice("Seleccione el alumno.")},
        {"no subject", bim, withoutSubject, 1, notice("No hay registro de materia.")},
        {"past cycle", past, emptyRow, 1,
         notice("No se puede introducir calificaciones a un ciclo diferente al actual")},
        {"dropped student", dropped, emptyRow, 1,
         notice("Imposible capturar calificación para un alumno que esta dado de baja.")},
        {"average column", bim, bim1, 12, notice("Columna 12")},
        {"bim: diagnostic always opens", bim, emptyRow, 1, captureBox()},
        {"bim: I BIM before the diagnostic", bim, emptyRow, 2, notice(kEarlierFirstOne)},
        {"bim: II BIM before I BIM", bim, officialRow({}, {"0.00", "0.00", "0.00"}, "0.00", "7.00"), 3,
         notice(kEarlierFirstOne)},
        {"bim: II BIM after I BIM", bim, bim1, 3, captureBox()},
        {"bim: re-edit I BIM", bim, bim1, 2, captureBox()},
        {"bim: V BIM opens in order", bim,
         officialRow({"8.00", "8.00", "8.00", "8.00"}, {"0.00", "0.00", "0.00"}, "8.00 ", "7.00"), 6, captureBox()},
        {"bim: subject name", bim, bim1, 0, notice("No aparece")},
        {"bim: extra exam column", bim, bim1, 9, notice("No aparece")},
        {"sem: III BIM in order", sem, officialRow({"70.00", "70.00"}, {"0.00", "0.00", "0.00"}, "70.00 ", "60.00"), 4,
         captureBox()},
        {"sem: II BIM before I BIM", sem, officialRow({}, {"0.00", "0.00", "0.00"}, "0.00", "60.00"), 3,
         notice(kEarlierFirstOne)},
        {"sem: hidden IV BIM", sem, complete, 5, notice("No aparece")},
        {"sem: REGULARI. of a passing subject", sem, complete, 9, notice(passing(1))},
        {"sem: ESPECIAL of a passing subject", sem, complete, 10, notice(passing(1))},
        {"sem: INTER. SEM. of a passing subject", sem, complete, 11, notice(passing(1))},
        {"sem: REGULARI. of a failing subject", sem, failed, 9, captureBox()},
        {"sem: REGULARI. before III BIM", sem,
         officialRow({"50.00", "50.00"}, {"0.00", "0.00", "0.00"}, "50.00 ", "60.00"), 9, notice(kEarlierFirstOne)},
        {"sem: ESPECIAL before REGULARI.", sem, failed, 10, notice(kEarlierFirstOne)},
        {"sem: INTER. SEM. before ESPECIAL", sem, withR, 11, notice(kEarlierFirstOne)},
        {"sem: ESPECIAL after a failing REGULARI.", sem, withR, 10, captureBox()},
        {"sem: ESPECIAL after a passing REGULARI.", sem, withRPassed, 10, notice(passing(2))},
        {"sem: re-edit REGULARI.", sem, withR, 9, captureBox()},
        {"sem: REGULARI. frozen by ESPECIAL", sem, withE, 9,
         notice("No se puede modificar la calificación del examen de regularización por motivo que ya fue capturada la "
                "calificación del examen especial")},
        {"sem: re-edit ESPECIAL until INTER. SEM.", sem, withEPassed, 10, captureBox()},
        {"sem: INTER. SEM. after a passing ESPECIAL", sem, withEPassed, 11, notice(passing(3))},
        {"sem: INTER. SEM. after a failing ESPECIAL", sem, withE, 11, captureBox()},
        {"sem: ESPECIAL frozen by INTER. SEM.", sem, withI, 10,
         notice("No se puede modificar la calificación del examen especial por motivo que ya fue capturada la "
                "calificación del examen intersemestral")},
        {"sem: re-edit INTER. SEM.", sem, withI, 11, captureBox()},
        {"sem: partial periods frozen", sem, withR, 2, notice(kExtra)},
        {"sem: diagnostic frozen", sem, withI, 1, notice(kExtra)},
    };
    for (const Case& c : official) EXPECT_EQ(decideOfficial(c.c, c.row, c.col), c.d) << c.name;

    // A supplementary row starts with "--" in its grade cells, so nothing but the diagnostic can
    // be captured at first.
    const QStringList comp = newRow("INGLES", "4", "0");
    QStringList compWithDiagnostic = comp;
    // Grading the diagnostic is what opens column 2, whose left neighbour is no longer "--".
    compWithDiagnostic[1] = QStringLiteral("A");
    const QString kEarlierFirst = QStringLiteral(
        "Imposible introducir calificación en este bimestre por motivo que bimestres anteriores no han sido calificados.");
    const QString kExtras =
        QStringLiteral("Las asignaturas complementarias no pueden ser capturadas en examenes extras.");
    // Column 9 has the "0" of column 8 on its left and gets the extra exam text, while column 10
    // has an ungraded "--" on its left and gets the ordering text. A hidden column yields an empty
    // decision even though its left cell is "--". Where official rows answer with a notice for the
    // name, average or hidden cells, these rows answer with nothing.
    const Case supplementary[] = {
        {"no student", withoutStudent, comp, 1, notice("Seleccione el alumno.")},
        {"past cycle", past, comp, 1, notice("No se puede introducir calificaciones a un ciclo diferente al actual")},
        {"average: nothing", bim, comp, 12, Decision{}},
        {"bim: diagnostic, numeric", bim, comp, 1, captureBox(true)},
        {"sem: diagnostic, A/NA", sem, comp, 1, captureBox(false)},
        {"I BIM before the diagnostic", sem, comp, 2, notice(kEarlierFirst)},
        {"I BIM after the diagnostic", sem, compWithDiagnostic, 2, captureBox(false)},
        {"REGULARI.", sem, compWithDiagnostic, 9, notice(kExtras)},
        {"ESPECIAL: the cell to the left is --", sem, compWithDiagnostic, 10, notice(kEarlierFirst)},
        {"subject name: nothing", bim, comp, 0, Decision{}},
        {"sem: hidden IV BIM: nothing", sem, compWithDiagnostic, 5, Decision{}},
    };
    for (const Case& c : supplementary) EXPECT_EQ(decideSupplementary(c.c, c.row, c.col), c.d) << c.name;
}

TEST(GradeRules, EntryBoxRanges)
{
    // Exactly one of cell and error is filled in each case: an accepted grade gives the text to
    // store, a refused one the message to show.
    struct Case {
        const char* content;
        Scale e;
        bool officialRow;
        const char* cell;
        const char* error;
    };
    // Both ends of the range are accepted: 5 to 10, or 50 to 100 on the semester scale. Rounding
    // happens once, from the full text: 8.554999 gives 8.55, not 8.555 and then 8.56. Checking
    // before rounding is what refuses 4.995, which would otherwise become 5.00, and 100.004, which
    // would become 100.00. A malformed text such as "8.5.5" is treated like an empty box.
    const Case cases[] = {
        {"5", Scale::TwoMonthly, true, "5.00", ""},
        {"10", Scale::TwoMonthly, true, "10.00", ""},
        {"8.5", Scale::TwoMonthly, false, "8.50", ""},
        {"4.99", Scale::TwoMonthly, true, "", "La calificación no puede ser menor a 5."},
        {"4", Scale::TwoMonthly, false, "", "La calificación no puede ser menor a 5."},
        {"10.01", Scale::TwoMonthly, true, "", "La calificación no puede ser mayor a 10."},
        {"10.5", Scale::TwoMonthly, true, "", "La calificación no puede ser mayor a 10."},
        {"50", Scale::HalfYearly, true, "50.00", ""},
        {"100", Scale::HalfYearly, true, "100.00", ""},
        {"85.25", Scale::HalfYearly, true, "85.25", ""},
        {"49.99", Scale::HalfYearly, true, "", "La calificación no puede ser menor a 50."},
        {"100.5", Scale::HalfYearly, true, "", "La calificación no puede ser mayor a 100."},
        {"", Scale::TwoMonthly, true, "", "Capture la calificación."},
        {"--", Scale::TwoMonthly, true, "", "Capture la calificación."},
        {"-", Scale::HalfYearly, true, "", "Capture la calificación."},
        {".", Scale::HalfYearly, true, "", "Capture la calificación."},
        // Any number of decimals; written with two, half away from zero.
        {"8.555", Scale::TwoMonthly, true, "8.56", ""},
        {"8.554999", Scale::TwoMonthly, true, "8.55", ""},
        {"9.995", Scale::TwoMonthly, false, "10.00", ""},
        {"85.125", Scale::HalfYearly, true, "85.13", ""},
        {"10.000", Scale::TwoMonthly, true, "10.00", ""},
        {"50.0000", Scale::HalfYearly, true, "50.00", ""},
        // The range holds for the value typed, before it is rounded.
        {"10.001", Scale::TwoMonthly, true, "", "La calificación no puede ser mayor a 10."},
        {"4.995", Scale::TwoMonthly, true, "", "La calificación no puede ser menor a 5."},
        {"100.004", Scale::HalfYearly, true, "", "La calificación no puede ser mayor a 100."},
        {"8.5.5", Scale::TwoMonthly, true, "", "Capture la calificación."},
    };
    for (const Case& c : cases) {
        const Capture r = validateCapture(QString::fromLatin1(c.content), c.e, c.officialRow);
        EXPECT_EQ(s(r.celda), c.cell) << c.content;
        EXPECT_EQ(s(r.error), c.error) << c.content;
    }
    // Three outcomes again: "NA" preselects NA, while "A" and the ungraded marks "--" and "0.00"
    // do not. A real numeric grade such as "8.00" gives no value, which differs from false.
    EXPECT_EQ(preseleccionNA("NA"), true);
    for (const char* t : {"A", "--", "0.00"}) EXPECT_EQ(preseleccionNA(QString::fromLatin1(t)), false) << t;
    EXPECT_EQ(preseleccionNA("8.00"), std::nullopt);
}
