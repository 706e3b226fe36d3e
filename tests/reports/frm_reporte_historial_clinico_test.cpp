// The clinical record sheet: the student grid with its name search, and the
// sheet with its check boxes drawn by the report engine, on one page when its
// texts fit it.
#include "platform/ui/grid.h"
#include "reports/fixtures.h"
#include "reports/frm_reporte_historial_clinico.h"
#include "students/clinical_history.h"
#include "support/documents.h"

using namespace reporttest;

namespace {

// Checks the student grid with its search, and the sheet printed for the chosen student. Students
// are stored before the form opens, so its first listing has them. A test then writes a history
// with history(), picks the student with elige() and presses print, and the caught document is
// read by element names and texts. Both the stored histories and the list of expected check boxes
// are built from the field catalogue campos(), so a column added there enters the checks without a
// change here.
class ClinicalHistoryReport : public ReportScreen {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the forms and empties the tables; rows
        // stored before it would be lost.
        ReportScreen::SetUp();
        structureRows();
        schoolSql(QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, status, id_grado, id_grupo) VALUES"
            " (1, 'GARCIA', 'LOPEZ', 'ANA', 'Activo', 10, 101), (2, 'RUIZ', 'DIAZ', 'LEO', 'Baja', 20, 103),"
            " (3, 'MORA', 'GARZA', 'EVA', 'Reactivar', 10, 102)"));
        f = open(f_reporte_historial_clinico);
    }
    // A history for the student: every check column and every text as given.
    static void history(int enrolment, const QString& yesNo, const QString& content)
    {
        // Names and values grow together in one loop, so the two lists of the INSERT stay in step.
        QStringList cols, vals;
        for (const students::clinic::Field& c : students::clinic::campos()) {
            cols << QString::fromLatin1(c.columna);
            // Check columns take `yesNo` as it is. Other columns get the content joined to their
            // own name, as in "SI_tipo_sangre", so a printed text tells which column it came from.
            const bool cell = c.tipo == students::clinic::Kind::Slot || c.tipo == students::clinic::Kind::SiNo;
            vals << QLatin1Char('\'') + (cell ? yesNo : content + QLatin1Char('_') + QString::fromLatin1(c.columna))
                        + QLatin1Char('\'');
        }
        schoolSql(QStringLiteral("INSERT INTO historial_clinico (matricula, %1) VALUES (%2, %3)")
                      .arg(cols.join(','))
                      .arg(enrolment)
                      .arg(vals.join(',')));
    }
    // Finds the row by the enrolment in column 0, past the heading. A student who is not listed
    // leaves the earlier choice in place, so filter the grid with care before calling this.
    void elige(int enrolment)
    {
        for (int r = 1; r < f->gridAlumnos->rows(); ++r)
            if (f->gridAlumnos->cell(0, r) == QString::number(enrolment)) f->gridAlumnos->setRow(r);
    }
    // Whether the sheet's check box of a column is drawn ticked (its two strokes).
    static bool isTicked(const report::Document& d, const char* column)
    {
        // The strokes are line elements named after the column, looked for on the first page only.
        // A box with a single stroke does not count as ticked.
        int lines = 0;
        for (const report::Element& e : d.page(0).elements)
            if (const auto* l = std::get_if<report::LineElement>(&e); l && l->name == QLatin1String(column)) ++lines;
        return lines == 2;
    }
    // Uses the same test of kinds as history(), so the boxes checked are the columns that received
    // `yesNo`, less the one removed below.
    static QStringList cellColumns()
    {
        QStringList l;
        for (const students::clinic::Field& c : students::clinic::campos())
            if (c.tipo == students::clinic::Kind::Slot || c.tipo == students::clinic::Kind::SiNo)
                l << QString::fromLatin1(c.columna);
        l.removeAll(QStringLiteral("alergias")); // not on the sheet
        return l;
    }
    // One of the program's forms, borrowed here: the fixture hides it after the test and does not
    // delete it.
    Tf_reporte_historial_clinico* f = nullptr;
};

TEST_F(ClinicalHistoryReport, GridListsEveryStudentAndFollowsTheSearch)
{
    // Three students and the heading.
    ASSERT_EQ(f->gridAlumnos->rows(), 4);
    // Row 2 is the dropped student. The grade and group appear by name, reached from the ids 20
    // and 103, and both surnames share one cell.
    EXPECT_EQ((QStringList{f->gridAlumnos->cell(0, 2), f->gridAlumnos->cell(1, 2), f->gridAlumnos->cell(2, 2),
                           f->gridAlumnos->cell(3, 2), f->gridAlumnos->cell(4, 2), f->gridAlumnos->cell(5, 2)}),
              (QStringList{"2", "RUIZ DIAZ", "LEO", "Baja", "PRIMERO", "A"}));
    // A dropped student stands out in red; the active one in row 1 must not.
    EXPECT_EQ(f->gridAlumnos->cellColor(1, 2), QColor(Qt::red));
    EXPECT_NE(f->gridAlumnos->cellColor(1, 1), QColor(Qt::red));
    f->txtDescripcion->setText(QStringLiteral("GAR"));
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so the test emits
    // it itself.
    emit f->txtDescripcion->textEdited(f->txtDescripcion->text());
    EXPECT_EQ(f->gridAlumnos->rows(), 3) << "GARCIA and GARZA, as typed so far";
    // One letter more drops GARCIA. Student 3 is found by the second surname, so the search is not
    // limited to the first.
    f->txtDescripcion->setText(QStringLiteral("GARZ"));
    emit f->txtDescripcion->textEdited(f->txtDescripcion->text());
    ASSERT_EQ(f->gridAlumnos->rows(), 2);
    EXPECT_EQ(f->gridAlumnos->cell(0, 1), QStringLiteral("3"));
}

// The search finds names that contain the typed text: "%" and "_" are
// letters there, not wildcards.
TEST_F(ClinicalHistoryReport, SearchTakesPercentAndUnderscoreLiterally)
{
    schoolSql(QStringLiteral(
        "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, status, id_grado, id_grupo) VALUES"
        " (4, 'O_NEIL', '', 'AL 100%', 'Activo', 10, 101)"));
    struct Case {
        const char* typed;
        QStringList enrolments;
    };
    // As wildcards, "%" would list all four students and "G_R" would find GARCIA and GARZA. Taken
    // as letters, the first finds the name with "100%" and the second finds nobody.
    const Case cases[] = {
        {"%", {"4"}},
        {"G_R", {}},
        {"O_N", {"4"}},
        {"GAR", {"1", "3"}},
    };
    for (const auto& c : cases) {
        f->txtDescripcion->setText(QLatin1String(c.typed));
        emit f->txtDescripcion->textEdited(f->txtDescripcion->text());
        QStringList got;
        // A blank first cell is skipped, so an empty row left in the grid is not taken for a
        // student.
        for (int r = 1; r < f->gridAlumnos->rows(); ++r)
            if (!f->gridAlumnos->cell(0, r).isEmpty()) got << f->gridAlumnos->cell(0, r);
        EXPECT_EQ(got, c.enrolments) << c.typed;
    }
}

TEST_F(ClinicalHistoryReport, SheetsWithEveryAnswerThenNone)
{
    history(1, QStringLiteral("1"), QStringLiteral("SI"));
    history(2, QStringLiteral("0"), QStringLiteral("NO"));
    // `otro` becomes the one ticked box of an otherwise empty sheet. A box drawn from the
    // similarly named `otros` would show up as a mismatch.
    schoolSql(QStringLiteral("UPDATE historial_clinico SET otro = '1', otros = '0' WHERE matricula = 2"));
    elige(1);
    f->btnImprimirClick();
    elige(2);
    emit f->gridAlumnos->rowChosen(0, f->gridAlumnos->row()); // a double click; a dropped student prints
    // The documents are kept in the order printed: student 1 with everything answered, then
    // student 2.
    ASSERT_EQ(previews.docs.size(), 2u);
    const report::Document& all = previews.docs[0];
    const report::Document& nothing = previews.docs[1];
    EXPECT_EQ(all.pageCount(), 1);
    for (const QString& c : cellColumns()) {
        EXPECT_TRUE(isTicked(all, c.toLatin1().constData())) << c.toStdString();
        // For the second sheet the expected value is true for `otro` and false for the other
        // columns.
        EXPECT_EQ(isTicked(nothing, c.toLatin1().constData()), c == QLatin1String("otro")) << c.toStdString();
    }
    const QStringList t = all.texts();
    for (const char* s :
         {"Reporte del Historial Clínico Del Alumno", "ESCUELA: COLEGIO PRUEBA", "CICLO ESCOLAR: 2026-2027",
          "INFORMACIÓN DEL ALUMNO", "GARCIA LOPEZ ANA", "Activo", "PRIMERO", "A", "SI_tipo_sangre", "SI_llamar_a",
          "SI_especifique", "SI_especifique4", "SI_sangrado_nariz", "SI_enfermedades", "SI_observaciones", "SI_otros2",
          "ENFERMEDES DEL ALUMNO", "CANSANSIO  EN ESFUERZO MINIMO:", "ENFERMEDADES DEL CORAZÓN ANTES DE LOS 50 AÑOS"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(nothing.texts().contains(QStringLiteral("Baja")));
    EXPECT_TRUE(nothing.texts().contains(QStringLiteral("RUIZ DIAZ LEO")));
    EXPECT_FALSE(nothing.texts().contains(QStringLiteral("Página: 1"))) << "no page footer";
    // The print must leave the shared queries closed, since other screens use the same ones.
    EXPECT_TRUE(queriesClosed());
}

// Diagnosed illnesses, operations and remarks as long as a nurse writes them,
// a responsible person's name of 50 letters and of the column's 255: every
// letter printed, the sheet on one page when its texts fit it, going on to
// further pages when they do not.
TEST_F(ClinicalHistoryReport, LongTextsPrintEveryLetterOnOnePageWhenTheyFit)
{
    history(1, QStringLiteral("1"), QStringLiteral("SI"));
    // The four alphabets share no letter, so a letter found on the sheet can be traced to its
    // field. Each has an accented letter or an ñ, which puts characters beyond ASCII to the test
    // as well.
    const QString memoAlphabets[] = {QStringLiteral("bcdfgá"), QStringLiteral("hjklmé"), QStringLiteral("npqrsñ")};
    const QString nameAlphabet = QStringLiteral("tvwxzú");
    struct Case {
        int memo, name;
        bool onePage;
    };
    // The length of the memos decides the page count: at 200 letters even a name of 255 still fits
    // one page, at 2000 even a name of 50 does not.
    const Case cases[] = {{200, 50, true}, {200, 255, true}, {2000, 50, false}, {2000, 255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memo << "-letter memos, a " << c.name << "-letter name");
        std::vector<testsupport::Typed> typed;
        const char* memos[] = {"enfermedades", "operaciones", "observaciones"};
        QStringList sets;
        for (size_t i = 0; i < 3; ++i) {
            typed.push_back(
                {testsupport::typedText(c.memo, memoAlphabets[i], true, unsigned(c.memo + i)), memoAlphabets[i]});
            sets << QStringLiteral("%1 = '%2'").arg(QLatin1String(memos[i]), typed.back().text);
        }
        typed.push_back({testsupport::typedText(c.name, nameAlphabet, false, unsigned(c.name)), nameAlphabet});
        sets << QStringLiteral("llamar_a = '%1'").arg(typed.back().text);
        schoolSql(QStringLiteral("UPDATE historial_clinico SET %1 WHERE matricula = 1").arg(sets.join(", ")));
        previews.docs.clear();
        // The same student is printed in each round, so the new texts can appear only if the print
        // reads the history again.
        elige(1);
        f->btnImprimirClick();
        ASSERT_EQ(previews.docs.size(), 1u);
        const report::Document& d = previews.docs[0];
        if (c.onePage)
            EXPECT_EQ(d.pageCount(), 1);
        else
            EXPECT_GT(d.pageCount(), 1);
        // An empty answer means that nothing typed was lost; as a std::string, a failure shows the
        // missing part in readable form.
        EXPECT_EQ(testsupport::typedLost(d, typed, {}).toStdString(), "");
        // The sheet's last section on its last page.
        EXPECT_EQ(d.pageOf(QStringLiteral("ENFERMEDADES DEL CORAZÓN ANTES DE LOS 50 AÑOS")), d.pageCount() - 1);
        // The label may be broken over several elements. Joining them and collapsing the blanks
        // compares the words, wherever the breaks fall.
        EXPECT_EQ(d.texts("lbl_enfermedades").join(' ').simplified(),
                  QStringLiteral("ENFERMEDADES DIAGNOSTICADAS EN LOS ULTIMOS 5 AÑOS:"))
            << "the label whole";
    }
}

TEST_F(ClinicalHistoryReport, NoHistoryIsAPlainNotice)
{
    // Student 3 is in the grid but has no history row.
    elige(3);
    f->btnImprimirClick();
    EXPECT_TRUE(previews.docs.empty());
    // One message with neither title nor icon, and no empty sheet in the preview.
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("No Existen Registros."));
    EXPECT_EQ(msgs.messages[0].title, QString());
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::None);
}

} // namespace
