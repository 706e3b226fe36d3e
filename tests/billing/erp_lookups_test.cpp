// The ERP look-ups on a real Firebird file: the routines found and not, the
// key search dialog, the stock screen and its printed list, read-only access.
#include "billing/dmm.h"
#include "billing/erp_lookups.h"
#include "billing/frm_consulta_inv.h"
#include "billing/frm_inv_cons_clave.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "platform/errors.h"
#include "platform/report/engine.h"
#include "support/app_fixture.h"
#include "support/erp_file.h"
#include "support/recorder.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace testsupport;

namespace {

// Fixed rather than the current date, so the look-ups give the same answers on whatever day the
// tests run: article 101 has 10 pieces on this date and 0 on 2024-07-01.
const QDate kToday(2024, 9, 1);

// Points the program's shared ERP connection at the test file. The static local makes erpFile()
// run once, on the first call, while setParams() runs on each one. DMM is dereferenced here, so
// createProgramForms() must have run before.
erp::Database& erpDb()
{
    static const erp::Params p = erpFile(QStringLiteral("erp"));
    DMM->ZConnection1.setParams(p);
    return DMM->ZConnection1;
}

// The tests work on DMM->ZConnection1, the same connection the dialogs use, so what a direct
// look-up and a screen read comes from one file.
class Erp : public ::testing::Test {
protected:
    // The ERP file is detached before the binary's end removes its folder.
    static void TearDownTestSuite() { DMM->ZConnection1.close(); }
    // The forms come first because erpDb() needs DMM. The session is a global that a test may
    // change (StockScreen clears the warehouse), so it is built anew before each test.
    void SetUp() override
    {
        createProgramForms();
        erpDb();
        sesion = core::Session{};
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.ciclo_escolar = QStringLiteral("2024-2025");
        sesion.almacen_microsip = QStringLiteral("MCE");
    }
    // Member initialisers run before SetUp(), when DMM may not exist yet; the comma expression
    // creates the forms first and then binds the reference. The connection gets its parameters
    // only later, in SetUp(), so this member must not be used from a constructor.
    // createProgramForms() therefore runs twice per test and has to stand being repeated.
    erp::Database& erp = (createProgramForms(), DMM->ZConnection1);
};

TEST_F(Erp, RoutinesFoundAndNot)
{
    // The look-ups run while the list below is being built, in its order, before the first
    // comparison. A wrong value fails only its own row, but an exception in one look-up ends the
    // whole test.
    struct Case {
        const char* name;
        QString actual;
        QString expected;
    };
    // What "not found" looks like depends on the routine: ids, names and components come back
    // empty, stock and tax as 0, a price as "0.00". A negative stock is also reported as 0 here,
    // while the stock screen shows such a figure as it stands (-2). The article with the two keys
    // LM1 and MAT1 appears in the kit under one of them, MAT1.
    const std::vector<Case> cases = {
        {"kit", billing::EsJuego(erp, 104) ? "S" : "N", "S"},
        {"not a kit", billing::EsJuego(erp, 101) ? "S" : "N", "N"},
        {"no article is no kit", billing::EsJuego(erp, 999) ? "S" : "N", "N"},
        {"stock", billing::ExistenciaArticulo(erp, "101", "MCE", kToday), "10"},
        {"stock of another warehouse", billing::ExistenciaArticulo(erp, "105", "OTRO", kToday), "7"},
        {"stock before the movements", billing::ExistenciaArticulo(erp, "101", "MCE", QDate(2024, 7, 1)), "0"},
        {"zero stock", billing::ExistenciaArticulo(erp, "103", "MCE", kToday), "0"},
        {"negative stock", billing::ExistenciaArticulo(erp, "202", "MCE", kToday), "0"},
        {"article without a line", billing::ExistenciaArticulo(erp, "301", "MCE", kToday), "0"},
        {"no such article", billing::ExistenciaArticulo(erp, "999", "MCE", kToday), "0"},
        {"no article id", billing::ExistenciaArticulo(erp, "", "MCE", kToday), "0"},
        {"id by name", billing::IdArticuloPorNombre(erp, "LIBRO ESPAÑOL 1"), "102"},
        {"id by unknown name", billing::IdArticuloPorNombre(erp, "NADA"), ""},
        {"id by second key", billing::IdArticuloPorClave(erp, "MAT1"), "101"},
        {"id by unknown key", billing::IdArticuloPorClave(erp, "XX"), ""},
        {"kit components, one per component", billing::ComponentesJuego(erp, 104).join(","), "MAT1,LE1,CP100"},
        {"kit without components", billing::ComponentesJuego(erp, 106).join(","), ""},
        {"name", billing::NombreArticulo(erp, 201), "PLAYERA DEPORTIVA CH"},
        {"name of no article", billing::NombreArticulo(erp, 999), ""},
        {"tax", QString::number(billing::ImpuestoArticulo(erp, "CP100")), "16"},
        {"zero tax", QString::number(billing::ImpuestoArticulo(erp, "LM1")), "0"},
        {"tax without a price row", QString::number(billing::ImpuestoArticulo(erp, "USE-M")), "0"},
        {"tax of no key", QString::number(billing::ImpuestoArticulo(erp, "XX")), "0"},
        {"price", billing::PrecioArticulo(erp, 105, kToday), "35.50"},
        {"no price row", billing::PrecioArticulo(erp, 202, kToday), "0.00"},
        {"price of no article", billing::PrecioArticulo(erp, 999, kToday), "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST_F(Erp, WritesFail)
{
    EXPECT_THROW(erp.run(QStringLiteral("INSERT INTO LINEAS_ARTICULOS VALUES (9, 'NUEVA')"), {}, nullptr, nullptr),
                 erp::Error);
    EXPECT_THROW(erp.run(QStringLiteral("UPDATE ARTICULOS SET NOMBRE = 'X' WHERE ARTICULO_ID = ?"), {qint64(101)},
                         nullptr, nullptr),
                 erp::Error);
    // Reads the row the UPDATE aimed at: the name is unchanged, and the connection still answers
    // after two refused statements.
    EXPECT_EQ(billing::NombreArticulo(erp, 101), QStringLiteral("LIBRO MATEMATICAS 1"));
}

// Gives the first cols columns of each data row as "a|b|c". Row 0 holds the titles and is skipped,
// so a grid with one blank row gives "|" for two columns, while a grid with titles alone gives an
// empty list.
QStringList gridRows(const ui::Grid* g, int cols)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r) {
        QStringList c;
        for (int col = 0; col < cols; ++col) c << g->cell(col, r);
        out << c.join(QLatin1Char('|'));
    }
    return out;
}

// Each dialog call blocks until it closes, so its handler must be registered with script.on()
// beforehand. The handler plays the user and copies the grid into listing, which is checked after
// the call has returned.
TEST_F(Erp, KeySearch)
{
    MessageRecorder rec;
    ModalScript script;
    QStringList listing;
    // Prefix: keys that begin with the text; the book with two keys is listed under each.
    script.on(QStringLiteral("FrmInvConsClave"), [&](QDialog&) {
        // The text given to BuscaArticuloClave() is already in the search box when the dialog
        // opens.
        EXPECT_EQ(FrmInvConsClave->Edit1->text(), QStringLiteral("L"));
        FrmInvConsClave->Button1Click();
        listing = gridRows(FrmInvConsClave->sgiNV, 2);
        FrmInvConsClave->Button3Click();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(billing::BuscaArticuloClave(QStringLiteral("L")), QStringLiteral("L"));
    // Sorted here because this check is about which keys are found, not about their order.
    listing.sort();
    EXPECT_EQ(listing, (QStringList{"LC1|LIBRO CIENCIAS 1", "LE1|LIBRO ESPAÑOL 1", "LM1|LIBRO MATEMATICAS 1"}));

    // Anywhere, then a choice by Enter on the current row.
    script.on(QStringLiteral("FrmInvConsClave"), [&](QDialog&) {
        FrmInvConsClave->Edit1->setText(QStringLiteral("AT"));
        FrmInvConsClave->cBAnyPos->setChecked(true);
        FrmInvConsClave->Button1Click();
        listing = gridRows(FrmInvConsClave->sgiNV, 2);
        // Row 0 is the title row, so 1 is the first article; Enter acts on the current row.
        FrmInvConsClave->sgiNV->setRow(1);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent() delivers the key before it returns, so result() on the next line already
        // holds the outcome of Enter, and the event may live on the stack.
        QCoreApplication::sendEvent(FrmInvConsClave->sgiNV, &enter);
        return FrmInvConsClave->result();
    });
    EXPECT_EQ(billing::BuscaArticulo(), QStringLiteral("MAT1"));
    EXPECT_EQ(listing, QStringList{"MAT1|LIBRO MATEMATICAS 1"});
    // FrmInvConsClave is one shared form, so the tick is taken off rather than left for the
    // searches that follow.
    FrmInvConsClave->cBAnyPos->setChecked(false);

    // An empty text lists every key; both keys of one article appear.
    script.on(QStringLiteral("FrmInvConsClave"), [&](QDialog&) {
        FrmInvConsClave->Edit1->clear();
        FrmInvConsClave->Button1Click();
        listing = gridRows(FrmInvConsClave->sgiNV, 2);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(FrmInvConsClave->Edit1, &esc);
        return FrmInvConsClave->result();
    });
    // Escape is a way out without a choice, and the call then gives back the text it was passed,
    // as it does for "L" above.
    EXPECT_EQ(billing::BuscaArticuloClave(QStringLiteral("PAQ1")), QStringLiteral("PAQ1"));
    EXPECT_EQ(listing.size(), 10);
    EXPECT_EQ(listing.filter(QStringLiteral("LIBRO MATEMATICAS 1")).size(), 2);

    // Nothing found: one blank row and the notice.
    script.on(QStringLiteral("FrmInvConsClave"), [&](QDialog&) {
        FrmInvConsClave->Edit1->setText(QStringLiteral("ZZ"));
        FrmInvConsClave->Button1Click();
        listing = gridRows(FrmInvConsClave->sgiNV, 2);
        FrmInvConsClave->sgiNVDblClick(); // the blank row chooses nothing
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(billing::BuscaArticuloClave(QStringLiteral("LM1")), QStringLiteral("LM1"));
    // "|" is one row of two blank cells. The double click on it did not replace "LM1" with an
    // empty key.
    EXPECT_EQ(listing, QStringList{"|"});
    EXPECT_TRUE(rec.last(QStringLiteral("No se encontro artículo")));
}

// Opens the screen through the menu, as a user does. The handlers read the grid while the dialog
// is open and the expectations follow once it has closed.
TEST_F(Erp, StockScreen)
{
    MessageRecorder rec;
    ModalScript script;
    TFRMConsultaInv* f = FRMConsultaInv;
    QStringList listing, lines;
    report::Document doc;
    script.on(QStringLiteral("FRMConsultaInv"), [&](QDialog&) {
        EXPECT_EQ(f->Edit1->text(), QStringLiteral("MCE"));
        EXPECT_FALSE(f->cbl->isEnabled());
        for (int i = 0; i < f->cbl->count(); ++i) lines << f->cbl->itemText(i);
        // Index 1 is UNIFORMES, yet the listing below holds all three lines: the choice in this
        // box filters nothing while the box is disabled.
        EXPECT_EQ(f->cbl->currentIndex(), 1);
        f->BitBtn1Click();
        listing = gridRows(f->SG1, 5);
        // Laid out after BitBtn1Click(), so that the printed list is built from the search just
        // made.
        doc = report::layOut(f->listing());
        return int(QDialog::Rejected);
    });
    f_menu_principal->ConsultaInventarios1Click();
    ASSERT_EQ(script.shown, QStringList{"FRMConsultaInv"});
    // The box keeps an order of its own, with PAPELERIA last, whereas the listing sorts by line
    // name and puts PAPELERIA before UNIFORMES.
    EXPECT_EQ(lines, (QStringList{"LIBROS PRIMARIA", "UNIFORMES", "PAPELERIA"}));
    // In stock only, every line: by line, then name; prices with their tax.
    EXPECT_EQ(listing, (QStringList{"LE1|LIBRO ESPAÑOL 1|5|120.00|LIBROS PRIMARIA",
                                    "LM1|LIBRO MATEMATICAS 1|10|150.00|LIBROS PRIMARIA",
                                    "MAT1|LIBRO MATEMATICAS 1|10|150.00|LIBROS PRIMARIA",
                                    "CP100|CUADERNO PROFESIONAL|50|41.18|PAPELERIA",
                                    "UPD-CH|PLAYERA DEPORTIVA CH|8|232.00|UNIFORMES"}));
    const QStringList textList = doc.texts();
    EXPECT_TRUE(textList.contains(QStringLiteral("Reporte Consulta Inventario")));
    EXPECT_TRUE(textList.contains(QStringLiteral("ESCUELA: COLEGIO PRUEBA")));
    EXPECT_TRUE(textList.contains(QStringLiteral("CICLO: 2024-2025")));
    EXPECT_TRUE(textList.contains(QStringLiteral("TOTAL DE ARTICULOS:")));
    // The total counts printed rows, not pieces: five rows, although their stock adds up to 5 + 10
    // + 10 + 50 + 8 = 83. The article with two keys counts twice.
    EXPECT_EQ(doc.texts(QStringLiteral("total")), QStringList{"5"});
    // Index 3 is the fourth row, CP100: 35.50 plus 16 % tax is 35.50 x 1.16 = 41.18.
    EXPECT_EQ(doc.texts(QStringLiteral("precio")).value(3), QStringLiteral("41.18"));

    // Every article with a line, with and without stock; then one line only.
    script.on(QStringLiteral("FRMConsultaInv"), [&](QDialog&) {
        f->CBEx->setChecked(false);
        f->BitBtn1Click();
        listing = gridRows(f->SG1, 3);
        f->CBEx->setChecked(true);
        // click() emits clicked() as a user's click does; setChecked() would change the tick
        // without that signal.
        f->CBLin->click();
        EXPECT_TRUE(f->cbl->isEnabled());
        f->cbl->setCurrentIndex(f->cbl->findText(QStringLiteral("UNIFORMES")));
        f->BitBtn1Click();
        lines = gridRows(f->SG1, 5);
        // Clicked a second time, so that the shared form is left without the line filter.
        f->CBLin->click();
        return int(QDialog::Rejected);
    });
    f_menu_principal->ConsultaInventarios1Click();
    // Without the stock filter, zero and negative stock appear as well, and the two kits show a
    // blank stock instead of a number.
    EXPECT_EQ(listing, (QStringList{"LC1|LIBRO CIENCIAS 1|0", "LE1|LIBRO ESPAÑOL 1|5", "LM1|LIBRO MATEMATICAS 1|10",
                                    "MAT1|LIBRO MATEMATICAS 1|10", "PAQ1|PAQUETE PRIMERO|", "PAQV|PAQUETE VACIO|",
                                    "CP100|CUADERNO PROFESIONAL|50", "UPD-CH|PLAYERA DEPORTIVA CH|8",
                                    "USE-M|SUDADERA ESCOLAR M|-2"}));
    // CBEx is ticked again by now, so SUDADERA ESCOLAR M, of the same line but with -2 pieces,
    // drops out.
    EXPECT_EQ(lines, QStringList{"UPD-CH|PLAYERA DEPORTIVA CH|8|232.00|UNIFORMES"});

    // Without a warehouse the screen does not open.
    sesion.almacen_microsip.clear();
    f_menu_principal->ConsultaInventarios1Click();
    // Still the two openings made above; the third menu click added none.
    EXPECT_EQ(script.shown.size(), 2);
    EXPECT_TRUE(rec.last(QStringLiteral("Almacen no definido en el colegio.")));
}

} // namespace

namespace {

// The ERP's own server on loopback goes away under a look-up: stopped (it
// answers nothing more, as one whose network went) or ended. The look-up
// ends, at the read limit at most, the user reads that the connection was
// lost, and once the server answers again the next look-up connects again.
TEST(ErpServerGone, ALookUpEndsAsALostConnectionAndTheNextOneConnectsAgain)
{
    ErpServer server;
    erp::Params p = server.params(erpFile(QStringLiteral("erp-servidor")));
    // Bounds the wait for a stopped server, which keeps the connection open but sends nothing: the
    // look-up gives up after about two seconds.
    p.readTimeoutSec = 2;
    erp::Database erp;
    erp.setParams(p);
    // Opens the connection, so that the loop below loses a live one. Without an answer here the
    // rest would prove nothing, hence ASSERT.
    ASSERT_EQ(billing::NombreArticulo(erp, 101), QStringLiteral("LIBRO MATEMATICAS 1"));
    // Each round ends with the server answering and the connection open again, which is the state
    // the next round starts from.
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "ended");
        if (stopped)
            server.pause();
        else
            server.kill();
        // A look-up that never ends would hold the test: a stopped server goes on after a while.
        std::atomic<bool> ended{false};
        // Waits at most 600 x 50 ms = 30 s and leaves early once ended is set. Only a stopped
        // server needs the resume; a killed one has no process left to go on.
        std::thread guard([&] {
            for (int i = 0; i < 600 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!ended && stopped) server.resume();
        });
        QString told;
        try {
            billing::NombreArticulo(erp, 102);
            ADD_FAILURE() << "the look-up got an answer from a server that went away";
        } catch (const erp::Error& e) {
            told = errors::userText(e);
        }
        // Set before join(), or the join would last until the guard's 30 seconds are over.
        ended = true;
        guard.join();
        EXPECT_EQ(told, QStringLiteral("Se perdió la conexión con el servidor de base de datos. Intente de nuevo."));
        if (stopped)
            server.resume();
        else
            server.start();
        // The same Database object is used without new parameters, so the reconnection is its own
        // work.
        EXPECT_EQ(billing::NombreArticulo(erp, 102), QStringLiteral("LIBRO ESPAÑOL 1"));
    }
}

} // namespace
