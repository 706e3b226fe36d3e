// The fee concepts screen, its search and the fee plan screen with its clone.
#include "billing/frm_busqueda_cuotas.h"
#include "billing/frm_cuotas.h"
#include "billing/frm_cuotas_relacion_nivel.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include "support/rows.h"
#include "support/school_db.h"
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Shared ground for the two fixtures below: it opens the test school, sets the session, grants the
// three rights and seeds cycles, levels and concepts. Fees and Plan add the screen they drive. The
// tests call the screens' handlers directly, then compare the recorded messages and the rows read
// back from the database.
class FeeScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, because the inserts below write into the databases of the school that is
        // open.
        openTestSchool();
        sesion.id_usuario = QStringLiteral("1");
        // The plan screen preselects this cycle and files new rows under it, so the due dates and
        // grids expected in the Plan tests depend on it.
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        setRights("1", "1", "1");
        // One cycle lies before the session's and two after it, which gives the clone test an
        // older target, a later one with rows and a later empty one. They go in oldest first,
        // while the screen is expected to list them newest first.
        TestServer::instance().sql(
            QStringLiteral("INSERT INTO cat_ciclos (id, ciclo) VALUES "
                           "(1, '2025-2026'), (2, '2026-2027'), (3, '2027-2028'), (4, '2028-2029');"),
            QStringLiteral("aulario"));
        // MATERNAL has status '0' so that the list of levels has something to leave out. The orden
        // values decide the place of plan rows without a due date. The accented names need the
        // connection to speak utf8mb4, hence the last argument.
        schoolSql(QStringLiteral("INSERT INTO niveles (idniveles, descripcion, status) VALUES "
                                 "(1, 'PRIMARIA', '1'), (2, 'SECUNDARIA', '1'), (3, 'MATERNAL', '0');"
                                 "INSERT INTO cuotas_concepto (id, concepto, frecuencia_de_pago, orden) VALUES "
                                 "(1, 'INSCRIPCIÓN', 'Único', 1), (2, 'MENSUALIDAD SEPTIEMBRE', 'Mensual', 2), "
                                 "(3, 'UNIFORME', 'Único', 3), (4, 'MENSUALIDAD ENERO', 'Mensual', 4);"),
                  Names::Utf8mb4);
    }
    // Replaces the whole rights table with a single row holding the flags for creating, changing
    // and deleting, in that order. Tests call it while a screen is already open and expect the
    // next click to obey it, so a screen must not keep the rights it found in FormShow.
    static void setRights(const char* newValue, const char* edit, const char* remove)
    {
        TestServer::instance().sql(
            QStringLiteral(
                "DELETE FROM permisos_catalogos; INSERT INTO permisos_catalogos VALUES (1, '%1', '%2', '%3');")
                .arg(QLatin1String(newValue), QLatin1String(edit), QLatin1String(remove)),
            QStringLiteral("kvr"));
    }
    // Expects exactly one message since the last clear and then clears the recorder, so
    // consecutive calls don't see each other's messages. A question followed by a result counts as
    // two and has to be compared by hand.
    void expectOne(const QString& text, const QString& title, ui::Icon icon, const char* where)
    {
        // A failed ASSERT leaves this helper, not the test, and skips the clear() below. The
        // messages then stay recorded and later calls fail as well, so the first failure is the
        // one to read.
        ASSERT_EQ(msgs.messages.size(), 1u) << where << ": " << msgs.texts().join(" / ").toStdString();
        EXPECT_EQ(msgs.messages[0].text, text) << where;
        EXPECT_EQ(msgs.messages[0].title, title) << where;
        EXPECT_EQ(msgs.messages[0].icon, icon) << where;
        msgs.clear();
    }
    // Records the messages the screens show. Its answers list supplies the replies to yes/no
    // questions, so it has to be set before the click that asks.
    MessageRecorder msgs;
};

// ---- Fee concepts -------------------------------------------------------

class Fees : public FeeScreens {
protected:
    // GoogleTest runs just the most derived SetUp, so the base one must be called here, and before
    // FormShow, which would otherwise open the screen without the seeded data.
    void SetUp() override
    {
        FeeScreens::SetUp();
        f_cuotas->FormShow();
    }
    // Fills the form for a new concept, starting from a cleared one so that nothing of the
    // previous case is left. kind is an index in ComboBox2: 1 is stored as "Mensual" and -1 leaves
    // no type chosen.
    static void capture(const QString& feeConcept, int kind)
    {
        f_cuotas->limpiar();
        f_cuotas->Edit1->setText(feeConcept);
        f_cuotas->ComboBox2->setCurrentIndex(kind);
    }
    // Setting the text is enough: the screen reacts to the change of Edit2 and loads the concept
    // with that id, without a click.
    static void load(const QString& id) { f_cuotas->Edit2->setText(id); }
};

// Runs the refusals first and the successful insert after them, because the expected counts and
// the new id build on the four seeded concepts.
TEST_F(Fees, AltasChecksInOrderAndInserts)
{
    EXPECT_EQ(f_cuotas->ComboBox2->placeholderText(), QStringLiteral("Seleccionar Tipo"));
    EXPECT_EQ(f_cuotas->ComboBox2->currentIndex(), -1);
    EXPECT_FALSE(f_cuotas->ComboBox2->isEditable());
    struct Case {
        const char* name;
        const char* conceptCode;
        int kind;
        const char* messageText;
    };
    // Three blanks count as an empty name. The last two cases show that a name is taken even when
    // it differs from the stored one by its accent, INSCRIPCION against INSCRIPCIÓN.
    const Case cases[] = {
        {"empty", "   ", 0, "Introducir concepto !"},
        {"no type", "SEGURO", -1, "Seleccionar Tipo !"},
        {"same name", "UNIFORME", 0, "Ya existe la cuota !"},
        {"same name without accent", "INSCRIPCION", 0, "Ya existe la cuota !"},
    };
    for (const Case& c : cases) {
        capture(QString::fromUtf8(c.conceptCode), c.kind);
        f_cuotas->btnAltasClick();
        expectOne(QString::fromUtf8(c.messageText), QStringLiteral("Cuotas"), ui::Icon::Error, c.name);
    }
    // Still the four seeded rows, so none of the refusals wrote anything.
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM cuotas_concepto"), QStringLiteral("NULL")),
              QStringList{"4"});

    capture(QString(), 1);
    // insert() edits the field as typing does, which is what brings out the capitals. The blanks
    // stay in the field, but the row read back below holds SEGURO without them, so they are cut
    // off on saving.
    f_cuotas->Edit1->insert(QStringLiteral(" seguro "));
    EXPECT_EQ(f_cuotas->Edit1->text(), QStringLiteral(" SEGURO ")); // typed in capitals
    f_cuotas->btnAltasClick();
    expectOne(QStringLiteral("Cuota insertada correctamente !"), QStringLiteral("Cuotas"), ui::Icon::Information,
              "insert");
    // Id 5 directly follows the seeded 1 to 4. The refused duplicates above must therefore not
    // have used up a key on their way.
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT concepto, frecuencia_de_pago FROM cuotas_concepto WHERE id = 5"),
                         QStringLiteral("NULL")),
              QStringList{"SEGURO|Mensual"});
    EXPECT_TRUE(f_cuotas->Edit1->text().isEmpty());
    EXPECT_EQ(f_cuotas->ComboBox2->currentIndex(), -1);

    // The data captured next is complete and its name is new, so the withdrawn right is the one
    // reason left for a refusal.
    setRights("0", "1", "1");
    capture(QStringLiteral("INTERNET"), 0);
    f_cuotas->btnAltasClick();
    expectOne(QStringLiteral("No tiene permiso para dar de alta"), QStringLiteral("Aviso"), ui::Icon::Error, "right");
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM cuotas_concepto"), QStringLiteral("NULL")),
              QStringList{"5"});
}

// Walks one concept through loading, a declined change, an accepted one, a name clash and a
// refused right. Each step reloads id 3, because the screen clears itself after an answer.
TEST_F(Fees, AKeyInEdit2LoadsTheConceptAndActualizarRenamesIt)
{
    load(QStringLiteral("3"));
    EXPECT_EQ(f_cuotas->Edit1->text(), QStringLiteral("UNIFORME"));
    EXPECT_EQ(f_cuotas->ComboBox2->currentText(), QStringLiteral("Único"));
    // A loaded concept can be changed or deleted but not created again, so the buttons swap.
    // Clearing the key at the end of the test has to swap them back.
    EXPECT_FALSE(f_cuotas->btnAltas->isEnabled());
    EXPECT_TRUE(f_cuotas->btnActualizar->isEnabled());
    EXPECT_TRUE(f_cuotas->btnBajas->isEnabled());

    f_cuotas->Edit1->setText(QStringLiteral("UNIFORME DEPORTIVO"));
    f_cuotas->ComboBox2->setCurrentIndex(1);
    // The user answers no: the question is then the one message recorded and the row keeps its
    // name.
    msgs.answers = {false};
    f_cuotas->btnActualizarClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("¿Desea modificar la cuota?"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Cuotas"));
    msgs.clear();
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT concepto FROM cuotas_concepto WHERE id = 3"), QStringLiteral("NULL")),
              QStringList{"UNIFORME"});
    EXPECT_TRUE(f_cuotas->Edit2->text().isEmpty()); // "no" clears too

    load(QStringLiteral("3"));
    f_cuotas->Edit1->setText(QStringLiteral("UNIFORME DEPORTIVO"));
    f_cuotas->ComboBox2->setCurrentIndex(1);
    msgs.answers = {true};
    f_cuotas->btnActualizarClick();
    // Two messages now, the question at index 0 and the outcome at index 1. The same layout holds
    // for the other confirmed actions in these tests.
    ASSERT_EQ(msgs.messages.size(), 2u);
    EXPECT_EQ(msgs.messages[1].text, QStringLiteral("Cuota modificada correctamente !"));
    msgs.clear();
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT concepto, frecuencia_de_pago FROM cuotas_concepto WHERE id = 3"),
                         QStringLiteral("NULL")),
              QStringList{"UNIFORME DEPORTIVO|Mensual"});

    // Renaming onto another concept's name meets the unique key: refused as the creation is.
    load(QStringLiteral("3"));
    f_cuotas->Edit1->setText(QStringLiteral("MENSUALIDAD ENERO"));
    msgs.answers = {true};
    f_cuotas->btnActualizarClick();
    // The question is asked here too. The clash shows up only after the yes, when the new name
    // meets the existing MENSUALIDAD ENERO.
    ASSERT_EQ(msgs.messages.size(), 2u);
    EXPECT_EQ(msgs.messages[1].text, QStringLiteral("Ya existe la cuota !"));
    EXPECT_EQ(msgs.messages[1].icon, ui::Icon::Error);
    msgs.clear();
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT concepto FROM cuotas_concepto WHERE id = 3"), QStringLiteral("NULL")),
              QStringList{"UNIFORME DEPORTIVO"});

    // No answer is prepared and a single message is expected, so the right has to be examined
    // before the question is put.
    setRights("1", "0", "1");
    load(QStringLiteral("3"));
    f_cuotas->btnActualizarClick();
    expectOne(QStringLiteral("No tiene permiso para hacer cambios"), QStringLiteral("Aviso"), ui::Icon::Error, "right");

    // An empty key clears the screen.
    f_cuotas->Edit2->clear();
    EXPECT_TRUE(f_cuotas->Edit1->text().isEmpty());
    EXPECT_TRUE(f_cuotas->btnAltas->isEnabled());
}

// Covers the three ways a deletion can go: refused for want of the right, declined, and carried
// out. The concept is loaded anew before each click, since declining clears the key.
TEST_F(Fees, BajasDeletesOnYes)
{
    setRights("1", "1", "0");
    load(QStringLiteral("3"));
    f_cuotas->btnBajasClick();
    expectOne(QStringLiteral("No tiene permiso para dar de baja"), QStringLiteral("Aviso"), ui::Icon::Error, "right");
    setRights("1", "1", "1");

    load(QStringLiteral("3"));
    msgs.answers = {false};
    f_cuotas->btnBajasClick();
    expectOne(QStringLiteral("¿Desea eliminar la cuota?"), QStringLiteral("Cuotas"), ui::Icon::Question, "no");
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM cuotas_concepto WHERE id = 3"), QStringLiteral("NULL")),
              QStringList{"1"});
    EXPECT_TRUE(f_cuotas->Edit2->text().isEmpty());

    load(QStringLiteral("3"));
    msgs.answers = {true};
    f_cuotas->btnBajasClick();
    ASSERT_EQ(msgs.messages.size(), 2u);
    EXPECT_EQ(msgs.messages[1].text, QStringLiteral("Cuota eliminada correctamente !"));
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM cuotas_concepto WHERE id = 3"), QStringLiteral("NULL")),
              QStringList{"0"});
}

// Drives the search dialog from inside the modal call that the button makes, then looks at what
// the choice left on the fee screen.
TEST_F(Fees, TheSearchListsFiltersAndLoadsTheChosenConcept)
{
    ModalScript modal;
    // The lambda plays the user while the dialog is open, and its return value serves as the
    // result of the modal call. It looks the dialog up by name, and the cast relies on that name
    // belonging to this dialog type.
    modal.on(QStringLiteral("f_busqueda_cuotas"), [](QDialog& d) {
        auto& f = static_cast<Tf_busqueda_cuotas&>(d);
        f.FormShow();
        EXPECT_EQ(f.gridBusqueda->rows(), 5); // title row + four concepts
        f.Edit1->setText(QStringLiteral("MENS"));
        // The title row plus the two MENSUALIDAD concepts. ENERO is expected first although its id
        // and orden are 4 and those of SEPTIEMBRE are 2, so the list follows neither of them;
        // alphabetical order fits.
        EXPECT_EQ(f.gridBusqueda->rows(), 3);
        EXPECT_EQ(f.gridBusqueda->cell(1, 1), QStringLiteral("MENSUALIDAD ENERO"));
        f.Edit1->setText(QStringLiteral("%")); // taken literally
        // As a wildcard, % would have matched the four concepts and given five rows. Without a
        // match the grid keeps its title row and one blank row, hence 2 and not 1.
        EXPECT_EQ(f.gridBusqueda->rows(), 2);
        EXPECT_TRUE(f.gridBusqueda->cell(5, 1).isEmpty());
        f.Edit1->setText(QStringLiteral("SEPT"));
        f.gridBusqueda->setRow(1);
        f.gridBusquedaDblClick();
        // Hands back whatever result the double click set on the dialog, so the caller sees the
        // same outcome as with a real user.
        return f.result();
    });
    f_cuotas->AdvSmoothButton3Click();
    EXPECT_EQ(modal.shown, QStringList{"f_busqueda_cuotas"});
    // The dialog passes back just the id. Placing it in Edit2 loads the concept in the same way as
    // a typed key, which is why the name and the buttons follow.
    EXPECT_EQ(f_cuotas->Edit2->text(), QStringLiteral("2"));
    EXPECT_EQ(f_cuotas->Edit1->text(), QStringLiteral("MENSUALIDAD SEPTIEMBRE"));
    EXPECT_TRUE(f_cuotas->btnActualizar->isEnabled());
}

// ---- Fee plan -----------------------------------------------------------

class Plan : public FeeScreens {
protected:
    // FormShow runs after the base has seeded the tables, since it fills the lists from them. The
    // test that inserts plan rows of its own calls it again for the same reason.
    void SetUp() override
    {
        FeeScreens::SetUp();
        f = f_cuotas_relacion_nivel;
        f->FormShow();
    }
    // Picks an entry by its text as a user would. setCurrentIndex() alone doesn't emit
    // activated(), which Qt keeps for user choices, so it is emitted by hand to run what the
    // screen does on a choice. A text that isn't in the list fails the ASSERT and leaves the combo
    // as it was.
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Fills the data panel as a person would.
    void capture(const char* feeConcept, const char* level, const char* price, const char* day, const char* month,
                 bool fee = true)
    {
        // Clearing comes first, so an argument passed as nullptr leaves that list without a
        // choice. The fee option comes before day and month, because switching it to NO resets and
        // disables the month. The handler is called by hand since setChecked() doesn't emit
        // clicked().
        f->limpiar();
        if (feeConcept) choose(f->cmbConcepto, QString::fromUtf8(feeConcept));
        if (level) choose(f->cmbNivel, QString::fromUtf8(level));
        if (!fee) {
            f->rdCuotaNO->setChecked(true);
            f->rdCuotaClick();
        }
        f->tCantidad->setText(QString::fromLatin1(price));
        if (day) choose(f->cmbDiaAplicar, QString::fromLatin1(day));
        if (month) choose(f->cmbMesAplicar, QString::fromLatin1(month));
    }
    // Call it after capture(), whose clearing would undo it. The tick comes first here too: its
    // handler enables the day list and writes 0.0000 into the percentage, so a value entered
    // earlier would be lost.
    void surcharge(const char* day, const char* percent)
    {
        f->chkRecargo->setChecked(true);
        f->chkRecargoClick();
        if (day) choose(f->cmbDia, QString::fromLatin1(day));
        f->tPorc->setText(QString::fromLatin1(percent));
    }
    // Joins columns 1 to 6 of the rows under the title. Column 0 is left out because the screen
    // hides it. A grid without data still has one blank row, which comes out as "|||||".
    QStringList grid() const
    {
        QStringList l;
        for (int r = 1; r < f->g->rows(); ++r) {
            QStringList c;
            for (int k = 1; k < 7; ++k) c << f->g->cell(k, r);
            l << c.join(QLatin1Char('|'));
        }
        return l;
    }
    // Finds a row by its concept in column 3 and returns the first match, or -1. Tests look rows
    // up again after a change, since the grid is filled anew and positions may move.
    int rowOf(const QString& feeConcept) const
    {
        for (int r = 1; r < f->g->rows(); ++r)
            if (f->g->cell(3, r) == feeConcept) return r;
        return -1;
    }
    // Stands for a double click: the row has to be current before the handler runs, because the
    // handler takes no row of its own.
    void twice(int row)
    {
        f->g->setRow(row);
        f->gDblClick();
    }
    Tf_cuotas_relacion_nivel* f = nullptr;
};

// Pins the state in which the form opens, which the other Plan tests start from: the session's
// cycle chosen, nothing loaded, no surcharge and the clone panel hidden.
TEST_F(Plan, ShowFillsTheListsAndClears)
{
    QStringList cycles;
    for (int i = 0; i < f->cmbCiclo->count(); ++i) cycles << f->cmbCiclo->itemText(i);
    EXPECT_EQ(cycles, (QStringList{".::SELECCIONE::.", "2028-2029", "2027-2028", "2026-2027", "2025-2026"}));
    EXPECT_EQ(f->cmbCiclo->currentText(), QStringLiteral("2026-2027"));
    QStringList levels;
    for (int i = 0; i < f->cmbNivel->count(); ++i) levels << f->cmbNivel->itemText(i);
    EXPECT_EQ(levels, (QStringList{".::SELECCIONE::.", "PRIMARIA", "SECUNDARIA"})); // active levels only
    // The placeholder entry and the four seeded concepts.
    EXPECT_EQ(f->cmbConcepto->count(), 5);
    EXPECT_EQ(f->tCantidad->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f->tPorc->text(), QStringLiteral("0.000000000"));
    EXPECT_TRUE(f->rdCuotaSI->isChecked());
    EXPECT_FALSE(f->chkRecargo->isChecked());
    EXPECT_FALSE(f->cmbDia->isEnabled());
    EXPECT_FALSE(f->tPorc->isEnabled());
    EXPECT_TRUE(f->bGuardar->isEnabled());
    EXPECT_FALSE(f->bActualizar->isEnabled());
    EXPECT_FALSE(f->bEliminar->isEnabled());
    EXPECT_FALSE(f->pClonar->isVisibleTo(f));
    EXPECT_TRUE(f->g->isColumnHidden(0));

    // The small behaviours of the panel.
    f->chkRecargo->setChecked(true);
    // Ticking the box also rewrites the percentage, from the nine decimals of a cleared form to
    // the four that are used for entry.
    f->chkRecargoClick();
    EXPECT_TRUE(f->cmbDia->isEnabled());
    EXPECT_EQ(f->tPorc->text(), QStringLiteral("0.0000"));
    choose(f->cmbMesAplicar, QStringLiteral("MARZO"));
    // cmbMesNum follows the month by name: MARZO gives 03. Going back to no fee has to reset both
    // lists, or a stale month number would remain.
    EXPECT_EQ(f->cmbMesNum->currentText(), QStringLiteral("03"));
    f->rdCuotaNO->setChecked(true);
    f->rdCuotaClick();
    EXPECT_FALSE(f->cmbMesAplicar->isEnabled());
    EXPECT_EQ(f->cmbMesAplicar->currentIndex(), 0);
    EXPECT_EQ(f->cmbMesNum->currentIndex(), 0);
}

// Each case spoils one thing in an otherwise complete form, so the message shows which rule
// refused it. The cases share one form and run in the order listed.
TEST_F(Plan, GuardarChecksInOrder)
{
    struct Case {
        const char* name;
        std::function<void()> fill;
        const char* messageText;
    };
    const Case cases[] = {
        {"no cycle",
         [&] {
             capture("UNIFORME", "PRIMARIA", "10", "05", "MARZO");
             f->cmbCiclo->setCurrentIndex(0);
         },
         "Seleccione el ciclo"},
        {"no concept",
         [&] {
             // In the newest-first list index 0 is the placeholder and 3 is 2026-2027. This undoes
             // the previous case, which had left no cycle chosen; otherwise that refusal would
             // come up again in place of the one about the concept.
             f->cmbCiclo->setCurrentIndex(3);
             capture(nullptr, "PRIMARIA", "10", "05", "MARZO");
         },
         "Seleccione el concepto de la cuota."},
        {"no level", [&] { capture("UNIFORME", nullptr, "10", "05", "MARZO"); }, "Seleccione el nivel."},
        {"price 0", [&] { capture("UNIFORME", "PRIMARIA", "0", "05", "MARZO"); }, "El precio debe ser mayor a cero."},
        {"price 0.00", [&] { capture("UNIFORME", "PRIMARIA", "0.00", "05", "MARZO"); },
         "El precio debe ser mayor a cero."},
        {"price empty", [&] { capture("UNIFORME", "PRIMARIA", "", "05", "MARZO"); },
         "El precio debe ser mayor a cero."},
        {"surcharge without day",
         [&] {
             capture("UNIFORME", "PRIMARIA", "10", "05", "MARZO");
             surcharge(nullptr, "5");
         },
         "Seleccione el día."},
        {"surcharge without percentage",
         [&] {
             capture("UNIFORME", "PRIMARIA", "10", "05", "MARZO");
             surcharge("10", "0.0000");
         },
         "Capture el porcentaje"},
        {"fee without day", [&] { capture("UNIFORME", "PRIMARIA", "10", nullptr, "MARZO"); },
         "Seleccione el dia y mes en que se aplicará."},
        {"fee without month", [&] { capture("UNIFORME", "PRIMARIA", "10", "05", nullptr); },
         "Seleccione el dia y mes en que se aplicará."},
        {"a day the month does not have", [&] { capture("UNIFORME", "PRIMARIA", "10", "31", "SEPTIEMBRE"); },
         "Seleccione el dia y mes en que se aplicará."},
        {"day 0 of a month", [&] { capture("UNIFORME", "PRIMARIA", "10", "0", "MARZO"); },
         "Seleccione el dia y mes en que se aplicará."},
    };
    for (const Case& c : cases) {
        c.fill();
        f->bGuardarClick();
        expectOne(QString::fromUtf8(c.messageText), QString(), ui::Icon::None, c.name);
    }
    setRights("0", "1", "1");
    capture("UNIFORME", "PRIMARIA", "10", "05", "MARZO");
    f->bGuardarClick();
    expectOne(QStringLiteral("No tiene permiso para dar de alta"), QStringLiteral("Aviso"), ui::Icon::Error, "right");
    // Zero rows after the whole table of cases and the refused right: a refusal at any stage must
    // leave the table untouched.
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM relacion_nivel_cuotas_concepto"), QStringLiteral("NULL")),
              QStringList{"0"});
}

// Saves four kinds of row, with a surcharge, in the cycle's second year, not a fee, and a fee
// without a due date, and compares both the stored values and the grid.
TEST_F(Plan, GuardarWritesTheRowWithItsDueDate)
{
    capture("MENSUALIDAD SEPTIEMBRE", "PRIMARIA", "1500.5", "05", "SEPTIEMBRE");
    surcharge("10", "2.5");
    f->bGuardarClick();
    expectOne(QStringLiteral("Información guardada."), QString(), ui::Icon::None, "save");
    capture("MENSUALIDAD ENERO", "PRIMARIA", "1500", "05", "ENERO");
    f->bGuardarClick();
    capture("UNIFORME", "SECUNDARIA", "800", nullptr, nullptr, false);
    f->bGuardarClick();
    // Day 0 goes through together with NINGUNO and is stored as empty day and month with a NULL
    // date. With a real month the same day 0 is refused, as the test above shows.
    capture("INSCRIPCIÓN", "SECUNDARIA", "3000", "0", "NINGUNO");
    f->bGuardarClick();
    msgs.clear();
    // The due date takes its year from the cycle: in 2026-2027 September falls in 2026 and January
    // in 2027. A row that is not a fee has no date at all.
    EXPECT_EQ(
        schoolRows(
            QStringLiteral(
                "SELECT id_cuotas_concepto, id_nivel, es_cuota, precio, dia_aplicar, mes_aplicar, fecha_pago, recargo, "
                "porc_recargo, dia, ciclo_actual FROM relacion_nivel_cuotas_concepto ORDER BY id"),
            QStringLiteral("NULL")),
        (QStringList{"2|1|SI|1500.50|05|SEPTIEMBRE|2026-09-05|1|2.500000000|10|2026-2027",
                     "4|1|SI|1500.00|05|ENERO|2027-01-05|0|0.000000000||2026-2027",
                     "3|2|NO|800.00|||NULL|0|0.000000000||2026-2027",
                     "1|2|SI|3000.00|||NULL|0|0.000000000||2026-2027"}));
    // The grid is current without another FormShow, so saving refreshes it. Prices are shown with
    // a thousands separator, 1,500.50 for the stored 1500.50, and the last column tells whether
    // there is a surcharge.
    EXPECT_EQ(grid(),
              (QStringList{"2026-2027|PRIMARIA|MENSUALIDAD SEPTIEMBRE|SI|1,500.50|SI",
                           "2026-2027|PRIMARIA|MENSUALIDAD ENERO|SI|1,500.00|NO",
                           "2026-2027|SECUNDARIA|INSCRIPCIÓN|SI|3,000.00|NO", // no due date: by the concept's orden
                           "2026-2027|SECUNDARIA|UNIFORME|NO|800.00|NO"}));

    // The same cycle, level and concept again.
    capture("UNIFORME", "SECUNDARIA", "900", nullptr, nullptr, false);
    // The price differs from the stored 800, but it takes no part in the comparison: cycle, level
    // and concept alone make a duplicate.
    f->bGuardarClick();
    expectOne(QStringLiteral("Ya se encuentra registrado. Imposible guardar."), QString(), ui::Icon::None, "duplicate");
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM relacion_nivel_cuotas_concepto"), QStringLiteral("NULL")),
              QStringList{"4"});

    // A cycle chosen in the list shows its own rows.
    choose(f->cmbCiclo, QStringLiteral("2027-2028"));
    // The new cycle has no plan yet, so the blank row is what remains. Rows of 2026-2027 must not
    // linger after the change.
    EXPECT_EQ(grid(), QStringList{"|||||"});
}

// The rows are written directly with ids 10 to 12, so that the checks can name them. The test then
// loads, updates and deletes them through the screen, and later steps count on what the earlier
// ones left.
TEST_F(Plan, ALoadedRowCanBeUpdatedAndDeleted)
{
    schoolSql(QStringLiteral(
                  "INSERT INTO relacion_nivel_cuotas_concepto (id, id_cuotas_concepto, id_nivel, es_cuota, precio, "
                  "dia_aplicar, mes_aplicar, fecha_pago, recargo, porc_recargo, dia, ciclo_actual) VALUES "
                  "(10, 2, 1, 'SI', 1000, '05', 'SEPTIEMBRE', '2026-09-05', 1, 1234.5, '10', '2026-2027'),"
                  "(11, 3, 1, 'NO', 800, '', '', NULL, 0, 0, '', '2026-2027'),"
                  "(12, 4, 1, 'SI', 1000, '05', 'ENERO', '2027-01-05', 0, 0, '', '2026-2027');"),
              Names::Utf8mb4);
    f->FormShow();
    // Takes the current cell away, so the double click has no row to load and must answer with a
    // message.
    f->g->setCurrent(-1, -1);
    f->gDblClick();
    expectOne(QStringLiteral("Favor de seleccionar un registro"), QString(), ui::Icon::None, "no row");

    twice(rowOf(QStringLiteral("MENSUALIDAD SEPTIEMBRE")));
    EXPECT_EQ(f->id_relacion, QStringLiteral("10"));
    EXPECT_EQ(f->cmbConcepto->currentText(), QStringLiteral("MENSUALIDAD SEPTIEMBRE"));
    EXPECT_EQ(f->cmbNivel->currentText(), QStringLiteral("PRIMARIA"));
    EXPECT_EQ(f->tCantidad->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(f->cmbDiaAplicar->currentText(), QStringLiteral("05"));
    EXPECT_EQ(f->cmbMesAplicar->currentText(), QStringLiteral("SEPTIEMBRE"));
    EXPECT_EQ(f->cmbMesNum->currentText(), QStringLiteral("09"));
    EXPECT_TRUE(f->chkRecargo->isChecked());
    EXPECT_EQ(f->cmbDia->currentText(), QStringLiteral("10"));
    // The shown text carries a thousands separator and a trailing blank. Updating has to read
    // exactly this text back as 1234.5, as the stored 1234.500000000 below confirms.
    EXPECT_EQ(f->tPorc->text(), QStringLiteral("1,234.5000 "));
    EXPECT_FALSE(f->bGuardar->isEnabled());
    EXPECT_TRUE(f->bActualizar->isEnabled());

    // Keeping its own cycle, level and concept is accepted; the shown percentage is read back.
    f->tCantidad->setText(QStringLiteral("1100"));
    f->bActualizarClick();
    expectOne(QStringLiteral("Se actualizo la información."), QString(), ui::Icon::None, "update");
    EXPECT_EQ(
        schoolRows(
            QStringLiteral("SELECT precio, porc_recargo, fecha_pago FROM relacion_nivel_cuotas_concepto WHERE id = 10"),
            QStringLiteral("NULL")),
        QStringList{"1100.00|1234.500000000|2026-09-05"});
    // A successful update returns the form to the state for a new row, with saving enabled and
    // updating disabled.
    EXPECT_TRUE(f->bGuardar->isEnabled());
    EXPECT_FALSE(f->bActualizar->isEnabled());
    EXPECT_EQ(f->renglon_activo, 1);

    // A row that is not a fee loads as day "0" and "NINGUNO".
    twice(rowOf(QStringLiteral("UNIFORME")));
    EXPECT_TRUE(f->rdCuotaNO->isChecked());
    EXPECT_EQ(f->cmbDiaAplicar->currentText(), QStringLiteral("0"));
    EXPECT_EQ(f->cmbMesAplicar->currentText(), QStringLiteral("NINGUNO"));
    EXPECT_FALSE(f->chkRecargo->isChecked());
    EXPECT_EQ(f->tPorc->text(), QStringLiteral("0.0000"));

    // Turning it into another row's concept is refused.
    choose(f->cmbConcepto, QStringLiteral("MENSUALIDAD ENERO"));
    // Row 11 would become concept 4 of level 1 in 2026-2027, which is row 12. The comparison must
    // skip the loaded row itself, as the accepted update above needs, yet still find the others.
    f->bActualizarClick();
    expectOne(QStringLiteral("Ya se encuentra registrado. Imposible guardar."), QString(), ui::Icon::None, "duplicate");
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT id_cuotas_concepto FROM relacion_nivel_cuotas_concepto WHERE id = 11"),
                         QStringLiteral("NULL")),
              QStringList{"3"});

    setRights("1", "0", "1");
    twice(rowOf(QStringLiteral("UNIFORME")));
    f->bActualizarClick();
    expectOne(QStringLiteral("No tiene permiso para hacer cambios"), QStringLiteral("Aviso"), ui::Icon::Error, "right");

    // The right to change is still withdrawn here while the one to delete is granted, so deletion
    // must go by its own flag.
    twice(rowOf(QStringLiteral("UNIFORME")));
    msgs.answers = {false};
    f->bEliminarClick();
    expectOne(QStringLiteral("¿Desea continuar?"), QStringLiteral("Eliminando información"), ui::Icon::Question, "no");
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT COUNT(*) FROM relacion_nivel_cuotas_concepto"), QStringLiteral("NULL")),
              QStringList{"3"});
    msgs.answers = {true};
    // Clicked again without another double click: unlike on the fee concepts screen, declining
    // leaves the row loaded.
    f->bEliminarClick();
    ASSERT_EQ(msgs.messages.size(), 2u);
    EXPECT_EQ(msgs.messages[1].text, QStringLiteral("Se eliminó el registro"));
    msgs.clear();
    EXPECT_EQ(
        schoolRows(QStringLiteral("SELECT id FROM relacion_nivel_cuotas_concepto ORDER BY id"), QStringLiteral("NULL")),
        (QStringList{"10", "12"}));
    EXPECT_EQ(rowOf(QStringLiteral("UNIFORME")), -1);

    setRights("1", "1", "0");
    twice(rowOf(QStringLiteral("MENSUALIDAD ENERO")));
    f->bEliminarClick();
    expectOne(QStringLiteral("No tiene permiso para dar de baja"), QStringLiteral("Aviso"), ui::Icon::Error, "right");
}

TEST_F(Plan, ALoadedSurchargePercentageShowsItsStoredDecimal)
{
    // The column keeps nine decimals (rows copied from earlier cycles carry
    // them); the form shows four, rounded half away from zero on the decimal
    // itself, the way amounts are rounded.
    const std::pair<const char*, const char*> cases[] = {
        {"1234.5", "1,234.5000 "},    {"1.00015", "1.0002 "}, {"2.00025", "2.0003 "},
        {"12.123449999", "12.1234 "}, {"0.00004", "0.0000 "}, {"1000000", "1,000,000.0000 "},
    };
    // A single row is enough, as the loop rewrites its percentage for each case.
    schoolSql(QStringLiteral(
                  "INSERT INTO relacion_nivel_cuotas_concepto (id, id_cuotas_concepto, id_nivel, es_cuota, precio, "
                  "dia_aplicar, mes_aplicar, fecha_pago, recargo, porc_recargo, dia, ciclo_actual) VALUES "
                  "(10, 2, 1, 'SI', 1000, '05', 'SEPTIEMBRE', '2026-09-05', 1, 0, '10', '2026-2027')"),
              Names::Utf8mb4);
    // 1.00015 has no exact binary form, so rounding a double could give 1.0001 instead of 1.0002.
    // And 12.123449999 must be rounded in one go: passing through five decimals would give
    // 12.12345 and then 12.1235.
    for (const auto& [stored, shown] : cases) {
        // The value goes in unquoted and is thus an exact decimal literal for the server, so no
        // binary rounding comes in before the form reads it.
        schoolSql(QStringLiteral("UPDATE relacion_nivel_cuotas_concepto SET porc_recargo = %1 WHERE id = 10")
                      .arg(QString::fromLatin1(stored)),
                  Names::Utf8mb4);
        f->FormShow();
        twice(rowOf(QStringLiteral("MENSUALIDAD SEPTIEMBRE")));
        EXPECT_EQ(f->tPorc->text(), QString::fromLatin1(shown)) << stored;
    }
}

// Covers opening and closing the panel, the refusals, a full copy, and the due dates around 29
// February.
TEST_F(Plan, CloneCopiesACyclesPlanIntoALaterCycle)
{
    // Four rows in the source cycle and one in 2027-2028, which makes that cycle a refused target.
    // Concept 5 is not among the seeded concepts and yet is expected in the copy. The mes1 values,
    // NULL included, have to arrive unchanged.
    schoolSql(
        QStringLiteral("INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, "
                       "dia_aplicar, mes_aplicar, fecha_pago, recargo, porc_recargo, dia, mes1, ciclo_actual) VALUES "
                       "(2, 1, 'SI', 1000, '05', 'JULIO', '2026-07-05', 1, 2.5, '10', 3, '2026-2027'),"
                       "(4, 1, 'SI', 1000, '29', 'FEBRERO', NULL, 0, 0, '', NULL, '2026-2027'),"
                       "(3, 1, 'NO', 800, '', '', NULL, 0, 0, '', 1, '2026-2027'),"
                       "(5, 1, 'SI', 1000, '31', 'FEBRERO', NULL, 0, 0, '', 2, '2026-2027'),"
                       "(1, 2, 'SI', 3000, '05', 'ENERO', '2028-01-05', 0, 0, '', NULL, '2027-2028');"),
        Names::Utf8mb4);
    // Takes the first years of the two cycles, so 2026 selects "2026-2027". A 0 looks for an empty
    // text and stands for no choice.
    const auto copyPlan = [&](int source, int destination) {
        f->bClonarClick();
        f->cmbciclo2->setCurrentIndex(
            f->cmbciclo2->findText(source ? QStringLiteral("%1-%2").arg(source).arg(source + 1) : QString()));
        f->cmbciclo3->setCurrentIndex(f->cmbciclo3->findText(
            destination ? QStringLiteral("%1-%2").arg(destination).arg(destination + 1) : QString()));
        f->bClonarCuotasClick();
    };
    // While the panel is open, the buttons, the data and the grid behind it are locked. Closing it
    // must release them, or the screen would stay unusable.
    f->bClonarClick();
    EXPECT_TRUE(f->pClonar->isVisibleTo(f));
    EXPECT_FALSE(f->pBotones->isEnabled());
    EXPECT_FALSE(f->pDatos->isEnabled());
    EXPECT_FALSE(f->g->isEnabled());
    EXPECT_EQ(f->cmbciclo2->currentIndex(), -1);
    f->bCerrarClonarClick();
    EXPECT_FALSE(f->pClonar->isVisibleTo(f));
    EXPECT_TRUE(f->pBotones->isEnabled());

    struct Case {
        const char* name;
        int source, destination;
        const char* messageText;
    };
    const Case cases[] = {
        {"no source", 0, 2028, "Seleccione el ciclo a clonar"},
        {"no target", 2026, 0, "Seleccione el ciclo a guardar"},
        {"into an older cycle", 2026, 2025, "El ciclo a clonar no puede mayor o igual al ciclo a guardar"},
        {"into the same cycle", 2026, 2026, "El ciclo a clonar no puede mayor o igual al ciclo a guardar"},
        {"into a cycle with rows", 2026, 2027, "Ya hay cuotas generadas para ese ciclo escolar"},
    };
    // After a refusal the panel stays open, so the user can correct the choice.
    for (const Case& c : cases) {
        copyPlan(c.source, c.destination);
        expectOne(QString::fromUtf8(c.messageText), QStringLiteral("Clonar Cuotas"), ui::Icon::Error, c.name);
        EXPECT_TRUE(f->pClonar->isVisibleTo(f)) << c.name;
    }

    // Two cycles further on, 2026-07-05 becomes 2028-07-05: July belongs to the first year of the
    // cycle, in the source as in the target.
    copyPlan(2026, 2028);
    expectOne(QStringLiteral("Cuotas duplicadas con éxito"), QStringLiteral("Clonar Cuotas"), ui::Icon::Information,
              "clone");
    EXPECT_FALSE(f->pClonar->isVisibleTo(f));
    EXPECT_TRUE(f->g->isEnabled());
    EXPECT_EQ(
        schoolRows(
            QStringLiteral(
                "SELECT id_cuotas_concepto, id_nivel, es_cuota, precio, dia_aplicar, mes_aplicar, fecha_pago, recargo, "
                "porc_recargo, dia, mes1 FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = '2028-2029' ORDER BY id"),
            QStringLiteral("NULL")),
        (QStringList{"2|1|SI|1000.00|05|JULIO|2028-07-05|1|2.500000000|10|3",
                     // 2029 has no 29 February, no year a 31st: the screen gives such a pair no date.
                     "4|1|SI|1000.00|29|FEBRERO|NULL|0|0.000000000||NULL", "3|1|NO|800.00|||NULL|0|0.000000000||1",
                     "5|1|SI|1000.00|31|FEBRERO|NULL|0|0.000000000||2"}));

    // From the cycle whose February has 29 days.
    schoolSql(
        QStringLiteral("DELETE FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = '2027-2028';"
                       "INSERT INTO relacion_nivel_cuotas_concepto (id_cuotas_concepto, id_nivel, es_cuota, precio, "
                       "dia_aplicar, mes_aplicar, fecha_pago, ciclo_actual) VALUES "
                       "(4, 1, 'SI', 1000, '29', 'FEBRERO', NULL, '2025-2026');"),
        Names::Utf8mb4);
    // The source row has no date, since 2026 has no 29 February, but the second year of 2027-2028
    // is 2028, a leap year. The copy must therefore build the date from dia_aplicar and
    // mes_aplicar rather than shift fecha_pago.
    copyPlan(2025, 2027);
    msgs.clear();
    EXPECT_EQ(schoolRows(QStringLiteral(
                             "SELECT fecha_pago FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = '2027-2028'"),
                         QStringLiteral("NULL")),
              QStringList{"2028-02-29"});

    // A source without rows writes and says nothing.
    schoolSql(QStringLiteral("DELETE FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = '2025-2026';"),
              Names::Utf8mb4);
    // The target is emptied as well, so that the refusal for a cycle with rows can't be what stops
    // the copy.
    schoolSql(QStringLiteral("DELETE FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = '2028-2029';"),
              Names::Utf8mb4);
    copyPlan(2025, 2028);
    EXPECT_TRUE(msgs.messages.empty());
    // The panel closes as it does after a successful copy, even though nothing was copied and no
    // message appeared.
    EXPECT_FALSE(f->pClonar->isVisibleTo(f));
    EXPECT_EQ(schoolRows(QStringLiteral(
                             "SELECT COUNT(*) FROM relacion_nivel_cuotas_concepto WHERE ciclo_actual = '2028-2029'"),
                         QStringLiteral("NULL")),
              QStringList{"0"});
}

} // namespace
