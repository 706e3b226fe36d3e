// The reconciliation: classification edge cases as a table, the campus
// deposits, the fee deposits into receipts, two workstations at once, a
// failure after the number is taken, a lost connection, the concept
// correction, and the whole road of a deposit through the screens.
#include "bank/ImportSantander.h"
#include "bank/concept_correction.h"
#include "bank/fee_deposits.h"
#include "bank/frm_conciliacion.h"
#include "bank/grid_looks.h"
#include "bank/reconciliation.h"
#include "bank/service_deposits.h"
#include "bank_fixture.h"
#include "billing/frm_cancelaciones.h"
#include "billing/receipts.h"
#include "billing/surcharges.h"
#include "core/frm_menu_principal.h"
#include "core/password_hash.h"
#include "platform/db/save_token.h"
#include "platform/report/render.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/messages.h"
#include "platform/ui/working.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/commit_answers.h"
#include "support/concurrent_pairs.h"
#include "support/forced_deadlock.h"
#include "support/lock_waits.h"
#include "support/lost_connection.h"
#include "support/widgets.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <atomic>
#include <chrono>
#include <thread>

using namespace banktest;
using namespace bank;

namespace {

// Two databases are read and written side by side: the bank's lines wait in ban_movbancos_imp of
// kCompany, and what the reconciliation makes of them (movbancos, recibos, the charges, the
// receipt counter) lives in kSchool. A save is right only when both agree, so most tests below
// check the pending lines in the first and the written rows in the second.
const QString kSchool = QStringLiteral("aulario_TST");
const QString kCompany = QStringLiteral("brz_tst");

// Feeds classify() with ready-made matches, so the order of the rules is tested without a
// database. The number in each StudentMatch is the rule it was found by: here 4 leads to books, 5
// to uniforms and 6 to fees, and the lower number wins. L11 matches student 11 by rule 4 and
// student 16 by rule 6, so it is a book deposit of 11.
TEST(Classification, RulesInOrderAsTheSchoolFindsThem)
{
    // The savings reference carries trailing blanks on purpose: it must still equal the concept
    // AH001. Only blanks at the ends are ignored; an inner blank or another letter case makes a
    // different reference, as the "VO 001" and "ah001" rows show.
    const ServiceReferences s{QStringLiteral("AH001               "), QStringLiteral("VO001"), QStringLiteral("CA001")};
    // What the school database answered for the concepts.
    const std::vector<StudentMatch> c = {
        {QStringLiteral("AH001"), 6, 15, QStringLiteral("SERVICIO")},
        {QStringLiteral("L11"), 4, 11, QStringLiteral("B")},
        {QStringLiteral("L11"), 6, 16, QStringLiteral("C")},
        {QStringLiteral("OLD10"), 6, 10, QStringLiteral("A")},
        {QStringLiteral("U10"), 5, 10, QStringLiteral("A")},
        {QStringLiteral("DUP"), 6, 13, QStringLiteral("D")},
        {QStringLiteral("DUP"), 6, 14, QStringLiteral("E")},
        {QStringLiteral("0"), 6, 20, QStringLiteral("F")},
    };
    // One concept and where it must go. A student of 0 means that the deposit belongs to nobody in
    // particular, which holds for the campus services and for lines left pending.
    struct Case {
        const char* name;
        const char* conceptCode;
        Destination destination;
        qint64 student;
    };
    // The order of the rows matters only in that result i is compared with row i. DUP is the case
    // to keep in mind: students 13 and 14 both match by rule 6, so no student can be chosen and
    // the line stays pending with student 0, instead of the first match winning.
    const Case cases[] = {
        {"savings before a student's reference", "AH001", Destination::SavingsLines, 0},
        {"padded service reference, blanks at the ends", "  AH001 ", Destination::SavingsLines, 0},
        {"case counts for service references", "ah001", Destination::Pending, 0},
        {"inner blanks count", "VO 001", Destination::Pending, 0},
        {"votes", "VO001", Destination::Votes, 0},
        {"cafeteria", "CA001", Destination::Cafeteria, 0},
        {"books before another's fee reference", "L11", Destination::Books, 11},
        {"uniforms", "U10", Destination::Uniforms, 10},
        {"old reference pays fees", "OLD10", Destination::Receipts, 10},
        {"two students in one rule stay pending", "DUP", Destination::Pending, 0},
        {"an empty concept reads 0", "", Destination::Receipts, 20},
        {"nothing matches", "XYZ", Destination::Pending, 0},
    };
    QStringList feeConcepts;
    // The concepts go in raw, the empty one included. It is classify() that must look the empty
    // one up as "0", which is how it reaches student 20 of the match list.
    for (const auto& k : cases) feeConcepts << QString::fromUtf8(k.conceptCode);
    // The concepts as sent ("0" for an empty one) are what the database returns.
    const auto r = classify(feeConcepts, s, c);
    // An assertion that stops the test, because the loop below uses the index of each result to
    // read cases[]. It also proves that each concept gives exactly one result, the unmatched ones
    // too.
    ASSERT_EQ(r.size(), std::size(cases));
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(int(r[i].destination), int(cases[i].destination)) << cases[i].name;
        EXPECT_EQ(r[i].matricula, cases[i].student) << cases[i].name;
    }
    // Two empty references do not count as equal. Otherwise a service whose reference is blank
    // would claim deposits that have a blank concept.
    EXPECT_FALSE(sameReference(QString(), QString()));
    // Seven characters padded with 13 blanks to a width of 20 still equal the bare reference, so a
    // padded value can be compared without trimming it first.
    EXPECT_TRUE(sameReference(QStringLiteral("MCE0001"), QStringLiteral("MCE0001") + QString(13, QLatin1Char(' '))));
}

// splitPayment() walks the charges in the order given and pays each in full before touching the
// next. A line reads PAGO when it settles the charge and ABONO when the money runs out inside it:
// 1,000.00 over 600.00 and 700.00 gives PAGO 600.00 and ABONO 400.00.
TEST(Classification, PaymentSpreadInDueOrder)
{
    const std::vector<OpenCharge> openCharges = {
        {1, QStringLiteral("2"), QStringLiteral("SEP"), QStringLiteral("c"), platform::Money::fromUnits(600)},
        {2, QStringLiteral("3"), QStringLiteral("OCT"), QStringLiteral("c"), platform::Money::fromUnits(700)}};
    // The total is held in cents, so that the smallest amount and the exact boundary can be
    // written without rounding.
    struct Case {
        const char* name;
        int64_t total;
        QStringList expected;
    };
    // The boundaries: at exactly 600.00 no empty ABONO line for October may appear, and at
    // 2,000.01 the lines stop at the 1,300.00 owed. The 700.01 left over is not named by any line;
    // a caller that needs it has to work it out as a credit.
    const Case cases[] = {
        {"part of the second", 100000, {"PAGO SEP=600.00", "ABONO OCT=400.00"}},
        {"exactly the first", 60000, {"PAGO SEP=600.00"}},
        {"above all", 200001, {"PAGO SEP=600.00", "PAGO OCT=700.00"}},
        {"one cent", 1, {"ABONO SEP=0.01"}},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (const ChargePayment& p : splitPayment(platform::Money::fromCents(c.total), openCharges))
            got << p.concepto + "=" + p.monto.plain();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Each test starts from the same small school: students 10 and 11 owe money, student 12 owes
// nothing, and students 13 and 14 share one reference. Tests that need several fresh starts call
// TearDown() and SetUp() themselves, so both must stay safe to repeat within one test.
class Reconciliation : public BankTest {
protected:
    void SetUp() override
    {
        // Has to come first: the rows below use fixed ids, and the tests expect the receipt
        // counter to start at 40 again, so they need the base class to have prepared the
        // databases.
        BankTest::SetUp();
        // The concept correction asks for the signed-in user's password and compares it with this
        // hash; the correction tests type the matching word.
        sesion.password_usuario = core::hashPassword(QStringLiteral("clave"));
        // Gives the user "banco" the bank permission, kept in a database of its own. The concept
        // correction refuses to open without it, which ConceptCorrection checks by switching the
        // value to 0 and back.
        sql(QStringLiteral("INSERT INTO permisos (id, username, bancos) VALUES (1, 'banco', '1');"),
            QStringLiteral("kvr"));
        // The figures most tests count from. Student 10 owes 600.00 due 10 January and 700.00 due
        // 10 February, student 11 owes 500.00, so 1,800.00 in all. Folio 40 is the next number to
        // hand out: the first receipt is number 40 and leaves the counter at 41. Student 10 can be
        // reached by a current and an old reference, which makes two groups for one student.
        sql(QStringLiteral(R"SQL(
INSERT INTO docfolios (id, documento, folio) VALUES (1, 'Recibo', 40);
INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, status, referencia, referencia_libros, referencia_uniformes, referencia_antigua) VALUES
  (10, 'LOPEZ', 'PEREZ', 'ANA', 'Activo', 'TST0000103', 'TST00001L0', 'TST00001U0', 'OLD10'),
  (11, 'DIAZ', 'RUIZ', 'LUIS', 'Activo', 'TST0000114', 'TST00011L4', '', ''),
  (12, 'SOTO', 'MAR', 'EVA', 'Activo', 'TST0000125', '', '', ''),
  (13, 'UNO', 'A', 'X', 'Activo', 'DUP99', '', '', ''),
  (14, 'DOS', 'B', 'Y', 'Activo', 'DUP99', '', '', '');
INSERT INTO movimientos_edocuenta (idmov, ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) VALUES
  (1, 10, '2', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', '2026-01-01', '2026-01-10', 600, 600, '0'),
  (2, 10, '3', 'MENSUALIDAD OCTUBRE', '2026-2027', '2026-01-01', '2026-02-10', 700, 700, '0'),
  (3, 11, '2', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', '2026-01-01', '2026-01-10', 500, 500, '0');
)SQL"),
            kSchool);
        // The form is a global object that outlives the test. What a test changes on it, such as
        // the page size, is still there for the next one unless it is set again.
        f = F_Conciliacion;
        // Printed receipts are collected in memory instead of opening a preview, so a test can
        // count them and read their texts. The handler it replaces is kept for TearDown().
        previousHandler_ =
            report::setPreviewHandler([this](const report::Document& d, report::Zoom) { printed.push_back(d); });
    }
    void TearDown() override
    {
        // The handler above holds a pointer to this fixture, so it must be taken out before the
        // fixture is destroyed; a later preview would otherwise write into freed memory.
        report::setPreviewHandler(previousHandler_);
        // The list is loaded when the form is shown. A form left open would keep the lines of the
        // finished test, and the next openScreen() would not load again.
        if (f->isVisible()) f->close();
    }
    // A pending deposit of COLEGIO PRUEBA's account; returns its id.
    int deposit(const QString& feeConcept, const QString& payment, const QString& reference = QStringLiteral("R1"),
                const QString& hour = QStringLiteral("09:00"))
    {
        // Static, so that the import key k1, k2 and so on is new for each deposit of the whole
        // run, also when a test prepares its data several times.
        static int n = 0;
        // The account, hour, amount, reference and concept are put in by a single arg() call, so a
        // percent sign inside one of them is not taken for a placeholder. The amount goes in
        // unquoted and may be negative. The date is the same for all these deposits, which leaves
        // the hour and then the concept to decide their order on the screen.
        sql(QStringLiteral(
                "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, abono, referencia, concepto, conciliado, "
                "clave_importacion) VALUES ('%1', '2026-03-05', '%2', %3, '%4', '%5', 0, 'k%6');")
                .arg(kAccountTst, hour, payment, reference, feeConcept)
                .arg(++n),
            kCompany);
        // The highest id is this deposit's only while nobody else inserts at the same time. The
        // tests with threads therefore create their deposits before they start the threads.
        return intValue(kCompany, QStringLiteral("SELECT MAX(id) FROM ban_movbancos_imp"));
    }
    // Two groups of one deposit each, students 10 (700.00) and 11 (500.00): one batch.
    std::vector<FeeGroup> twoGroups()
    {
        std::vector<FeeGroup> groups;
        // The 700.00 covers student 10's first charge and 100.00 of the second, the 500.00 covers
        // student 11's only charge. So the first receipt has two lines and the second one, which
        // the tests later read as "40|2" and "41|1".
        for (const auto& [concepto, matricula, abono] :
             {std::tuple{"TST0000103", 10, 700}, std::tuple{"TST0000114", 11, 500}}) {
            // A test that applies its deposits twice must pass these same groups again. Calling
            // twoGroups() a second time would insert new deposits, and those would rightly get new
            // receipts.
            FeeGroup g;
            g.concepto = QString::fromLatin1(concepto);
            g.matricula = matricula;
            LineToReconcile l;
            // The deposit is stored first because the group carries the id of a real pending line;
            // the other fields then repeat what was stored, as if the line had been read from the
            // list.
            l.id = deposit(g.concepto, QString::number(abono), QStringLiteral("P%1").arg(matricula));
            l.cuenta = kAccountTst;
            l.fecha = QDate(2026, 3, 5);
            l.abono = platform::Money::fromUnits(abono);
            l.referencia = QStringLiteral("P%1").arg(matricula);
            l.concepto = g.concepto;
            l.matricula = matricula;
            g.lines.push_back(l);
            groups.push_back(g);
        }
        return groups;
    }
    // Shows the form and lets the waiting events run, so that the list is loaded before a test
    // reads the grid or presses a button.
    void openScreen()
    {
        f->show();
        QCoreApplication::processEvents();
    }
    // The concepts still pending, over all accounts and in the order they were inserted, not in
    // the order of the screen.
    QStringList pendingInDb()
    {
        return databaseRows(kCompany,
                            QStringLiteral("SELECT concepto FROM ban_movbancos_imp WHERE conciliado = 0 ORDER BY id"));
    }
    // The next receipt number to be handed out. Compared with 40 it tells how many numbers were
    // used: a save that was rolled back must leave it where it was.
    int folio() { return intValue(kSchool, QStringLiteral("SELECT folio FROM docfolios")); }
    TF_Conciliacion* f = nullptr;
    // Documents in the order they were printed. SetUp() does not empty it, so a test that prepares
    // itself several times has to clear it.
    std::vector<report::Document> printed;
    report::PreviewHandler previousHandler_;
};

TEST_F(Reconciliation, CampusDepositsAreSavedOnConciliar)
{
    // Stored with trailing blanks, as the column may hold it, while the deposits below carry the
    // bare AH001. Both savings lines would stay pending if the padding counted.
    sql(QStringLiteral("UPDATE configuracion_sistema SET ahorro = 'AH001               ';"), kSchool);
    // Nine deposits: two savings, one of votes, two of books, one of uniforms and one of the
    // cafeteria make the seven that are saved. DUP99 belongs to two students and NADA to nobody,
    // so those two must stay.
    deposit(QStringLiteral("AH001"), QStringLiteral("100"), QStringLiteral("A1"));
    deposit(QStringLiteral("AH001"), QStringLiteral("50"), QStringLiteral("A2"), QStringLiteral("09:01"));
    deposit(QStringLiteral("VO001"), QStringLiteral("20"), QStringLiteral("V1"));
    deposit(QStringLiteral("TST00001L0"), QStringLiteral("300"), QStringLiteral("L1"));
    deposit(QStringLiteral("TST00011L4"), QStringLiteral("200"), QStringLiteral("L2"));
    deposit(QStringLiteral("TST00001U0"), QStringLiteral("80"), QStringLiteral("U1"));
    deposit(QStringLiteral("CA001"), QStringLiteral("35.50"), QStringLiteral("C1"));
    deposit(QStringLiteral("DUP99"), QStringLiteral("10"), QStringLiteral("D1"));
    deposit(QStringLiteral("NADA"), QStringLiteral("10"), QStringLiteral("N1"));
    openScreen();
    EXPECT_EQ(f->Lcuenta->text(), kAccountTst);
    // The nine deposits and the heading row.
    ASSERT_EQ(f->GridMovto->rows(), 10);
    f->btnconciliarClick();
    // The first step closes and the second opens, even though this list holds no fee deposit at
    // all.
    EXPECT_FALSE(f->btnconciliar->isEnabled());
    EXPECT_TRUE(f->btnguardar2->isEnabled());
    EXPECT_EQ(f->lahorros->text(), QStringLiteral("Ahorros: 2"));
    EXPECT_EQ(f->lvotos->text(), QStringLiteral("Votos: 1"));
    EXPECT_EQ(f->lcafeteria->text(), QStringLiteral("Cafetería: 1"));
    EXPECT_EQ(f->lrecibos->text(), QStringLiteral("Recibos: 0"));
    // The totals are the sums of what was saved: 100.00 and 50.00 for savings, 300.00 and 200.00
    // for books.
    EXPECT_EQ(f->lsaldo_ahorros->text(), QStringLiteral("TOTAL AHORROS: $150.00"));
    EXPECT_EQ(f->Lsaldo_libros->text(), QStringLiteral("TOTAL LIBROS: $500.00"));
    EXPECT_EQ(f->lsaldo_uniformes->text(), QStringLiteral("TOTAL UNIFORMES: $80.00"));
    EXPECT_EQ(f->lsaldo_votos->text(), QStringLiteral("TOTAL VOTOS: $20.00"));
    EXPECT_EQ(f->lsaldo_cafeteria->text(), QStringLiteral("TOTAL CAFETERÍA: $35.50"));
    // Row 1 is the first savings line, since among the deposits of 09:00 its concept sorts first.
    // Green marks it in the grid of reconciled lines, red marks it as taken in the list it came
    // from, where it stays until the list is loaded again.
    EXPECT_EQ(cellColour(f->gridconcil, 0, 1), QColor(0, 128, 0));
    EXPECT_EQ(cellBackground(f->GridMovto, 0, 1), QColor(Qt::red));
    EXPECT_EQ(pendingInDb(), (QStringList{"DUP99", "NADA"}));
    // A campus deposit keeps the bank's own date beside the day it was reconciled. Its student is
    // left null even for books, where the reference does belong to one; fee deposits fill that
    // column, as the next tests show.
    EXPECT_EQ(databaseRows(
                  kSchool,
                  QStringLiteral("SELECT concepto, abono, fecha, fecha_conciliacion, matricula IS NULL, cargo IS NULL "
                                 "FROM movbancos WHERE referencia = 'L1'")),
              QStringList{"TST00001L0|300.00|2026-03-05|2026-03-10 00:00:00|1|1"});
    // Books and uniforms get a second row here, one per deposit. Savings, votes and the cafeteria
    // do not, so seven deposits give three rows.
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral(
                                        "SELECT referencia_alumno, referencia_deposito, fecha, total_deposito, estatus "
                                        "FROM conciliacion_libros_uniformes ORDER BY id")),
              (QStringList{"TST00001L0|L1|2026-03-10 00:00:00|300.00|NC", "TST00011L4|L2|2026-03-10 00:00:00|200.00|NC",
                           "TST00001U0|U1|2026-03-10 00:00:00|80.00|NC"}));
    EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos")), 7);
    // One log record per service and not per deposit: seven deposits leave five. Their order is
    // the order in which the services are saved, which matters when one of them fails, because
    // those after it are then not reached.
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT tipo_mov FROM log ORDER BY id")),
              (QStringList{"CONCILIAR AHORROS", "CONCILIAR VOTOS", "CONCILIAR LIBROS", "CONCILIAR UNIFORMES",
                           "CONCILIAR CAFETERIA"}));
    // "Conciliar" is disabled; pressed anyway (or on a second screen) nothing is saved twice.
    f->btnconciliarClick();
    EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos")), 7);
    // The message counts one service at a time: the two are the savings lines. The protection lies
    // in the save itself, which looks at whether the line is still pending, and not in the
    // disabled button.
    EXPECT_TRUE(messages.texts().contains(
        QStringLiteral("2 depósito(s) ya habían sido conciliados en otra estación y no se guardaron de nuevo.")));
    // Reloaded, the screen lists only what is still pending.
    f->btnlimpiarClick();
    // The heading and the two lines that nobody could place.
    EXPECT_EQ(f->GridMovto->rows(), 3);
}

// "Conciliar" on a long list takes a while: past the moment the screen shows
// a panel that says it works, with a bar that only goes forward and ends full,
// and the wait cursor; a message it shows meanwhile (a line another
// workstation took) comes without either; at the end both are gone. A press
// that ends within the moment shows nothing.
TEST_F(Reconciliation, ConciliarShowsThatItWorksWhileItWorks)
{
    sql(QStringLiteral("UPDATE configuracion_sistema SET ahorro = 'AH001';"), kSchool);
    // The id is kept because the second press below loses exactly this line to another
    // workstation.
    const int taken = deposit(QStringLiteral("AH001"), QStringLiteral("100"), QStringLiteral("A1"));
    deposit(QStringLiteral("AH001"), QStringLiteral("50"), QStringLiteral("A2"), QStringLiteral("09:01"));
    deposit(QStringLiteral("TST00001L0"), QStringLiteral("300"), QStringLiteral("L1"));
    deposit(QStringLiteral("TST0000103"), QStringLiteral("700"), QStringLiteral("B1"));
    // What a user would see at one moment. The bar starts at -1, so a missing bar cannot be
    // mistaken for an empty one.
    struct Seen {
        bool panel = false;
        QString text;
        int bar = -1;
        bool cursor = false;
    };
    std::vector<Seen> steps;
    // The widgets are looked up by name at each call and may be absent, since the panel need not
    // exist before it is first needed.
    const auto look = [this] {
        Seen s;
        const QWidget* p = f->findChild<QWidget*>(QStringLiteral("workingPanel"));
        s.panel = p && p->isVisible();
        if (const QLabel* l = f->findChild<QLabel*>(QStringLiteral("workingText"))) s.text = l->text();
        if (const QProgressBar* b = f->findChild<QProgressBar*>(QStringLiteral("workingBar"))) s.bar = b->value();
        // The wait cursor belongs to the whole application, so it is read there and not from the
        // form.
        s.cursor = QApplication::overrideCursor() != nullptr;
        return s;
    };
    bool takeMeanwhile = false; // another workstation takes a savings line while the press classifies
    // The observer is called at each phase of the work, from inside the press. That is what allows
    // the test to look at the screen, and to change the database, at a point that is otherwise
    // over before control returns.
    const ui::Working::Observer observerBefore = ui::Working::setObserver([&](const char* phase) {
        steps.push_back(look());
        if (takeMeanwhile && QByteArray(phase) == "classification")
            sql(QStringLiteral("UPDATE ban_movbancos_imp SET conciliado = 1 WHERE id = %1;").arg(taken), kCompany);
    });
    std::vector<Seen> atMessages;
    // Declared before it is assigned because the lambda needs the presenter it replaces, and that
    // is known only once setPresenter() returns. The capture by reference makes this work; no
    // message can come in between. Each message is still passed on, so the fixture goes on
    // recording it.
    ui::Presenter recorder;
    recorder = ui::setPresenter([&](const ui::Message& m) {
        atMessages.push_back(look());
        return recorder(m);
    });
    const int momentBefore = ui::Working::moment();

    // Within the moment: nothing shows.
    ui::Working::setMoment(600000);
    openScreen();
    f->btnconciliarClick();
    // Without this the loop could pass by having looked at nothing.
    ASSERT_GT(steps.size(), 5u);
    for (const Seen& s : steps) {
        EXPECT_FALSE(s.panel);
        EXPECT_FALSE(s.cursor);
    }
    EXPECT_EQ(f->lsaldo_ahorros->text(), QStringLiteral("TOTAL AHORROS: $150.00"));

    // Longer: the panel and the cursor at every step, but during the message.
    sql(QStringLiteral("DELETE FROM movbancos; DELETE FROM conciliacion_libros_uniformes;"), kSchool);
    // Undoes the first press in both databases, so that the second one finds the same four lines
    // pending and has the same work to do.
    sql(QStringLiteral("UPDATE ban_movbancos_imp SET conciliado = 0;"), kCompany);
    steps.clear();
    // With no delay the panel is due from the very first step.
    ui::Working::setMoment(0);
    f->btnlimpiarClick();
    takeMeanwhile = true;
    f->btnconciliarClick();
    // The three hooks are put back before anything is checked. They are global, and a failed
    // assertion would leave the test at once with hooks that point to its local variables.
    ui::Working::setMoment(momentBefore);
    ui::setPresenter(recorder);
    ui::Working::setObserver(observerBefore);

    // Of 150.00 only 50.00 is saved: the line of 100.00 was taken during the classification, so
    // the total must come from what was really written and not from what was classified.
    EXPECT_EQ(f->lsaldo_ahorros->text(), QStringLiteral("TOTAL AHORROS: $50.00"));
    ASSERT_GT(steps.size(), 5u);
    // The bar may stand still between two steps but not go back, so each value is compared with
    // the one before it. The last one is kept for the check that it ends full.
    int bar = 0;
    for (const Seen& s : steps) {
        EXPECT_TRUE(s.panel);
        EXPECT_TRUE(s.cursor);
        EXPECT_EQ(s.text, QStringLiteral("Conciliando los depósitos, espere..."));
        EXPECT_GE(s.bar, bar) << "the bar goes forward";
        bar = s.bar;
    }
    EXPECT_EQ(bar, 1000) << "and ends full";
    // The list was not emptied between the two presses, so this also proves that the first press
    // showed no message.
    ASSERT_EQ(atMessages.size(), 1u) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.last(
        QStringLiteral("1 depósito(s) ya habían sido conciliados en otra estación y no se guardaron de nuevo.")));
    EXPECT_FALSE(atMessages[0].panel);
    EXPECT_FALSE(atMessages[0].cursor);
    const Seen after = look();
    EXPECT_FALSE(after.panel);
    EXPECT_FALSE(after.cursor);
}

TEST_F(Reconciliation, FeeDepositsBecomeOneReceiptPerStudent)
{
    // Traced: 700.00 pays student 10's 600.00 and 100.00 of October; 650.25 pays student 11's
    // 500.00 and leaves 150.25; the 300.00 that comes last by its hour brings October to 400.00,
    // with 300.00 still owed.
    deposit(QStringLiteral("TST0000103"), QStringLiteral("700"), QStringLiteral("B1"));
    deposit(QStringLiteral("OLD10"), QStringLiteral("300"), QStringLiteral("B2"), QStringLiteral("09:05"));
    deposit(QStringLiteral("tst0000114"), QStringLiteral("650.25"),
            QStringLiteral("B3")); // the school compares without case
    deposit(QStringLiteral("TST0000125"), QStringLiteral("90"), QStringLiteral("B4")); // owes nothing
    openScreen();
    f->btnconciliarClick();
    EXPECT_EQ(f->lrecibos->text(), QStringLiteral("Recibos: 3")); // 10 through two references, 11
    messages.clear();
    f->btnguardar2Click();
    EXPECT_EQ(f->pager->currentIndex(), 1);
    EXPECT_TRUE(messages.texts().contains(
        QStringLiteral("El alumno con matricula 12 no tiene movimientos para aplicarles el saldo")));
    // Three receipts in the pending order (fecha, hora, concepto): 10's two
    // references each take a number; 11's deposit above its charge leaves a credit.
    EXPECT_EQ(
        databaseRows(
            kSchool,
            QStringLiteral("SELECT recibo, r_matricula, r_concepto, r_abono, r_idmov FROM recibos ORDER BY id_recibo")),
        (QStringList{"40|10|PAGO MENSUALIDAD SEPTIEMBRE|600.00|1", "40|10|ABONO MENSUALIDAD OCTUBRE|100.00|2",
                     "41|11|PAGO MENSUALIDAD SEPTIEMBRE|500.00|3", "42|10|ABONO MENSUALIDAD OCTUBRE|300.00|2"}));
    // Three receipts from 40 on. Student 12's group ends without a receipt and so must not use up
    // a number.
    EXPECT_EQ(folio(), 43);
    EXPECT_EQ(databaseRows(
                  kSchool,
                  QStringLiteral(
                      "SELECT idmov, aplicado, diferencia FROM movimientos_edocuenta WHERE idmov <= 3 ORDER BY idmov")),
              (QStringList{"1|600.00|0.00", "2|400.00|300.00", "3|500.00|0.00"}));
    // Each receipt line is also entered in the student's account, after the three charges that
    // were there before. The bank's reference takes the place of the concept id, and num_recibo
    // ties the entry to its receipt.
    EXPECT_EQ(databaseRows(
                  kSchool,
                  QStringLiteral("SELECT ec_idconcepto, ec_concepto, ec_abono, num_recibo FROM movimientos_edocuenta "
                                 "WHERE idmov > 3 ORDER BY idmov")),
              (QStringList{"B1|PAGO MENSUALIDAD SEPTIEMBRE|600.00|40", "B1|ABONO MENSUALIDAD OCTUBRE|100.00|40",
                           "B3|PAGO MENSUALIDAD SEPTIEMBRE|500.00|41", "B2|ABONO MENSUALIDAD OCTUBRE|300.00|42"}));
    // What exceeds the charges is kept as a credit under the receipt that brought it: 650.25 less
    // 500.00 is 150.25.
    EXPECT_EQ(
        databaseRows(
            kSchool,
            QStringLiteral(
                "SELECT matricula, recibo, saldo_cancelado, observaciones, status, ciclo_escolar FROM cancela_recibo")),
        QStringList{"11|41|150.25|Saldo a favor de depósito bancario|P|2026-2027"});
    // Unlike the campus deposits, these carry the student. B1 and B2 both belong to student 10,
    // who was found through two different references.
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT referencia, matricula FROM movbancos ORDER BY referencia")),
              (QStringList{"B1|10", "B2|10", "B3|11"}));
    // Nothing could be paid with student 12's 90.00, so the line stays pending in the bank's list
    // and can be applied once there is a charge.
    EXPECT_EQ(pendingInDb(), QStringList{"TST0000125"});
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_TRUE(printed[0].texts().contains(QStringLiteral("Recibo: 40")));
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("IMPRIMIR RECIBO")));
    EXPECT_TRUE(messages.last(QStringLiteral("Guardado con éxito")));
    // The receipts page shows the receipt saved last, which is the one of 300.00 for student 10
    // and not the one with the highest amount.
    EXPECT_EQ(f->lmatricula->text(), QStringLiteral("10"));
    EXPECT_EQ(f->lalumno->text(), QStringLiteral("LOPEZ PEREZ ANA"));
    EXPECT_EQ(f->ltotal->text(), QStringLiteral("300.00"));
    // A student without charges does not count as work left to do. A group whose save fails does,
    // and keeps the button enabled, as the failure tests check.
    EXPECT_FALSE(f->btnguardar2->isEnabled());
}

// Both workstations hold both deposits in their lists, so four saves are tried for two deposits.
// Whoever comes second must find the line taken and write nothing: no second receipt and no second
// payment on the charge.
TEST_F(Reconciliation, TwoWorkstationsApplyEachDepositOnce)
{
    const int a = deposit(QStringLiteral("TST0000103"), QStringLiteral("100"), QStringLiteral("W1"));
    const int b = deposit(QStringLiteral("TST0000114"), QStringLiteral("100"), QStringLiteral("W2"));
    // The group is built from the ids alone, so both threads can share the same read-only list
    // without touching the database for it.
    const auto group = [](int id, qint64 m, const QString& ref) {
        FeeGroup g;
        g.concepto = ref;
        g.matricula = m;
        LineToReconcile l;
        l.id = id;
        l.cuenta = kAccountTst;
        l.fecha = QDate(2026, 3, 5);
        l.abono = platform::Money::fromUnits(100);
        l.referencia = ref;
        l.concepto = ref;
        l.matricula = m;
        g.lines.push_back(l);
        return g;
    };
    const std::vector<FeeGroup> groups = {group(a, 10, QStringLiteral("TST0000103")),
                                          group(b, 11, QStringLiteral("TST0000114"))};
    // Each thread writes only to its own element and the results are read after the join, so no
    // lock is needed.
    std::vector<std::vector<FeeResult>> r(2);
    std::vector<std::thread> ts;
    for (int k = 0; k < 2; ++k)
        ts.emplace_back([&, k] {
            // Each thread makes its own connection, as two workstations would have. Sharing one
            // would put both saves into the same session, and they could not compete.
            db::Connection c(QStringLiteral("ws%1").arg(k), db::OnLostConnection::Report);
            c.setParams(TestServer::instance().params(kSchool));
            // The first thread takes the groups in the order 0, 1 and the second in the order 1,
            // 0. They therefore tend to meet with each holding what the other wants next, the
            // harder case.
            for (int i = 0; i < 2; ++i)
                r[size_t(k)].push_back(applyFeeDeposit(c, kCompany, groups[size_t(k == 0 ? i : 1 - i)],
                                                       QStringLiteral("2026-2027"), QDateTime::currentDateTime()));
        });
    for (auto& t : ts) t.join();
    int applied = 0;
    for (const auto& rs : r)
        for (const auto& x : rs) applied += x.state == FeeResult::State::Applied;
    // Two of the four attempts win. The checks below tell the same from the data: two different
    // receipts with one line each, and 100.00 applied twice.
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos")), 2);
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT COUNT(DISTINCT recibo), COUNT(*) FROM recibos")),
              QStringList{"2|2"});
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT SUM(aplicado) FROM movimientos_edocuenta WHERE idmov <= 3")),
              QStringList{"200.00"});
}

// The receipt lines of a fee deposit name exactly what AplicaSaldo applied to
// each charge (two spreads of one rule: the lines are written before the
// call), over undated and same-day charges, concept ids that sort as text, a
// credit, a cancelled charge and one partly paid.
TEST_F(Reconciliation, ReceiptLinesNameWhatAplicaSaldoApplied)
{
    // The expected order is by due date with the undated charge first, then by concept id as text,
    // so "10" comes before "9". The credit (owed -50.00) and the cancelled charge must be passed
    // over, although their dates are earlier than those of the others. "10" starts with 100.00
    // already applied, so it takes 150.00 at most.
    sql(QStringLiteral(
            "INSERT INTO alumnos (matricula, apellidop, nombres, status, referencia) VALUES (20, 'IGUAL', 'A', 'Activo', 'EQ20');"
            "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
            "fecha_aux_recargos, ec_cargo, aplicado, diferencia, status) VALUES "
            "(20, '9', 'NUEVE', '2026-2027', '2026-02-10', 300, 0, 300, '0'),"
            "(20, '10', 'DIEZ', '2026-2027', '2026-02-10', 250, 100, 150, '0'),"
            "(20, 'b', 'BE', '2026-2027', '2026-01-10', 80, 0, 80, '0'),"
            "(20, 'A', 'A', '2026-2027', '2026-01-10', 70, 0, 70, '0'),"
            "(20, '5', 'CREDITO', '2026-2027', '2026-01-01', 100, 150, -50, '0'),"
            "(20, '6', 'CANCELADO', '2026-2027', '2026-01-01', 500, 0, 500, 'C'),"
            "(20, '1', 'SIN FECHA', '2025-2026', NULL, 40, 0, 40, '0');"),
        kSchool);
    // Per charge: what its receipt lines paid and its aplicado (which started
    // at 100.00 for "10" and 150.00 for the credit "5", at 0.00 for the others).
    const auto linesAndBook = [] {
        // The left join keeps the charges that no receipt has touched, shown as 0. The condition
        // on ec_cargo leaves out the payment entries that each save adds to the same table.
        return databaseRows(
            kSchool,
            QStringLiteral("SELECT m.ec_idconcepto, IFNULL(SUM(r.r_abono), 0), m.aplicado FROM movimientos_edocuenta m "
                           "LEFT JOIN recibos r ON r.r_idmov = m.idmov WHERE m.ec_matricula = 20 AND m.ec_cargo <> 0 "
                           "GROUP BY m.idmov, m.ec_idconcepto, m.aplicado ORDER BY m.idmov"));
    };
    db::Connection c(QStringLiteral("igual"), db::OnLostConnection::Report);
    c.setParams(TestServer::instance().params(kSchool));
    // A cent, the undated charge exactly, across three charges, then more
    // than all that is left.
    const std::pair<const char*, QStringList> steps[] = {
        {"0.01",
         {"9|0.00|0.00", "10|0.00|100.00", "b|0.00|0.00", "A|0.00|0.00", "5|0.00|150.00", "6|0.00|0.00",
          "1|0.01|0.01"}},
        {"39.99",
         {"9|0.00|0.00", "10|0.00|100.00", "b|0.00|0.00", "A|0.00|0.00", "5|0.00|150.00", "6|0.00|0.00",
          "1|40.00|40.00"}},
        {"200.00",
         {"9|0.00|0.00", "10|50.00|150.00", "b|80.00|80.00", "A|70.00|70.00", "5|0.00|150.00", "6|0.00|0.00",
          "1|40.00|40.00"}},
        {"1000.00",
         {"9|300.00|300.00", "10|150.00|250.00", "b|80.00|80.00", "A|70.00|70.00", "5|0.00|150.00", "6|0.00|0.00",
          "1|40.00|40.00"}},
    };
    // The steps build on one another; nothing is reset between them. In the third, 200.00 pays
    // 70.00 and 80.00 of January and leaves 50.00 for "10", which goes from 100.00 to 150.00. In
    // the fourth, 100.00 completes "10" and 300.00 pays "9".
    for (const auto& [amountValue, expected] : steps) {
        SCOPED_TRACE(amountValue);
        FeeGroup g;
        g.concepto = QStringLiteral("EQ20");
        g.matricula = 20;
        LineToReconcile l;
        l.id = deposit(g.concepto, QString::fromLatin1(amountValue),
                       QStringLiteral("Q") + QString::fromLatin1(amountValue));
        l.cuenta = kAccountTst;
        l.fecha = QDate(2026, 3, 5);
        l.abono = *platform::Money::parse(QString::fromLatin1(amountValue));
        l.referencia = QStringLiteral("Q");
        l.concepto = g.concepto;
        l.matricula = 20;
        g.lines.push_back(l);
        EXPECT_EQ(int(applyFeeDeposit(c, kCompany, g, QStringLiteral("2026-2027"), QDateTime::currentDateTime()).state),
                  int(FeeResult::State::Applied));
        // For each charge the receipt lines and the applied amount must grow together. They are
        // worked out in two places, so a change to the order in only one of them shows up here.
        EXPECT_EQ(linesAndBook(), expected);
    }
    // The last deposit meets 400.00 still owed, so 600.00 of its 1,000.00 is left as the only
    // credit.
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT saldo_cancelado FROM cancela_recibo WHERE matricula = 20")),
              QStringList{"600.00"});
}

// The receipt number is taken and then the insert of the receipt line is refused by the trigger.
// Number, payment and bank line belong to one transaction, so all of it has to go back, and the
// counter must not keep a gap.
TEST_F(Reconciliation, FailureAfterTheNumberIsTakenWritesNothing)
{
    deposit(QStringLiteral("TST0000103"), QStringLiteral("100"), QStringLiteral("F1"));
    // SQLSTATE 45000 is the state for errors raised by the database's own code, and its text is
    // meant for people. That is why the message below shows it word for word.
    sql(QStringLiteral("CREATE TRIGGER falla_recibo BEFORE INSERT ON recibos FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada';"),
        kSchool);
    openScreen();
    f->btnconciliarClick();
    messages.clear();
    // The failure of one group must be reported in a message and not leave the click as an
    // exception.
    EXPECT_NO_THROW(f->btnguardar2Click());
    EXPECT_TRUE(messages.last(QStringLiteral("No se aplicaron estos depósitos; quedan pendientes:\n"
                                             "Referencia TST0000103 (matrícula 10): falla inyectada")))
        << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(f->btnguardar2->isEnabled());
    // A trigger is part of the schema and not of the data, so it is removed here by hand; left
    // behind, it would make the later tests fail.
    sql(QStringLiteral("DROP TRIGGER falla_recibo;"), kSchool);
    // The counter is back at 40, no deposit was recorded, and the account holds just its three
    // original charges.
    EXPECT_EQ(folio(), 40);
    EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos")), 0);
    EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movimientos_edocuenta")), 3);
    EXPECT_EQ(pendingInDb(), QStringList{"TST0000103"});
}

// A group whose save fails on a server error is named with the Spanish text
// of that error, never the server's own words.
TEST_F(Reconciliation, AGroupsServerErrorIsNamedInSpanish)
{
    deposit(QStringLiteral("TST0000114"), QStringLiteral("500"), QStringLiteral("Z3"), QStringLiteral("09:01"));
    // The server accepts this trigger although the table it names does not exist; the error comes
    // only when a receipt line is inserted. It is a genuine server error, unlike the raised one in
    // the test above, so its English text must be replaced.
    sql(QStringLiteral("CREATE TRIGGER falla_tabla BEFORE INSERT ON recibos FOR EACH ROW "
                       "INSERT INTO tabla_que_no_existe VALUES (1);"),
        kSchool);
    openScreen();
    f->btnconciliarClick();
    messages.clear();
    ASSERT_NO_THROW(f->btnguardar2Click());
    sql(QStringLiteral("DROP TRIGGER falla_tabla;"), kSchool);
    EXPECT_TRUE(messages.last(QStringLiteral("No se aplicaron estos depósitos; quedan pendientes:\n"
                                             "Referencia TST0000114 (matrícula 11): La base de datos de la unidad no "
                                             "está completa o no existe.")))
        << messages.texts().join('\n').toStdString();
}

// A group with nothing to apply (deposits of 0.00 or less) and a group whose
// save fails are left pending and named in the run's message; the other
// groups of the same click get their receipts, and a later click applies the
// failed group once it can be saved.
TEST_F(Reconciliation, AGroupThatCannotBeAppliedLeavesTheOthersApplied)
{
    // Both deposits have the same reference and so form one group, whose sum is 0.00 less 10.00.
    // The group is judged by its sum, which is the figure the message names.
    deposit(QStringLiteral("TST0000103"), QStringLiteral("0"), QStringLiteral("Z1"), QStringLiteral("09:00"));
    deposit(QStringLiteral("TST0000103"), QStringLiteral("-10"), QStringLiteral("Z2"), QStringLiteral("09:00"));
    deposit(QStringLiteral("TST0000114"), QStringLiteral("500"), QStringLiteral("Z3"), QStringLiteral("09:01"));
    deposit(QStringLiteral("OLD10"), QStringLiteral("300"), QStringLiteral("Z4"), QStringLiteral("09:02"));
    // The body of the trigger contains a semicolon, so the delimiter is changed for the script.
    // The trigger refuses only student 11, which leaves the other group of the same click able to
    // succeed.
    sql(QStringLiteral(
            "DELIMITER //\nCREATE TRIGGER falla_once BEFORE INSERT ON recibos FOR EACH ROW "
            "IF NEW.r_matricula = 11 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada'; END IF//"),
        kSchool);
    openScreen();
    f->btnconciliarClick();
    messages.clear();
    ASSERT_NO_THROW(f->btnguardar2Click());
    const QString zero =
        QStringLiteral("Referencia TST0000103 (matrícula 10): los depósitos suman $ %1; no hay importe que aplicar")
            .arg(platform::Money::fromCents(-1000).format());
    EXPECT_TRUE(messages.last(QStringLiteral("No se aplicaron estos depósitos; quedan pendientes:\n") + zero
                              + QStringLiteral("\nReferencia TST0000114 (matrícula 11): falla inyectada")))
        << messages.texts().join('\n').toStdString();
    // Student 11's group came before this one and failed, yet the receipt is number 40: the number
    // taken for the failed save went back with it.
    EXPECT_EQ(
        databaseRows(kSchool,
                     QStringLiteral("SELECT recibo, r_matricula, r_concepto, r_abono FROM recibos ORDER BY id_recibo")),
        QStringList{"40|10|ABONO MENSUALIDAD SEPTIEMBRE|300.00"});
    EXPECT_EQ(pendingInDb(), (QStringList{"TST0000103", "TST0000103", "TST0000114"}));
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT referencia FROM movbancos")), QStringList{"Z4"});
    // Two groups are still undone, so the user can press again without classifying anew.
    EXPECT_TRUE(f->btnguardar2->isEnabled());

    sql(QStringLiteral("DROP TRIGGER falla_once;"), kSchool);
    messages.clear();
    f->btnguardar2Click();
    // The second click takes up only what was left. Student 11 gets the next number, 41, and the
    // receipt of the first click is not written again.
    EXPECT_EQ(
        databaseRows(kSchool, QStringLiteral("SELECT recibo, r_matricula, r_abono FROM recibos ORDER BY id_recibo")),
        (QStringList{"40|10|300.00", "41|11|500.00"}));
    EXPECT_EQ(pendingInDb(), (QStringList{"TST0000103", "TST0000103"}));
    // The group without an amount is named again at each click, because its lines are still
    // pending.
    EXPECT_TRUE(messages.last(QStringLiteral("No se aplicaron estos depósitos; quedan pendientes:\n") + zero))
        << messages.texts().join('\n').toStdString();
    EXPECT_EQ(folio(), 42);
}

// Fee deposits applied in batches end exactly as applied one by one, whatever
// one group of a batch meets: each outcome, error, receipt number and row is
// the one it has alone, and a batch that fails leaves the others applied.
TEST_F(Reconciliation, BatchesEndAsOneByOne)
{
    // A fault is given as a script, run in the middle of the preparation, so that the same fault
    // can be set up twice: once for the batch and once for the groups on their own.
    struct Case {
        const char* name;
        const char* failure; // SQL that spoils one group, after its deposits exist ({C}: the line of student 20)
    };
    const Case cases[] = {
        {"nothing spoilt", ""},
        {"the receipt insert of student 11 fails",
         "DELIMITER //\nCREATE TRIGGER falla_lote BEFORE INSERT ON recibos FOR EACH ROW "
         "IF NEW.r_matricula = 11 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla inyectada'; END IF//"},
        {"the line of student 20 was taken by another workstation",
         "UPDATE brz_tst.ban_movbancos_imp SET conciliado = 1 WHERE id = {C};"},
        {"the token of student 21 was saved before",
         "INSERT INTO save_tokens (token, kind, document, saved_at) VALUES ('{T}', 'recibo_banco', 7, NOW());"},
    };
    // The same tokens in both runs of a case; student 21's is the fifth.
    std::vector<QString> tokens;
    // Made once and shared by both runs, because the saved tokens are among the rows compared. New
    // ones for each run would differ even if everything else agreed.
    for (int i = 0; i < 6; ++i) tokens.push_back(db::newSaveToken());
    const QString token21 = tokens[4];
    // Groups in this order: 10, 11, 10 again (a batch holds a student once),
    // 20, 21, 12 (owes nothing); in batches of three.
    const auto prepare = [&](const Case& k) {
        // A fresh start inside the test: both runs must begin with the same charges and with the
        // counter at 40, or their rows could not be compared.
        TearDown();
        SetUp();
        // Two more students who owe 400.00 each. Their deposits of 300.00 and 50.00 stay below
        // that, so the comparison also covers charges that are paid only in part.
        sql(QStringLiteral(
                "INSERT INTO alumnos (matricula, apellidop, nombres, status, referencia) VALUES "
                "(20, 'VEINTE', 'A', 'Activo', 'R20'), (21, 'VEINTIUNO', 'B', 'Activo', 'R21');"
                "INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
                "fecha_aux_recargos, ec_cargo, diferencia, status) VALUES "
                "(20, '2', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', '2026-01-10', 400, 400, '0'),"
                "(21, '2', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', '2026-01-10', 400, 400, '0');"),
            kSchool);
        const struct {
            const char* conceptCode;
            qint64 student;
            const char* credit;
            const char* ref;
        } details[] = {
            {"TST0000103", 10, "700", "B1"}, {"TST0000114", 11, "650.25", "B2"},
            {"OLD10", 10, "300", "B3"},      {"R20", 20, "300", "B4"},
            {"R21", 21, "50", "B5"},         {"TST0000125", 12, "90", "B6"},
        };
        std::vector<FeeGroup> groups;
        for (const auto& d : details) {
            FeeGroup g;
            g.concepto = QString::fromLatin1(d.conceptCode);
            g.matricula = d.student;
            // Read before the group is added, so the size of the list is the index of this group:
            // the fifth group, student 21's, takes tokens[4].
            g.token = tokens[groups.size()];
            LineToReconcile l;
            l.id = deposit(g.concepto, QString::fromLatin1(d.credit), QString::fromLatin1(d.ref));
            l.cuenta = kAccountTst;
            l.fecha = QDate(2026, 3, 5);
            l.abono = *platform::Money::parse(QString::fromLatin1(d.credit));
            l.referencia = QString::fromLatin1(d.ref);
            l.concepto = g.concepto;
            l.matricula = d.student;
            g.lines.push_back(l);
            groups.push_back(g);
        }
        // Comes after the deposits exist, since one of the scripts needs the id of student 20's
        // line. Without a fault the script is empty.
        sql(QString::fromUtf8(k.failure)
                .replace(QStringLiteral("{C}"), QString::number(groups[3].lines[0].id))
                .replace(QStringLiteral("{T}"), token21),
            kSchool);
        return groups;
    };
    // Puts everything a save can leave behind into one list of texts: what was returned, the rows
    // of each table, the counter and the lines still pending. Two runs are then equal exactly when
    // the lists are, and a difference shows the row it lies in.
    const auto state = [&](const std::vector<FeeOutput>& outputs) {
        QStringList out;
        for (const FeeOutput& s : outputs)
            out << QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                       .arg(int(s.result.state))
                       .arg(s.result.recibo)
                       .arg(s.result.total.plain(), s.result.aplicado.plain(), s.result.creditBalance.plain(), s.error);
        for (const char* t :
             {"SELECT recibo, r_matricula, r_idconcepto, r_concepto, r_abono, r_idmov FROM recibos ORDER BY id_recibo",
              // Keys a rolled-back batch used up are not given back: rows are compared in order, without them.
              "SELECT IF(ec_cargo <> 0, idmov, 0), ec_matricula, ec_idconcepto, ec_concepto, ec_abono, aplicado, "
              "diferencia, num_recibo FROM movimientos_edocuenta ORDER BY idmov",
              "SELECT referencia, concepto, abono, matricula, fecha_conciliacion FROM movbancos ORDER BY id",
              "SELECT matricula, recibo, saldo_cancelado FROM cancela_recibo ORDER BY id",
              "SELECT token, document FROM save_tokens ORDER BY token", "SELECT folio FROM docfolios"})
            out << databaseRows(kSchool, QString::fromLatin1(t));
        out << pendingInDb();
        // Removed after the rows are read, so that each run gets its own trigger from prepare()
        // and the next case starts without one.
        sql(QStringLiteral("DROP TRIGGER IF EXISTS falla_lote;"), kSchool);
        return out;
    };
    // A fixed time, because it is written to fecha_conciliacion and would otherwise differ between
    // the two runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<FeeGroup> groups = prepare(k);
        db::Connection c(QStringLiteral("lotes"), db::OnLostConnection::Report);
        c.setParams(TestServer::instance().params(kSchool));
        // The counter is shared by all connections and only grows, so the cost of a run is the
        // difference of two readings.
        const uint64_t s0 = db::Connection::statementsSent();
        const QStringList batched = state(applyFeeDeposits(c, kCompany, groups, QStringLiteral("2026-2027"), now, 3));
        // Read after state(), so whatever that sends is counted against the batch. This can only
        // make the comparison with the single saves stricter.
        const uint64_t batchedStatements = db::Connection::statementsSent() - s0;

        groups = prepare(k);
        const uint64_t s1 = db::Connection::statementsSent();
        std::vector<FeeOutput> alone(groups.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            // applyFeeDeposit() throws when it fails, while the batch call returns the error with
            // the group. The exception is turned into the same form here so that both can be
            // compared.
            try {
                alone[i].result = applyFeeDeposit(c, kCompany, groups[i], QStringLiteral("2026-2027"), now);
            } catch (const std::exception& e) {
                alone[i].error = QString::fromUtf8(e.what());
            }
        }
        const uint64_t singleStatements = db::Connection::statementsSent() - s1;
        const QStringList oneByOne = state(alone);
        EXPECT_EQ(batched, oneByOne);
        // Only the run without a fault says something about the cost. After a failure the groups
        // of a batch may be saved singly, which takes more statements.
        if (k.failure[0] == '\0') {
            // Both batches of three were written as batches.
            EXPECT_LT(batchedStatements + 8, singleStatements);
            EXPECT_EQ(alone[5].result.state, FeeResult::State::NoCharges);
            // Five of the six groups get a receipt, from 40 to 44, which leaves the counter at 45.
            EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT folio FROM docfolios")), QStringList{"45"});
        }
        if (QByteArray(k.failure).contains("falla_lote")) {
            // The bad deposit is named and left pending; the rest of its batch is applied.
            EXPECT_EQ(alone[1].error, QStringLiteral("falla inyectada"));
            // The tables now show the second run. Student 11's line stays because its save failed,
            // student 12's because there was nothing to pay.
            EXPECT_EQ(pendingInDb(), (QStringList{"TST0000114", "TST0000125"}));
            for (size_t i : {0, 2, 3, 4}) EXPECT_EQ(alone[i].result.state, FeeResult::State::Applied) << i;
        }
    }
}

// A batch whose connection is lost at its COMMIT or inside it: the outcome is
// looked up or the groups are applied again one by one, and every receipt is
// written once, also when the same groups are applied again.
// A batch of fee deposits waiting for a charge another workstation holds has
// taken no receipt numbers yet: a cashier's receipt is saved meanwhile under
// the next number, and the batch's receipts take the two after it.
// The month's surcharge run and fee deposits applied at the same moment, 60
// times each, alone and as a batch of two students (ANA of the run's first
// step, LUIS of its second). Every student ends one of two ways: the deposit
// paid the fee before the run began (no surcharge of it), or, once the run
// began, it paid the run's surcharge first and the rest to the fee; never a
// fee paid in full whose surcharge is then owed.
TEST_F(Reconciliation, FeeDepositsAndASurchargeRunAtOnceNeverLeaveAPaidFeeSurcharged)
{
    // Sets a surcharge of 10 per cent on the September fee, payable until the 10th; the run is
    // dated the 15th. It comes to 60.00 for student 10 and 50.00 for student 11. October has no
    // such rule and stays out of the picture.
    sql(QStringLiteral("UPDATE alumnos SET id_nivel = 1, ciclo_escolar = '2026-2027', tipo_insc = 'Inscripción';"
                       "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, precio, fecha_pago, "
                       "recargo, porc_recargo, dia, ciclo_actual) VALUES (2, 1, 600, '2026-01-05', 1, 10, '10', "
                       "'2026-2027');"),
        kSchool);
    // Stores a new deposit on each call and wraps it in a group. It is called before the two
    // threads start, as deposit() relies on being the only one that inserts.
    const auto fee = [this](qint64 m, int abono, const QString& reference) {
        FeeGroup g;
        g.concepto = m == 10 ? QStringLiteral("TST0000103") : QStringLiteral("TST0000114");
        g.matricula = m;
        LineToReconcile l;
        l.id = deposit(g.concepto, QString::number(abono), reference);
        l.cuenta = kAccountTst;
        l.fecha = QDate(2026, 3, 5);
        l.abono = platform::Money::fromUnits(abono);
        l.referencia = reference;
        l.concepto = g.concepto;
        l.matricula = m;
        g.lines.push_back(l);
        return g;
    };
    // The two connections are opened once and used for all the pairs, so that the time of
    // connecting does not decide who comes first.
    db::Connection workstations[2] = {{QStringLiteral("recargos"), db::OnLostConnection::Report},
                                      {QStringLiteral("conciliacion"), db::OnLostConnection::Report}};
    for (db::Connection& c : workstations) c.setParams(TestServer::instance().params(kSchool));
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "a batch of two students" : "one student alone");
        testsupport::PairFailures failures;
        int wrong = 0, before = 0;
        QString firstValue;
        for (int par = 0; par < 60; ++par) {
            // Takes back what the pair before wrote: surcharges, payments and receipts go, and the
            // three charges owe their full amounts again. recargo_corrida is cleared too, so that
            // the next run sees them as not yet handled.
            sql(QStringLiteral("DELETE FROM movimientos_edocuenta WHERE idmov > 3;"
                               "UPDATE movimientos_edocuenta SET aplicado = 0, diferencia = ec_cargo, "
                               "recargo_corrida = NULL;"
                               "DELETE FROM recargos; DELETE FROM recibos; DELETE FROM cancela_recibo;"),
                kSchool);
            std::vector<FeeGroup> groups;
            if (batch) groups.push_back(fee(10, 600, QStringLiteral("A%1").arg(par)));
            groups.push_back(fee(11, 500, QStringLiteral("L%1").arg(par)));
            billing::SurchargeRun run;
            std::vector<FeeResult> applied;
            // Runs the function in two threads, with i telling them apart. An empty text means
            // that the side had no error. A pair that failed is skipped here, since its figures
            // would mean nothing, and is counted for the check after the loop.
            if (!failures.add(testsupport::saveTwoAtOnce([&](int i, const std::function<void()>& start) {
                    db::Connection& c = workstations[i];
                    billing::SurchargeSteps steps;
                    // With one student per step the run handles students 10 and 11 separately. A
                    // deposit can then arrive between the two steps, which is the moment the test
                    // is after.
                    steps.studentsPerStep = 1;
                    // Called after all preparation, so that both sides begin their real work
                    // together.
                    start();
                    if (i == 0) {
                        run = billing::generateSurcharges(c, QStringLiteral("2026-2027"), QDate(2026, 3, 15),
                                                          QStringLiteral("caja"), steps);
                    } else if (batch) {
                        for (const FeeOutput& o : applyFeeDeposits(c, kCompany, groups, QStringLiteral("2026-2027"),
                                                                   QDateTime::currentDateTime()))
                            applied.push_back(o.result);
                    } else {
                        applied.push_back(applyFeeDeposit(c, kCompany, groups[0], QStringLiteral("2026-2027"),
                                                          QDateTime::currentDateTime()));
                    }
                    return QString();
                })))
                continue;
            bool fine = true;
            for (const FeeResult& r : applied) fine = fine && r.state == FeeResult::State::Applied;
            // Each student's surcharge and September fee as "surcharge owed|fee owed".
            const QStringList owed = databaseRows(
                kSchool,
                QStringLiteral("SELECT CONCAT_WS('|', IFNULL(SUM(CASE WHEN ec_idconcepto = '0' THEN "
                               "diferencia END), '-'), SUM(CASE WHEN ec_idconcepto = '2' THEN diferencia END)) "
                               "FROM movimientos_edocuenta WHERE ec_matricula IN (10, 11) AND ec_cargo <> 0 "
                               "GROUP BY ec_matricula ORDER BY ec_matricula"));
            // The first value is the surcharge still owed, with a dash if there was none. Student
            // 10 pays 600.00: before the run nothing is owed; after it 60.00 goes to the surcharge
            // and the fee is short by 60.00. Without a deposit of their own, student 10 owes 60.00
            // and 600.00. For student 11, 500.00 gives 50.00 in the same way.
            const QStringList ways10 = batch ? QStringList{"-|0.00", "0.00|60.00"} : QStringList{"60.00|600.00"};
            fine = fine && owed.size() == 2 && ways10.contains(owed.value(0))
                   && QStringList({"-|0.00", "0.00|50.00"}).contains(owed.value(1));
            // Both fees paid before the run began leave it nothing to surcharge.
            fine = fine
                   && run.state
                          == (owed == QStringList{"-|0.00", "-|0.00"} ? billing::SurchargeRun::State::NoSurcharges
                                                                      : billing::SurchargeRun::State::Generated);
            // Who comes first is left to chance and so is not checked. The count is recorded with
            // the test's results, where it tells whether both orders really occurred.
            before += owed.value(1) == QStringLiteral("-|0.00");
            if (!fine) {
                ++wrong;
                if (firstValue.isEmpty()) firstValue = QStringLiteral("pair %1: %2").arg(par).arg(owed.join(u','));
            }
        }
        EXPECT_EQ(failures.count, 0) << failures.first.toStdString();
        EXPECT_EQ(wrong, 0) << firstValue.toStdString();
        RecordProperty(batch ? "batches_before_the_run" : "deposits_before_the_run", before);
    }
}

// Three sessions play the parts: one holds student 11's charge, the batch waits for it, and the
// cashier saves meanwhile. If the batch took its numbers before locking the charges, it would hold
// the counter while it waits, and every cashier would have to wait along with it.
TEST_F(Reconciliation, ABatchTakesItsNumbersOnceItsChargesAreLocked)
{
    testsupport::SeeLockWaits lockWaits;
    const db::ConnectionParams params = TestServer::instance().params(kSchool);
    // A charge for student 12, who is not in the batch. The cashier then shares nothing with the
    // batch but the receipt counter, so a wait can have only one cause.
    sql(QStringLiteral(
            "INSERT INTO movimientos_edocuenta (idmov, ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, "
            "ec_fecha, fecha_aux_recargos, ec_cargo, diferencia, status) VALUES "
            "(4, 12, '2', 'MENSUALIDAD SEPTIEMBRE', '2026-2027', '2026-01-01', '2026-01-10', 800, 800, '0');"),
        kSchool);
    std::vector<FeeGroup> groups;
    const struct {
        const char* conceptCode;
        qint64 student;
        const char* credit;
        const char* ref;
    } details[] = {{"TST0000103", 10, "600", "B1"}, {"TST0000114", 11, "500", "B2"}};
    for (const auto& d : details) {
        FeeGroup g;
        g.concepto = QString::fromLatin1(d.conceptCode);
        g.matricula = d.student;
        LineToReconcile l;
        l.id = deposit(g.concepto, QString::fromLatin1(d.credit), QString::fromLatin1(d.ref));
        l.cuenta = kAccountTst;
        l.fecha = QDate(2026, 3, 5);
        l.abono = *platform::Money::parse(QString::fromLatin1(d.credit));
        l.referencia = QString::fromLatin1(d.ref);
        l.concepto = g.concepto;
        l.matricula = d.student;
        g.lines.push_back(l);
        groups.push_back(g);
    }
    // The first query opens the session at once. The batch's session number is needed before its
    // thread starts, because the wait is looked up by it.
    const auto connection = [&](const char* name) {
        auto c = std::make_unique<db::Connection>(QString::fromLatin1(name), db::OnLostConnection::Report);
        c->setParams(params);
        db::Query(*c).sql(QStringLiteral("SELECT 1")).open();
        return c;
    };
    auto x = connection("x"), lote = connection("lote"), cashier = connection("cajero");
    // One second is enough to tell. If the counter were held, the cashier would fail with an error
    // that is checked below, instead of waiting for a lock that is released only after this call.
    db::Query(*cashier).sql(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")).exec();
    x->begin();
    // Locks student 11's charge, the only one of the batch's charges held by somebody else, and
    // keeps it until the rollback.
    db::Query(*x).sql(QStringLiteral("SELECT idmov FROM movimientos_edocuenta WHERE idmov = 3 FOR UPDATE")).open();
    std::atomic<bool> fin{false};
    std::vector<FeeOutput> outputs;
    std::thread t([&] {
        outputs = applyFeeDeposits(*lote, kCompany, groups, QStringLiteral("2026-2027"), QDateTime::currentDateTime());
        fin = true;
    });
    // Returns once the server reports the batch as waiting for a lock, or gives up when the batch
    // has finished. The cashier must not start earlier, or the test would prove nothing about a
    // batch that waits.
    const bool wait = testsupport::waitsForLock(params, lote->serverThreadId(), [&] { return fin.load(); });
    billing::SavedReceipt g;
    QString error;
    // The error is kept for later, because the thread still has to be released and joined; leaving
    // here with it running would end the program.
    try {
        g = billing::saveReceipt(*cashier, {12,
                                            QStringLiteral("2026-2027"),
                                            QStringLiteral("REF"),
                                            billing::ChargeKind::Fee,
                                            {{QStringLiteral("2"), QStringLiteral("MENSUALIDAD SEPTIEMBRE"),
                                              platform::Money::fromUnits(800), platform::Money::fromUnits(800), 4}}});
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Has to come before the join: the batch is waiting for this very lock. The results of the
    // thread are read only after it has ended.
    x->rollback();
    t.join();
    EXPECT_TRUE(wait);
    EXPECT_EQ(error, QString());
    // The cashier gets 40 and the batch 41 and 42, although the batch began first. Numbers follow
    // the moment they are taken and not the start of the save.
    EXPECT_EQ(g.recibo, 40) << "the cashier took the counter while the batch waited for its charges";
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].error, QString());
    EXPECT_EQ(outputs[0].result.recibo, 41);
    EXPECT_EQ(outputs[1].result.recibo, 42);
    EXPECT_EQ(folio(), 43);
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT recibo, r_matricula, r_abono FROM recibos ORDER BY recibo")),
              (QStringList{"40|12|800.00", "41|10|600.00", "42|11|500.00"}));
}

// Each case cuts the connection at another point, and one may cut nothing. The outcome expected is
// the same for all: two receipts under the numbers 40 and 41. After an unclear COMMIT the save
// must find out what happened before it writes again.
TEST_F(Reconciliation, ABatchLostOnItsWayWritesEachReceiptOnce)
{
    // Stands between this connection and the server and can cut the line at a chosen packet. The
    // checks connect to the server directly, so a cut does not touch them.
    testsupport::TcpRelay relay(TestServer::instance().port());
    for (const testsupport::LostConnectionCase& k : testsupport::lostConnectionCases("INSERT INTO movbancos")) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        const std::vector<FeeGroup> groups = twoGroups();
        db::ConnectionParams p = TestServer::instance().params(kSchool);
        p.port = relay.port();
        db::Connection c(QStringLiteral("lote-perdido"), db::OnLostConnection::Rerun);
        c.setParams(p);
        // Armed only now, after the data is prepared, so that the cut falls within the batch.
        if (k.cut) relay.armCut(k.at, *k.cut);
        const std::vector<FeeOutput> r =
            applyFeeDeposits(c, kCompany, groups, QStringLiteral("2026-2027"), QDateTime::currentDateTime());
        // Makes sure that the planned cut really took place; otherwise the case would pass as an
        // ordinary save.
        EXPECT_EQ(relay.cutDone(), k.cut.has_value());
        ASSERT_EQ(r.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(r[i].error, QString());
            EXPECT_EQ(r[i].result.state, FeeResult::State::Applied) << i;
            EXPECT_EQ(r[i].result.recibo, 40 + int(i));
        }
        // The same groups once more, as if the user had pressed again. Each is recognised as saved
        // and returns the number it already has, so the caller can show the right receipt.
        const std::vector<FeeOutput> other =
            applyFeeDeposits(c, kCompany, groups, QStringLiteral("2026-2027"), QDateTime::currentDateTime());
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(other[i].result.state, FeeResult::State::AlreadySavedReceipt) << i;
            EXPECT_EQ(other[i].result.recibo, 40 + int(i));
        }
        EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT recibo, COUNT(*) FROM recibos GROUP BY recibo")),
                  (QStringList{"40|2", "41|1"}));
        EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos")), 2);
        // The amounts show best whether something was applied twice: student 10's 700.00 is 600.00
        // and 100.00, and a repeat would have raised the second charge.
        EXPECT_EQ(
            databaseRows(kSchool,
                         QStringLiteral("SELECT aplicado FROM movimientos_edocuenta WHERE idmov <= 3 ORDER BY idmov")),
            (QStringList{"600.00", "100.00", "500.00"}));
        // No number was lost to the attempt that was cut off.
        EXPECT_EQ(folio(), 42);
        EXPECT_EQ(pendingInDb(), QStringList{});
    }
}

// The concept correction ended once by the server as a deadlock's victim
// runs again whole: the line corrected once, one trail record.
TEST_F(Reconciliation, AConceptCorrectionEndedByADeadlockRunsAgainWhole)
{
    const int id = deposit(QStringLiteral("MCE73"), QStringLiteral("100"));
    // Starts with a value that means failure, so that a correction which never ran cannot pass for
    // one that did.
    bank::CorrectionResult r = bank::CorrectionResult::NotPending;
    {
        // Arranges for an UPDATE of the pending lines to be chosen as the victim of a deadlock.
        // The inner block ends its life before the results are read.
        testsupport::ForcedDeadlock deadlock(kCompany, QStringLiteral("ban_movbancos_imp"), QStringLiteral("UPDATE"));
        // Returns how many deadlocks the call met. Exactly one proves that the first attempt was
        // ended and that the second went through.
        EXPECT_EQ(deadlock.around([&] {
            r = bank::correctConcept(dm->CONEXION_COLEGIO, kCompany,
                                     {id, QStringLiteral("MCE37"), QStringLiteral("tecleado mal"),
                                      QStringLiteral("banco"), QDateTime(QDate(2026, 3, 6), QTime(10, 0))});
        }),
                  1)
            << "the save met one deadlock";
    }
    EXPECT_EQ(r, bank::CorrectionResult::Corrected);
    EXPECT_EQ(databaseRows(kCompany, QStringLiteral("SELECT concepto FROM ban_movbancos_imp WHERE id = %1").arg(id)),
              QStringList{"MCE37"});
    // The trail record and the corrected line stand or fall together. Had the first attempt left
    // its record, two would be here.
    EXPECT_EQ(
        databaseRows(kSchool, QStringLiteral("SELECT CONCAT(concepto_ant, '>', concepto_nuevo) FROM movbancos_ajuste")),
        QStringList{"MCE73>MCE37"});
}

// The concept correction whose answer is lost after the server applied it
// (the COMMIT's answer cut, or an error in its place), pressed again: the
// line corrected once, and its one trail record still names the concept the
// line held before the correction, never the new one twice.
TEST_F(Reconciliation, AConceptCorrectionPressedAgainKeepsTheTrailOfTheFirstConcept)
{
    int id = 0;
    // Sends the screen's own connection through a relay, so that the answer to its COMMIT can be
    // changed or withheld.
    testsupport::ThroughRelay school(dm->CONEXION_COLEGIO);
    const QString corrected = QStringLiteral("(corrected)");
    // One save described in parts for the helpers: how to set it up, how to press it, what it
    // leaves in the tables, and the answer the user must get in the end.
    const std::vector<testsupport::PressedSave> saves = {
        {"a concept correction",
         [&] {
             // Run again for each kind of answer, so the tables are emptied first. The id is held
             // outside because the press needs the line made here.
             sql(QStringLiteral("DELETE FROM movbancos_ajuste"), kSchool);
             sql(QStringLiteral("DELETE FROM ban_movbancos_imp"), kCompany);
             id = deposit(QStringLiteral("REF9"), QStringLiteral("100"));
         },
         [&] {
             // A database error is turned into the text the user would read, so that each outcome
             // of a press is a list of texts and can be compared.
             try {
                 const bank::CorrectionResult r =
                     bank::correctConcept(dm->CONEXION_COLEGIO, kCompany,
                                          {id, QStringLiteral("REF1"), QStringLiteral("tecleado mal"),
                                           QStringLiteral("banco"), QDateTime(QDate(2026, 3, 6), QTime(10, 0))});
                 return QStringList{r == bank::CorrectionResult::Corrected ? corrected : kLineAlreadyReconciled};
             } catch (const db::Error& e) {
                 return QStringList{db::userText(e)};
             }
         },
         [&] {
             // The line and its trail are read together. A second record, or one that names REF1
             // as the old concept, changes this list.
             return databaseRows(kCompany, QStringLiteral("SELECT concepto FROM ban_movbancos_imp"))
                    + databaseRows(kSchool, QStringLiteral("SELECT CONCAT_WS('>', concepto_ant, concepto_nuevo, "
                                                           "observacion) FROM movbancos_ajuste"));
         },
         {corrected}},
    };
    testsupport::expectStoredOnceUnderEveryCommitAnswer(school.relay, saves);
    testsupport::expectStoredOnceWhenAnswerLost(school.relay, saves);
    EXPECT_EQ(
        databaseRows(kSchool, QStringLiteral("SELECT CONCAT(concepto_ant, '>', concepto_nuevo) FROM movbancos_ajuste")),
        QStringList{"REF9>REF1"});
}

// A batch on a connection that died while idle: its transaction opens on a
// new session, whose COMMIT is then lost on the way while the server keeps
// that session (and its locks). The look-up ends that session, not the dead
// one, so it learns at once that nothing was saved, and the groups are
// applied one by one: each receipt written once.
TEST_F(Reconciliation, ABatchOnAConnectionThatDiedWhileIdleEndsItsOwnSessionAfterALostCommit)
{
    testsupport::TcpRelay relay(TestServer::instance().port());
    const std::vector<FeeGroup> groups = twoGroups();
    db::ConnectionParams p = TestServer::instance().params(kSchool);
    p.port = relay.port();
    db::Connection c(QStringLiteral("lote-dormido"), db::OnLostConnection::Rerun);
    c.setParams(p);
    // An earlier save's statements and its mark, on the session about to die.
    db::Query(c).sql(QStringLiteral("SELECT 1")).open();
    (void)db::sessionMark(c);
    const unsigned long asleep = c.serverThreadId();
    {
        // A second connection does the killing, since the first must not notice anything until the
        // batch uses it.
        db::Connection other(QStringLiteral("otra"), db::OnLostConnection::Report);
        other.setParams(TestServer::instance().params(kSchool));
        db::Query q(other);
        q.sql(QStringLiteral("KILL CONNECTION :id")).param(":id", qint64(asleep)).exec();
        // The server ends a killed session a little later and not at once. This waits up to 200
        // times 10 milliseconds for it to leave the process list, so that the batch surely meets a
        // dead connection.
        for (int i = 0; i < 200; ++i) {
            q.sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = :id"))
                .param(":id", qint64(asleep))
                .open();
            if (q.field("n").integer() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A session left holding the batch's rows is never waited for long.
    sql(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 2"), kSchool);
    struct Restore {
        ~Restore() { sql(QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 50"), kSchool); }
    } restore;
    // The COMMIT is lost and the client sees the line break, while the server's side stays open
    // with the transaction and its locks. Applying the groups again would then wait for those
    // locks unless that session is ended first.
    relay.armCut(testsupport::kCommitPacket, testsupport::TcpRelay::Cut::DropKeepServer);
    const std::vector<FeeOutput> r =
        applyFeeDeposits(c, kCompany, groups, QStringLiteral("2026-2027"), QDateTime::currentDateTime());
    EXPECT_TRUE(relay.cutDone());
    ASSERT_EQ(r.size(), 2u);
    // The numbers are still 40 and 41, which shows that the lost transaction was rolled back, its
    // numbers with it, before the groups were applied singly.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r[i].error, QString()) << i;
        EXPECT_EQ(r[i].result.state, FeeResult::State::Applied) << i;
        EXPECT_EQ(r[i].result.recibo, 40 + int(i));
    }
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT recibo, COUNT(*) FROM recibos GROUP BY recibo")),
              (QStringList{"40|2", "41|1"}));
    EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos")), 2);
    EXPECT_EQ(folio(), 42);
    EXPECT_EQ(pendingInDb(), QStringList{});
}

// The connection lost at the COMMIT or inside a group's save: "Guardar
// Recibos" tells the true outcome, a group not saved stays to do, and
// pressing it again writes each receipt once.
TEST_F(Reconciliation, ALostConnectionIsLookedUpAndEachReceiptIsWrittenOnce)
{
    testsupport::TcpRelay relay(TestServer::instance().port());
    // Points the shared connection back to the server on every way out of the test. It is
    // destroyed before the relay, so the connection is not left aimed at a port that no longer
    // answers.
    struct BackToServer {
        ~BackToServer() { dm->CONEXION_COLEGIO.setPort(TestServer::instance().port()); }
    } back;
    for (const testsupport::LostConnectionCase& k : testsupport::lostConnectionCases("INSERT INTO movbancos")) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        deposit(QStringLiteral("TST0000103"), QStringLiteral("700"), QStringLiteral("P1"));
        openScreen();
        // Done before the connection is moved to the relay, so that the cut can only fall into the
        // saving of the receipts.
        f->btnconciliarClick();
        dm->CONEXION_COLEGIO.setPort(relay.port());
        if (k.cut) relay.armCut(k.at, *k.cut);
        messages.clear();
        f->btnguardar2Click();
        EXPECT_EQ(relay.cutDone(), k.cut.has_value());
        // k.written says whether the server kept the save although the answer was lost. The
        // message must follow that fact: success if it was kept, "not saved" if it was not, and no
        // doubt left to the user.
        EXPECT_TRUE(messages.last(k.written ? QStringLiteral("Guardado con éxito") : kNotSaved))
            << messages.texts().join('\n').toStdString();
        EXPECT_EQ(f->btnguardar2->isEnabled(), !k.written);
        EXPECT_EQ(pendingInDb(), k.written ? QStringList{} : QStringList{"TST0000103"});
        // Pressed again in both situations. If the first press was not saved, this one writes the
        // receipt; if it was, it must add nothing, although the click is called directly and the
        // disabled button does not stop it.
        f->btnguardar2Click();
        EXPECT_FALSE(f->btnguardar2->isEnabled());
        EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT recibo, COUNT(*) FROM recibos GROUP BY recibo")),
                  QStringList{"40|2"});
        EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos")), 1);
        EXPECT_EQ(
            databaseRows(kSchool,
                         QStringLiteral("SELECT aplicado FROM movimientos_edocuenta WHERE idmov <= 2 ORDER BY idmov")),
            (QStringList{"600.00", "100.00"}));
        EXPECT_EQ(folio(), 41);
        // One print for two presses: a receipt is printed when it is known to be saved, and not a
        // second time.
        EXPECT_EQ(printed.size(), 1u);
        // The list survives SetUp(), so it is emptied for the next case.
        printed.clear();
    }
}

// The campus deposits of "Conciliar" under their token: a connection lost at
// the COMMIT or inside the save is looked up and told in Spanish, and
// classifying again after "Limpiar" saves each deposit once.
TEST_F(Reconciliation, ALostConnectionOnTheCampusDepositsIsLookedUp)
{
    testsupport::TcpRelay relay(TestServer::instance().port());
    struct BackToServer {
        ~BackToServer() { dm->CONEXION_COLEGIO.setPort(TestServer::instance().port()); }
    } back;
    const QString lostMessage = QStringLiteral("Se perdió la conexión con el servidor y los depósitos de ahorros no se "
                                               "guardaron. Pulse \"Limpiar\" y vuelva a conciliar.");
    for (const testsupport::LostConnectionCase& k : testsupport::lostConnectionCases("INSERT INTO movbancos")) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        sql(QStringLiteral("UPDATE configuracion_sistema SET ahorro = 'AH001';"), kSchool);
        deposit(QStringLiteral("AH001"), QStringLiteral("100"), QStringLiteral("A1"));
        deposit(QStringLiteral("VO001"), QStringLiteral("20"), QStringLiteral("V1"));
        openScreen();
        // Moved to the relay after the list is loaded, so the connection is cut while the campus
        // deposits are being saved.
        dm->CONEXION_COLEGIO.setPort(relay.port());
        if (k.cut) relay.armCut(k.at, *k.cut);
        messages.clear();
        f->btnconciliarClick();
        EXPECT_EQ(relay.cutDone(), k.cut.has_value());
        // A save that turns out to have been kept needs no message at all; only a lost one is
        // told, with the service by name.
        EXPECT_EQ(messages.texts(), k.written ? QStringList{} : QStringList{lostMessage});
        EXPECT_EQ(f->lsaldo_ahorros->text(), k.written ? QStringLiteral("TOTAL AHORROS: $100.00") : QString());
        // The services after the lost one wait for the next "Conciliar".
        EXPECT_EQ(f->lsaldo_votos->text(), k.written ? QStringLiteral("TOTAL VOTOS: $20.00") : QString());
        // The votes are pending too when the savings were lost: the run stops at the first service
        // it could not save.
        EXPECT_EQ(pendingInDb(), k.written ? QStringList{} : (QStringList{"AH001", "VO001"}));
        // Loads the list again, so the next press works from what the database holds now and not
        // from the lines of the failed attempt.
        f->btnlimpiarClick();
        messages.clear();
        f->btnconciliarClick();
        EXPECT_EQ(messages.texts(), QStringList{});
        EXPECT_EQ(pendingInDb(), QStringList{});
        EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT referencia FROM movbancos ORDER BY referencia")),
                  (QStringList{"A1", "V1"}));
        // One record for each service, whether it took one press or two. The log record therefore
        // belongs to the same transaction as the deposits.
        EXPECT_EQ(databaseRows(kSchool, QStringLiteral(
                                            "SELECT tipo_mov, COUNT(*) FROM log GROUP BY tipo_mov ORDER BY tipo_mov")),
                  (QStringList{"CONCILIAR AHORROS|1", "CONCILIAR VOTOS|1"}));
    }
}

// The road of a deposit through the screens: the statement file imported,
// "Conciliar", "Guardar Recibos", then the ledger, the printed receipts and
// the dashboard; a bank receipt cancelled on the cancellations screen then
// gives back exactly what it applied.
TEST_F(Reconciliation, TheRoadOfADepositThroughTheScreens)
{
    // Refreshes the dashboard by calling its timer's handler directly, so the test need not wait
    // for it, and returns four of its figures as one text.
    const auto board = [] {
        f_menu_principal->lblCiclo->setText(QStringLiteral("2026-2027"));
        f_menu_principal->Timer1Timer();
        const Tf_menu_principal* m = f_menu_principal;
        return QStringList{m->LSaldo->text(), m->LASaldo->text(), m->LSant->text(), m->LSaldoven->text()}.join('|');
    };
    // 600.00, 700.00 and 500.00 make the 1,800.00 owed, by two students.
    EXPECT_EQ(board(), QStringLiteral("1,800.00|2|10|1,800.00"));

    // The bank's file: two fee deposits and a commission.
    const QString path =
        dataFile(QStringLiteral("santander.txt"),
                 (santanderLine(kAccountTst, QStringLiteral("0915"), QLatin1Char('+'), QStringLiteral("100000"),
                                QStringLiteral("7001"), QStringLiteral("TST0000103"))
                  + "\r\n"
                  + santanderLine(kAccountTst, QStringLiteral("0930"), QLatin1Char('+'), QStringLiteral("65025"),
                                  QStringLiteral("7002"), QStringLiteral("TST0000114"))
                  + "\r\n"
                  + santanderLine(kAccountTst, QStringLiteral("1000"), QLatin1Char('-'), QStringLiteral("1500"),
                                  QStringLiteral("7003"), QStringLiteral("COMISION"))
                  + "\r\n")
                     .toLatin1());
    // The file made above holds amounts in cents, with the sign beside them: 100000 is 1,000.00,
    // 65025 is 650.25, and the commission carries a minus.
    TFormImportSantander* imp = FormImportSantander;
    imp->show();
    imp->CheckBox1->setChecked(true);
    imp->importFile(path); // the file the picker returns
    ASSERT_TRUE(imp->bguardar->isEnabled()) << messages.texts().join('\n').toStdString();
    imp->bguardarClick();
    imp->close();
    // The commission is money going out. It is stored with a deposit of 0.00 and already marked as
    // reconciled, so it does not appear among the lines to be placed.
    EXPECT_EQ(
        databaseRows(kCompany, QStringLiteral("SELECT concepto, abono, conciliado FROM ban_movbancos_imp ORDER BY id")),
        (QStringList{"TST0000103|1000.00|0", "TST0000114|650.25|0", "COMISION|0.00|1"}));

    openScreen();
    // The heading and the two deposits; the commission is not listed.
    ASSERT_EQ(f->GridMovto->rows(), 3);
    f->btnconciliarClick();
    EXPECT_EQ(f->lrecibos->text(), QStringLiteral("Recibos: 2"));
    messages.clear();
    f->btnguardar2Click();
    EXPECT_TRUE(messages.last(QStringLiteral("Guardado con éxito")));
    EXPECT_TRUE(messages.texts().contains(
        QStringLiteral("El depósito excede los cargos del alumno; quedan $ 150.25 como saldo a favor.")));
    // The ledger grid shows the last receipt's student, paid.
    QStringList ledger;
    // Row 0 is the heading. Only some of the columns are compared, among them the student, the
    // concept and the amounts.
    for (int r = 1; r < f->gridrecibos->rows(); ++r) {
        QStringList c;
        for (int col : {0, 2, 5, 6, 8, 9}) c << f->gridrecibos->cell(col, r);
        ledger << c.join('|');
    }
    EXPECT_EQ(ledger, (QStringList{"11|MENSUALIDAD SEPTIEMBRE|500.00|0.00|500.00|0.00",
                                   "11|PAGO MENSUALIDAD SEPTIEMBRE|0.00|500.00|0.00|0.00"}));
    // One document per receipt. The first shows both of its lines and their sum: 600.00 for
    // September and 400.00 towards October.
    ASSERT_EQ(printed.size(), 2u);
    for (const char* t : {"Recibo: 40", "PAGO MENSUALIDAD SEPTIEMBRE", "ABONO MENSUALIDAD OCTUBRE", "1,000.00"})
        EXPECT_TRUE(printed[0].texts().contains(QString::fromUtf8(t))) << t << "\n"
                                                                       << printed[0].texts().join('\n').toStdString();
    EXPECT_TRUE(printed[1].texts().contains(QStringLiteral("Recibo: 41")));
    // What is left is October's 700.00 less 400.00, owed by one student. Student 11 has paid and
    // no longer counts.
    EXPECT_EQ(board(), QStringLiteral("300.00|1|10|300.00"));
    EXPECT_TRUE(pendingInDb().isEmpty());
    f->close();

    // Student 10's bank receipt cancelled on the cancellations screen: the
    // charges owe again exactly what it paid, and its money is a credit.
    const QStringList before{"1|0.00|600.00", "2|0.00|700.00"};
    // The list of school years is kept in another database than the school's own; the
    // cancellations screen is used with this year present.
    sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2026-2027');"), QStringLiteral("aulario"));
    Tf_cancelaciones* c = f_cancelaciones;
    c->show();
    c->tmatricula->setText(QStringLiteral("10"));
    c->tmatriculaKeyPress();
    // The heading and student 10's only receipt, with both of its lines added up to 1,000.00.
    ASSERT_EQ(c->g2->rows(), 2);
    EXPECT_EQ(c->g2->cell(Tf_cancelaciones::kReceiptNumber, 1), QStringLiteral("40"));
    EXPECT_EQ(c->g2->cell(Tf_cancelaciones::kReceiptTotal, 1), QStringLiteral("1,000.00"));
    c->g2DblClickCell(1, 1);
    // The answers to the two questions asked before a receipt is cancelled, given in advance
    // because the click does not return until they are answered.
    messages.answers = {true, true};
    c->bcancelarClick();
    EXPECT_TRUE(messages.last(QStringLiteral("Cancelado con éxito")));
    c->hide();
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT idmov, aplicado, diferencia FROM movimientos_edocuenta "
                                                   "WHERE idmov <= 2 ORDER BY idmov")),
              before);
    // The cancelled 1,000.00 is kept as a credit of student 10. The earlier 150.25 of student 11
    // is not touched.
    EXPECT_EQ(databaseRows(
                  kSchool,
                  QStringLiteral("SELECT matricula, recibo, saldo_cancelado, status FROM cancela_recibo ORDER BY id")),
              (QStringList{"11|41|150.25|P", "10|40|1000.00|P"}));
    // The 300.00 still owed and the 1,000.00 given back make 1,300.00. The credit is not deducted
    // from it.
    EXPECT_EQ(board(), QStringLiteral("1,300.00|1|10|1,300.00"));
}

// Follows a single line through refusals, two corrections, an abandoned search and a late attempt.
// Each step relies on the state the one before left, so their order cannot be changed freely.
TEST_F(Reconciliation, ConceptCorrection)
{
    const int id = deposit(QStringLiteral("TST000010"), QStringLiteral("700"), QStringLiteral("C1"));
    openScreen();
    // The whole correction as a user does it: double click on the concept, fill in the panel,
    // confirm. The panel is opened anew each time because a successful correction closes it.
    const auto fixes = [&](const QString& feeConcept, const QString& notes, const QString& code) {
        f->GridMovto->setRow(1);
        f->GridMovtoDblClickCell(TF_Conciliacion::kChargeConcept, 1);
        f->CurvyEdit1->setText(feeConcept);
        f->CurvyMemo1->setPlainText(notes);
        f->CurvyEdit2->setText(code);
        f->btnValidarClick();
    };
    // Refusals first.
    sql(QStringLiteral("UPDATE permisos SET bancos = '0';"), QStringLiteral("kvr"));
    f->GridMovto->setRow(1);
    f->GridMovtoDblClickCell(TF_Conciliacion::kChargeConcept, 1);
    EXPECT_TRUE(messages.last(QStringLiteral("No Tienes Permiso")));
    EXPECT_TRUE(f->CurvyPanel1->isHidden());
    sql(QStringLiteral("UPDATE permisos SET bancos = '1';"), QStringLiteral("kvr"));
    f->GridMovtoDblClickCell(TF_Conciliacion::kChargeConcept, 1);
    EXPECT_FALSE(f->CurvyPanel1->isHidden());
    EXPECT_EQ(f->CurvyEdit1->text(), QStringLiteral("TST000010"));
    // An empty password and a wrong one are told apart in the message, but neither may write
    // anything; the empty trail below covers both.
    fixes(QStringLiteral("TST0000103"), QStringLiteral("primera"), QString());
    EXPECT_TRUE(messages.last(QStringLiteral("Escriba Contraseña")));
    fixes(QStringLiteral("TST0000103"), QStringLiteral("primera"), QStringLiteral("mala"));
    EXPECT_TRUE(messages.last(QStringLiteral("No tienes permiso")));
    EXPECT_EQ(intValue(kSchool, QStringLiteral("SELECT COUNT(*) FROM movbancos_ajuste")), 0);

    fixes(QStringLiteral("TST0000103"), QStringLiteral("primera"), QStringLiteral("clave"));
    EXPECT_TRUE(f->CurvyPanel1->isHidden());
    // The grid shows the new concept without loading the list again, so the line keeps its place
    // on the screen.
    EXPECT_EQ(f->GridMovto->cell(TF_Conciliacion::kChargeConcept, 1), QStringLiteral("TST0000103"));
    EXPECT_EQ(databaseRows(kCompany, QStringLiteral("SELECT concepto FROM ban_movbancos_imp")),
              QStringList{"TST0000103"});
    // The first correction creates the trail record: who made it is filled in, who changed it
    // later is still null.
    EXPECT_EQ(
        databaseRows(kSchool, QStringLiteral("SELECT id_ban_brz, cuenta, concepto_ant, concepto_nuevo, observacion, "
                                             "registro_usuario, modifico_usuario IS NULL FROM movbancos_ajuste")),
        QStringList{QStringLiteral("%1|%2|TST000010|TST0000103|primera|banco|1").arg(id).arg(kAccountTst)});
    // A second correction does not add a record but changes the one there is. The old concept
    // moves on to the one just replaced, the remarks are joined, and the very first concept is
    // kept at the end of the remark, where it would otherwise be lost.
    fixes(QStringLiteral("TST0000114"), QStringLiteral("segunda"), QStringLiteral("clave"));
    const QStringList r = databaseRows(
        kSchool, QStringLiteral("SELECT concepto_ant, concepto_nuevo, observacion, modifico_usuario, "
                                "fecha_m IS NOT NULL, (SELECT COUNT(*) FROM movbancos_ajuste) FROM movbancos_ajuste"));
    // Stops here if the number of rows is wrong, because the next line reads the first of them.
    ASSERT_EQ(r.size(), 1);
    const QStringList c = r[0].split(QLatin1Char('|'));
    EXPECT_EQ(c[0], QStringLiteral("TST0000103"));
    EXPECT_EQ(c[1], QStringLiteral("TST0000114"));
    // Only the beginning and the end of the remark are compared; what stands between the two is
    // left open.
    EXPECT_TRUE(c[2].startsWith(QStringLiteral("primera "))) << c[2].toStdString();
    EXPECT_TRUE(c[2].endsWith(QStringLiteral(" segunda TST000010"))) << c[2].toStdString();
    EXPECT_EQ(c[3], QStringLiteral("banco"));
    EXPECT_EQ(c[5], QStringLiteral("1"));

    // A search left without a choice proposes nothing.
    testsupport::ModalScript modals;
    modals.on(QStringLiteral("f_busqueda_alumnos"), [](QDialog&) {
        f_busqueda_alumnos->bsalirClick();
        return int(QDialog::Rejected);
    });
    f->GridMovtoDblClickCell(TF_Conciliacion::kChargeConcept, 1);
    f->CurvyEdit1->setText(QStringLiteral("ESCRITO"));
    f->AdvSmoothButton1Click();
    EXPECT_FALSE(f->CurvyPanel2->isHidden());
    // Choosing books leads to the search for a student, which the script above leaves. Both panels
    // close, and the concept typed by hand must survive, since no reference was chosen to replace
    // it.
    f->rblibros->setChecked(true);
    f->rblibrosClick();
    EXPECT_TRUE(f->CurvyPanel1->isHidden());
    EXPECT_TRUE(f->CurvyPanel2->isHidden());
    EXPECT_EQ(f->CurvyEdit1->text(), QStringLiteral("ESCRITO"));

    // A line reconciled meanwhile (another workstation) is not corrected.
    sql(QStringLiteral("UPDATE ban_movbancos_imp SET conciliado = 1;"), kCompany);
    fixes(QStringLiteral("OTRO"), QStringLiteral("tercera"), QStringLiteral("clave"));
    EXPECT_TRUE(messages.last(kLineAlreadyReconciled));
    EXPECT_EQ(databaseRows(kCompany, QStringLiteral("SELECT concepto FROM ban_movbancos_imp")),
              QStringList{"TST0000114"});
    EXPECT_EQ(databaseRows(kSchool, QStringLiteral("SELECT concepto_nuevo FROM movbancos_ajuste")),
              QStringList{"TST0000114"});
}

// The correction typed as a person does: the concept, Tab, the remark, Tab,
// the password, Tab to "Validar"; Tab never reaches "X" before the fields.
TEST_F(Reconciliation, ConceptCorrectionByKeyboard)
{
    const int id = deposit(QStringLiteral("TST000010"), QStringLiteral("700"), QStringLiteral("C1"));
    openScreen();
    f->GridMovto->setRow(1);
    f->GridMovtoDblClickCell(TF_Conciliacion::kChargeConcept, 1);
    ASSERT_FALSE(f->CurvyPanel1->isHidden());
    QCoreApplication::processEvents(); // the Tab order of the panel just shown
    // Sends the press and the release to whatever widget holds the focus within the form. It is
    // looked up at each key because Tab moves it, and it does not depend on the form being the
    // active window.
    const auto pressedKey = [&](int key, const QString& content = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* focus = f->focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, m, content), release(QEvent::KeyRelease, key, m, content);
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    };
    const auto write = [&](const QString& t) {
        // Only the text of the event counts for typing, so each character can be sent with the
        // same unknown key code.
        for (QChar ch : t) pressedKey(Qt::Key_unknown, QString(ch));
    };
    const auto focus = [&] { return f->focusWidget() ? f->focusWidget()->objectName() : QString(); };
    EXPECT_EQ(focus(), QStringLiteral("CurvyEdit1"));
    // The field already holds the old concept. Selected as a whole, it is replaced by the first
    // character typed.
    f->CurvyEdit1->selectAll();
    // Typed in small letters and stored in capitals, as the last check shows. The remark keeps the
    // letters as typed.
    write(QStringLiteral("tst0000103"));
    pressedKey(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(focus(), QStringLiteral("CurvyMemo1"));
    write(QStringLiteral("deposito mal escrito"));
    // In a field of several lines Tab would normally be entered as text. Here it must move on, and
    // the check of the remark below proves that no tab was left in it.
    pressedKey(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(focus(), QStringLiteral("CurvyEdit2"));
    write(QStringLiteral("clave"));
    pressedKey(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(focus(), QStringLiteral("btnvalidar"));
    EXPECT_FALSE(f->CurvyPanel1->isHidden()) << "nothing typed was lost";
    EXPECT_EQ(f->CurvyMemo1->toPlainText(), QStringLiteral("deposito mal escrito"));
    pressedKey(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(focus(), QStringLiteral("BitBtn1")) << "the close button comes last";
    // Goes back from the close button to the confirming one and presses it with the space bar, so
    // the mouse is not needed at any point.
    pressedKey(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    pressedKey(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(f->CurvyPanel1->isHidden());
    EXPECT_EQ(databaseRows(
                  kSchool,
                  QStringLiteral("SELECT id_ban_brz, concepto_ant, concepto_nuevo, observacion FROM movbancos_ajuste")),
              QStringList{QStringLiteral("%1|TST000010|TST0000103|deposito mal escrito").arg(id)});
}

// A long pending list comes a page at a time by key, pinned to the lines stored
// when it was shown; pages scrolled far out lose their cells and come back by
// key with the same lines. "Conciliar" takes every line of the list, not only
// those fetched; its lines stay in place and red wherever their page is fetched
// again, and "Limpiar" lists what is still pending, a new import included.
TEST_F(Reconciliation, ALongPendingListComesByPagesAndConciliarTakesEveryLine)
{
    // The stored reference is padded again, while the generated lines carry the bare one.
    sql(QStringLiteral("UPDATE configuracion_sistema SET ahorro = 'AH001               ';"), kSchool);
    // Many lines share date and time, and many their concept too: the order's ties go to the id.
    sql(QStringLiteral(
            "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, abono, referencia, concepto, conciliado, "
            "clave_importacion) SELECT '%1', DATE '2026-03-01' + INTERVAL (seq DIV 40) DAY, "
            "CONCAT('0', seq % 3, ':00'), seq, CONCAT('R', seq), IF(seq % 50 = 0, 'AH001', IF(seq % 9 = 0, "
            "'TST0000103', IF(seq % 2 = 0, 'NADA', CONCAT('x', seq % 13)))), 0, CONCAT('g', seq) "
            "FROM seq_1_to_1000;"
            "INSERT INTO ban_movbancos_imp (cuenta, fecha, abono, concepto, conciliado, clave_importacion) VALUES "
            "('%2', '2026-03-01', 5, 'OTRA', 0, 'o1'), ('%1', '2026-03-01', 5, 'HECHA', 1, 'h1');")
            .arg(kAccountTst, kSecondAccount),
        kCompany);
    // Reads the list straight from the database in the order the screen must use. The id comes
    // last to settle ties; without it two lines could change places between one page and the next.
    const auto ids = [](const QString& where) {
        return databaseRows(kCompany,
                            QStringLiteral("SELECT id, concepto FROM ban_movbancos_imp WHERE cuenta = '%1' AND "
                                           "conciliado = 0 %2 ORDER BY fecha, hora, concepto, id")
                                .arg(kAccountTst, where));
    };
    // Exactly 1,000: the line of the second account and the one already reconciled must not be
    // among them.
    const QStringList whole = ids(QString());
    ASSERT_EQ(whole.size(), 1000);
    ui::Grid& g = *f->GridMovto;
    const auto line = [&g](int r) {
        return g.cell(TF_Conciliacion::kMovementNo, r) + QLatin1Char('|') + g.cell(TF_Conciliacion::kChargeConcept, r);
    };
    const auto isRed = [&g](int r) { return bank::cellBackground(&g, 0, r) == QColor(Qt::red); };
    // Each scroll to the end fetches another page, and GridPages::of() returns null once there is
    // none left. The limit of 200 keeps a list that does not end from hanging the test.
    const auto scrollToEnd = [&g] {
        for (int i = 0; i < 200 && ui::GridPages::of(g); ++i) {
            g.scrollToBottom();
            QCoreApplication::processEvents();
        }
    };

    // Set before the form is shown, as the first page is fetched then. The 1,000 lines make 25
    // pages of 40.
    f->linesPerPage = 40;
    openScreen();
    ASSERT_NE(ui::GridPages::of(g), nullptr) << "the first screen only";
    EXPECT_LT(g.rows() - 1, 1000);
    EXPECT_EQ(line(1), whole[0]);
    // The page with the current row is kept when others are let go. Row 3 keeps the first page
    // filled for the checks below.
    g.setRow(3);
    // Imported after the showing, first in the order: not part of this list.
    sql(QStringLiteral("INSERT INTO ban_movbancos_imp (cuenta, fecha, abono, concepto, conciliado, clave_importacion) "
                       "VALUES ('%1', '2026-01-01', 9, 'NUEVA', 0, 'n1');")
            .arg(kAccountTst),
        kCompany);

    scrollToEnd();
    ASSERT_EQ(g.rows() - 1, 1000);
    EXPECT_EQ(line(1000), whole[999]);
    EXPECT_EQ(line(3), whole[2]) << "the current row keeps its cells";
    EXPECT_EQ(g.cell(TF_Conciliacion::kMovementNo, 200), "") << "a page scrolled far out holds no cells";
    // The model counts from 0 without the heading while the grid's rows start at 1, so grid row 81
    // is index 80. Rows 81 to 120 are the third page.
    g.scrollTo(g.model()->index(81 - 1, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    for (int r = 81; r <= 120; ++r) ASSERT_EQ(line(r), whole[r - 1]) << r;
    // Row 321 lies six pages further on and is empty again: only the pages near the view are held,
    // so a long list does not fill the memory.
    EXPECT_EQ(g.cell(TF_Conciliacion::kMovementNo, 81 + 40 * 6), "") << "the window stays bounded";

    f->btnconciliarClick();
    // The work is done on the whole list read from the database. Taking it from the grid would
    // miss the pages that are not held at this moment.
    ASSERT_EQ(f->pending().size(), 1000u) << "every line of the list, fetched or not";
    EXPECT_EQ(f->lahorros->text(), QStringLiteral("Ahorros: 20"));
    // Every fiftieth line is a savings deposit whose amount is its own number: 50, 100 and so on
    // up to 1,000, twenty in all, which add up to 10,500.00.
    EXPECT_EQ(f->lsaldo_ahorros->text(), QStringLiteral("TOTAL AHORROS: $10,500.00"));
    EXPECT_EQ(ids(QStringLiteral("AND concepto = 'AH001'")), QStringList()) << "the savings were saved";
    // The lines that must turn red: the savings, which are saved, and the fee deposits, which are
    // only assigned to a receipt so far and are still pending in the database.
    const auto taken = [](const QString& row) {
        return row.endsWith(QLatin1String("|AH001")) || row.endsWith(QLatin1String("|TST0000103"));
    };
    // The rows the grid holds turn red at once (the current row's page and the one in view).
    for (int r = 1; r <= 120; r += r == 40 ? 41 : 1) {
        ASSERT_EQ(line(r), whole[r - 1]) << r;
        EXPECT_EQ(isRed(r), taken(whole[r - 1])) << r;
    }
    // A page out of the window, fetched again after "Conciliar": its lines in place, the saved ones too.
    g.scrollTo(g.model()->index(401 - 1, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    int redRows = 0;
    for (int r = 401; r <= 440; ++r) {
        ASSERT_EQ(line(r), whole[r - 1]) << r;
        EXPECT_EQ(isRed(r), taken(whole[r - 1])) << r;
        redRows += isRed(r);
    }
    // Guards against a page where no line was taken, on which the comparison of colours would
    // prove little.
    EXPECT_GT(redRows, 2);

    // Reloaded: what is still pending, the new import included, walked through the pages.
    f->btnlimpiarClick();
    const QStringList now = ids(QString());
    // Twenty savings lines are gone and the new import has come in, which makes 981. The fee
    // deposits are still here because no receipt was saved.
    ASSERT_EQ(now.size(), 1000 - 20 + 1);
    EXPECT_EQ(now[0].section(QLatin1Char('|'), 1), "NUEVA");
    ui::GridPages* feed = ui::GridPages::keyed(g);
    ASSERT_NE(feed, nullptr);
    QStringList walked;
    // Goes through the pages from the database and not through the grid's cells, so it sees all
    // the lines without scrolling.
    feed->walk([&walked](int, const ui::FetchedRow& f) {
        walked << f.cells[TF_Conciliacion::kMovementNo] + QLatin1Char('|') + f.cells[TF_Conciliacion::kChargeConcept];
    });
    EXPECT_EQ(walked, now);
}

// Another workstation changes the pending lines while the list is open,
// scrolled to its end with the current row on the first page: scrolled back,
// the page fetched again shows them as they now are, and scrolled through, the
// list is every line still pending of those stored when it was shown, none
// lost, shown twice or blank.
TEST_F(Reconciliation, PendingLinesChangedWhileTheListIsOpenAreShownAsTheyNowAre)
{
    struct Case {
        const char* name;
        int shownLine;      // the line of the list as shown that the change is about
        const char* change; // %1 its id, %2 its date, %3 its time
        int round;          // the grid row scrolled back to
    };
    // With 40 lines to a page, the fourth holds grid rows 121 to 160. The line numbers count from
    // 0, so 159 is grid row 160, the last of that page; deleting it removes the very line the next
    // page was continued from. ZZZ sorts after the other concepts, which moves its line back
    // within the same date and time.
    const Case cases[] = {
        {"a line reconciled elsewhere inside a released page", 140,
         "UPDATE ban_movbancos_imp SET conciliado = 1 WHERE id = %1", 121},
        {"the line that ends a released page deleted", 159, "DELETE FROM ban_movbancos_imp WHERE id = %1", 150},
        {"a concept corrected: its line moves on in the order", 130,
         "UPDATE ban_movbancos_imp SET concepto = 'ZZZ' WHERE id = %1", 121},
        {"a line given back to pending inside a released page", 140,
         "UPDATE ban_movbancos_imp SET conciliado = 0, fecha = '%2', hora = '%3' WHERE clave_importacion = 'h1'", 121},
    };
    // Returns the date and time as well, which the last case needs to place its line right beside
    // the one it is about.
    const auto pending = [] {
        return databaseRows(
            kCompany, QStringLiteral("SELECT id, concepto, fecha, hora FROM ban_movbancos_imp WHERE cuenta = '%1' "
                                     "AND conciliado = 0 ORDER BY fecha, hora, concepto, id")
                          .arg(kAccountTst));
    };
    // The same lines cut down to id and concept, the form in which line() gives a row of the grid.
    const auto list = [&pending] {
        QStringList out;
        for (const QString& l : pending()) out << l.section(QLatin1Char('|'), 0, 1);
        return out;
    };
    ui::Grid& g = *f->GridMovto;
    const auto line = [&g](int r) {
        return g.cell(TF_Conciliacion::kMovementNo, r) + QLatin1Char('|') + g.cell(TF_Conciliacion::kChargeConcept, r);
    };
    const auto walk = [&] { return testsupport::walkPagedGrid(g, TF_Conciliacion::kMovementNo, 0, line); };
    f->linesPerPage = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 600 new lines. The one called HECHA is already reconciled, so it
        // is missing from the list until the last case gives it back.
        sql(QStringLiteral(
                "DELETE FROM ban_movbancos_imp;"
                "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, abono, referencia, concepto, conciliado, "
                "clave_importacion) SELECT '%1', DATE '2026-03-01' + INTERVAL (seq DIV 40) DAY, "
                "CONCAT('0', seq % 3, ':00'), seq, CONCAT('R', seq), CONCAT('x', seq % 13), 0, CONCAT('g', seq) "
                "FROM seq_1_to_600;"
                "INSERT INTO ban_movbancos_imp (cuenta, fecha, hora, abono, concepto, conciliado, clave_importacion) "
                "VALUES ('%1', '2026-01-01', '00:00', 5, 'HECHA', 1, 'h1');")
                .arg(kAccountTst),
            kCompany);
        const QStringList before = pending();
        if (f->isVisible())
            f->btnlimpiarClick(); // the load again
        else
            openScreen();
        // Keeps the current row on the first page, away from the page that is changed; otherwise
        // that page might not be let go.
        g.setRow(3);
        for (int i = 0; i < 200 && ui::GridPages::of(g); ++i) {
            g.scrollToBottom();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(g.rows() - 1, before.size());
        // If the page were still held, scrolling back would show the old cells and the case would
        // test nothing.
        ASSERT_EQ(g.cell(TF_Conciliacion::kMovementNo, c.round), "") << "the page scrolled back to was let go";

        const QStringList l = before[c.shownLine].split(QLatin1Char('|'));
        // The marks are replaced only in the scripts that have them: the first three use the id
        // alone, the last one the date and time.
        sql(QString::fromLatin1(c.change)
                .replace(QLatin1String("%1"), l[0])
                .replace(QLatin1String("%2"), l[2])
                .replace(QLatin1String("%3"), l[3]),
            kCompany);
        const QStringList now = list();
        ASSERT_NE(now, before);

        g.scrollTo(g.model()->index(c.round - 1, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        // Finds the first and last rows in view from their position on the screen; rowAt() counts
        // from 0 below the heading, hence the fixed rows added.
        const int above = g.rowAt(0) + g.fixedRows();
        const int below = g.rowAt(g.viewport()->height() - 1) + g.fixedRows();
        ASSERT_GT(below, above);
        // The lines may have shifted by one since the list was shown, so the place of the top row
        // is looked up in the new order. From there on the rows must follow it without a gap.
        const qsizetype en = now.indexOf(line(above));
        ASSERT_GE(en, 0) << line(above).toStdString();
        for (int r = above; r <= below; ++r) ASSERT_EQ(line(r), now.value(en + r - above)) << r;

        // Scrolls through the whole list and collects it. The size is compared first, then each
        // row, so a line that is lost, repeated or blank is found where it occurs.
        const QStringList walkedRows = walk();
        ASSERT_EQ(walkedRows.size(), now.size());
        for (qsizetype i = 0; i < now.size(); ++i) ASSERT_EQ(walkedRows[i], now[i]) << "row " << i + 1;
        EXPECT_EQ(ui::GridPages::of(g), nullptr);
        ASSERT_NE(ui::GridPages::keyed(g), nullptr);
        // The pages of the window and one more for the current row are all that may be held, even
        // after a walk through all 600 lines.
        EXPECT_LE(ui::GridPages::keyed(g)->heldPages(), ui::GridPages::kWindow + 1);
    }
}

} // namespace
