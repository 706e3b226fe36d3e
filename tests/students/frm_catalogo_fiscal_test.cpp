// The fiscal customers catalogue and its search list, opened as plain screens.
#include "students/alumnos_fixture.h"
#include "students/frm_alum_doctos.h"
#include "students/frm_alumnos.h"
#include "students/frm_catalago_fiscal_busqueda.h"
#include "students/frm_catalogo_fiscal.h"

using namespace testsupport;
using namespace studenttest;

namespace {

// Opens the catalogue over a small set of states and municipalities, with no request pending from
// the student record.
class FiscalCustomers : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        // A pending request would change what a double click in the search list does, so it is
        // emptied before any screen is shown.
        f_alumnos->modulo.clear();
        // JUÁREZ exists in two states, as 1 and 6, and the municipality ids do not follow the
        // alphabet, so lookups by name alone and wrong sorting both show up. Municipalities refer
        // to the state's code, such as '26', not to its id.
        groupSql(QStringLiteral(
            "INSERT INTO cat_estados (ID, ESTADO, NOMBRE) VALUES (1, '08', 'CHIHUAHUA'), (2, '26', 'SONORA'),"
            " (3, '19', 'NUEVO LEÓN');"
            "INSERT INTO cat_municipios (ID, ESTADO, NOMBRE) VALUES (1, '08', 'JUÁREZ'), (2, '08', 'CHIHUAHUA'),"
            " (3, '26', 'NAVOJOA'), (4, '26', 'HERMOSILLO'), (5, '26', 'CAJEME'), (6, '19', 'JUÁREZ'),"
            " (7, '19', 'MONTERREY')"));
        // Must follow the inserts, because showing the screen fills the list of states.
        f_catalogo_fiscal->FormShow();
    }
    // Fills every field that validation asks for, leaving the inside and outside numbers alone.
    // The state goes before the municipality, whose list is empty until a state is chosen.
    static void capture(const QString& name, const QString& rfc, const QString& state, const QString& municipality)
    {
        Tf_catalogo_fiscal* f = f_catalogo_fiscal;
        f->tnombre->setText(name);
        f->tRFC->setText(rfc);
        f->tCalle->setText(QStringLiteral("AV. REFORMA"));
        f->tCol->setText(QStringLiteral("CENTRO"));
        f->tcp->setText(QStringLiteral("83000"));
        choose(f->cmbEdo, state, Qt::MatchExactly);
        choose(f->cmbMuni, municipality, Qt::MatchExactly);
    }
    // CONCAT_WS skips NULL but keeps empty strings, so the result tells them apart: "AV.
    // REFORMA|||CENTRO" means two empty strings were stored, while NULLs would give a single bar.
    static QString saved(const QString& rfc)
    {
        return schoolValue(
            QStringLiteral("SELECT CONCAT_WS('|', nombre, rfc, calle, num_int, num_ext, colonia, cp, municipio, pais) "
                           "FROM cat_datos_fiscales WHERE rfc = '")
            + rfc + "'");
    }
};

TEST_F(FiscalCustomers, StatesAndTheirMunicipalities)
{
    Tf_catalogo_fiscal* f = f_catalogo_fiscal;
    // States keep the order of their ids, neither alphabetical nor by code, after the prompt at
    // index 0.
    EXPECT_EQ(comboItems(f->cmbEdo), (QStringList{"SELECCIONE EL ESTADO", "CHIHUAHUA", "SONORA", "NUEVO LEÓN"}));
    EXPECT_EQ(f->cmbEdo->currentIndex(), 0);
    EXPECT_EQ(comboItems(f->cmbMuni), QStringList{"SELECCIONE EL MUNICIPIO"});
    EXPECT_FALSE(f->cmbMuni->isEnabled());
    EXPECT_EQ(f->tPais->text(), QStringLiteral("MEXICO"));
    EXPECT_TRUE(f->tPais->isReadOnly());
    EXPECT_TRUE(f->btnGuardar->isEnabled());
    EXPECT_FALSE(f->btnActualizar->isEnabled());
    EXPECT_FALSE(f->btnEliminar->isEnabled());

    choose(f->cmbEdo, "SONORA", Qt::MatchExactly);
    // Municipalities are sorted by name instead: their ids here run 5, 4, 3.
    EXPECT_EQ(comboItems(f->cmbMuni), (QStringList{"SELECCIONE EL MUNICIPIO", "CAJEME", "HERMOSILLO", "NAVOJOA"}));
    EXPECT_TRUE(f->cmbMuni->isEnabled());
    // Going back to the prompt has to empty and disable the second list, or a municipality of the
    // former state could remain selected.
    choose(f->cmbEdo, "SELECCIONE EL ESTADO", Qt::MatchExactly);
    EXPECT_EQ(comboItems(f->cmbMuni), QStringList{"SELECCIONE EL MUNICIPIO"});
    EXPECT_FALSE(f->cmbMuni->isEnabled());

    f->tcp->clear();
    // Inserted one at a time, as typing would do, so the refused letter does not take the digits
    // around it with it.
    for (const char* c : {"8", "3", "a", "1"}) f->tcp->insert(QString::fromLatin1(c));
    EXPECT_EQ(f->tcp->text(), QStringLiteral("831")) << "digits only";
}

TEST_F(FiscalCustomers, ValidationNoticesInOrder)
{
    Tf_catalogo_fiscal* f = f_catalogo_fiscal;
    // One broken field and the notice it must produce.
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* messageText;
    };
    const Case cases[] = {
        {"name", [f] { f->tnombre->setText(" "); }, "Favor de capturar el nombre"},
        {"RFC", [f] { f->tRFC->clear(); }, "Favor de capturar el RFC"},
        {"street", [f] { f->tCalle->clear(); }, "Favor de capturar la calle"},
        {"neighbourhood", [f] { f->tCol->clear(); }, "Favor de capturar la colonia"},
        {"postal code", [f] { f->tcp->clear(); }, "Favor de capturar el código postal"},
        {"state", [f] { choose(f->cmbEdo, "SELECCIONE EL ESTADO", Qt::MatchExactly); }, "Favor de capturar el estado"},
        {"municipality", [f] { choose(f->cmbMuni, "SELECCIONE EL MUNICIPIO", Qt::MatchExactly); },
         "Favor de capturar el municipio"},
    };
    for (const auto& c : cases) {
        // Saving and updating share the same checks, so each case runs through both buttons by
        // member pointer.
        for (auto button : {&Tf_catalogo_fiscal::btnGuardarClick, &Tf_catalogo_fiscal::btnActualizarClick}) {
            // Starts every run from a complete form, so the field broken by the case is the first
            // one at fault.
            f->limpiar();
            capture("ALFA SC", "AAA010101AA1", "SONORA", "HERMOSILLO");
            c.change();
            msgs.clear();
            (f->*button)();
            // Exactly one notice: the checks stop at the first failure. Choosing the state prompt
            // also empties the municipality, so that case proves the state is checked first.
            ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
            EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.messageText)) << c.name;
            EXPECT_EQ(msgs.messages[0].icon, ui::Icon::None) << c.name;
            EXPECT_TRUE(msgs.messages[0].title.isEmpty()) << c.name;
        }
    }
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM cat_datos_fiscales"), "0");
}

TEST_F(FiscalCustomers, SavingUpdatingAndTheUniqueRfc)
{
    Tf_catalogo_fiscal* f = f_catalogo_fiscal;
    capture("ALFA SC", "AAA010101AA1", "SONORA", "HERMOSILLO");
    f->btnGuardarClick();
    ASSERT_EQ(msgs.texts(), QStringList{"Se guardo la información."});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aulario"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(saved("AAA010101AA1"), "ALFA SC|AAA010101AA1|AV. REFORMA|||CENTRO|83000|4|MEXICO")
        << "inside and outside numbers may stay empty";
    // The stored key of HERMOSILLO remains in the member even though the fields are cleared after
    // saving.
    EXPECT_EQ(f->id_municipio, QStringLiteral("4"));
    EXPECT_TRUE(f->tnombre->text().isEmpty()) << "the catalogue clears";
    EXPECT_FALSE(f->cmbMuni->isEnabled());

    // The same RFC again is refused, naming its holder.
    capture("OTRA SA", "AAA010101AA1", "SONORA", "CAJEME");
    msgs.clear();
    f->btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Ya existe este RFC con: ALFA SC"});
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM cat_datos_fiscales"), "1");

    f->limpiar();
    capture("BETA SA", "BBB010101BB2", "CHIHUAHUA", "CHIHUAHUA");
    f->tInt->setText(QStringLiteral("4-B"));
    f->btnGuardarClick();
    const QString beta = schoolValue("SELECT id FROM cat_datos_fiscales WHERE rfc = 'BBB010101BB2'");

    // Load: fields, state and municipality of the stored key.
    f->id_fiscal = beta;
    f->llenar_datos();
    EXPECT_EQ(f->tnombre->text(), QStringLiteral("BETA SA"));
    EXPECT_EQ(f->tInt->text(), QStringLiteral("4-B"));
    EXPECT_EQ(f->cmbEdo->currentText(), QStringLiteral("CHIHUAHUA"));
    EXPECT_EQ(comboItems(f->cmbMuni), (QStringList{"SELECCIONE EL MUNICIPIO", "CHIHUAHUA", "JUÁREZ"}));
    EXPECT_EQ(f->cmbMuni->currentText(), QStringLiteral("CHIHUAHUA"));
    EXPECT_TRUE(f->cmbMuni->isEnabled());
    // A loaded record can only be updated: saving it as new is switched off.
    EXPECT_FALSE(f->btnGuardar->isEnabled());
    EXPECT_TRUE(f->btnActualizar->isEnabled());

    // Another customer's RFC is refused; keeping its own is accepted.
    f->tRFC->setText(QStringLiteral("AAA010101AA1"));
    msgs.clear();
    f->btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Ya existe este RFC con: ALFA SC"});
    // The uniqueness check must leave out the record being edited, or no customer could be updated
    // without changing its RFC.
    f->tRFC->setText(QStringLiteral("BBB010101BB2"));
    f->tCol->setText(QStringLiteral("NUEVA"));
    msgs.clear();
    f->btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Se guardo la información."});
    // The inside number comes before the outside one, which is still an empty string; 2 is the
    // municipality CHIHUAHUA.
    EXPECT_EQ(saved("BBB010101BB2"), "BETA SA|BBB010101BB2|AV. REFORMA|4-B||NUEVA|83000|2|MEXICO");
    // Two additions and one change: the refused save and the refused update left no audit row.
    EXPECT_EQ(auditLog(), (QStringList{"Catalogo Facturacion|ALFA SC|ALTAS", "Catalogo Facturacion|BETA SA|ALTAS",
                                       "Catalogo Facturacion|BETA SA|CAMBIOS"}));
}

TEST_F(FiscalCustomers, AMunicipalityNameOfTwoStatesKeepsTheChosenState)
{
    Tf_catalogo_fiscal* f = f_catalogo_fiscal;
    capture("GAMA SA", "GGG010101GG3", "NUEVO LEÓN", "JUÁREZ");
    f->btnGuardarClick();
    // Must be 6, the JUÁREZ of NUEVO LEÓN. Looking up the name without the state could give 1, and
    // the record would then load as CHIHUAHUA.
    EXPECT_EQ(schoolValue("SELECT municipio FROM cat_datos_fiscales"), "6");
    f->id_fiscal = schoolValue("SELECT id FROM cat_datos_fiscales");
    f->llenar_datos();
    EXPECT_EQ(f->cmbEdo->currentText(), QStringLiteral("NUEVO LEÓN"));
    EXPECT_EQ(f->cmbMuni->currentText(), QStringLiteral("JUÁREZ"));
}

TEST_F(FiscalCustomers, DeletingAndRights)
{
    // The student row refers to this customer, to show that the link does not stop the deletion.
    sql(QStringLiteral("INSERT INTO cat_datos_fiscales (id, nombre, rfc, calle, colonia, cp, municipio) VALUES "
                       "(1, 'ALFA SC', 'AAA010101AA1', 'C', 'K', '1', '4');"
                       "INSERT INTO alumnos (matricula, cliente_fiscal, factura) VALUES (1, 1, 'SI')"));
    Tf_catalogo_fiscal* f = f_catalogo_fiscal;
    f->id_fiscal = QStringLiteral("1");
    f->llenar_datos();
    f->btnEliminarClick();
    // No answer is queued, so the question counts as declined: no second message, and the record
    // stays.
    ASSERT_EQ(msgs.texts(), QStringList{"¿Desea continuar?"});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Eliminando información"));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM cat_datos_fiscales"), "1");
    msgs.clear();
    // Queues a yes for the next question.
    msgs.answers = {true};
    f->btnEliminarClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea continuar?", "Se eliminó la información."}));
    EXPECT_EQ(msgs.messages[1].title, QStringLiteral("Aulario"));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM cat_datos_fiscales"), "0") << "a customer linked to a student goes too";
    // A single row, so the declined attempt was not logged.
    EXPECT_EQ(auditLog(), QStringList{"Catalogo Facturacion|ALFA SC|BAJAS"});
    EXPECT_TRUE(f->tnombre->text().isEmpty());

    // Withdraws all three rights, so each button must refuse with its own notice.
    setCatalogueRights("0", "0", "0");
    const std::pair<void (Tf_catalogo_fiscal::*)(), const char*> cases[] = {
        {&Tf_catalogo_fiscal::btnGuardarClick, "No tiene permiso para dar de alta"},
        {&Tf_catalogo_fiscal::btnActualizarClick, "No tiene permiso para hacer cambios"},
        {&Tf_catalogo_fiscal::btnEliminarClick, "No tiene permiso para dar de baja"},
    };
    for (const auto& [button, messageText] : cases) {
        // The form is complete, so a refusal can only come from the missing right and not from
        // validation.
        capture("ZETA", "ZZZ010101ZZ9", "SONORA", "CAJEME");
        msgs.clear();
        (f->*button)();
        ASSERT_EQ(msgs.texts(), QStringList{QString::fromUtf8(messageText)});
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aviso"));
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    }
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM cat_datos_fiscales"), "0");
}

TEST_F(FiscalCustomers, SearchListLoadsTheCatalogue)
{
    sql(QStringLiteral(
        "INSERT INTO cat_datos_fiscales (id, nombre, rfc, calle, colonia, cp, municipio) VALUES "
        "(1, 'ZETA SA', 'ZZZ010101ZZ9', 'C', 'K', '1', '4'), (2, 'ALFA SC', 'AAA010101AA1', 'C', 'K', '1', '3'),"
        "(3, 'MEDIO SA', 'MMM010101MM5', 'C', 'K', '1', '3')"));
    Tf_catalago_fiscal_busqueda* s = f_catalago_fiscal_busqueda;
    s->FormShow();
    // Three customers and the title row, sorted by name and not by id: ALFA, MEDIO, ZETA.
    ASSERT_EQ(s->g->rows(), 4);
    EXPECT_EQ(s->g->cell(1, 0), QStringLiteral("NOMBRE"));
    EXPECT_EQ(s->g->cell(2, 0), QStringLiteral("RFC"));
    EXPECT_EQ(s->g->cell(1, 1), QStringLiteral("ALFA SC"));
    EXPECT_EQ(s->g->cell(1, 3), QStringLiteral("ZETA SA"));
    EXPECT_EQ(s->g->row(), 1);
    // Changing the text is enough to filter here; no key event is needed.
    s->tbuscar->setText(QStringLiteral("MMM"));
    ASSERT_EQ(s->g->rows(), 2) << "by RFC";
    // Column 0 holds the customer's id, the key by which the catalogue loads the record.
    EXPECT_EQ(s->g->cell(0, 1), QStringLiteral("3"));

    // A double click outside the student's request acts as "Aceptar".
    s->gDblClick();
    EXPECT_EQ(f_catalogo_fiscal->tnombre->text(), QStringLiteral("MEDIO SA"));
    // The record stores only municipality 3; the state is found through it, since NAVOJOA belongs
    // to code '26'.
    EXPECT_EQ(f_catalogo_fiscal->cmbEdo->currentText(), QStringLiteral("SONORA"));
    EXPECT_EQ(f_catalogo_fiscal->cmbMuni->currentText(), QStringLiteral("NAVOJOA"));
    EXPECT_TRUE(f_catalogo_fiscal->btnActualizar->isEnabled());

    s->tbuscar->setText(QStringLiteral("NADA"));
    ASSERT_EQ(s->g->rows(), 2) << "one blank row";
    msgs.clear();
    // The blank row can be selected but has no id, so accepting it must ask for a record.
    s->btnAceptarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Seleccione un registro."});
    // MEDIO SA was loaded a moment ago, so an empty name also shows that the old record does not
    // stay on screen.
    EXPECT_TRUE(f_catalogo_fiscal->tnombre->text().isEmpty()) << "nothing loaded";

    // The catalogue's "..." opens the list; "Aceptar" loads the row.
    ModalScript modal;
    // The handler runs inside btnBuscarClick and leaves the closing to "Aceptar", which is why
    // visibility is checked before it returns.
    modal.on("f_catalago_fiscal_busqueda", [](QDialog& d) {
        auto& l = static_cast<Tf_catalago_fiscal_busqueda&>(d);
        l.tbuscar->setText(QStringLiteral("ZETA"));
        l.btnAceptarClick();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    f_catalogo_fiscal->btnBuscarClick();
    EXPECT_EQ(f_catalogo_fiscal->id_fiscal, QStringLiteral("1"));
    EXPECT_EQ(f_catalogo_fiscal->tRFC->text(), QStringLiteral("ZZZ010101ZZ9"));
    EXPECT_EQ(f_catalogo_fiscal->cmbMuni->currentText(), QStringLiteral("HERMOSILLO"));
}

// A fiscal customer and a student document named as long as their columns
// hold (a fiscal name 200 characters, a document 150): each saved, told so
// alone, and its audit row holds the name whole.
TEST_F(FiscalCustomers, NamesAsLongAsTheirColumnsAreLoggedWholeAfterTheirSuccess)
{
    // Each phrase has 35 characters, so six make 210, cut to 200. The cut falls just after "Y ",
    // so the name ends in a space that must survive. Its accented letters take two bytes each in
    // UTF-8, so a limit counted in bytes would cut it short.
    const QString fiscalName = QString(QStringLiteral("COMERCIALIZADORA ÑANDÚ Y ASOCIADOS ")).repeated(6).left(200);
    // Five times 35 is 175, cut to 150: four whole phrases and the word CONSTANCIA.
    const QString documentName = QString(QStringLiteral("CONSTANCIA DE ESTUDIOS CERTIFICADA ")).repeated(5).left(150);
    struct Case {
        const char* name;
        std::function<void()> save; // fills the screen and presses its button
        QString success;
        QString logged;
    };
    const Case cases[] = {
        {"a fiscal customer",
         [&] {
             capture(fiscalName, "NAN010101AB1", "SONORA", "HERMOSILLO");
             f_catalogo_fiscal->btnGuardarClick();
         },
         "Se guardo la información.", "Catalogo Facturacion|" + fiscalName + "|ALTAS"},
        {"a student document",
         [&] {
             f_alum_doctos->FormShow();
             f_alum_doctos->tdescripcion->setText(documentName);
             choose(f_alum_doctos->comboniveles, "PRIMARIA", Qt::MatchExactly);
             f_alum_doctos->bguardarClick();
         },
         "Documento Guardado con Éxito", "Catalogo Documentos|" + documentName + "|ALTAS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the log can be compared with the single row that this save
        // adds.
        sql(QStringLiteral("DELETE FROM log"));
        msgs.clear();
        ui::guarded(c.save);
        // The success text must stand alone: an error notice raised while writing the audit row
        // would appear as a second message.
        EXPECT_EQ(msgs.texts(), QStringList{c.success});
        EXPECT_EQ(auditLog(), QStringList{c.logged});
    }
    // Reads the tables as well, since a whole name in the log does not prove that the record
    // itself was stored uncut.
    EXPECT_EQ(schoolValue("SELECT nombre FROM cat_datos_fiscales WHERE rfc = 'NAN010101AB1'"), fiscalName);
    EXPECT_EQ(schoolValue("SELECT documento FROM documentos"), documentName);
}

} // namespace
