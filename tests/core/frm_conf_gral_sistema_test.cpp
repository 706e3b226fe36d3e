/*
 * Exercises the general settings screen of one school unit, from the form's buttons down to the
 * rows they write. The configuration row lives in configuracion_sistema and the receipt counter in
 * docfolios, while the catalogues of states, municipalities, cycles and permissions come from
 * shared databases. The fixture fills these, resets the global session and shows the form; each
 * test then changes fields or rows, presses a button and compares messages, stored values and
 * session. A refused save or update must leave the tables as they were, and the receipt counter
 * must not go backwards.
 */
#include "core/check_digits.h"
#include "core/conexiones.h"
#include "core/configuration.h"
#include "core/frm_conf_gral_sistema.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "platform/settings.h"
#include "support/app_fixture.h"
#include "support/forced_deadlock.h"
#include "support/recorder.h"
#include "support/school_db.h"
#include "support/widgets.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The recorder is a member, so it exists before SetUp runs and also catches what the first
// FormShow says. Tests that press a button after other steps clear it first, to count only that
// button's messages.
class GeneralSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        // The reload has to follow the write, and both come before FormShow, which fills the
        // domain list from these settings.
        TestServer::instance().writeSettings({QStringLiteral("dominios_correo=prueba.edu.mx,otro.edu.mx")});
        platform::reloadSettings();
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        // State codes that differ from the rows' ids, so that a look-up by the
        // wrong column shows another state.
        adminSql(
            QStringLiteral(
                "INSERT INTO cat_estados (ID, ESTADO, NOMBRE) VALUES (1, '26', 'SONORA'), (2, '25', 'SINALOA'), (26, '02', 'BAJA CALIFORNIA');"
                "INSERT INTO cat_municipios (ID, ESTADO, NOMBRE) VALUES (5, '26', 'HERMOSILLO'), (6, '26', 'CAJEME'), (7, '25', 'CULIACAN'), (8, '02', 'TIJUANA');"
                "INSERT INTO permisos_catalogos VALUES (40, '1', '1', '1'), (41, '0', '0', '0');"),
            QStringLiteral("kvr"));
        adminSql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027'), ('2027-2028')"),
                 QStringLiteral("aulario"));
        schoolSql(QStringLiteral(
            "UPDATE configuracion_sistema SET id_estado = '26', id_municipio = '5', direccion = 'CALLE 1', rfc = 'RFC1', telefono = '662-1', cp = '83000';"
            "INSERT INTO docfolios (documento, folio) VALUES ('Recibo', 100)"));
        // The session is global and keeps what an earlier test left in it, so it starts again from
        // an empty one. User 40 holds the three catalogue permissions and user 41 none.
        sesion = core::Session{};
        sesion.id_usuario = QStringLiteral("40");
        sesion.homoclave = QStringLiteral("TST");
        sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
        sesion.ciclo_escolar = QStringLiteral("2026-2027");
        sesion.modo_cobro = QStringLiteral("DGB");
        // Shown last because the form loads its fields from the rows and the session prepared
        // above; rows changed later are seen only after another FormShow or btnLimpiarClick.
        f_conf_gral_sistema->FormShow();
    }
    Tf_conf_gral_sistema& f = *f_conf_gral_sistema;
    MessageRecorder msgs;
};

TEST_F(GeneralSettings, ReferencesFollowTheBanksRule)
{
    // A reference is the unit's code, a letter (A, V or C), the last two digits of the cycle's
    // first year and a check digit: ABC and 2014-2015 give ABCA14 plus one digit, seven characters
    // in all.
    const core::ServiceReferences s =
        core::serviceReferences(QStringLiteral("ABC"), QStringLiteral("2014-2015"), QStringLiteral("SANTANDER"));
    EXPECT_EQ(s.ahorro, core::s_digito(QStringLiteral("ABCA14")));
    EXPECT_EQ(s.votos, core::s_digito(QStringLiteral("ABCV14")));
    EXPECT_EQ(s.cafeteria, core::s_digito(QStringLiteral("ABCC14")));
    EXPECT_EQ(s.ahorro.size(), 7);

    // BANCOMER uses another check digit and a fixed width: seven characters plus 13 blanks make
    // 20. The lower-case "abc" comes out in capitals.
    const core::ServiceReferences b =
        core::serviceReferences(QStringLiteral("abc"), QStringLiteral("2014-2015"), QStringLiteral("BANCOMER"));
    // Worked by hand: ABCA14 -> 4+6+6+4+3+5 = 28, digit 2; filled with blanks to 20.
    EXPECT_EQ(b.ahorro, QStringLiteral("ABCA142             "));
    EXPECT_EQ(b.votos, QStringLiteral("ABCV149             "));
    EXPECT_EQ(b.cafeteria, QStringLiteral("ABCC143             "));
}

TEST_F(GeneralSettings, ShowsTheStoredConfiguration)
{
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(f.existe_registro);
    EXPECT_EQ(f.tClave->text(), QStringLiteral("TST"));
    EXPECT_EQ(f.tDireccion->toPlainText(), QStringLiteral("CALLE 1"));
    // Municipality 5 carries state code 26, which is SONORA. Taking 26 for a row id would show
    // BAJA CALIFORNIA instead.
    EXPECT_EQ(f.cmbEstado->currentText(), QStringLiteral("SONORA")) << "found by its municipality's state code";
    EXPECT_EQ(f.cmbMunicipio->currentText(), QStringLiteral("HERMOSILLO"));
    EXPECT_TRUE(f.cmbMunicipio->isEnabled());
    EXPECT_EQ(f.cmbCiclo->currentText(), QStringLiteral("2026-2027"));
    // Item 0 is the placeholder, so the newest cycle is item 1.
    EXPECT_EQ(f.cmbCiclo->itemText(1), QStringLiteral("2027-2028")) << "newest first";
    EXPECT_EQ(f.cmbDominio->currentText(), QStringLiteral("prueba.edu.mx"));
    EXPECT_EQ(f.cmbBanco->currentText(), QStringLiteral("BANCOMER"));
    EXPECT_EQ(f.cmbMCobro->currentText(), QStringLiteral("DGB"));
    EXPECT_EQ(f.tVotos->text(), QStringLiteral("VO001"));
    EXPECT_EQ(f.tfolio_recibos->text(), QStringLiteral("100"));
    // Saving is for a missing row and updating for an existing one, so just one of the two buttons
    // is enabled, in step with existe_registro.
    EXPECT_FALSE(f.btnGuardar->isEnabled());
    EXPECT_TRUE(f.btnActualizar->isEnabled());

    // "Limpiar" shows the stored values again.
    f.tRFC->setText(QStringLiteral("OTRO"));
    choose(f.cmbEstado, QStringLiteral("SINALOA"));
    // Choosing SINALOA refills the municipalities: the placeholder and CULIACAN, its only one.
    EXPECT_EQ(f.cmbMunicipio->count(), 2);
    f.btnLimpiarClick();
    EXPECT_EQ(f.tRFC->text(), QStringLiteral("RFC1"));
    EXPECT_EQ(f.cmbEstado->currentText(), QStringLiteral("SONORA"));

    // Without its municipality the stored state code still finds the state.
    schoolSql(QStringLiteral("UPDATE configuracion_sistema SET id_estado = '02', id_municipio = ''"));
    f.btnLimpiarClick();
    EXPECT_EQ(f.cmbEstado->currentText(), QStringLiteral("BAJA CALIFORNIA"));
    EXPECT_EQ(f.cmbMunicipio->currentIndex(), 0);
}

TEST_F(GeneralSettings, DeleteThenSaveWritesOneRowAndOneCounter)
{
    // One "yes" is queued for the confirmation question. The third message comes from the screen
    // loading again and finding no row.
    msgs.answers = {true};
    f.btnEliminarClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea continuar?", "Se eliminó la información.",
                                         "No existen datos, favor de capturarlos."}));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Eliminando información"));
    EXPECT_EQ(msgs.messages[1].title, QStringLiteral("Aulario"));
    EXPECT_EQ(msgs.messages[1].icon, ui::Icon::None);
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM configuracion_sistema"), "0");
    EXPECT_EQ(schoolValue("SELECT folio FROM docfolios"), "100") << "the counter stays";
    // Deleting the row also empties the session's cycle and references, and the main menu's label
    // follows.
    EXPECT_TRUE(sesion.ciclo_escolar.isEmpty());
    EXPECT_TRUE(sesion.referencia_votos.isEmpty());
    EXPECT_EQ(f_menu_principal->lblCiclo->text(), QStringLiteral("SIN CICLO ESCOLAR"));
    EXPECT_TRUE(f.btnGuardar->isEnabled());
    EXPECT_FALSE(f.btnEliminar->isEnabled());
    EXPECT_TRUE(f.tRFC->text().isEmpty());

    f.tDireccion->setPlainText(QStringLiteral("nueva 2"));
    choose(f.cmbEstado, QStringLiteral("SONORA"));
    choose(f.cmbMunicipio, QStringLiteral("CAJEME"));
    choose(f.cmbCiclo, QStringLiteral("2027-2028"));
    choose(f.cmbDominio, QStringLiteral("otro.edu.mx"));
    choose(f.cmbBanco, QStringLiteral("SANTANDER"));
    // The session was loaded with DGB, so choosing UNISON lets the later check tell the stored
    // mode from the session's.
    choose(f.cmbMCobro, QStringLiteral("UNISON"));
    // The counter kept its number: starting again below it would repeat receipt numbers.
    f.tfolio_recibos->setText(QStringLiteral("99"));
    msgs.clear();
    f.btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"El folio no puede ser menor que el folio actual de recibos (100)."});
    // The folio is checked before anything is written: 99 is below the 100 kept in docfolios, so
    // neither the configuration row nor the session's cycle appears.
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM configuracion_sistema"), "0");
    EXPECT_EQ(sesion.ciclo_escolar, QString());

    f.tfolio_recibos->setText(QStringLiteral("250"));
    msgs.clear();
    f.btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Se guardo la información."});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aulario"));
    // The state is stored by its code (26) and the municipality by its row id (6, CAJEME), and the
    // address is put in capitals. CONCAT_WS skips NULL columns, so a missing value would shorten
    // the string and fail the comparison.
    EXPECT_EQ(
        schoolValue(
            "SELECT CONCAT_WS('|', homoclave, nombre, direccion, id_estado, id_municipio, ciclo, dominio_correo, banco, modo_cobro) "
            "FROM configuracion_sistema"),
        "TST|COLEGIO PRUEBA|NUEVA 2|26|6|2027-2028|otro.edu.mx|SANTANDER|UNISON");
    // The chosen cycle 2027-2028 gives the 27, and SANTANDER selects s_digito.
    EXPECT_EQ(schoolValue("SELECT ahorro FROM configuracion_sistema"), core::s_digito(QStringLiteral("TSTA27")));
    EXPECT_EQ(schoolValue("SELECT cafeteria FROM configuracion_sistema"), core::s_digito(QStringLiteral("TSTC27")));
    // The count shows that the existing counter row was raised to 250 and no second one was added.
    EXPECT_EQ(schoolValue("SELECT CONCAT(COUNT(*), ':', MAX(folio)) FROM docfolios WHERE documento = 'Recibo'"),
              "1:250");

    // The session takes the new values at once, but the collection mode only at the next login.
    EXPECT_EQ(sesion.ciclo_escolar, QStringLiteral("2027-2028"));
    EXPECT_EQ(sesion.dominio_correo, QStringLiteral("otro.edu.mx"));
    EXPECT_EQ(sesion.referencia_votos, core::s_digito(QStringLiteral("TSTV27")));
    EXPECT_EQ(sesion.referencia_ahorro, f.tAhorro->text());
    EXPECT_EQ(sesion.referencia_cafeteria, f.tcafeteria->text());
    EXPECT_EQ(sesion.modo_cobro, QStringLiteral("DGB"));
    EXPECT_EQ(f_menu_principal->lblCiclo->text(), QStringLiteral("2027-2028"));
    EXPECT_FALSE(f.btnGuardar->isEnabled());
    EXPECT_TRUE(f.btnActualizar->isEnabled());
}

TEST_F(GeneralSettings, EveryChoiceIsRequiredInItsOrder)
{
    // Both tables start empty, so a count of 0 after each case proves that the refusal wrote
    // nothing.
    schoolSql(QStringLiteral("DELETE FROM configuracion_sistema; DELETE FROM docfolios"));
    struct Case {
        const char* name;
        // Undoes one choice on a form that is otherwise complete, so the message can only come
        // from that choice.
        std::function<void()> leaves;
        const char* messageText;
    };
    const Case cases[] = {
        {"state",
         [this] {
             // The change handler is called by hand here, so that the form reacts to the state
             // going back to its placeholder.
             f.cmbEstado->setCurrentIndex(0);
             f.cmbEstadoChange();
         },
         "Seleccione el estado."},
        {"municipality", [this] { f.cmbMunicipio->setCurrentIndex(0); }, "Seleccione el municipio."},
        {"cycle", [this] { f.cmbCiclo->setCurrentIndex(0); }, "Seleccione el ciclo escolar actual."},
        {"mail domain", [this] { f.cmbDominio->setCurrentIndex(0); }, "Seleccione el dominio de correo."},
        {"bank", [this] { f.cmbBanco->setCurrentIndex(0); }, "Seleccione el Banco."},
        {"collection mode", [this] { f.cmbMCobro->setCurrentIndex(0); }, "Selecciona un modo de cobro."},
        {"folio", [this] { f.tfolio_recibos->clear(); }, "El num. de folio no puede estar vacio."},
    };
    for (const auto& c : cases) {
        // Shows the form again for each case, so the choice left out by the previous one doesn't
        // carry over.
        f.FormShow();
        choose(f.cmbEstado, QStringLiteral("SINALOA"));
        choose(f.cmbMunicipio, QStringLiteral("CULIACAN"));
        choose(f.cmbCiclo, QStringLiteral("2026-2027"));
        choose(f.cmbDominio, QStringLiteral("prueba.edu.mx"));
        choose(f.cmbBanco, QStringLiteral("BANCOMER"));
        choose(f.cmbMCobro, QStringLiteral("DGB"));
        f.tfolio_recibos->setText(QStringLiteral("1"));
        c.leaves();
        msgs.clear();
        f.btnGuardarClick();
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.messageText)) << c.name;
        EXPECT_TRUE(msgs.messages[0].title.isEmpty()) << c.name;
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM configuracion_sistema"), "0") << c.name;
        EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM docfolios"), "0") << c.name;
    }
    // The last case left the folio empty, yet the answer is about permission: that check comes
    // before the one on the folio.
    sesion.id_usuario = QStringLiteral("41");
    msgs.clear();
    f.btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"No tiene permiso para dar de alta"});
}

TEST_F(GeneralSettings, UpdateWritesTheCounterOnlyWhenChangedAndNeverBackwards)
{
    // Another workstation takes numbers after the screen was loaded.
    schoolSql(QStringLiteral("UPDATE docfolios SET folio = 120"));
    choose(f.cmbMCobro, QStringLiteral("UNISON"));
    f.btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Se actualizó la información."});
    EXPECT_EQ(schoolValue("SELECT folio FROM docfolios"), "120") << "the folio left as loaded is not written back";
    EXPECT_EQ(schoolValue("SELECT modo_cobro FROM configuracion_sistema"), "UNISON");
    EXPECT_EQ(sesion.modo_cobro, QStringLiteral("DGB"));
    // An update works out the references again: VO001 gives way to one built from TSTV26, with the
    // check digit of BANCOMER, the stored bank.
    EXPECT_EQ(schoolValue("SELECT votos FROM configuracion_sistema"), core::digito_bancomer(QStringLiteral("TSTV26")));

    // Below the counter: refused, nothing written.
    f.tfolio_recibos->setText(QStringLiteral("119"));
    f.tRFC->setText(QStringLiteral("NUEVO"));
    msgs.clear();
    f.btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"El folio no puede ser menor que el folio actual de recibos (120)."});
    EXPECT_EQ(schoolValue("SELECT folio FROM docfolios"), "120");
    EXPECT_EQ(schoolValue("SELECT rfc FROM configuracion_sistema"), "RFC1");

    // Forward: written.
    f.tfolio_recibos->setText(QStringLiteral("500"));
    msgs.clear();
    f.btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Se actualizó la información."});
    EXPECT_EQ(schoolValue("SELECT folio FROM docfolios"), "500");
    EXPECT_EQ(schoolValue("SELECT rfc FROM configuracion_sistema"), "NUEVO");

    // Without a counter row, the typed folio creates it.
    schoolSql(QStringLiteral("DELETE FROM docfolios"));
    f.btnLimpiarClick();
    EXPECT_TRUE(f.tfolio_recibos->text().isEmpty());
    msgs.clear();
    f.btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"El num. de folio no puede estar vacio."});
    f.tfolio_recibos->clear();
    // Sent as key events because setText would go round the field's filter; the letter and the
    // hyphen are dropped, leaving 301.
    for (const QChar ch : QStringLiteral("3a0-1")) {
        QKeyEvent e(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(f.tfolio_recibos, &e);
    }
    EXPECT_EQ(f.tfolio_recibos->text(), QStringLiteral("301")) << "digits only";
    msgs.clear();
    f.btnActualizarClick();
    EXPECT_EQ(schoolValue("SELECT CONCAT(COUNT(*), ':', MAX(folio)) FROM docfolios WHERE documento = 'Recibo'"),
              "1:301");
}

// The update ended once by the server as a deadlock's victim (another
// workstation's save met it on a lock) runs again whole and is told as saved.
TEST_F(GeneralSettings, AnUpdateEndedByADeadlockRunsAgainWhole)
{
    f.tRFC->setText(QStringLiteral("NUEVO"));
    f.tfolio_recibos->setText(QStringLiteral("500"));
    {
        // The forced deadlock is aimed at the UPDATE of configuracion_sistema and lives only in
        // this block, so it is gone before the results are read.
        ForcedDeadlock deadlock(kSchoolDb, QStringLiteral("configuracion_sistema"), QStringLiteral("UPDATE"));
        EXPECT_EQ(deadlock.around([&] { f.btnActualizarClick(); }), 1) << "the save met one deadlock";
    }
    // One message, one row and both new values show that the second run repeated the whole update,
    // folio included, without telling the user twice.
    EXPECT_EQ(msgs.texts(), QStringList{"Se actualizó la información."});
    EXPECT_EQ(schoolValue("SELECT CONCAT(COUNT(*), ':', MAX(rfc)) FROM configuracion_sistema"), "1:NUEVO");
    EXPECT_EQ(schoolValue("SELECT folio FROM docfolios"), "500");
}

// Receipts are numbered from 1: without a counter row a folio of 0 is
// refused and writes nothing; 1 creates the row.
TEST_F(GeneralSettings, WithoutACounterRowTheFirstFolioIsOneOrMore)
{
    schoolSql(QStringLiteral("DELETE FROM docfolios"));
    f.FormShow();
    struct Case {
        const char* folio;
        const char* messageText;
        // Row count and highest folio joined by a colon, so "0:" means no row. IFNULL is needed
        // because MAX over no rows is NULL and would turn the whole CONCAT into NULL.
        const char* counter;
    };
    // The order matters: the two refusals need the table still empty, and the last case creates
    // the row. "00" is refused like "0", so the value counts and not the text.
    const Case cases[] = {
        {"0", "El folio no puede ser menor que el folio actual de recibos (1).", "0:"},
        {"00", "El folio no puede ser menor que el folio actual de recibos (1).", "0:"},
        {"1", "Se actualizó la información.", "1:1"},
    };
    for (const Case& c : cases) {
        f.tfolio_recibos->setText(QString::fromLatin1(c.folio));
        msgs.clear();
        f.btnActualizarClick();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.messageText)}) << c.folio;
        EXPECT_EQ(schoolValue("SELECT CONCAT(COUNT(*), ':', IFNULL(MAX(folio), '')) FROM docfolios"), c.counter)
            << c.folio;
    }
}

// With no mail domain configured (the setting's default) the list holds only
// its prompt, and the configuration saves without one.
TEST_F(GeneralSettings, WithoutConfiguredDomainsNoDomainIsRequired)
{
    // Called without arguments, this drops the domains SetUp wrote; the form must be shown again
    // after the reload to rebuild its list.
    TestServer::instance().writeSettings();
    platform::reloadSettings();
    schoolSql(QStringLiteral("DELETE FROM configuracion_sistema; DELETE FROM docfolios"));
    f.FormShow();
    msgs.clear();
    // Only the prompt is left, so no domain could be chosen. Where domains are offered, leaving
    // the prompt selected is refused.
    ASSERT_EQ(f.cmbDominio->count(), 1);
    choose(f.cmbEstado, QStringLiteral("SINALOA"));
    choose(f.cmbMunicipio, QStringLiteral("CULIACAN"));
    choose(f.cmbCiclo, QStringLiteral("2026-2027"));
    choose(f.cmbBanco, QStringLiteral("BANCOMER"));
    choose(f.cmbMCobro, QStringLiteral("DGB"));
    f.tfolio_recibos->setText(QStringLiteral("1"));
    f.btnGuardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Se guardo la información."});
    // The stored domain is empty, not NULL, since NULL would make the whole CONCAT NULL.
    EXPECT_EQ(schoolValue("SELECT CONCAT(ciclo, '|', dominio_correo) FROM configuracion_sistema"), "2026-2027|");
    msgs.clear();
    // The update accepts the empty domain as well, so a configuration saved this way can still be
    // changed.
    f.btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Se actualizó la información."});
}

TEST_F(GeneralSettings, UpdateRefusals)
{
    // The stored cycle was removed from the catalogue: the list shows its placeholder.
    adminSql(QStringLiteral("DELETE FROM cat_ciclos WHERE ciclo = '2026-2027'"), QStringLiteral("aulario"));
    f.FormShow();
    EXPECT_EQ(f.cmbCiclo->currentIndex(), 0);
    f.btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Seleccione el ciclo escolar actual."});

    choose(f.cmbCiclo, QStringLiteral("2027-2028"));
    f.cmbMCobro->setCurrentIndex(0);
    msgs.clear();
    f.btnActualizarClick();
    // Updating words this refusal "Seleccione", while saving says "Selecciona".
    EXPECT_EQ(msgs.texts(), QStringList{"Seleccione un modo de cobro."});

    // A stored domain that is not offered must be chosen again.
    schoolSql(QStringLiteral("UPDATE configuracion_sistema SET dominio_correo = 'viejo.edu.mx', ciclo = '2027-2028'"));
    f.btnLimpiarClick();
    EXPECT_EQ(f.cmbDominio->currentIndex(), 0);
    msgs.clear();
    f.btnActualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Seleccione el dominio de correo."});

    sesion.id_usuario = QStringLiteral("41");
    // Both buttons answer with the permission message alone: the update doesn't get as far as the
    // missing domain, and the deletion doesn't ask for confirmation. The pairs must have the same
    // type for the braced list to compile, so a button added here needs the same signature.
    for (auto [button, messageText] :
         {std::pair{&Tf_conf_gral_sistema::btnActualizarClick, "No tiene permiso para hacer cambios"},
          std::pair{&Tf_conf_gral_sistema::btnEliminarClick, "No tiene permiso para dar de baja"}}) {
        msgs.clear();
        (f.*button)();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(messageText)});
    }
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM configuracion_sistema"), "1");
}

TEST_F(GeneralSettings, WithoutARowTheScreenAsksForTheData)
{
    schoolSql(QStringLiteral("DELETE FROM configuracion_sistema"));
    // SetUp already showed the form with a row, so this second showing must also clear what the
    // first one loaded and swap the enabled buttons.
    f.FormShow();
    EXPECT_EQ(msgs.texts(), QStringList{"No existen datos, favor de capturarlos."});
    EXPECT_TRUE(msgs.messages[0].title.isEmpty());
    EXPECT_FALSE(f.existe_registro);
    EXPECT_TRUE(f.btnGuardar->isEnabled());
    EXPECT_FALSE(f.btnActualizar->isEnabled());
    // Without a state there is nothing to choose a municipality from, so the list is disabled and
    // shows its placeholder.
    EXPECT_FALSE(f.cmbMunicipio->isEnabled());
    EXPECT_EQ(f.cmbMunicipio->currentText(), QStringLiteral(".::MUNICIPIO::."));
    // With no row to read it from, the unit's code still appears; it matches the session's
    // homoclave.
    EXPECT_EQ(f.tClave->text(), QStringLiteral("TST"));
}

} // namespace
