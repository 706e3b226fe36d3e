// The print flow every report screen shares, on a report form of the test's
// own over a throwaway table: filters checked in form order with the focus on
// the refused control, the master statement with bound values, the empty
// result, the preview and the queries closed afterwards on every way out.
#include "platform/db/error.h"
#include "platform/report/error.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal.h"
#include "reportkit/report_form.h"
#include "reportkit/report_formats.h"
#include "reportkit/report_header.h"
#include "reportkit/report_rows.h"
#include "reports/fixtures.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPrintPreviewWidget>

using namespace reporttest;

namespace {

// IF NOT EXISTS lets every set-up call this, and lets a test that dropped the table make it again.
// The amount and both dates may be NULL, which the blank amount and missing date cases rely on.
void createTable()
{
    schoolSql(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS prueba_reporte (id INT PRIMARY KEY, nombre VARCHAR(40), tipo VARCHAR(10),"
        " importe DECIMAL(12,2) NULL, fecha DATE NULL, entrega DATE NULL) ENGINE=InnoDB;"));
}

// A dated list with one kind filter: the shape of most report screens.
class SampleReportForm : public reports::ReportForm {
public:
    // The order of the addFilter calls is the form's order, and btnImprimirClick checks the
    // filters in that same order. Keep the two in step when adding a filter.
    SampleReportForm() : ReportForm(QStringLiteral("f_prueba"), QStringLiteral("Prueba"), QStringLiteral("   Prueba"))
    {
        cmbTipo = new QComboBox;
        cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
        cmbTipo->addItems({QStringLiteral("Alta"), QStringLiteral("Baja")});
        reports::pickOnly(cmbTipo, QStringLiteral("Seleccione un tipo"));
        addFilter(QStringLiteral("Tipo :"), cmbTipo);
        since = reports::datePicker(QStringLiteral("desde"));
        addFilter(QStringLiteral("Desde:"), since);
        upTo = reports::datePicker(QStringLiteral("hasta"));
        addFilter(QStringLiteral("Hasta:"), upTo);
        addWaitingPanel();
        connect(btnImprimir, &QPushButton::clicked, this, &SampleReportForm::btnImprimirClick);
    }
    // Runs at each showing, not just the first, so a form that was hidden comes back with no kind
    // chosen and both dates at today.
    void FormShow() override
    {
        reports::clearChoice(cmbTipo);
        reports::today(since);
        reports::today(upTo);
    }
    // Checks the filters, opens the list, adds up the total, builds the layout and shows it. Each
    // refusal returns early and leaves the tidying to the run object.
    void btnImprimirClick()
    {
        // Must be declared before any query is opened: when it goes out of scope, by return or by
        // exception, the queries handed to it are closed and the waiting panel is hidden.
        reports::PrintRun run(*this);
        // On a false condition check() shows the box, puts the focus on the given control and
        // returns false, so the handler just returns.
        if (!run.check(cmbTipo->currentIndex() >= 0, cmbTipo, QStringLiteral("Seleccione un tipo !"),
                       QStringLiteral("Reporte de Prueba")))
            return;
        if (!run.check(since->date() <= upTo->date(), upTo, QStringLiteral("Revise las fechas !"),
                       QStringLiteral("Reporte de Prueba")))
            return;
        // Hands q1 to the run and sets its text. The parameters are bound next, and the statement
        // is sent by run.open().
        db::Query& q = run.statement(
            dm->q1,
            QStringLiteral(
                "SELECT * FROM prueba_reporte WHERE tipo = :tipo AND fecha BETWEEN :Fecha1 AND :Fecha2 ORDER BY id"));
        q.param(QStringLiteral(":tipo"), cmbTipo->currentText());
        // Fills :Fecha1 and :Fecha2 with dates, not text. BETWEEN takes in both ends, so the same
        // day in both is a valid range.
        reports::bindRange(q, since->date(), upTo->date());
        // False means the result was empty and the person has already been told, so no second
        // message belongs here.
        if (!run.open(q)) return;
        // The total has its own query, passed through run.use() so that it is closed along with
        // the list. It filters by date alone, so it adds up both kinds and can exceed the sum of
        // the printed rows.
        const platform::Money total = reports::totalOf(
            run.use(dm->q3),
            QStringLiteral("SELECT SUM(importe) AS total FROM prueba_reporte WHERE fecha BETWEEN :Fecha1 AND :Fecha2"),
            since->date(), upTo->date());
        report::Layout l;
        // The rows are read from q while the pages are laid out, so q has to stay open until the
        // preview closes.
        l.rows = reports::rowsOf(q);
        // Each heading carries a left edge and a width, 0 and 60 or 70 and 30, that match the
        // detail fields below. Change them together.
        reports::frame(l,
                       reports::commonHeader(sesion, QStringLiteral("Reporte de Prueba"),
                                             {{QStringLiteral("NOMBRE"), 0, 60}, {QStringLiteral("IMPORTE"), 70, 30}}));
        l.detail.height = 5;
        // With badColumn set, the field asks for a column the result doesn't have, which makes the
        // layout fail after both queries are open.
        l.detail.field(QStringLiteral("nombre"), QRectF(0, 0, 60, 5),
                       badColumn ? QStringLiteral("no_hay") : QStringLiteral("nombre"));
        l.detail.field(QStringLiteral("importe"), QRectF(70, 0, 30, 5), QStringLiteral("importe"), {}, Qt::AlignRight,
                       reports::kAmountBlankFormat);
        // Starts empty and is filled for each row by beforePrint, which finds it by this name. The
        // item is called fecha, but the column it shows is entrega.
        l.detail.text(QStringLiteral("fecha"), QRectF(110, 0, 30, 5), QString());
        l.detail.beforePrint = [](report::BandContext& c) {
            // A NULL entrega prints as kNoDate, a dash after spaces, instead of an empty cell.
            c.item(QStringLiteral("fecha"))
                .setText(reports::fecha(c.field(QStringLiteral("entrega")), reports::kNoDate));
        };
        l.summary.height = 5;
        l.summary.text(QStringLiteral("total"), QRectF(70, 0, 30, 5), reports::amountValue(total));
        // Comes back once the preview is closed, so the run and its queries outlive the pages on
        // screen.
        run.preview(l);
    }
    QComboBox* cmbTipo;
    QDateEdit* since;
    QDateEdit* upTo;
    // Set by a test to make the layout throw.
    bool badColumn = false;
};

// Opens a SampleReportForm over the throwaway table for each test. Boxes are read from msgs and
// finished documents from previews, so no test waits for a person.
class PrintFlow : public ReportScreen {
protected:
    void SetUp() override
    {
        // The table is created after the base set-up, which its statements depend on, and before
        // the form is opened over it.
        ReportScreen::SetUp();
        createTable();
        form = open(new SampleReportForm);
    }
    void TearDown() override
    {
        ReportScreen::TearDown();
        // The fixture owns the form and deletes it here.
        delete form;
    }
    // Sets the filters directly: kind 0 is Alta, 1 is Baja and -1 is no choice. With the dates
    // left out the range is today alone, which matches rows inserted with CURDATE().
    void choose(int kind, QDate d1 = QDate::currentDate(), QDate d2 = QDate::currentDate())
    {
        form->cmbTipo->setCurrentIndex(kind);
        form->since->setDate(d1);
        form->upTo->setDate(d2);
    }
    SampleReportForm* form = nullptr;
};

TEST_F(PrintFlow, FiltersAreCheckedInFormOrderAndTheRefusedOneGetsTheFocus)
{
    struct Case {
        const char* name;
        int kind;
        int daysBack;
        const char* message;
        const char* focus;
    };
    // A daysBack of -3 puts "hasta" three days before "desde". The first case breaks both rules
    // and still expects a single box, so checking must stop at the first refusal.
    const Case cases[] = {
        {"no kind, dates wrong too: the first filter speaks", -1, -3, "Seleccione un tipo !", "cmbTipo"},
        {"kind chosen, dates wrong", 0, -3, "Revise las fechas !", "hasta"},
    };
    for (const Case& c : cases) {
        msgs.clear();
        // Starts the focus on "desde", which neither case expects, so the focus found later was
        // moved by the refusal.
        form->since->setFocus();
        choose(c.kind, QDate::currentDate(), QDate::currentDate().addDays(c.daysBack));
        // The counter runs on across tests, so it is compared with its value just before the
        // click.
        const uint64_t sent = db::Connection::statementsSent();
        form->btnImprimirClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Reporte de Prueba")) << c.name;
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error) << c.name;
        ASSERT_NE(form->focusWidget(), nullptr) << c.name;
        EXPECT_EQ(form->focusWidget()->objectName(), QString::fromUtf8(c.focus)) << c.name;
        EXPECT_EQ(db::Connection::statementsSent(), sent) << c.name << ": nothing runs after a refusal";
    }
    EXPECT_TRUE(previews.docs.empty());
}

TEST_F(PrintFlow, AnEmptyResultSaysSoOpensNoPreviewAndClosesTheQuery)
{
    // The only row is of kind Baja and the choice below is Alta, so the statement succeeds and
    // returns nothing.
    schoolSql(QStringLiteral("INSERT INTO prueba_reporte VALUES (1, 'UNO', 'Baja', 5.00, CURDATE(), NULL);"));
    choose(0);
    form->btnImprimirClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("No existen datos para imprimir."));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Atención"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    EXPECT_TRUE(previews.docs.empty());
    EXPECT_TRUE(queriesClosed());
}

TEST_F(PrintFlow, RowsGoToThePreviewWithTheQueriesOpenUntilItCloses)
{
    // Rows 1 and 2 make the list: row 3 is of the other kind and row 4 falls in October. The total
    // goes by date alone, so it takes 1234.50 and 10.00, skips the NULL, and comes to 1,244.50.
    schoolSql(QStringLiteral(
        "INSERT INTO prueba_reporte VALUES"
        " (1, 'UNO', 'Alta', 1234.5, '2026-09-01', '2026-09-01'), (2, 'DOS', 'Alta', NULL, '2026-09-05', NULL),"
        " (3, 'TRES', 'Baja', 10.00, '2026-09-02', NULL), (4, 'CUATRO', 'Alta', 1.00, '2026-10-01', NULL);"));
    bool openDuring = false, waitingDuring = false;
    // Called while the preview is up. The findings are kept in flags because the queries are
    // closed and the panel hidden by the time the click handler returns.
    previews.during = [&] {
        openDuring = dm->q1.rowCount() == 2 && dm->q3.rowCount() == 1;
        waitingDuring = form->waiting()
                        && form->panelEspera->findChild<QLabel*>(QStringLiteral("lblEspera"))->text()
                               == QStringLiteral("Preparando Reporte.... Favor de esperar.....");
    };
    // The dates travel as dates: the range keeps out the row of October.
    choose(0, QDate(2026, 9, 1), QDate(2026, 9, 30));
    form->btnImprimirClick();
    EXPECT_TRUE(msgs.messages.empty());
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.zooms[0], report::Zoom::pageWidth());
    const report::Page& p = previews.docs[0].page(0);
    EXPECT_EQ(p.texts("nombre"), (QStringList{"UNO", "DOS"}));
    // The blank format leaves a NULL amount empty and puts a space after a printed one, hence
    // "1,234.50 " with its trailing space.
    EXPECT_EQ(p.texts("importe"), (QStringList{"1,234.50 ", ""}));
    EXPECT_EQ(p.texts("fecha"), (QStringList{platform::shortDate(QDate(2026, 9, 1)), "         -"}));
    EXPECT_EQ(p.texts("total"), QStringList{"1,244.50"});
    EXPECT_TRUE(openDuring);
    EXPECT_TRUE(waitingDuring);
    EXPECT_FALSE(form->waiting());
    EXPECT_TRUE(queriesClosed());
}

TEST_F(PrintFlow, AFailureWhileLayingOutStillClosesTheQueriesAndHidesTheWaitingPanel)
{
    schoolSql(QStringLiteral("INSERT INTO prueba_reporte VALUES (1, 'UNO', 'Alta', 1.00, CURDATE(), NULL);"));
    choose(0);
    form->badColumn = true;
    // The exception reaches the caller: the run tidies up while it passes but doesn't swallow it.
    EXPECT_THROW(form->btnImprimirClick(), report::Error);
    EXPECT_FALSE(form->waiting());
    EXPECT_TRUE(queriesClosed());
    EXPECT_TRUE(previews.docs.empty());

    // A database error ends the handler the same way; the form stays usable.
    form->badColumn = false;
    // With the table gone, the failure comes from opening the statement, an earlier point than the
    // layout failure above.
    schoolSql(QStringLiteral("DROP TABLE prueba_reporte;"));
    EXPECT_THROW(form->btnImprimirClick(), db::Error);
    EXPECT_TRUE(queriesClosed());
    createTable();
    schoolSql(QStringLiteral("INSERT INTO prueba_reporte VALUES (1, 'UNO', 'Alta', 1.00, CURDATE(), NULL);"));
    form->btnImprimirClick();
    // One document in total: neither failed attempt delivered a preview, and the third click did.
    EXPECT_EQ(previews.docs.size(), 1u);
}

// A long report's preview opens on its first page, the rows read from the
// open statement, and lays out the rest while it is open: it ends with every
// page of the document the print gets; the queries close with the preview.
TEST_F(PrintFlow, ThePreviewOpensOnTheFirstPageAndLaysOutTheRestWhileItIsOpen)
{
    // seq_1_to_600 is a virtual table of MariaDB's Sequence engine that yields the numbers 1 to
    // 600, enough rows for well over ten pages.
    schoolSql(QStringLiteral("INSERT INTO prueba_reporte (id, nombre, tipo, importe, fecha) SELECT seq,"
                             " CONCAT('NOMBRE ', seq), 'Alta', seq, CURDATE() FROM seq_1_to_600;"));
    choose(0);
    // The first click goes through the capturing handler and gives the complete document, whose
    // page count is the yardstick for the real preview below.
    form->btnImprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const int whole = previews.docs[0].pageCount();
    ASSERT_GT(whole, 10);

    // Takes out the capturing handler so that the next click builds the real preview dialog. The
    // old one is kept to be put back afterwards.
    const report::PreviewHandler capture = report::setPreviewHandler({});
    int atFirst = -1, atEnd = -1;
    bool openWhileShown = false;
    // Stands in for the dialog's modal loop, which would otherwise wait for a person. Returning
    // Rejected closes the preview.
    const ui::ModalHandler old = ui::setModalHandler([&](QDialog& dlg) {
        auto* w = dlg.findChild<QPrintPreviewWidget*>();
        // Without a preview widget both counts stay at -1, and the expectations below fail.
        if (!w) return int(QDialog::Rejected);
        dlg.show();
        // Read straight after show(), before the loop below processes events, so it counts the
        // pages that were ready on opening.
        atFirst = w->pageCount();
        // The remaining pages are laid out as events are processed. The limit of 60 seconds turns
        // a layout that stalls into a failed comparison instead of an endless loop.
        QElapsedTimer limit;
        limit.start();
        while (w->pageCount() < whole && limit.elapsed() < 60000) QApplication::processEvents();
        atEnd = w->pageCount();
        openWhileShown = !queriesClosed();
        return int(QDialog::Rejected);
    });
    form->btnImprimirClick();
    // Both handlers are put back before the results are checked, so that the tests that follow
    // find the ones they expect.
    ui::setModalHandler(old);
    report::setPreviewHandler(capture);
    EXPECT_GE(atFirst, 1);
    // Strictly fewer pages than the whole: a preview that laid out everything before opening would
    // fail here.
    EXPECT_LT(atFirst, whole);
    EXPECT_EQ(atEnd, whole);
    EXPECT_TRUE(openWhileShown);
    EXPECT_TRUE(queriesClosed());
    EXPECT_FALSE(form->waiting());
}

TEST_F(PrintFlow, EachShowingResetsTheFilters)
{
    // Sets all three filters away from their starting values, so that hiding and showing the form
    // has something to reset.
    choose(1, QDate(2020, 1, 1), QDate(2020, 2, 1));
    form->hide();
    form->show();
    EXPECT_EQ(form->cmbTipo->currentIndex(), -1);
    EXPECT_EQ(form->cmbTipo->currentText(), QString());
    EXPECT_EQ(form->since->date(), QDate::currentDate());
    EXPECT_EQ(form->upTo->date(), QDate::currentDate());
    EXPECT_EQ(form->Shader1->text(), QStringLiteral("   Prueba"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Prueba"));
}

TEST_F(PrintFlow, TypingIntoAPickOnlyListChangesNothing)
{
    // The key code is 0 and the character travels as text, which is what a list's search by typing
    // reads. The Down key then tries the other way of changing a choice from the keyboard.
    const auto type = [](QComboBox* list, const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(list, &press);
        }
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &down);
    };
    int activated = 0;
    // activated reports a person's choice, so the count catches a key that chose something even if
    // the index were put back afterwards.
    QObject::connect(form->cmbTipo, &QComboBox::activated, [&] { ++activated; });
    type(form->cmbTipo, QStringLiteral("Baja"));
    EXPECT_EQ(form->cmbTipo->currentIndex(), -1);
    EXPECT_EQ(activated, 0);
    // The same keys choose in an ordinary list: the rule is what stops them.
    QComboBox plain;
    plain.addItems({QStringLiteral("Alta"), QStringLiteral("Baja")});
    plain.setCurrentIndex(-1);
    // One letter is enough here. The expectation is just that something gets chosen, as the Down
    // key may move on from the item the letter found.
    type(&plain, QStringLiteral("B"));
    EXPECT_NE(plain.currentIndex(), -1);
}

TEST_F(PrintFlow, RadioGroupsLoseTheirChoiceAndSignalOnlyAPersonsClick)
{
    reports::RadioGroup g(QStringLiteral("rg"), QStringLiteral("Status"),
                          {QStringLiteral("Activo"), QStringLiteral("No activo")});
    QList<int> clicks;
    // Collects each signal with its index, so the final comparison shows both how many there were
    // and which button caused them.
    QObject::connect(&g, &reports::RadioGroup::clicked, [&](int i) { clicks << i; });
    EXPECT_EQ(g.itemIndex(), -1);
    g.button(1)->click();
    EXPECT_EQ(g.itemIndex(), 1);
    // -1 takes the choice away again. Neither this call nor the next one may signal, so the click
    // on button 1 remains the only entry in the list.
    g.setItemIndex(-1);
    EXPECT_EQ(g.itemIndex(), -1);
    g.setItemIndex(0);
    EXPECT_EQ(g.itemIndex(), 0);
    EXPECT_EQ(clicks, QList<int>{1});
}

} // namespace

namespace {

// The helpers of the other kinds of report: figures, grid-fed, composite.
TEST_F(PrintFlow, FiguresComeFromOneStatementAndPrintInABandBoundToNoQuery)
{
    schoolSql(QStringLiteral("INSERT INTO prueba_reporte VALUES (1, 'UNO', 'Alta', 1, CURDATE(), NULL),"
                             " (2, 'DOS', 'Alta', 1, CURDATE(), NULL), (3, 'TRES', 'Baja', 1, CURDATE(), NULL);"));
    // The run is made by the test itself here, so it stays alive to the end of the test and has to
    // be finished by hand before the queries are checked.
    reports::PrintRun run(*form);
    const uint64_t sent = db::Connection::statementsSent();
    db::Query& q = run.statement(
        dm->q1, QStringLiteral("SELECT (SELECT COUNT(*) FROM prueba_reporte WHERE tipo = :a) AS altas,"
                               " (SELECT COUNT(*) FROM prueba_reporte WHERE tipo = :b) AS Bajas, NULL AS nada"));
    q.param(QStringLiteral(":a"), QStringLiteral("Alta"));
    q.param(QStringLiteral(":b"), QStringLiteral("Baja"));
    ASSERT_TRUE(run.open(q));
    const reports::Figures f = reports::readFigures(q);
    // Opening and reading together cost one statement: the figures come from the single row
    // already fetched.
    EXPECT_EQ(db::Connection::statementsSent() - sent, 1u);
    EXPECT_EQ(f["altas"], 2);
    // The column was named "Bajas" in the statement, so figures are found whatever the case of
    // their letters. A NULL figure reads as 0, and has() tells a missing name apart.
    EXPECT_EQ(f["bajas"], 1);
    EXPECT_EQ(f["nada"], 0);
    EXPECT_FALSE(f.has("otra"));
    report::Layout l;
    // No rows are set on this layout, so its detail band prints once, with the sum 2 + 1 = 3 as
    // plain text.
    l.detail.height = 5;
    l.detail.text(QStringLiteral("total"), QRectF(0, 0, 40, 5), QString::number(f["altas"] + f["bajas"]));
    run.preview(l);
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.docs[0].texts(), QStringList{"3"});
    // Closes the queries now instead of at the end of the scope, which would come after the check
    // below.
    run.finish();
    EXPECT_TRUE(queriesClosed());
}

TEST_F(PrintFlow, AGridFedReportPrintsTheGridsDataRows)
{
    ui::Grid grid;
    grid.setCols(2);
    grid.setHeaders({QStringLiteral("Nombre"), QStringLiteral("Importe")});
    grid.addRow({QStringLiteral("UNO"), QStringLiteral("1500.00")});
    grid.addRow({QStringLiteral("DOS"), QString()});
    report::Layout l;
    // The names are given to the grid's columns by position and are what the fields below ask for.
    // The grid's own headers aren't printed.
    l.rows = reports::gridRows(grid, {QStringLiteral("nombre"), QStringLiteral("importe")});
    l.detail.height = 5;
    l.detail.field(QStringLiteral("nombre"), QRectF(0, 0, 40, 5), QStringLiteral("nombre"));
    l.detail.field(QStringLiteral("importe"), QRectF(50, 0, 40, 5), QStringLiteral("importe"), {}, Qt::AlignRight,
                   reports::kAmountFormat);
    // Laid out directly, with no run or preview, since no query is involved. The cell's text
    // "1500.00" is formatted as an amount, and the empty cell stays empty.
    EXPECT_EQ(report::layOut(l).texts(), (QStringList{"UNO", "1,500.00", "DOS", ""}));
}

TEST_F(PrintFlow, ACompositeReportIsOneDocumentInOnePreview)
{
    // Builds a framed layout without rows, so each part has a single detail line and fills one
    // page.
    const auto part = [](const QString& text) {
        report::Layout l;
        reports::frame(l, reports::commonHeader(sesion, text, {}));
        l.detail.height = 5;
        l.detail.text(QStringLiteral("line"), QRectF(0, 0, 40, 5), text);
        return l;
    };
    const report::Layout a = part(QStringLiteral("Primera")), b = part(QStringLiteral("Segunda"));
    reports::PrintRun run(*form);
    // The parts are passed by address, so both layouts must live until preview() returns. They
    // print in the order given.
    run.preview({&a, &b}, report::Zoom::percentOf(100));
    ASSERT_EQ(previews.docs.size(), 1u);
    EXPECT_EQ(previews.zooms[0], report::Zoom::percentOf(100));
    const report::Document& doc = previews.docs[0];
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.texts("line"), (QStringList{"Primera", "Segunda"}));
    // Page numbers run on through the whole document: the second part starts at page 2, not at 1
    // again.
    EXPECT_EQ(doc.texts("page"), (QStringList{"Página: 1", "Página: 2"}));
}

} // namespace
