/*
 * Checks the form that lists a student's clock records between two dates, from the search button
 * to the grid and the printout. The fixture stores students and records at the edges of one week,
 * `find()` fills in the form and presses the search, and the tests read back the grid, the
 * messages and the previewed pages. The form is one global object shared by the tests, so a
 * setting changed on it lasts until something puts it back. The last test shortens the pages to
 * follow the grid as it fills by scrolling.
 */
#include "academics/clock_records.h"
#include "academics/frm_asistencia_registros_consulta.h"
#include "platform/report/render.h"
#include "platform/ui/grid_pages.h"
#include "students/alumnos_fixture.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/printers.h"
#include <QCoreApplication>
#include <QHeaderView>

using namespace studenttest;
using namespace testsupport;

namespace {

TFAsistenciaRegistrosConsulta* records() { return FAsistenciaRegistrosConsulta; }

// Joins the six cells of a row: number, day name, date, entry, exit and hours. Row 0 holds no
// record, so callers count from 1.
QStringList gridRow(int r)
{
    QStringList l;
    for (int c = 0; c < 6; ++c) l << records()->AdvStringGrid1->cell(c, r);
    return l;
}

// Student 7 (clock number "0042") with records around the week of Monday
// 2026-03-02; student 8 (clock "0043") has one record in that week.
class ClockRecords : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        // A record belongs to a student when `idchecador` equals `folio_reloj_checador`. The rows
        // are not inserted in date order (R2 of 6 March comes before R3 of 4 March), so a listing
        // in entry order has to come from sorting. Student 9 and the last record both have a blank
        // clock number, which must not count as a match.
        sql("INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, folio_reloj_checador, id_nivel, id_grado,"
            " id_grupo) VALUES (7, 'RUIZ', 'PAZ', 'ANA', '0042', 2, 2, 2), (8, 'SOTO', 'LARA', 'LUIS', '0043', 2, 2, 2),"
            " (9, 'SIN', 'RELOJ', 'EVA', '', 2, 2, 2);"
            "INSERT INTO asistencia_movtos (idchecador, entrada, salida) VALUES"
            " ('0042', '2026-03-02 07:00:00', '2026-03-02 14:00:00')," // R1 on the start date
            " ('0042', '2026-03-06 08:00:00', '2026-03-07 09:00:00')," // R2 exit after the end date
            " ('0042', '2026-03-04 07:30:00', NULL),"                  // R3 no exit
            " ('0042', '2026-03-01 23:00:00', '2026-03-02 01:00:00')," // R4 entry before the start
            " ('0042', '2026-03-06 07:00:00', '2026-03-06 13:30:00')," // R5 on the end date
            " ('0042', '2026-03-03 07:00:00', '2026-03-04 08:00:00')," // R6 25 hours
            " ('0043', '2026-03-03 07:00:00', '2026-03-03 12:00:00'),"
            " ('', '2026-03-03 07:00:00', '2026-03-03 12:00:00')");
        records()->FormShow();
    }
    static void find(const char* code, QDate de, QDate a)
    {
        records()->Ematricula->setText(QLatin1String(code));
        records()->dtp1->setDate(de);
        records()->dtp2->setDate(a);
        records()->btnbuscarClick();
    }
    ModalScript modal;
};

// A record is listed when it starts on or after the first date and its exit, if there is one,
// falls no later than the last date. For 2 to 6 March that leaves R1, R6, R3 and R5: R4 starts on
// the 1st and R2 ends on the 7th. On 4 March alone R3 is listed, but R6 is not, since it started
// on the 3rd.
TEST_F(ClockRecords, RecordsAgainstRanges)
{
    struct Case {
        const char* name;
        const char* de;
        const char* a;
        QStringList entries;
    };
    const Case cases[] = {
        {"the week", "2026-03-02", "2026-03-06", {"07:00:00", "07:00:00", "07:30:00", "07:00:00"}},
        {"equal dates, an open record", "2026-03-04", "2026-03-04", {"07:30:00"}},
        {"end date, exit next day left out", "2026-03-06", "2026-03-06", {"07:00:00"}},
        {"no record", "2026-03-09", "2026-03-10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier case would still be there when a later one
        // expects none.
        msgs.clear();
        find("7", QDate::fromString(c.de, Qt::ISODate), QDate::fromString(c.a, Qt::ISODate));
        EXPECT_TRUE(records()->btnImprimir->isEnabled());
        QStringList entries;
        // A blank row can stand in the grid when nothing is listed. Counting it would put an empty
        // string in `entries` and break the comparison with an empty list.
        for (int r = 1; r < records()->AdvStringGrid1->rows(); ++r)
            if (!records()->AdvStringGrid1->cell(0, r).isEmpty()) entries << records()->AdvStringGrid1->cell(3, r);
        EXPECT_EQ(entries, c.entries);
        if (c.entries.isEmpty()) {
            EXPECT_TRUE(msgs.last("No Existen Registros"));
            EXPECT_EQ(msgs.messages.back().title, "Nubra - Aviso");
            EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Information);
            // The student exists, but the name is shown only when the search finds records.
            EXPECT_TRUE(records()->lnombre->text().isEmpty());
        } else {
            EXPECT_TRUE(msgs.messages.empty());
            EXPECT_EQ(records()->lnombre->text(), "RUIZ PAZ ANA");
        }
    }

    find("7", QDate(2026, 3, 2), QDate(2026, 3, 6));
    EXPECT_EQ(gridRow(1), (QStringList{"1", "Lunes    ", gridRow(1)[2], "07:00:00", "14:00:00", "07:00:00"}));
    // R6 lasts 25 hours, from 07:00 to 08:00 the next day, and shows as 01:00:00 because whole
    // days are dropped from the hours.
    EXPECT_EQ(gridRow(2), (QStringList{"2", "Martes   ", gridRow(2)[2], "07:00:00", "08:00:00", "01:00:00"}));
    // Without an exit, both the exit and the hours stay blank; no zero is shown.
    EXPECT_EQ(gridRow(3), (QStringList{"3", "Miercoles", gridRow(3)[2], "07:30:00", "", ""}));
    EXPECT_EQ(gridRow(4), (QStringList{"4", "Viernes  ", gridRow(4)[2], "07:00:00", "13:30:00", "06:30:00"}));
    EXPECT_FALSE(gridRow(1)[2].isEmpty());
}

TEST_F(ClockRecords, RefusedRangeKeysAndNames)
{
    find("7", QDate(2026, 3, 6), QDate(2026, 3, 2));
    EXPECT_TRUE(msgs.last("Fecha Inicial es Mayor a la Final"));
    EXPECT_EQ(msgs.messages.back().icon, ui::Icon::Error);
    // A refused search leaves row 0 and one blank row, so nothing of an earlier listing stays in
    // view.
    EXPECT_EQ(records()->AdvStringGrid1->rows(), 2);
    EXPECT_TRUE(records()->AdvStringGrid1->cell(0, 1).isEmpty());

    // Blanks around the key; a student without a clock number matches no blank clock record.
    find("  7 ", QDate(2026, 3, 2), QDate(2026, 3, 2));
    EXPECT_EQ(records()->AdvStringGrid1->cell(3, 1), "07:00:00");
    // The range covers the whole month, so the blank record of 3 March lies inside it and only the
    // key can keep it out.
    for (const char* code : {"9", "", "x"}) {
        msgs.clear();
        find(code, QDate(2026, 3, 1), QDate(2026, 3, 31));
        EXPECT_TRUE(msgs.last("No Existen Registros")) << code;
    }

    // 2 March 2026 is a Monday, so adding 0 to 6 days walks the week. Names have no accents and
    // are padded to nine characters, the length of "Miercoles".
    const QString days[] = {"Lunes    ", "Martes   ", "Miercoles", "Jueves   ", "Viernes  ", "Sabado   ", "Domingo  "};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(academics::clock_records::dayName(QDate(2026, 3, 2).addDays(i)), days[i]);
    // 25 × 3600 = 90000 seconds; less one day of 86400 leaves 3600, which is one hour.
    EXPECT_EQ(academics::clock_records::dayHour(25 * 3600), "01:00:00");
    EXPECT_EQ(academics::clock_records::dayHour(7 * 3600 + 61), "07:01:01");
}

TEST_F(ClockRecords, StudentSearchAndCancel)
{
    records()->Ematricula->setText("7");
    records()->bbuscarClick(); // no handler: the dialog is left without a choice
    EXPECT_EQ(records()->Ematricula->text(), "7");
    modal.on("f_busqueda_alumnos", [](QDialog& d) {
        auto& b = static_cast<Tf_busqueda_alumnos&>(d);
        b.FormShow();
        // The row is looked up by enrolment number, so the test does not depend on the order of
        // the list.
        for (int r = 1; r < b.grid_alumnos->rows(); ++r)
            if (b.grid_alumnos->cell(0, r) == QLatin1String("8")) b.grid_alumnos->setRow(r);
        b.grid_alumnosDblClick();
        return b.result();
    });
    records()->bbuscarClick();
    EXPECT_EQ(records()->Ematricula->text(), "8");
}

// Printing follows the last search, even a refused one: that still gives a document, with its
// headings and no rows.
TEST_F(ClockRecords, PrintsTheRowsOfTheLastSearch)
{
    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    find("7", QDate(2026, 3, 2), QDate(2026, 3, 6));
    records()->btnImprimirClick();
    find("7", QDate(2026, 3, 6), QDate(2026, 3, 2)); // refused
    records()->btnImprimirClick();
    // Put back before the ASSERT, which returns on failure and would leave a handler holding a
    // reference to the destroyed `docs`.
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 2u);
    const report::Page& p = docs[0].pages.at(0);
    for (const char* t : {"SISTEMA EDUCATIVO MONTALBO", "Consulta Registro Asistencia", "Alumno: RUIZ PAZ ANA",
                          "De: 02/03/2026 A: 06/03/2026", "Fecha", "Hora Entrada", "Hora Salida", "Horas"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(t))) << t;
    // The nine-character day name, one blank and the date as day/month/year.
    EXPECT_EQ(p.texts("fecha"), (QStringList{"Lunes     02/03/2026", "Martes    03/03/2026", "Miercoles 04/03/2026",
                                             "Viernes   06/03/2026"}));
    EXPECT_EQ(p.texts("salida"), (QStringList{"14:00:00", "08:00:00", "", "13:30:00"}));
    EXPECT_EQ(p.texts("horas"), (QStringList{"07:00:00", "01:00:00", "", "06:30:00"}));
    const report::Page& empty = docs[1].pages.at(0);
    EXPECT_TRUE(empty.contains("Hora Entrada"));
    EXPECT_TRUE(empty.texts("fecha").isEmpty());
}

// Pages of two records: the first screen shows a page, scrolling to the end
// fetches the next ones after the last record shown (a record saved meanwhile
// further on is listed, none twice), numbered on; the printout reads every
// record whatever the grid holds.
TEST_F(ClockRecords, TheRecordsComeAPageAtATimeAndThePrintoutReadsThemAll)
{
    // The destructor runs even when an ASSERT leaves the test early, so the shared form gets its
    // page size, height and hidden state back for later tests.
    struct OriginalPage {
        ~OriginalPage()
        {
            records()->recordsPerPage = 500;
            records()->AdvStringGrid1->setMinimumHeight(0);
            records()->AdvStringGrid1->setMaximumHeight(QWIDGETSIZE_MAX);
            records()->hide();
        }
    } restaura;
    records()->recordsPerPage = 2;
    ui::Grid& g = *records()->AdvStringGrid1;
    // A view of about one row: the first page fills it.
    g.setFixedHeight(g.horizontalHeader()->sizeHint().height() + g.verticalHeader()->defaultSectionSize()
                     + 2 * g.frameWidth());
    records()->show(); // FormShow
    QCoreApplication::processEvents();
    find("7", QDate(2026, 3, 2), QDate(2026, 3, 6));
    // Row 0 plus the two records of the first page.
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(gridRow(2), (QStringList{"2", "Martes   ", gridRow(2)[2], "07:00:00", "08:00:00", "01:00:00"}));
    // The grid has a pager only while there are records left to fetch; it is null once the last
    // page is in.
    ASSERT_NE(ui::GridPages::of(g), nullptr);
    sql("INSERT INTO asistencia_movtos (idchecador, entrada, salida) VALUES ('0042', '2026-03-05 07:10:00', '2026-03-05 13:00:00'),"
        " ('0042', '2026-03-02 07:05:00', '2026-03-02 13:00:00')"); // the second is before what is shown: not listed now

    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&](const report::Document& d, report::Zoom) { docs.push_back(d); });
    records()->btnImprimirClick();
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 1u);
    // Six records in entry order, both new ones included, while the grid still holds two.
    EXPECT_EQ(docs[0].pages.at(0).texts("entrada"),
              (QStringList{"07:00:00", "07:05:00", "07:00:00", "07:30:00", "07:10:00", "07:00:00"}));

    // Three records are left, so two fetches of two are enough. The limit of ten makes a pager
    // that never ends fail the test instead of hanging it.
    for (int i = 0; i < 10 && ui::GridPages::of(g); ++i) {
        g.scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(ui::GridPages::of(g), nullptr);
    ASSERT_EQ(g.rows(), 6);
    QStringList listing;
    for (int r = 1; r < g.rows(); ++r) listing << gridRow(r)[0] + u' ' + gridRow(r)[1].trimmed() + u' ' + gridRow(r)[3];
    EXPECT_EQ(listing, (QStringList{"1 Lunes 07:00:00", "2 Martes 07:00:00", "3 Miercoles 07:30:00",
                                    "4 Jueves 07:10:00", "5 Viernes 07:00:00"}));
}

} // namespace
