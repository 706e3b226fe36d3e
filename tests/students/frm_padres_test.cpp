/*
 * Drives the parents' form by setting its widgets and calling its click handlers directly, then
 * compares three results: the messages collected in msgs, the rows in datos_padres and the audit
 * log. The forms are global objects shared with the student form and the search dialog, so a test
 * sets the fields, ids and rights it depends on before each click. Families go in either through
 * the form or by plain SQL, and refusals are checked by unchanged row counts as well as by text.
 * Dialogs that open other dialogs are played by ModalScript, whose scripts must be registered
 * before the click that opens them.
 */
#include "students/alumnos_fixture.h"
#include "students/families.h"
#include "students/frm_alumnos.h"
#include "students/frm_busqueda_padres.h"
#include "students/frm_padres.h"
#include "support/commit_answers.h"
#include <functional>

using namespace testsupport;
using namespace studenttest;

namespace {

// Fixture for the tests below: a student form with no pending request, a filler that yields a
// family the form accepts, and a reader that flattens a stored family into one string.
class Parents : public School {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line already uses f_alumnos. An empty
        // modulo means no request from the student form is pending, so a save here does not answer
        // it.
        School::SetUp();
        f_alumnos->modulo.clear();
    }
    // A complete family on the form.
    static void fillFamily(const QString& father = QStringLiteral("JUAN PEREZ"),
                           const QString& mother = QStringLiteral("ANA LUNA"))
    {
        // FormShow runs before any text is set, so each call starts from a freshly opened form.
        // tcelp, ttelm and the mother's three work fields are left out on purpose of the expected
        // rows, where they appear as empty places.
        Tf_padres* f = f_padres;
        f->FormShow();
        f->tnombrep->setText(father);
        f->tdomiciliop->setText(QStringLiteral("CALLE 1"));
        f->ttelp->setText(QStringLiteral("6621112233"));
        f->tcorreop->setText(QStringLiteral("juan@correo.mx"));
        // Looked up by text, so the choice does not depend on list order. findText gives -1 for a
        // missing word, which would leave no schooling selected and make the save be refused.
        f->comboescolaridadp->setCurrentIndex(
            f->comboescolaridadp->findText(QStringLiteral("Licenciatura/Ingenieria")));
        f->ttrabajop->setText(QStringLiteral("TALLER"));
        f->tpuestop->setText(QStringLiteral("DUEÑO"));
        f->ttel_trabajop->setText(QStringLiteral("6620001111"));
        f->tnombrem->setText(mother);
        f->tdomiciliom->setText(QStringLiteral("CALLE 2"));
        f->tcelm->setText(QStringLiteral("6624445566"));
        f->tcorreom->setText(QStringLiteral("ana@correo.mx"));
        f->comboescolaridadm->setCurrentIndex(f->comboescolaridadm->findText(QStringLiteral("Maestria")));
        f->tnombreo->setText(QStringLiteral("ROSA LUNA"));
        f->tparentescoo->setText(QStringLiteral("ABUELA"));
        f->ttelefonoo->setText(QStringLiteral("6627778899"));
    }
    static QString familyRow(const QString& id)
    {
        // CONCAT_WS skips NULL columns but keeps empty strings. Two bars in a row therefore prove
        // an empty string was stored; a NULL would drop its place and shift the rest. Column order
        // here must match the expected strings in the tests.
        return schoolValue(
            QStringLiteral("SELECT CONCAT_WS('|', pa_nombre, pa_dom, pa_tel, pa_cel, pa_escolaridad, pa_trabajo, "
                           "pa_puesto, pa_tel_trabajo, ma_nombre, ma_dom, ma_tel, ma_cel, ma_escolaridad, ma_trabajo, "
                           "ma_puesto, ma_tel_trabajo, hermanos, pa_correo, ma_correo, otro_nombre, otro_parentesco, "
                           "otro_telefono, estatus, pass_fweb) FROM datos_padres WHERE id = ")
            + id);
    }
};

TEST_F(Parents, ValuesListsAndClearing)
{
    EXPECT_EQ(comboItems(f_padres->comboescolaridadp),
              (QStringList{"Ninguna", "Preescolar", "Primaria", "Secundaria", "Tecnico", "Preparatoria",
                           "Licenciatura/Ingenieria", "Maestria", "Doctorado", "No definido"}));
    EXPECT_EQ(comboItems(f_padres->Combohermanos), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // The number of siblings can be read but not edited on this form.
    EXPECT_FALSE(f_padres->Combohermanos->isEnabled());
    fillFamily();
    f_padres->id_padres = QStringLiteral("7");
    // Moves off the first page so that the return to page 0 after clearing is a real change.
    f_padres->oficer->setCurrentIndex(2);
    f_padres->blimpiarClick();
    EXPECT_TRUE(f_padres->tnombrep->text().isEmpty());
    EXPECT_TRUE(f_padres->ttelefonoo->text().isEmpty());
    // -1 is no selection, which differs from index 0, the valid entry "Ninguna".
    EXPECT_EQ(f_padres->comboescolaridadp->currentIndex(), -1);
    EXPECT_EQ(f_padres->Combohermanos->currentText(), QStringLiteral("0"));
    EXPECT_EQ(f_padres->oficer->currentIndex(), 0);
    EXPECT_TRUE(f_padres->bguardar->isEnabled());
    EXPECT_FALSE(f_padres->bactualizar->isEnabled());
    EXPECT_FALSE(f_padres->bbajas->isEnabled());
    EXPECT_EQ(f_padres->id_padres, QStringLiteral("7")) << "clearing keeps the family id";
}

// Starts from a complete family, spoils one thing per case and presses both buttons. Exactly one
// message is expected each time, so checking must stop at the first missing field.
TEST_F(Parents, RequiredFieldsInTheOrderOfEachButton)
{
    // One way of spoiling the form, with the refusal expected from each button. The two texts
    // differ only when e-mails and telephones are both missing: saving asks for the e-mail first,
    // updating for the telephone first.
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* saveMessage; // message of "Guardar"
        const char* refresh;     // message of "Actualizar"
    };
    Tf_padres* f = f_padres;
    const Case cases[] = {
        {"no names",
         [f] {
             // One name is a lone space and the other is empty, so blanks must count as missing.
             // The address case does the same with two spaces.
             f->tnombrep->setText(" ");
             f->tnombrem->clear();
         },
         "El nombre del papá o de la mamá es requerido", "El nombre del papá o de la mamá es requerido"},
        {"no addresses",
         [f] {
             f->tdomiciliop->clear();
             f->tdomiciliom->setText("  ");
         },
         "El domicilio del papá o de la mamá es requerido", "El domicilio del papá o de la mamá es requerido"},
        {"neither e-mails nor telephones",
         [f] {
             // All four telephone fields are cleared because any one of them satisfies the rule;
             // the filler sets ttelp and tcelm.
             for (QLineEdit* e : {f->tcorreop, f->tcorreom, f->ttelp, f->ttelm, f->tcelp, f->tcelm}) e->clear();
         },
         "Algún Correo del papá o de la mamá es requerido",
         "Algún teléfono o celular del papá o de la mamá es requerido"},
        {"no e-mails",
         [f] {
             f->tcorreop->clear();
             f->tcorreom->clear();
         },
         "Algún Correo del papá o de la mamá es requerido", "Algún Correo del papá o de la mamá es requerido"},
        {"no telephones",
         [f] {
             for (QLineEdit* e : {f->ttelp, f->ttelm, f->tcelp, f->tcelm}) e->clear();
         },
         "Algún teléfono o celular del papá o de la mamá es requerido",
         "Algún teléfono o celular del papá o de la mamá es requerido"},
        {"father's schooling", [f] { f->comboescolaridadp->setCurrentIndex(-1); },
         "Debe seleccionar la escolaridad del papá", "Debe seleccionar la escolaridad del papá"},
        {"mother's schooling", [f] { f->comboescolaridadm->setCurrentIndex(-1); },
         "Debe seleccionar la escolaridad de la mamá", "Debe seleccionar la escolaridad de la mamá"},
    };
    // Gives the update button an existing row to aim at, so an update that slipped past the checks
    // would show as a changed name.
    sql(QStringLiteral("INSERT INTO datos_padres (id, pa_nombre) VALUES (5, 'ORIGINAL')"));
    for (const auto& c : cases) {
        // Refilling undoes the damage of the previous case; without it the missing fields would
        // pile up and an earlier rule would answer.
        fillFamily();
        c.change();
        msgs.clear();
        f->bguardarClick();
        // Must be an ASSERT, since the next lines index messages[0].
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.saveMessage)) << c.name;
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Padres de Familia")) << c.name;
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error) << c.name;

        fillFamily();
        c.change();
        f->id_padres = QStringLiteral("5");
        msgs.clear();
        f->bactualizarClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.refresh)) << c.name;
    }
    // After all the refused saves and updates there is still only the seeded row, with its name
    // untouched and nothing in the audit log.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM datos_padres"), "1");
    EXPECT_EQ(schoolValue("SELECT pa_nombre FROM datos_padres WHERE id = 5"), "ORIGINAL");
    EXPECT_TRUE(auditLog().isEmpty());
}

// A refusal that names a field on a page not shown takes the user there.
TEST_F(Parents, ARefusalShowsThePageOfTheFieldItNames)
{
    Tf_padres* f = f_padres;
    struct Case {
        const char* name;
        int opened; // page open when "Guardar" is pressed
        // Pointer to member, so the same table entry names the list to empty and the widget that
        // must hold the focus afterwards.
        QComboBox* Tf_padres::*list;
        int currentPage; // page of the field named
    };
    const Case cases[] = {
        {"father's schooling from the mother's page", 1, &Tf_padres::comboescolaridadp, 0},
        {"mother's schooling from the other person's page", 2, &Tf_padres::comboescolaridadm, 1},
    };
    f->show();
    for (const Case& c : cases) {
        fillFamily();
        (f->*c.list)->setCurrentIndex(-1);
        // Opens a page other than the one at fault. In the first case page 1 is open, the father's
        // list is empty, and the refusal must bring back page 0.
        f->oficer->setCurrentIndex(c.opened);
        msgs.clear();
        f->bguardarClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(f->oficer->currentIndex(), c.currentPage) << c.name;
        EXPECT_EQ(f->focusWidget(), f->*c.list) << c.name;
    }
    f->hide();
}

// Tab follows the fields in the order shown; each page's "..." comes after them.
TEST_F(Parents, TabFollowsTheFieldsThenTheSearchButton)
{
    Tf_padres* f = f_padres;
    // Finds the next widget that Tab would stop at by walking Qt's circular focus chain and
    // skipping those without the TabFocus bit, such as click-only ones. Coming back to w ends the
    // loop. Visibility is not considered, so pages that are not open can be checked too.
    auto next = [](QWidget* w) {
        QWidget* n = w->nextInFocusChain();
        while (n != w && !(n->focusPolicy() & Qt::TabFocus)) n = n->nextInFocusChain();
        return n;
    };
    const std::vector<std::vector<QWidget*>> pages = {
        {f->tnombrep, f->tdomiciliop, f->ttelp, f->tcelp, f->tcorreop, f->comboescolaridadp, f->ttrabajop, f->tpuestop,
         f->ttel_trabajop, f->bbuscar},
        {f->tnombrem, f->tdomiciliom, f->ttelm, f->tcelm, f->tcorreom, f->comboescolaridadm, f->ttrabajom, f->tpuestom,
         f->ttel_trabajom, f->AdvSmoothButton1},
    };
    // Compares neighbours only: ten widgets give nine pairs, and what follows the search button is
    // left open. Writing i + 1 < size keeps the unsigned index from wrapping on an empty list.
    for (const auto& order : pages)
        for (size_t i = 0; i + 1 < order.size(); ++i)
            EXPECT_EQ(next(order[i]), order[i + 1]) << order[i]->objectName().toStdString();
}

TEST_F(Parents, SavingAFamily)
{
    fillFamily();
    f_padres->bguardarClick();
    ASSERT_EQ(msgs.texts(), QStringList{"Guardado con Éxito"});
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Information);
    // Only one family exists at this point, so the highest id is the one just saved.
    const QString id = schoolValue("SELECT MAX(id) FROM datos_padres");
    // The "0" siblings and the status "Ninguno" were not typed in by the filler. The closing bar
    // is an empty pass_fweb.
    EXPECT_EQ(familyRow(id),
              "JUAN PEREZ|CALLE 1|6621112233||Licenciatura/Ingenieria|TALLER|DUEÑO|6620001111|ANA LUNA|CALLE 2||"
              "6624445566|Maestria||||0|juan@correo.mx|ana@correo.mx|ROSA LUNA|ABUELA|6627778899|Ninguno|");
    // An audit entry reads module, family id and kind of movement.
    EXPECT_EQ(auditLog(), QStringList{"Padres|" + id + "|ALTAS"});
    EXPECT_TRUE(f_padres->tnombrep->text().isEmpty()) << "the form clears";

    // Only the mother: the father's schooling is not asked.
    f_padres->FormShow();
    f_padres->tnombrem->setText(QStringLiteral("LAURA DIAZ"));
    f_padres->tdomiciliom->setText(QStringLiteral("CALLE 3"));
    // A single digit is enough: the save asks for some telephone, not for a valid one.
    f_padres->ttelm->setText(QStringLiteral("1"));
    f_padres->tcorreom->setText(QStringLiteral("l@d.mx"));
    // Index 0 is "Ninguna", which counts as an answer; only -1 is refused.
    f_padres->comboescolaridadm->setCurrentIndex(0);
    msgs.clear();
    f_padres->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Guardado con Éxito"});

    // The same two names again, whatever else differs.
    fillFamily();
    // A different address with the same two names must still be taken as a duplicate, so the names
    // alone decide.
    f_padres->tdomiciliop->setText(QStringLiteral("OTRA"));
    msgs.clear();
    f_padres->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Los padres ya fueron dados de alta"});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Padres de Familia"));
    // The complete family and the one with only a mother.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM datos_padres"), "2");

    // The rights are, in order, to add, to change and to delete; "0" withholds one. The father's
    // name below is new, so the refusal cannot come from the duplicate check.
    setCatalogueRights("0", "1", "1");
    fillFamily(QStringLiteral("OTRO PAPA"));
    msgs.clear();
    f_padres->bguardarClick();
    ASSERT_EQ(msgs.texts(), QStringList{"No tiene permiso para dar de alta"});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM datos_padres"), "2");
}

// A new family whose answer is lost after the server applied it (the
// connection cut, or 1180 in place of the answer), then "Guardar" pressed
// again: one family, told saved or of unknown outcome, and the second press
// told saved (never that the parents were registered already: it met its own save).
TEST_F(Parents, ANewFamilyWhoseAnswerIsLostIsStoredOnce)
{
    ThroughRelay school(dm->CONEXION_COLEGIO);
    // Each entry gives a name, the preparation, the press that returns its messages, a reading of
    // the stored state and the messages expected from a normal save.
    const std::vector<PressedSave> saves = {
        {"a new family",
         [] {
             // Emptying all three tables lets the preparation be repeated: a leftover family would
             // be met as a duplicate, and leftover log rows would be counted as this save's.
             sql(QStringLiteral("DELETE FROM datos_padres; DELETE FROM log; DELETE FROM save_tokens"));
             fillFamily();
         },
         [this] {
             // Cleared right before the press, so the returned texts belong to this press alone.
             msgs.clear();
             ui::guarded([] { f_padres->bguardarClick(); });
             return msgs.texts();
         },
         [] {
             // No id is selected, so the result does not depend on which key the server assigned.
             // A save applied twice would show as an extra row in either table.
             return schoolRows("SELECT pa_nombre, ma_nombre, pa_dom, otro_nombre, hermanos, estatus FROM datos_padres")
                    + schoolRows("SELECT modulo, tipo_mov FROM log");
         },
         {QStringLiteral("Guardado con Éxito")}},
    };
    expectStoredOnceWhenAnswerLost(school.relay, saves);
}

TEST_F(Parents, LoadingAndUpdatingKeepTheStudentFigures)
{
    // Family 3 has a schooling word that is not in the list, and family 4 an empty status and a
    // sibling count above the list's last entry, "9".
    sql(QStringLiteral(
        "INSERT INTO datos_padres (id, pa_nombre, pa_escolaridad, ma_nombre, ma_escolaridad, hermanos, "
        "estatus, pass_fweb, ma_correo, ma_dom, ma_cel) VALUES "
        "(3, 'PEDRO GIL', 'Primaria', 'EVA RUIZ', 'Otra cosa', '2', 'Activo', '123456', 'e@r.mx', 'C 9', '55'),"
        "(4, 'SIN ESTATUS', 'Maestria', '', '', '12', '', '', '', '', '')"));
    f_padres->FormShow();
    // Index 3 is "Secundaria", set beforehand so that it is visible whether loading touches the
    // list.
    f_padres->comboescolaridadm->setCurrentIndex(3);
    f_padres->id_padres = QStringLiteral("3");
    f_padres->buscar_padre();
    EXPECT_EQ(f_padres->tnombrep->text(), QStringLiteral("PEDRO GIL"));
    EXPECT_EQ(f_padres->tcelm->text(), QStringLiteral("55"));
    EXPECT_EQ(f_padres->comboescolaridadp->currentText(), QStringLiteral("Primaria"));
    EXPECT_EQ(f_padres->comboescolaridadm->currentText(), QStringLiteral("Secundaria"))
        << "an unknown word keeps the list";
    EXPECT_EQ(f_padres->lstatus->text(), QStringLiteral("ESTATUS: Activo"));
    EXPECT_EQ(f_padres->Combohermanos->currentText(), QStringLiteral("2"));
    // A loaded family can be updated or deleted but not saved as new; the clearing further down
    // reverses this.
    EXPECT_FALSE(f_padres->bguardar->isEnabled());
    EXPECT_TRUE(f_padres->bactualizar->isEnabled());
    EXPECT_TRUE(f_padres->bbajas->isEnabled());

    f_padres->id_padres = QStringLiteral("4");
    f_padres->AdvSmoothButton1Click();
    // An empty status leaves the label blank, without the "ESTATUS: " prefix.
    EXPECT_TRUE(f_padres->lstatus->text().isEmpty());
    // The "2" is left over from family 3, loaded just before.
    EXPECT_EQ(f_padres->Combohermanos->currentText(), QStringLiteral("2")) << "\"12\" is not an entry";

    f_padres->id_padres = QStringLiteral("99");
    f_padres->buscar_padre();
    EXPECT_TRUE(f_padres->tnombrep->text().isEmpty()) << "an id without a family clears";
    EXPECT_TRUE(f_padres->bguardar->isEnabled());

    // Loaded again because the failed search has cleared the form. Family 3 has an address and an
    // e-mail only for the mother, which is enough for the update to pass its checks.
    f_padres->id_padres = QStringLiteral("3");
    f_padres->buscar_padre();
    f_padres->ttelp->setText(QStringLiteral("777"));
    f_padres->tnombreo->setText(QStringLiteral("TIO"));
    // Index 8 is "Doctorado", which replaces the unknown word in the stored row.
    f_padres->comboescolaridadm->setCurrentIndex(8);
    msgs.clear();
    f_padres->bactualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Actualizado con Éxito"});
    // The edited fields change, while the siblings (2), the status and pass_fweb, which the user
    // cannot type here, keep their values.
    EXPECT_EQ(familyRow("3"),
              "PEDRO GIL||777||Primaria||||EVA RUIZ|C 9||55|Doctorado||||2||e@r.mx|TIO|||Activo|123456");
    EXPECT_EQ(auditLog(), QStringList{"Padres|3|ACTUALIZAR"});
    EXPECT_TRUE(f_padres->tnombrep->text().isEmpty());

    // The form is empty after the update above, yet only the missing right is reported, so rights
    // are checked before required fields.
    setCatalogueRights("1", "0", "1");
    msgs.clear();
    f_padres->bactualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"No tiene permiso para hacer cambios"});
}

TEST_F(Parents, DeletingOnlyAFamilyWithoutStudents)
{
    // The student linked to family 1 has status "Baja", and that link must still prevent the
    // deletion.
    sql(QStringLiteral(
        "INSERT INTO datos_padres (id, pa_nombre) VALUES (1, 'CON HIJO'), (2, 'SIN HIJOS');"
        "INSERT INTO alumnos (matricula, id_papa, status, ciclo_escolar) VALUES (1, 1, 'Baja', '2019-2020')"));
    // One press of the delete button: the family, the reply to the question, the messages in order
    // and, in quedan, how many families are left afterwards.
    struct Case {
        const char* id;
        bool answer;
        QStringList messages;
        const char* quedan;
    };
    // The order matters because the cases share the table. Family 2 survives the first case by a
    // "no" and is deleted in the last, taking the count from 2 to 1.
    const Case cases[] = {
        {"2", false, {"¿Desea Eliminar el Registro?"}, "2"},
        {"1",
         true,
         {"¿Desea Eliminar el Registro?", "No es posible eliminar el registro ya que está enlazado a un alumno"},
         "2"},
        {"2", true, {"¿Desea Eliminar el Registro?", "Registro Eliminado con Éxito"}, "1"},
    };
    for (const auto& c : cases) {
        f_padres->id_padres = QString::fromLatin1(c.id);
        f_padres->buscar_padre();
        msgs.clear();
        msgs.answers = {c.answer};
        f_padres->bbajasClick();
        EXPECT_EQ(msgs.texts(), c.messages) << c.id;
        for (const auto& m : msgs.messages) EXPECT_EQ(m.title, QStringLiteral("Padres de Familia"));
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM datos_padres"), c.quedan) << c.id;
    }
    EXPECT_TRUE(f_padres->tnombrep->text().isEmpty());
    // Neither the declined nor the blocked deletion leaves an audit entry.
    EXPECT_EQ(auditLog(), QStringList{"Padres|2|BAJAS"});

    setCatalogueRights("1", "1", "0");
    f_padres->id_padres = QStringLiteral("1");
    msgs.clear();
    f_padres->bbajasClick();
    // The question itself is absent, so the right is checked before the user is asked.
    EXPECT_EQ(msgs.texts(), QStringList{"No tiene permiso para dar de baja"});
}

TEST_F(Parents, SearchAnswersTheFormThatAsked)
{
    sql(QStringLiteral("INSERT INTO datos_padres (id, pa_nombre, ma_nombre) VALUES (1, 'JUAN PEREZ', 'ANA LUNA'),"
                       " (2, 'LUIS SOTO', 'MARIA PEREZ'), (3, 'PABLO GIL', 'ROSA DIAZ')"));
    f_busqueda_padres->FormShow();
    const ui::Grid* g = f_busqueda_padres->grid_padres;
    // Row 0 holds the headings, so three families make four rows. cell takes the column first:
    // cell(1, 2) is the father of the second family.
    ASSERT_EQ(g->rows(), 4);
    EXPECT_EQ(g->cell(0, 0), QStringLiteral("Id"));
    EXPECT_EQ(g->cell(1, 0), QStringLiteral("Padre"));
    EXPECT_EQ(g->cell(2, 0), QStringLiteral("Madre"));
    EXPECT_EQ(g->cell(1, 2), QStringLiteral("LUIS SOTO"));
    f_busqueda_padres->tbusqueda->setText(QStringLiteral("PEREZ"));
    // Called by hand because setText produces no key event. "PEREZ" is the father's surname in
    // family 1 and the mother's in family 2, so two families and the heading remain.
    f_busqueda_padres->tbusquedaKeyUp();
    ASSERT_EQ(g->rows(), 3) << "either name";
    EXPECT_EQ(g->cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(g->cell(0, 2), QStringLiteral("2"));

    // The student form asked: only its id_padres changes.
    ModalScript modal;
    // Builds a script that picks a grid row by double click and hands back the dialog's result.
    // Rows count from the heading, so 1 is the first family.
    auto pickParents = [](int row) {
        return [row](QDialog& d) {
            auto& s = static_cast<Tf_busqueda_padres&>(d);
            s.grid_padres->setRow(row);
            s.grid_padresDblClick();
            return s.result();
        };
    };
    // A marker that no family has, to show that the pick for the student form leaves this id
    // alone.
    f_padres->id_padres = QStringLiteral("old");
    f_alumnos->id_padres.clear();
    modal.on("f_busqueda_padres", pickParents(2));
    f_alumnos->bbuscarClick();
    EXPECT_EQ(f_alumnos->id_padres, QStringLiteral("2"));
    EXPECT_EQ(f_padres->id_padres, QStringLiteral("old"));
    EXPECT_TRUE(f_busqueda_padres->choice);

    // Otherwise the family form's.
    modal.on("f_busqueda_padres", pickParents(1));
    f_padres->bbuscarClick();
    EXPECT_EQ(f_padres->id_padres, QStringLiteral("1"));
    EXPECT_EQ(f_alumnos->id_padres, QStringLiteral("2"));

    // From the family form: a pick loads, leaving with "Salir" keeps the form.
    modal.on("f_busqueda_padres", [](QDialog& d) {
        auto& s = static_cast<Tf_busqueda_padres&>(d);
        s.grid_padres->setRow(3);
        s.grid_padresDblClick();
        return s.result();
    });
    modal.on("f_busqueda_padres", [](QDialog& d) {
        static_cast<Tf_busqueda_padres&>(d).bsalirClick();
        return d.result();
    });
    f_padres->FormShow();
    f_padres->bbuscarClick();
    EXPECT_EQ(f_padres->tnombrep->text(), QStringLiteral("PABLO GIL"));
    // An unsaved edit as a marker: loading the family again would bring back "PABLO GIL".
    f_padres->tnombrep->setText(QStringLiteral("EDITADO"));
    f_padres->bbuscarClick();
    EXPECT_EQ(f_padres->tnombrep->text(), QStringLiteral("EDITADO")) << "a cancelled search changes nothing";
    EXPECT_EQ(f_padres->id_padres, QStringLiteral("3"));
}

// Follows one family through successive visits from the student form: created, updated, then left
// unchanged, and finally a save that was not requested. modulo must be empty after each return, or
// a later save from the menu would be taken as an answer.
TEST_F(Parents, AnsweringTheStudentForm)
{
    f_alumnos->FormShow();
    // Opened from the student form without a family: the form opens cleared,
    // the save answers with the new id and closes; the student form shows it.
    ModalScript modal;
    // The script runs while the click below is still waiting for the dialog, so its checks see the
    // form as the user would.
    modal.on("f_padres", [](QDialog& d) {
        EXPECT_TRUE(f_padres->tnombrep->text().isEmpty());
        fillFamily(QStringLiteral("NUEVO PAPA"), QStringLiteral("NUEVA MAMA"));
        f_padres->bguardarClick();
        EXPECT_FALSE(d.isVisible()) << "the family form closes itself";
        return d.result();
    });
    f_alumnos->bllama_padreClick();
    const QString id = schoolValue("SELECT id FROM datos_padres WHERE pa_nombre = 'NUEVO PAPA'");
    EXPECT_EQ(f_alumnos->id_padres, id);
    EXPECT_EQ(f_alumnos->tid_padre->text(), id);
    EXPECT_EQ(f_alumnos->tnombrem->text(), QStringLiteral("NUEVA MAMA"));
    // The new family has no students yet, and the student form shows the "0" stored by the save.
    EXPECT_EQ(f_alumnos->thermanos->text(), QStringLiteral("0"));
    EXPECT_TRUE(f_alumnos->modulo.isEmpty());

    // Opened on the student's family: it loads it; the update answers too.
    modal.on("f_padres", [](QDialog& d) {
        EXPECT_EQ(f_padres->tnombrep->text(), QStringLiteral("NUEVO PAPA"));
        f_padres->tdomiciliom->setText(QStringLiteral("NUEVA CASA"));
        f_padres->bactualizarClick();
        return d.result();
    });
    f_alumnos->bllama_padreClick();
    EXPECT_EQ(f_alumnos->tdomiciliom->text(), QStringLiteral("NUEVA CASA"));
    EXPECT_TRUE(f_alumnos->modulo.isEmpty());

    // Left without saving: the panel stays and the request word is withdrawn.
    f_alumnos->tnombrem->setText(QStringLiteral("COMO ESTABA"));
    modal.on("f_padres", [](QDialog& d) {
        f_padres->bsalirClick();
        return d.result();
    });
    f_alumnos->bllama_padreClick();
    EXPECT_EQ(f_alumnos->tnombrem->text(), QStringLiteral("COMO ESTABA"));
    EXPECT_TRUE(f_alumnos->modulo.isEmpty());

    // From the menu (no request) the family form never answers the student form.
    f_alumnos->id_padres = QStringLiteral("x");
    f_padres->FormShow();
    // The new father's name keeps the pair of names from matching a stored family.
    fillFamily(QStringLiteral("DEL MENU"));
    f_padres->bguardarClick();
    EXPECT_EQ(f_alumnos->id_padres, QStringLiteral("x"));
}

} // namespace
