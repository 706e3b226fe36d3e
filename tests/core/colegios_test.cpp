// The schools and companies screens against the real group and company databases.
#include "core/Colegios.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/razon_social.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "support/app_fixture.h"
#include "support/forced_deadlock.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include "support/widgets.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Shared ground for both screens. The data is reset before the rows below go in, so a test starts
// from the same two schools and two companies whatever ran earlier. A derived SetUp must call this
// one first, because its FormShow reads what is inserted here.
class SchoolsBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        // The rows are picked so that mix-ups show. VAT ids differ from their percentages (id 2 is
        // 8 percent), so a stored percentage cannot pass for an id, and state 99 has no
        // municipality, which is the only way the municipality check can be reached.
        TestServer::instance().sql(QStringLiteral(R"SQL(
INSERT INTO cat_estados (ESTADO, NOMBRE) VALUES ('26', 'SONORA'), ('25', 'SINALOA'), ('99', 'SIN MUNICIPIOS');
INSERT INTO cat_municipios (ESTADO, NOMBRE) VALUES ('26', 'HERMOSILLO'), ('26', 'CAJEME'), ('25', 'CULIACAN');
INSERT INTO ban_impuestos (id, porcentaje) VALUES (1, 16), (2, 8), (3, 0);
INSERT INTO permisos_catalogos VALUES (50, '1', '1', '1');
UPDATE colegios SET iva = 1;
)SQL"),
                                   QStringLiteral("kvr"));
        // This is the user the permisos_catalogos row above was written for, so the two values
        // have to change together.
        sesion.id_usuario = QStringLiteral("50");
        sesion.username = QStringLiteral("jefe");
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.homoclave = QStringLiteral("TST");
        // From here dm->CONEXION_COLEGIO works on brz_tst. The tests read the log table through
        // it, while schools and companies are read from the group database.
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
    }
    // Takes the place of the user at message boxes: it keeps text, title and icon of each box, and
    // `answers` holds the replies to coming questions, true being "Yes". A test that expects a
    // question sets the answer before the click.
    MessageRecorder msgs;
};

// Leaves the schools screen open and ready for a new school. The lists are filled by FormShow, so
// a test that adds or changes companies afterwards has to show the form again.
class Schools : public SchoolsBase {
protected:
    void SetUp() override
    {
        SchoolsBase::SetUp();
        frmColegios->FormShow();
        frmColegios->BitBtn5Click();
    }
    // Fills in a school that passes all the checks, so a test only has to change the one thing it
    // is about. The name goes in first because typing a known name loads that school, and the
    // later lines then overwrite what was loaded.
    static void fill(const QString& name = QStringLiteral("COLEGIO MSU"), const QString& homo = QStringLiteral("MSU"),
                     const QString& company = QStringLiteral("EMPRESA DOS SC"))
    {
        TfrmColegios* f = frmColegios;
        f->Edit1->setText(name);
        f->Edit2->setText(QStringLiteral("AV. SIEMPRE VIVA"));
        f->Edit3->setText(QStringLiteral("742"));
        f->Edit5->setText(QStringLiteral("CENTRO"));
        f->Edit6->setText(QStringLiteral("83000"));
        // Choosing the state also fills the municipality list and selects its first entry, which
        // is why no municipality is chosen here. For SONORA that is CAJEME, although HERMOSILLO
        // was inserted first.
        choose(f->ComboBox1, QStringLiteral("SONORA"));
        f->Edit7->setText(QStringLiteral("MEXICO"));
        f->Edit8->setText(QStringLiteral("HERMOSILLO"));
        f->Edit9->setText(QStringLiteral("MSU@PRUEBA.EDU.MX"));
        f->Edit10->setText(homo);
        f->Edit11->setText(QStringLiteral("662-000-0000"));
        choose(f->ComboBox3, company);
        f->Edit12->setText(QStringLiteral("RP-1"));
        f->Edit13->setText(QStringLiteral("FACT"));
        f->Edit14->setText(QStringLiteral("ESC"));
        // The list shows percentages but the school stores the id: "8" ends up as iva = 2.
        choose(f->ComboBox4, QStringLiteral("8"));
        f->rdbActivo->setChecked(true);
        // Index 0 counts as no bank chosen and is refused. Index 2 is stored as SANTANDER, index 1
        // as BANCOMER.
        f->cmbBanco->setCurrentIndex(2);
    }
};

// Each case starts from a complete form and breaks one thing, so the single box that appears can
// only come from the check under test. Refusing must also leave the group database, the company
// database and the log untouched.
TEST_F(Schools, ChecksInOrder)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; they reach the
        // form through their argument.
        void (*spoil)(TfrmColegios*);
        QString message, title;
        ui::Icon icon;
    };
    const QString t = QStringLiteral("Colegios");
    const ui::Icon i = ui::Icon::Information;
    // Some rows need more than an emptied field. A name of one blank counts as empty, state 99
    // leaves the municipality list without a choice, and row 20 fills the form again under a name
    // already in use while the code stays the new MSU, so only the name can clash. Row 21 does the
    // reverse with the code.
    const Case cases[] = {
        {"1", [](TfrmColegios* f) { f->Edit1->setText(QStringLiteral(" ")); },
         "Favor de introducir Nombre del colegio !", t, i},
        {"2", [](TfrmColegios* f) { f->Edit2->clear(); }, "Favor de introducir Domicilio !", t, i},
        {"3", [](TfrmColegios* f) { f->Edit3->clear(); }, "Favor de introducir Número exterior !", t, i},
        {"4", [](TfrmColegios* f) { f->Edit5->clear(); }, "Favor de introducir Colonia !", t, i},
        {"5", [](TfrmColegios* f) { f->Edit6->clear(); }, "Favor de introducir Codigo Postal !", t, i},
        {"6", [](TfrmColegios* f) { ui::showText(f->ComboBox1, QStringLiteral("Seleccione un estado")); },
         "Favor de introducir un Estado !", t, i},
        {"7", [](TfrmColegios* f) { choose(f->ComboBox1, QStringLiteral("SIN MUNICIPIOS")); },
         "Favor de introducir un Municipio !", t, i},
        {"8", [](TfrmColegios* f) { f->Edit7->clear(); }, "Favor de introducir Pais !", t, i},
        {"9", [](TfrmColegios* f) { f->Edit8->clear(); }, "Favor de introducir Localidad !", t, i},
        {"10", [](TfrmColegios* f) { f->Edit9->clear(); }, "Favor de introducir Correo del colegio !", t, i},
        {"11", [](TfrmColegios* f) { f->Edit10->clear(); }, "Favor de introducir Homoclave !", t, i},
        {"12", [](TfrmColegios* f) { f->Edit11->clear(); }, "Favor de introducir Teléfono !", t, i},
        {"13", [](TfrmColegios* f) { ui::showText(f->ComboBox3, QStringLiteral("Seleccione una empresa")); },
         "Favor de introducir empresa que pertenece !", t, i},
        {"14", [](TfrmColegios* f) { f->Edit12->clear(); }, "Favor de introducir Registro patronal !", t, i},
        {"15", [](TfrmColegios* f) { f->Edit13->clear(); }, "Favor de introducir Folder de factura !", t, i},
        {"16", [](TfrmColegios* f) { f->Edit14->clear(); }, "Favor de introducir Folder escolar !", t, i},
        {"17", [](TfrmColegios* f) { ui::showText(f->ComboBox4, QString()); }, "Favor de seleccionar I.V.A !", t, i},
        {"18", [](TfrmColegios* f) { ui::uncheck(f->rdbActivo); }, "Favor de seleccionar un status para el colegio", t,
         i},
        {"19", [](TfrmColegios* f) { f->cmbBanco->setCurrentIndex(0); }, "Selecciona un banco.", QString(),
         ui::Icon::None},
        {"20", [](TfrmColegios*) { fill(QStringLiteral("COLEGIO DOS")); },
         "Ya existe el nombre del colegio, favor de corregirlo.", QStringLiteral("Atención"), ui::Icon::Error},
        {"21", [](TfrmColegios* f) { f->Edit10->setText(QStringLiteral("DOS")); },
         "Ya existe la Homoclave, favor de corregirlo.", QStringLiteral("Atención"), ui::Icon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the form back to a new entry, so nothing spoiled or loaded by the case before
        // reaches this one.
        frmColegios->BitBtn5Click();
        fill();
        c.spoil(frmColegios);
        // Only boxes raised by the save itself count, not any that came up while the form was
        // being filled.
        msgs.clear();
        frmColegios->BitBtn2Click();
        // Fatal rather than an expectation, because the next lines read messages[0]. One box also
        // means the checks stop at the first failure.
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, c.message);
        EXPECT_EQ(msgs.messages[0].title, c.title);
        EXPECT_EQ(msgs.messages[0].icon, c.icon);
        // The two schools are those of the fixture. The concepts table belongs to the company that
        // fill() chooses, so a row there would mean seeding began before the checks were through.
        EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM colegios")), QStringLiteral("2"));
        EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM brz_dos.conceptos")), QStringLiteral("0"));
    }
    // Read once after the loop: a log entry left by any of the refused saves would still be there.
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT COUNT(*) FROM log")).open();
    EXPECT_EQ(q.field(0).str(), QStringLiteral("0"));
}

// Follows one added school through the places it is written: its row in the group database, the
// starting rows in its company's database, and the log of the session's unit. The expected rows
// are spelled out in full, so a change to the seed data has to be made here too.
TEST_F(Schools, AddSeedsTheCompanyDatabaseExactly)
{
    // A gap in the keys (a school added and removed): the new id is not the next after the highest.
    TestServer::instance().sql(QStringLiteral("ALTER TABLE colegios AUTO_INCREMENT = 40"), QStringLiteral("kvr"));
    fill();
    frmColegios->BitBtn2Click();
    EXPECT_TRUE(msgs.last(QStringLiteral("Colegio insertado correctamente !")));
    const QString id = groupValue(QStringLiteral("SELECT id_colegio FROM colegios WHERE homoclabe = 'MSU'"));
    // The server hands out 40 for the new row. An id worked out as the highest one plus one would
    // miss it, and the seeding, the log and Edit16 would then refer to a school that does not
    // exist.
    EXPECT_EQ(id, QStringLiteral("40"));
    EXPECT_EQ(frmColegios->Edit16->text(), id);
    // Columns are joined with a bar, so the closing bar stands for an empty almacen_microsip. The
    // two 2s are ids: the company EMPRESA DOS SC and the VAT row of 8 percent.
    EXPECT_EQ(groupRows(QStringLiteral(
                  "SELECT nombre_colegio, estado, municipio, FKempresa, iva, banco_cuenta, estado_colegio, colegio, "
                  "almacen_microsip FROM colegios WHERE homoclabe = 'MSU'")),
              (QStringList{"COLEGIO MSU|SONORA|CAJEME|2|2|SANTANDER|1|1|"}));
    // Ordering by id pins the order of insertion as well as the contents, and nc has to run from 1
    // to 8 along with it. The last column carries the code of the new school, which tells its rows
    // from those of other schools of the company.
    EXPECT_EQ(
        groupRows(QStringLiteral(
            "SELECT nc, descripcion, abreviatura, tipo, folio, tasi, asiento, homo FROM brz_dos.conceptos ORDER BY id")),
        (QStringList{"1|ENTRADA|E|E|0|NINGUNO||MSU", "2|SALIDA|S|S|0|NINGUNO||MSU",
                     "3|TRASPASO SALIDA|TS|S|0|NINGUNO||MSU", "4|TRASPASO ENTRADA|TE|E|0|NINGUNO||MSU",
                     "5|INVENTARIO INICIAL|I|E|0|NINGUNO||MSU", "6|DEVOLUCIONES|D|E|0|NINGUNO||MSU",
                     "7|DEVOLUCIONES A PROVE|DP|S|0|NINGUNO||MSU", "8|COMPRAS|C|E|0|NINGUNO||MSU"}));
    // Fifteen movement types, again marked with the school's code. SALDOS PEQUEÑOS appears twice
    // on purpose of the expected data: AS has tipo A and AC has tipo C, so the abbreviation, not
    // the description, tells them apart.
    EXPECT_EQ(
        groupRows(QStringLiteral(
            "SELECT descripcion, abreviatura, tipo, folio, tasi, asiento, homo FROM brz_dos.com_movimientos ORDER BY id")),
        (QStringList{"COTIZACION DE COMPRA|CC||0||NINGUNO|MSU", "ORDEN DE COMPRA|O||0||NINGUNO|MSU",
                     "REMISION|R||0||NINGUNO|MSU", "FACTURA|F|A|0|D|NINGUNO|MSU", "DEVOLUCION|D|C|0|D|NINGUNO|MSU",
                     "ANTICIPO|A|C|0|E|NINGUNO|MSU", "PAGO|P|C|0|E|NINGUNO|MSU", "SALDO FACTURA|S|A|0|D|NINGUNO|MSU",
                     "FACTURA DE SERVICIOS|FS|A|0|D|NINGUNO|MSU", "NOTA DE DESCUENTO|ND|C|0|D|NINGUNO|MSU",
                     "FACT SERV ACT FIJOS|AF|A|0|D|NINGUNO|MSU", "SALDOS PEQUEÑOS|AS|A|0|D|NINGUNO|MSU",
                     "SALDOS PEQUEÑOS|AC|C|0|D|NINGUNO|MSU", "SALDO CO|CO|A|0|D|NINGUNO|MSU",
                     "COMPROB SIMPLIFICADO|CS|A|0|D|NINGUNO|MSU"}));
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT CONCAT(modulo, '|', documento, '|', tipo_mov) FROM log")).open();
    // The log entry names the school by its new id, so it can only be written once the insert has
    // given that id back.
    EXPECT_EQ(q.field(0).str(), QStringLiteral("Colegios|") + id + QStringLiteral("|ALTAS"));
    // A successful save empties the form, and the next school below is therefore filled in without
    // pressing BitBtn5 first.
    EXPECT_TRUE(frmColegios->Edit1->text().isEmpty());

    // A second school of the same company seeds it again.
    fill(QStringLiteral("COLEGIO OTRO"), QStringLiteral("OTR"));
    frmColegios->BitBtn2Click();
    // Both schools share the tables of brz_dos. Seeding the second must add eight rows under OTR
    // and leave MSU at eight; rows written under the wrong code would show as an uneven pair such
    // as MSU|16.
    EXPECT_EQ(groupRows(QStringLiteral("SELECT homo, COUNT(*) FROM brz_dos.conceptos GROUP BY homo ORDER BY homo")),
              (QStringList{"MSU|8", "OTR|8"}));
    EXPECT_EQ(
        groupRows(QStringLiteral("SELECT homo, COUNT(*) FROM brz_dos.com_movimientos GROUP BY homo ORDER BY homo")),
        (QStringList{"MSU|15", "OTR|15"}));

    // The main connection still serves the cycle lists.
    TestServer::instance().sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2026-2027')"),
                               QStringLiteral("aulario"));
    // The cycle was inserted into aulario, so dm->q4 must still read from there after two adds
    // that wrote into brz_dos.
    EXPECT_EQ(core::cycleList(dm->q4, true), (QStringList{"2026-2027"}));
}

// The new school ended once by the server as a deadlock's victim runs again
// whole: one school, its company seeded once, told as added.
TEST_F(Schools, AnAddEndedByADeadlockRunsAgainWhole)
{
    fill();
    {
        // Set up after the form is filled, so it is the INSERT into colegios made by the save that
        // meets the deadlock. The inner block ends the helper before the results are read.
        ForcedDeadlock deadlock(QStringLiteral("kvr"), QStringLiteral("colegios"), QStringLiteral("INSERT"));
        EXPECT_EQ(deadlock.around([] { frmColegios->BitBtn2Click(); }), 1) << "the save met one deadlock";
    }
    EXPECT_TRUE(msgs.last(QStringLiteral("Colegio insertado correctamente !")))
        << msgs.texts().join(" | ").toStdString();
    // A deadlock rolls back the whole transaction of its victim, so repeating only the failed
    // statement would lose whatever came before it. One school with exactly one set of seed rows
    // shows that the save neither lost a part nor did one twice.
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM colegios WHERE homoclabe = 'MSU'")), QStringLiteral("1"));
    EXPECT_EQ(groupRows(QStringLiteral("SELECT homo, COUNT(*) FROM brz_dos.conceptos GROUP BY homo")),
              QStringList{"MSU|8"});
    EXPECT_EQ(groupRows(QStringLiteral("SELECT homo, COUNT(*) FROM brz_dos.com_movimientos GROUP BY homo")),
              QStringList{"MSU|15"});
}

// The school's row and the seed rows go into different databases. When the second cannot be
// reached the first must not remain, or the group would list a school whose company database knows
// nothing of it.
TEST_F(Schools, AMissingCompanyDatabaseWritesNothing)
{
    TestServer::instance().sql(
        QStringLiteral("INSERT INTO my_empresas (ID, Empresa, BD) VALUES (3, 'SIN BASE SC', 'brz_no`existe')"),
        QStringLiteral("kvr"));
    // The company was inserted after SetUp had shown the form, so the list has to be loaded again
    // before fill() can choose it.
    frmColegios->FormShow();
    frmColegios->BitBtn5Click();
    fill(QStringLiteral("COLEGIO MSU"), QStringLiteral("MSU"), QStringLiteral("SIN BASE SC"));
    // The failure leaves the click handler as an exception instead of a box of this screen, so the
    // assertions after it check what was left behind.
    EXPECT_THROW(frmColegios->BitBtn2Click(), db::Error);
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM colegios")), QStringLiteral("2"));
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT COUNT(*) FROM log")).open();
    EXPECT_EQ(q.field(0).str(), QStringLiteral("0"));
    EXPECT_EQ(frmColegios->Edit1->text(), QStringLiteral("COLEGIO MSU")) << "the form keeps its contents";
}

// Covers a school loaded by typing its name, a change refused for a duplicate code, a change
// refused for lack of a company, and at last a change that is saved. The steps build on each
// other: the values typed for the first refusal are the ones finally stored.
TEST_F(Schools, LoadAndModify)
{
    frmColegios->Edit1->setText(QStringLiteral("COLEGIO DOS"));
    EXPECT_EQ(frmColegios->Edit16->text(), QStringLiteral("2"));
    // The list shows the percentage and Edit17 keeps the id behind it: iva 1 is shown as 16.
    // Comparing both catches a mix-up of the two.
    EXPECT_EQ(frmColegios->ComboBox4->currentText(), QStringLiteral("16"));
    EXPECT_EQ(frmColegios->Edit17->text(), QStringLiteral("1"));
    EXPECT_EQ(frmColegios->ComboBox3->currentText(), QStringLiteral("EMPRESA DOS SC"));
    // With a school loaded only changing it is offered, so the same school cannot be added a
    // second time from here.
    EXPECT_FALSE(frmColegios->BitBtn2->isEnabled());
    EXPECT_TRUE(frmColegios->BitBtn3->isEnabled());

    // A code another school has is refused; nothing changes.
    frmColegios->Edit2->setText(QStringLiteral("NUEVA CALLE"));
    frmColegios->Edit3->setText(QStringLiteral("1"));
    frmColegios->Edit5->setText(QStringLiteral("CENTRO"));
    frmColegios->Edit6->setText(QStringLiteral("83000"));
    choose(frmColegios->ComboBox1, QStringLiteral("SINALOA"));
    // These fields are required as well. Any text will do, since the test is not about their
    // contents.
    for (QLineEdit* e : {frmColegios->Edit7, frmColegios->Edit8, frmColegios->Edit9, frmColegios->Edit11,
                         frmColegios->Edit12, frmColegios->Edit13, frmColegios->Edit14})
        e->setText(QStringLiteral("X"));
    frmColegios->cmbBanco->setCurrentIndex(1);
    // TST belongs to the other school. The school's own code is no clash, as the successful save
    // with DOS further down shows.
    frmColegios->Edit10->setText(QStringLiteral("TST"));
    msgs.answers = {true};
    frmColegios->BitBtn3Click();
    EXPECT_TRUE(msgs.last(QStringLiteral("Ya existe la Homoclave, favor de corregirlo.")));
    // Code and empty street together give just "DOS". Had the refused change been written, the new
    // code or NUEVA CALLE would appear in the value.
    EXPECT_EQ(groupValue(QStringLiteral("SELECT CONCAT(homoclabe, calle) FROM colegios WHERE id_colegio = 2")),
              QStringLiteral("DOS"));

    // Checks run after the "Yes": a prompt is never stored.
    frmColegios->Edit10->setText(QStringLiteral("DOS"));
    ui::showText(frmColegios->ComboBox3, QStringLiteral("Seleccione una empresa"));
    // Edit15 holds the id of the company behind the list. It is emptied along with the visible
    // choice, so that neither of them names a company.
    frmColegios->Edit15->clear();
    msgs.answers = {true};
    frmColegios->BitBtn3Click();
    EXPECT_TRUE(msgs.last(QStringLiteral("Favor de introducir empresa que pertenece !")));

    // Without touching the VAT list the same iva is written back.
    choose(frmColegios->ComboBox3, QStringLiteral("EMPRESA DOS SC"));
    msgs.answers = {true};
    frmColegios->BitBtn3Click();
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Colegio modificado correctamente !")));
    // iva is still the id 1 and not the 16 on display, and the municipality followed the new state
    // to CULIACAN, the only one SINALOA has.
    EXPECT_EQ(groupRows(QStringLiteral(
                  "SELECT calle, estado, municipio, iva, FKempresa, banco_cuenta FROM colegios WHERE id_colegio = 2")),
              (QStringList{"NUEVA CALLE|SINALOA|CULIACAN|1|2|BANCOMER"}));
    // After the save the form is back to taking a new school.
    EXPECT_TRUE(frmColegios->BitBtn2->isEnabled());
}

// A loaded school whose company was deleted since: the list has nothing to
// show, the hidden id still names the company, and "Modificar" refuses.
TEST_F(Schools, ModifyRefusesACompanyThatNoLongerExists)
{
    // No company has the id 999, so the school points to nothing, as it would after its company
    // was deleted.
    TestServer::instance().sql(QStringLiteral("UPDATE colegios SET FKempresa = 999 WHERE id_colegio = 2"),
                               QStringLiteral("kvr"));
    frmColegios->FormShow();
    frmColegios->Edit1->setText(QStringLiteral("COLEGIO DOS"));
    // The case depends on the stale id being loaded: the refusal has to come although Edit15 is
    // not empty. Without that the rest would repeat the check for an empty company.
    ASSERT_EQ(frmColegios->Edit15->text(), QStringLiteral("999"));
    // Everything else that is required gets a value, so the company is the only thing left to
    // refuse.
    for (QLineEdit* e : {frmColegios->Edit2, frmColegios->Edit3, frmColegios->Edit5, frmColegios->Edit6,
                         frmColegios->Edit7, frmColegios->Edit8, frmColegios->Edit9, frmColegios->Edit11,
                         frmColegios->Edit12, frmColegios->Edit13, frmColegios->Edit14})
        e->setText(QStringLiteral("X"));
    choose(frmColegios->ComboBox1, QStringLiteral("SONORA"));
    frmColegios->rdbActivo->setChecked(true);
    frmColegios->cmbBanco->setCurrentIndex(1);
    msgs.answers = {true};
    frmColegios->BitBtn3Click();
    EXPECT_TRUE(msgs.last(QStringLiteral("Favor de introducir empresa que pertenece !")));
    // In SQL the comparison calle = 'X' gives 1 or 0. "999|0" therefore means that neither the
    // company nor the street typed above was stored.
    EXPECT_EQ(
        groupValue(QStringLiteral("SELECT CONCAT(FKempresa, '|', calle = 'X') FROM colegios WHERE id_colegio = 2")),
        QStringLiteral("999|0"));

    // Another company chosen: saved.
    choose(frmColegios->ComboBox3, QStringLiteral("EMPRESA DOS SC"));
    msgs.answers = {true};
    frmColegios->BitBtn3Click();
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Colegio modificado correctamente !")));
    // The chosen company replaces the stale id: 2 instead of 999.
    EXPECT_EQ(groupValue(QStringLiteral("SELECT FKempresa FROM colegios WHERE id_colegio = 2")), QStringLiteral("2"));
}

// The name refuses digits, the exterior number and the postcode take only
// numbers; each typed refusal is an information box titled "Aviso", pasted
// text is kept to the same rule without one.
TEST_F(Schools, KeyFiltersAnswerWithAnInformationBox)
{
    // Sends a real key press, because setText would get past the handling of keys. sendEvent
    // returns after the widget has dealt with the event, so text and box can be checked straight
    // away.
    auto typeKey = [](QWidget* w, int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &e);
    };
    struct Case {
        const char* name;
        QLineEdit* edit;
        int refusedKey;
        QString refused;
        int takenKey;
        QString taken;
        QString shown; // what the edit holds after the taken key
        QString message;
        QString pasted; // refused whole
    };
    TfrmColegios* f = frmColegios;
    // In the name row the key "a" is expected as "A", since that field turns letters into
    // capitals. Each pasted text mixes one allowed and one forbidden character: "B2" must leave
    // "A" as it was and not make it "AB".
    const Case cases[] = {
        {"name", f->Edit1, Qt::Key_7, QStringLiteral("7"), Qt::Key_A, QStringLiteral("a"), QStringLiteral("A"),
         QStringLiteral("No puedes escribir números !"), QStringLiteral("B2")},
        {"exterior number", f->Edit3, Qt::Key_X, QStringLiteral("x"), Qt::Key_4, QStringLiteral("4"),
         QStringLiteral("4"), QStringLiteral("No puedes escribir letras !"), QStringLiteral("5B")},
        {"postcode", f->Edit6, Qt::Key_Q, QStringLiteral("q"), Qt::Key_8, QStringLiteral("8"), QStringLiteral("8"),
         QStringLiteral("No puedes escribir letras !"), QStringLiteral("Q1")},
    };
    for (const Case& c : cases) {
        msgs.clear();
        c.edit->clear();
        // The refused key comes first. If it got through, the field would hold both characters and
        // differ from the expected one.
        typeKey(c.edit, c.refusedKey, c.refused);
        typeKey(c.edit, c.takenKey, c.taken);
        EXPECT_EQ(c.edit->text(), c.shown) << c.name;
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(msgs.messages[0].text, c.message) << c.name;
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aviso")) << c.name;
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Information) << c.name;
        // insert() brings in the text in one piece and without a key press, as pasting does.
        c.edit->insert(c.pasted);
        EXPECT_EQ(c.edit->text(), c.shown) << c.name;
        EXPECT_EQ(msgs.messages.size(), 1u) << c.name << ": pasted text is refused without a box";
    }
}

// Goes from the search window to the schools form and back: a double click loads the school there,
// deleting happens there, and the search has to be shown again to see the result.
TEST_F(Schools, DeleteAndSearch)
{
    frmBusqueda_colegio->FormShow();
    // Cells are addressed by column, then row, and row 0 is the header, so this is the first
    // school in the list.
    EXPECT_EQ(frmBusqueda_colegio->gridBusqueda->cell(1, 1), QStringLiteral("COLEGIO DOS"));
    frmBusqueda_colegio->Edit1->setText(QStringLiteral("PRUE"));
    // Header plus one match: PRUE is found inside COLEGIO PRUEBA but not in COLEGIO DOS. It has to
    // hold before row 1 is double-clicked.
    ASSERT_EQ(frmBusqueda_colegio->gridBusqueda->rows(), 2);
    frmBusqueda_colegio->gridBusquedaDblClick(1, 1);
    EXPECT_EQ(frmColegios->Edit1->text(), QStringLiteral("COLEGIO PRUEBA"));
    EXPECT_EQ(frmColegios->Edit10->text(), QStringLiteral("TST"));
    msgs.answers = {true};
    frmColegios->BitBtn4Click();
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM colegios WHERE homoclabe = 'TST'")), QStringLiteral("0"));
    frmBusqueda_colegio->FormShow();
    EXPECT_EQ(frmBusqueda_colegio->gridBusqueda->cell(1, 1), QStringLiteral("COLEGIO DOS"));
    // Row 2 held the second school before; after the delete nothing may be left in it.
    EXPECT_TRUE(frmBusqueda_colegio->gridBusqueda->cell(1, 2).isEmpty());
}

// Opens the companies screen with a company already loaded. That is the state for "Cambios" and
// "Baja"; a test that adds one has to press btnCancelar first.
class Companies : public SchoolsBase {
protected:
    void SetUp() override
    {
        SchoolsBase::SetUp();
        // Gives both companies a full address. The loaded company then passes the checks for
        // required fields, and a test that changes one value is not stopped by another.
        TestServer::instance().sql(
            QStringLiteral("UPDATE my_empresas SET estado = 'SONORA', municipio = 'CAJEME', calle = 'C', "
                           "numext = '1', colonia = 'CENTRO', cp = '83000', pais = 'MEXICO', RFC = 'RFC1'"),
            QStringLiteral("kvr"));
        frmRazonSocial->FormShow();
    }
    // A complete new company with an unused name and database. It sets all the fields the cases
    // below spoil, so calling it again is enough to repair the form between cases.
    static void fill(TfrmRazonSocial* f)
    {
        f->txtEmpresa->setText(QStringLiteral("NUEVA SC"));
        f->txtCalle->setText(QStringLiteral("CALLE"));
        f->txtNumExt->setText(QStringLiteral("10"));
        f->txtColonia->setText(QStringLiteral("CENTRO"));
        f->txtCP->setText(QStringLiteral("83000"));
        // State before city: the city can only be chosen once the list holds the municipalities of
        // that state.
        choose(f->cmbEstado, QStringLiteral("SONORA"));
        choose(f->cmbCiudad, QStringLiteral("HERMOSILLO"));
        f->txtPais->setText(QStringLiteral("MEXICO"));
        f->txtRFC->setText(QStringLiteral("NSC010101AA1"));
        // Typed without its prefix; the save stores it as brz_nueva.
        f->txtBD->setText(QStringLiteral("nueva"));
    }
};

TEST_F(Companies, ShowLoadsTheSessionUnitsCompany)
{
    EXPECT_EQ(frmRazonSocial->id_empresa, 1);
    EXPECT_EQ(frmRazonSocial->txtEmpresa->text(), QStringLiteral("EMPRESA PRUEBA SC"));
    // The screen leaves out the prefix, so brz_tst appears as tst. The field is read-only for a
    // loaded company, whose database name must not change.
    EXPECT_EQ(frmRazonSocial->txtBD->text(), QStringLiteral("tst"));
    EXPECT_EQ(frmRazonSocial->cmbCiudad->currentText(), QStringLiteral("CAJEME"));
    EXPECT_TRUE(frmRazonSocial->txtBD->isReadOnly());
    // Two companies and the header row.
    EXPECT_EQ(frmRazonSocial->gridRazonSocial->rows(), 3);

    // "Cambios" keeps BD.
    frmRazonSocial->txtCalle->setText(QStringLiteral("OTRA"));
    msgs.answers = {true};
    frmRazonSocial->btnActualizarClick();
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Se actualizó correctamente la empresa")));
    // The prefix has to be put back exactly once: neither "tst" nor "brz_brz_tst" may be written.
    EXPECT_EQ(groupRows(QStringLiteral("SELECT calle, BD FROM my_empresas WHERE ID = 1")),
              (QStringList{"OTRA|brz_tst"}));
}

TEST_F(Companies, AddRefusalsAndTheNewId)
{
    // Leaves the loaded company and turns to a new one, which makes btnGuardar usable and opens
    // the database name for typing.
    frmRazonSocial->btnCancelarClick();
    EXPECT_TRUE(frmRazonSocial->btnGuardar->isEnabled());
    EXPECT_FALSE(frmRazonSocial->txtBD->isReadOnly());
    struct Case {
        const char* name;
        void (*spoil)(TfrmRazonSocial*);
        QString message;
    };
    // The "name first" row breaks three things at once, and the taken name has to win over the
    // taken database and the empty street. In the municipality row a new state drops the chosen
    // city; unlike the schools screen, this one does not pick the first by itself.
    const Case cases[] = {
        {"name taken", [](TfrmRazonSocial* f) { f->txtEmpresa->setText(QStringLiteral("EMPRESA DOS SC")); },
         "Ya existe la empresa"},
        {"database taken", [](TfrmRazonSocial* f) { f->txtBD->setText(QStringLiteral("dos")); },
         "Ya existe la Base de Datos"},
        {"name first",
         [](TfrmRazonSocial* f) {
             f->txtEmpresa->setText(QStringLiteral("EMPRESA DOS SC"));
             f->txtBD->setText(QStringLiteral("dos"));
             f->txtCalle->clear();
         },
         "Ya existe la empresa"},
        {"street", [](TfrmRazonSocial* f) { f->txtCalle->clear(); }, "Ingresa la calle, por favor"},
        {"municipality", [](TfrmRazonSocial* f) { choose(f->cmbEstado, QStringLiteral("SINALOA")); },
         "Selecciona el municipio, por favor"},
        {"database", [](TfrmRazonSocial* f) { f->txtBD->clear(); }, "Ingresa el nombre de la Base de datos, por favor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(frmRazonSocial);
        c.spoil(frmRazonSocial);
        msgs.clear();
        frmRazonSocial->btnGuardarClick();
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, c.message);
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Empresas"));
    }
    // Still the two companies of the fixture, so none of the refused saves wrote a row.
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM my_empresas")), QStringLiteral("2"));

    // The postcode takes at most six digits.
    frmRazonSocial->txtCP->clear();
    // A text inserted in one piece may be refused whole or cut down; either is accepted as long as
    // no more than six characters remain.
    frmRazonSocial->txtCP->insert(QStringLiteral("12a3456789"));
    EXPECT_TRUE(frmRazonSocial->txtCP->text().isEmpty() || frmRazonSocial->txtCP->text().size() <= 6);
    frmRazonSocial->txtCP->setText(QString());
    // Digit by digit the outcome is fixed: the first six are taken and the seventh is dropped.
    for (const QChar ch : QStringLiteral("1234567")) frmRazonSocial->txtCP->insert(QString(ch));
    EXPECT_EQ(frmRazonSocial->txtCP->text(), QStringLiteral("123456"));

    fill(frmRazonSocial);
    msgs.clear();
    msgs.answers = {true};
    frmRazonSocial->btnGuardarClick();
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Se guardó correctamente la empresa")));
    // The id comes from the stored row, not from a fixed number, because the log entry below must
    // name the same company.
    const QString id = groupValue(QStringLiteral("SELECT ID FROM my_empresas WHERE Empresa = 'NUEVA SC'"));
    EXPECT_EQ(groupValue(QStringLiteral("SELECT BD FROM my_empresas WHERE ID = %1").arg(id)),
              QStringLiteral("brz_nueva"));
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT CONCAT(modulo, '|', documento, '|', tipo_mov) FROM log")).open();
    EXPECT_EQ(q.field(0).str(), QStringLiteral("EMPRESAS|") + id + QStringLiteral("|ALTAS"));
    EXPECT_EQ(frmRazonSocial->txtEmpresa->text(), QStringLiteral("EMPRESA PRUEBA SC"))
        << "the session unit's company again";
    // Header, the two companies of the fixture and the new one: the grid was reloaded after the
    // save.
    EXPECT_EQ(frmRazonSocial->gridRazonSocial->rows(), 4);
}

// The steps share one form and one set of rows, so their order matters: the later ones rely on
// which company is loaded and on which company the schools point to.
TEST_F(Companies, ChangeAndDeleteEdges)
{
    // A duplicate name on "Cambios" is caught by the key.
    frmRazonSocial->txtEmpresa->setText(QStringLiteral("EMPRESA DOS SC"));
    msgs.answers = {true};
    frmRazonSocial->btnActualizarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Ya existe la empresa")));
    EXPECT_EQ(groupValue(QStringLiteral("SELECT Empresa FROM my_empresas WHERE ID = 1")),
              QStringLiteral("EMPRESA PRUEBA SC"));

    // A company schools point to stays, without a question.
    msgs.clear();
    // No answer is prepared here. The refusal has to be the only box, which shows that the schools
    // are looked up before the user is asked anything.
    frmRazonSocial->btnEliminarClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"No se puede eliminar la Empresa, ya que tiene colegios adjuntos."}));

    // The header row chooses nothing.
    msgs.clear();
    frmRazonSocial->gridRazonSocialDblClickCell(0, 0);
    EXPECT_EQ(msgs.texts(), (QStringList{"Favor de Seleccionar la Razón Social."}));

    // No company loaded: "Cambios" and "Baja" write nothing.
    TestServer::instance().sql(
        QStringLiteral("INSERT INTO my_empresas (ID, Empresa, BD) VALUES (7, 'SUELTA SC', 'brz_suelta')"),
        QStringLiteral("kvr"));
    frmRazonSocial->recargarGrid();
    // Column 0, row 3: below the header come the two companies of the fixture and then the one
    // just added.
    frmRazonSocial->gridRazonSocialDblClickCell(0, 3);
    EXPECT_EQ(frmRazonSocial->id_empresa, 7);
    // Deleted behind the back of the screen, which still holds id 7. Both buttons must notice that
    // the row is gone instead of reporting a change that touched nothing.
    TestServer::instance().sql(QStringLiteral("DELETE FROM my_empresas WHERE ID = 7"), QStringLiteral("kvr"));
    for (QPushButton* b : {frmRazonSocial->btnActualizar, frmRazonSocial->btnEliminar}) {
        msgs.clear();
        // Answers are ready in case a question comes up, but the exact list below allows no box
        // besides the refusal.
        msgs.answers = {true, true};
        b == frmRazonSocial->btnActualizar ? frmRazonSocial->btnActualizarClick() : frmRazonSocial->btnEliminarClick();
        EXPECT_EQ(msgs.texts(), (QStringList{"Favor de Seleccionar la Razón Social."}));
    }
    // Zero stands for no company chosen and has to end in the same refusal as an id whose row is
    // gone.
    frmRazonSocial->id_empresa = 0;
    msgs.clear();
    frmRazonSocial->btnEliminarClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"Favor de Seleccionar la Razón Social."}));

    // A company without schools goes after the question.
    TestServer::instance().sql(QStringLiteral("UPDATE colegios SET FKempresa = 1"), QStringLiteral("kvr"));
    // Row 2 is EMPRESA DOS SC. The update above moved all schools to company 1, so nothing points
    // to this one any more and it may be deleted.
    frmRazonSocial->gridRazonSocialDblClickCell(0, 2);
    msgs.answers = {true};
    frmRazonSocial->btnEliminarClick();
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Se elimino correctamente la empresa.")));
    EXPECT_EQ(groupValue(QStringLiteral("SELECT COUNT(*) FROM my_empresas")), QStringLiteral("1"));
}

} // namespace
