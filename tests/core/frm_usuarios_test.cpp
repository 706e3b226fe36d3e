// The users screen against the real database and a real web-panel peer.
#include "core/conexiones.h"
#include "core/frm_usuarios.h"
#include "core/password_hash.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/peers.h"
#include "support/recorder.h"
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

PanelPeer& panel() { return sharedPanel(); }

// Works on the real form with the group database and a panel peer that records requests, so a test
// can check the messages, the rows and what was sent. The tests call the button handlers after
// filling the form with the helpers below.
class Users : public ::testing::Test {
protected:
    // The lists of departments, positions and domains are inserted before FormShow, so that the
    // form finds them when it loads. The unit connection is set as well, because the log entries
    // are written to the school database.
    void SetUp() override
    {
        createProgramForms();
        useSharedPanel();
        TestServer::instance().resetData();
        addTestGroup();
        TestServer::instance().sql(QStringLiteral(R"SQL(
INSERT INTO departamentos (id, descripcion) VALUES (1, 'SISTEMAS'), (2, 'CAJA');
INSERT INTO puestos (id, descripcion) VALUES (1, 'CAJERO'), (2, 'DIRECTOR');
INSERT INTO dominios (dominio) VALUES ('prueba.edu.mx'), ('dos.edu.mx');
INSERT INTO permisos_catalogos VALUES (40, '1', '1', '1');
)SQL"),
                                   QStringLiteral("kvr"));
        dm->pointAtUnit(QStringLiteral("TST"), QStringLiteral("brz_tst"));
        // The same id as the permisos_catalogos row inserted above, so the session's user is the
        // one with those permissions.
        sesion.id_usuario = QStringLiteral("40");
        sesion.username = QStringLiteral("jefe");
        f_usuarios->FormShow();
    }

    static void fill(const QString& user = QStringLiteral("lperez"))
    {
        f_usuarios->txtApellidoP->setText(QStringLiteral("PÉREZ"));
        f_usuarios->txtApellidoM->setText(QStringLiteral("LUNA"));
        f_usuarios->txtNombre->setText(QStringLiteral("LAURA"));
        f_usuarios->txtUser->setText(user);
        f_usuarios->cmbDepto->setCurrentIndex(f_usuarios->cmbDepto->findText(QStringLiteral("SISTEMAS")));
        f_usuarios->cmbPuesto->setCurrentIndex(f_usuarios->cmbPuesto->findText(QStringLiteral("CAJERO")));
        f_usuarios->cmbEscuela->setCurrentIndex(f_usuarios->cmbEscuela->findText(QStringLiteral("COLEGIO PRUEBA")));
        f_usuarios->lstTipo->setCurrentRow(2);
    }
    // insert() emits textEdited and setText() does not, so the form can tell a password typed by
    // the user from one it set itself.
    static void typePassword(const QString& p)
    {
        f_usuarios->txtPass->clear();
        f_usuarios->txtPass->insert(p); // as typed: textEdited
    }
    // Opens a user as a double click in the grid does. Row 0 is skipped and cells are addressed by
    // column, then row. A missing name is recorded as a failure but does not stop the test.
    static void load(const QString& user)
    {
        for (int r = 1; r < f_usuarios->g->rows(); ++r)
            if (f_usuarios->g->cell(1, r) == user) return f_usuarios->gDblClick(1, r);
        ADD_FAILURE() << "no row " << user.toStdString();
    }
    static QString oneValue(const QString& sql)
    {
        db::Query q(dm->CONEXION_KVR);
        q.sql(sql).open();
        return q.eof() ? QStringLiteral("<none>") : q.field(0).str();
    }
    MessageRecorder msgs;
};

TEST_F(Users, ValidationRulesInOrderOnBothButtons)
{
    // One rule per case: spoil breaks a valid form in one place, and the two flags say on which
    // button the rule holds. spoil is a plain function pointer, so its lambdas can capture nothing
    // and work on the global form.
    struct Case {
        const char* name;
        void (*spoil)();
        QString message;
        const char* focus;
        bool viaSave, refresh;
    };
    // The list follows the order of the checks. Two rules hold on one button only: the length of
    // the password on Guardar, and DERUNA without mail on Actualizar.
    const Case cases[] = {
        {"first surname", [] { f_usuarios->txtApellidoP->setText(QStringLiteral("  ")); },
         "El apellido paterno es requerido", "txtApellidoP", true, true},
        {"second surname", [] { f_usuarios->txtApellidoM->clear(); }, "El apellido materno es requerido",
         "txtApellidoM", true, true},
        {"names", [] { f_usuarios->txtNombre->clear(); }, "El nombre es requerido", "txtNombre", true, true},
        {"user name", [] { f_usuarios->txtUser->clear(); }, "El nombre de usuario es requerido", "txtUser", true, true},
        {"password", [] { f_usuarios->txtPass->clear(); }, "El password es requerido", "txtPass", true, true},
        {"short password", [] { typePassword(QStringLiteral("12345")); },
         "La longitud del password debe ser de 6 caracteres", "txtPass", true, false},
        {"department", [] { f_usuarios->cmbDepto->setCurrentIndex(0); }, "El departamento es requerido", "cmbDepto",
         true, true},
        {"position", [] { f_usuarios->cmbPuesto->setCurrentIndex(0); }, "El puesto es requerido", "cmbPuesto", true,
         true},
        {"notices code",
         [] {
             // Ticking this box ticks the mail box too, so a domain is chosen below to leave the
             // code as the one thing missing.
             f_usuarios->chkControl->setChecked(true);
             f_usuarios->txtHomo->clear();
             f_usuarios->cmbDominio->setCurrentIndex(1);
         },
         "La homoclave de comunicados es requerida", "txtHomo", true, true},
        {"mailbox",
         [] {
             // No domain is chosen either, yet the mailbox message is expected, so the mailbox is
             // checked before the domain.
             f_usuarios->chkCorreo->setChecked(true);
             f_usuarios->txtUsEmail->clear();
         },
         "El correo es requerido", "txtUsEmail", true, true},
        {"DERUNA without mail", [] { f_usuarios->chkDeruna->setChecked(true); }, "No puedes tener DERUNA sin Correo",
         "chkCorreo", false, true},
        {"domain", [] { f_usuarios->chkCorreo->setChecked(true); }, "El dominio del correo es requerido", "cmbDominio",
         true, true},
        {"school", [] { f_usuarios->cmbEscuela->setCurrentIndex(0); }, "Seleccione Colegio o Coordinación",
         "cmbEscuela", true, true},
    };
    addUser({.username = "existente", .password = "clave-vieja", .nombre = {}});
    for (const bool viaSave : {true, false}) {
        for (const Case& c : cases) {
            // Skips the case when its rule does not hold on the button of this round.
            if (viaSave ? !c.viaSave : !c.refresh) continue;
            SCOPED_TRACE(std::string(c.name) + (viaSave ? " / Guardar" : " / Actualizar"));
            f_usuarios->btnLimpiarClick();
            // Actualizar works on a loaded user, so the existing one is opened before the form is
            // filled.
            if (!viaSave) load(QStringLiteral("existente"));
            fill(viaSave ? QStringLiteral("nuevo") : QStringLiteral("existente"));
            // Comes after fill, which would otherwise put the spoiled field right again.
            c.spoil();
            msgs.clear();
            viaSave ? f_usuarios->btnGuardarClick() : f_usuarios->btnActualizarClick();
            // One message and no more: the checks stop at the first rule that fails.
            ASSERT_EQ(msgs.messages.size(), 1u);
            EXPECT_EQ(msgs.messages[0].text, c.message);
            EXPECT_EQ(msgs.messages[0].title, QStringLiteral("AVISO"));
            EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
            // Only the account added above may be there; a refused save that still wrote a row
            // would make it 2.
            EXPECT_EQ(oneValue(QStringLiteral("SELECT COUNT(*) FROM coordinacion")), QStringLiteral("1"));
        }
    }
    // Checked once for both rounds: a refused form must not reach the panel either.
    EXPECT_TRUE(panel().requests().empty());
}

TEST_F(Users, PasswordLengthAndTheStoredHash)
{
    struct Case {
        QString password;
        bool stored;
    };
    // Five characters are refused and six are stored. The third is typed with 15 characters, of
    // which 12 remain after trimming, and those 12 are what the hash must match.
    const Case cases[] = {
        {QStringLiteral("12345"), false}, {QStringLiteral("123456"), true}, {QStringLiteral("  abcdefghijkl "), true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        f_usuarios->btnLimpiarClick();
        // The names run u1, u2, u3; u1 is the refused one, so it must have neither a row nor a log
        // entry.
        const QString user = QStringLiteral("u%1").arg(++n);
        fill(user);
        typePassword(c.password);
        msgs.clear();
        f_usuarios->btnGuardarClick();
        const QString stored =
            oneValue(QStringLiteral("SELECT password FROM coordinacion WHERE username = '%1'").arg(user));
        // A refused save leaves no row, so the checks of the hash do not apply.
        if (!c.stored) {
            EXPECT_EQ(stored, QStringLiteral("<none>"));
            continue;
        }
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
        EXPECT_TRUE(core::verifyPassword(stored, c.password.trimmed()));
        EXPECT_TRUE(msgs.last(QStringLiteral("Información Guardada")));
        // Goes through each message shown by the save, since neither the password nor its hash may
        // appear in one.
        for (const ui::Message& m : msgs.messages) {
            EXPECT_FALSE(m.text.contains(c.password.trimmed()));
            EXPECT_FALSE(m.text.contains(stored));
        }
        // Loaded again: the field holds a stand-in, never the password or its hash.
        load(user);
        EXPECT_NE(f_usuarios->txtPass->text(), stored);
        EXPECT_NE(f_usuarios->txtPass->text(), c.password.trimmed());
        // displayText is what the user sees; when it differs from text() the content is masked.
        EXPECT_NE(f_usuarios->txtPass->displayText(), f_usuarios->txtPass->text()) << "masked";
        // The hash must not turn up in the grid either, so each cell is compared, headings
        // included.
        for (int r = 0; r < f_usuarios->g->rows(); ++r)
            for (int col = 0; col < f_usuarios->g->cols(); ++col) EXPECT_NE(f_usuarios->g->cell(col, r), stored);
    }
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log ORDER BY id")).open();
    QStringList rows;
    for (; !q.eof(); q.next()) rows << q.field(0).str() + '|' + q.field(1).str() + '|' + q.field(2).str();
    // The two saves that went through are logged in the school database, and the refused u1 is
    // not.
    EXPECT_EQ(rows, (QStringList{"Usuarios|u2|ALTAS", "Usuarios|u3|ALTAS"}));

    // The real login takes the trimmed password.
    EXPECT_TRUE(
        core::verifyPassword(oneValue(QStringLiteral("SELECT password FROM coordinacion WHERE username = 'u3'")),
                             QStringLiteral("abcdefghijkl")));
}

// Reads the proposal before the form is filled and saves without typing a password; the stored
// hash must then match those six digits.
TEST_F(Users, TheProposalIsSixDigitsAndBecomesThePassword)
{
    // fill does not touch this field, so the proposal read here is the one that gets saved.
    const QString proposed = f_usuarios->txtPass->text();
    EXPECT_EQ(proposed.size(), 6);
    EXPECT_TRUE(std::all_of(proposed.begin(), proposed.end(), [](QChar c) { return c.isDigit(); }));
    fill();
    f_usuarios->btnGuardarClick();
    EXPECT_TRUE(core::verifyPassword(
        oneValue(QStringLiteral("SELECT password FROM coordinacion WHERE username = 'lperez'")), proposed));
    EXPECT_NE(f_usuarios->txtPass->text(), QString()) << "a fresh proposal after saving";
}

// The administrator reads the proposal and what he types, to hand it to the
// user; only a loaded user's stand-in is masked, and typing over it shows the new text.
TEST_F(Users, ThePasswordFieldMasksOnlyALoadedPassword)
{
    addUser({.username = "lperez", .password = "clave-vieja", .nombre = {}});
    // The account was added after the fixture loaded the form, so the grid has to be loaded again
    // before load can find it.
    f_usuarios->FormShow();
    QLineEdit* pass = f_usuarios->txtPass;
    // Sends one key press per character, as a keyboard would. Unlike typePassword it does not
    // clear the field first, so what happens to the old content is part of the test.
    auto typeText = [pass](const QString& content) {
        pass->setFocus();
        for (QChar ch : content) {
            QKeyEvent k(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(pass, &k);
        }
    };
    // std::function is needed here because some of the actions capture the field and typeText.
    struct Case {
        const char* name;
        std::function<void()> act;
        QString shown; // empty: masked
    };
    // A proposal cannot be known in advance, so "<proposal>" stands for whatever is in the field;
    // an empty text means that it must be masked.
    const Case cases[] = {
        {"the proposal of Limpiar", [] { f_usuarios->btnLimpiarClick(); }, "<proposal>"},
        {"typed on a new user",
         [&] {
             f_usuarios->btnLimpiarClick();
             pass->selectAll();
             typeText("perro7");
         },
         "perro7"},
        {"a loaded user", [] { load(QStringLiteral("lperez")); }, {}},
        {"typed over a loaded user's",
         [&] {
             load(QStringLiteral("lperez"));
             typeText("gato99");
         },
         "gato99"},
    };
    // A widget takes the keyboard focus only in a visible window, and typeText sets the focus
    // before it sends keys.
    f_usuarios->show();
    for (const Case& c : cases) {
        c.act();
        const QString shown = c.shown == "<proposal>" ? pass->text() : c.shown;
        if (shown.isEmpty()) {
            EXPECT_NE(pass->displayText(), pass->text()) << c.name;
            EXPECT_NE(pass->echoMode(), QLineEdit::Normal) << c.name;
        } else {
            // Shown as it is: the text and what is displayed must be the same, which a masked
            // field would fail.
            EXPECT_EQ(pass->text(), shown) << c.name;
            EXPECT_EQ(pass->displayText(), shown) << c.name;
            EXPECT_EQ(pass->text().size(), c.shown == "<proposal>" ? 6 : shown.size()) << c.name;
        }
    }
    f_usuarios->hide();
}

TEST_F(Users, UntouchedActualizarKeepsTheHashAndSendsNothing)
{
    addUser({.username = "lperez", .password = "clave-vieja", .nombre = {}});
    // Gives the row the fields the form requires, so Actualizar passes its checks with nothing
    // touched on screen.
    TestServer::instance().sql(
        QStringLiteral("UPDATE coordinacion SET correo = 1, email = 'lperez', domain = 'prueba.edu.mx', "
                       "id_depto = 1, id_puesto = 1, hescuela = 'TST', apellido_paterno = 'PÉREZ', "
                       "apellido_materno = 'LUNA'"),
        QStringLiteral("kvr"));
    const QString before = oneValue(QStringLiteral("SELECT password FROM coordinacion"));
    // The row was changed behind the form's back, so the grid is read again before the user is
    // opened.
    f_usuarios->cargar_grid();
    load(QStringLiteral("lperez"));
    EXPECT_TRUE(f_usuarios->chkCorreo->isChecked());
    EXPECT_EQ(f_usuarios->cmbDominio->currentText(), QStringLiteral("prueba.edu.mx"));
    f_usuarios->btnActualizarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Información Guardada")));
    // The text itself must be unchanged. Hashing the same password again would take a new salt and
    // give another text, so equality proves that it was left alone.
    EXPECT_EQ(oneValue(QStringLiteral("SELECT password FROM coordinacion")), before);
    // The boxes match the saved flags, so there is nothing to tell the panel.
    EXPECT_TRUE(panel().requests().empty());

    // A typed password is stored as a new hash.
    load(QStringLiteral("lperez"));
    // Marks the password as typed, and that is what makes Actualizar store a new hash this time.
    typePassword(QStringLiteral("otra-clave"));
    f_usuarios->btnActualizarClick();
    EXPECT_TRUE(core::verifyPassword(oneValue(QStringLiteral("SELECT password FROM coordinacion")),
                                     QStringLiteral("otra-clave")));
}

TEST_F(Users, DuplicateUserName)
{
    addUser({.username = "lperez", .password = "clave-vieja", .nombre = {}});
    fill();
    f_usuarios->btnGuardarClick();
    // The user name is taken, so the save ends with this notice and the count below stays at 1.
    EXPECT_TRUE(msgs.last(QStringLiteral("El nombre de usuario ya existe")));
    EXPECT_EQ(oneValue(QStringLiteral("SELECT COUNT(*) FROM coordinacion")), QStringLiteral("1"));
}

// The login trims the typed name: a name typed with blanks is checked and
// stored without them, and so is the mailbox that follows it.
TEST_F(Users, TheUserNameIsTrimmedBeforeTheChecksAndTheSave)
{
    struct Case {
        QString typed;
        QString message;
        QString stored; // the rows of coordinacion afterwards
    };
    // The cases build on each other: the first saves "pedro", the second meets that row once its
    // blank is gone, and the third is empty after trimming. The stored list therefore stays the
    // same for the three.
    const Case cases[] = {
        {QStringLiteral("  pedro "), QStringLiteral("Información Guardada"), QStringLiteral("pedro")},
        {QStringLiteral(" pedro"), QStringLiteral("El nombre de usuario ya existe"), QStringLiteral("pedro")},
        {QStringLiteral("   "), QStringLiteral("El nombre de usuario es requerido"), QStringLiteral("pedro")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        f_usuarios->btnLimpiarClick();
        fill(c.typed);
        // With the mail box ticked the mailbox follows the user name, so this shows whether the
        // trimmed name reaches it too.
        f_usuarios->chkCorreo->setChecked(true);
        f_usuarios->cmbDominio->setCurrentIndex(f_usuarios->cmbDominio->findText(QStringLiteral("prueba.edu.mx")));
        typePassword(QStringLiteral("secreto1"));
        msgs.clear();
        f_usuarios->btnGuardarClick();
        EXPECT_TRUE(msgs.texts().contains(c.message)) << msgs.texts().join(" / ").toStdString();
        // The brackets make a stray blank visible, and joining the rows also shows a second one.
        // The expected text is "[pedro|pedro]".
        EXPECT_EQ(oneValue(QStringLiteral(
                      "SELECT GROUP_CONCAT(CONCAT('[', username, '|', email, ']') ORDER BY id) FROM coordinacion")),
                  QStringLiteral("[%1|%1]").arg(c.stored));
    }
}

TEST_F(Users, PanelRequestsFollowTheBoxes)
{
    // Compares the boxes on screen with the flags saved in the row; the difference decides which
    // panel pages are called, and in what order.
    struct Case {
        const char* name;
        bool mail, deruna; // boxes on screen
        int savedMail, savedDeruna;
        QStringList paths;
    };
    const QString alta = QStringLiteral("/panel/alta_coordinacion_vexor.php");
    const QString dropped = QStringLiteral("/panel/bajas_coordinacion_vexor.php");
    const QString deruna = QStringLiteral("/panel/elimina_deruna_vexor.php");
    // Mail or DERUNA switched on sends the sign-up page once each, so both together send it twice.
    // Switched off, each has its own page, mail first. A box that matches its saved flag sends
    // nothing.
    const Case cases[] = {
        {"mail on", true, false, 0, 0, {alta}},
        {"mail off", false, false, 1, 0, {dropped}},
        {"DERUNA on", true, true, 1, 0, {alta}},
        {"DERUNA off", true, false, 1, 1, {deruna}},
        {"both on: sent twice", true, true, 0, 0, {alta, alta}},
        {"both off", false, false, 1, 1, {dropped, deruna}},
        {"nothing changed", true, true, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one new row and an empty request list, so neither flags nor
        // requests carry over.
        TestServer::instance().sql(QStringLiteral("DELETE FROM coordinacion"), QStringLiteral("kvr"));
        addUser({.username = "lperez", .password = "clave-vieja", .nombre = {}});
        // The stored domain differs from the one chosen on screen, so the requests show which of
        // the two was sent.
        TestServer::instance().sql(
            QStringLiteral("UPDATE coordinacion SET correo = %1, deruna = %2, email = IF(%1, 'lperez', ''), "
                           "domain = 'dos.edu.mx', id_depto = 1, id_puesto = 1")
                .arg(c.savedMail)
                .arg(c.savedDeruna),
            QStringLiteral("kvr"));
        panel().clearRequests();
        f_usuarios->cargar_grid();
        load(QStringLiteral("lperez"));
        fill();
        f_usuarios->chkCorreo->setChecked(c.mail);
        // Without mail the domain box is disabled, so a domain is chosen only when the mail box is
        // ticked.
        if (c.mail)
            f_usuarios->cmbDominio->setCurrentIndex(f_usuarios->cmbDominio->findText(QStringLiteral("prueba.edu.mx")));
        f_usuarios->chkDeruna->setChecked(c.deruna);
        // Typed in each case because a new mailbox needs a typed password: the sign-up request
        // carries this text, while the row gets its hash.
        typePassword(QStringLiteral("buzon-2026"));
        msgs.clear();
        f_usuarios->btnActualizarClick();
        const auto reqs = panel().requests();
        QStringList paths;
        for (const auto& r : reqs) paths << r.path;
        EXPECT_EQ(paths, c.paths);
        for (const auto& r : reqs) {
            if (r.path == alta) {
                // The names are compared as a list, so their order counts as well as their
                // presence.
                EXPECT_EQ(r.names(), (QStringList{"nombre", "apell", "email", "passmail", "domain", "puesto", "depto",
                                                  "deruna", "tipo"}));
                EXPECT_EQ(r.field(QStringLiteral("apell")), QStringLiteral("PÉREZ LUNA"));
                EXPECT_EQ(r.field(QStringLiteral("email")), QStringLiteral("lperez"));
                EXPECT_EQ(r.field(QStringLiteral("passmail")), QStringLiteral("buzon-2026"));
                EXPECT_EQ(r.field(QStringLiteral("domain")), QStringLiteral("prueba.edu.mx"));
                EXPECT_EQ(r.field(QStringLiteral("puesto")), QStringLiteral("CAJERO"));
                EXPECT_EQ(r.field(QStringLiteral("depto")), QStringLiteral("SISTEMAS"));
                // Follows the box on screen, so with both boxes on the two requests carry SI.
                EXPECT_EQ(r.field(QStringLiteral("deruna")), c.deruna ? QStringLiteral("SI") : QStringLiteral("NO"));
                EXPECT_EQ(r.field(QStringLiteral("tipo")), QStringLiteral("Normal"));
            } else {
                // The two removal pages take the same three fields and no password.
                EXPECT_EQ(r.names(), (QStringList{"email", "domain", "deruna"}));
                EXPECT_EQ(r.field(QStringLiteral("email")), QStringLiteral("lperez"));
                EXPECT_EQ(r.field(QStringLiteral("domain")), QStringLiteral("dos.edu.mx")) << "the stored domain";
            }
        }
        // The flags are read as one text, for example "10" for mail without DERUNA, and must match
        // the boxes even when nothing was sent.
        EXPECT_EQ(oneValue(QStringLiteral("SELECT CONCAT(correo, deruna) FROM coordinacion")),
                  QStringLiteral("%1%2").arg(int(c.mail)).arg(int(c.deruna)));
        EXPECT_TRUE(core::verifyPassword(oneValue(QStringLiteral("SELECT password FROM coordinacion")),
                                         QStringLiteral("buzon-2026")));
    }
}

// The row holds only a hash, from which no mailbox password can be had, so switching the mail on
// for a loaded user needs a newly typed one.
TEST_F(Users, NewMailboxOnActualizarNeedsATypedPassword)
{
    addUser({.username = "lperez", .password = "clave-vieja", .nombre = {}});
    TestServer::instance().sql(
        QStringLiteral("UPDATE coordinacion SET id_depto = 1, id_puesto = 1, apellido_paterno = 'PÉREZ', "
                       "apellido_materno = 'LUNA'"),
        QStringLiteral("kvr"));
    f_usuarios->cargar_grid();
    load(QStringLiteral("lperez"));
    // Kept to show afterwards that the refused update left the hash as it was.
    const QString before = oneValue(QStringLiteral("SELECT password FROM coordinacion"));
    f_usuarios->chkCorreo->setChecked(true);
    f_usuarios->cmbDominio->setCurrentIndex(1);
    f_usuarios->btnActualizarClick();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("El password es requerido"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("AVISO"));
    EXPECT_TRUE(panel().requests().empty());
    // Flag and hash in one text: the leading 0 says that the mail is still off.
    EXPECT_EQ(oneValue(QStringLiteral("SELECT CONCAT(correo, password) FROM coordinacion")),
              QStringLiteral("0") + before);
}

TEST_F(Users, PanelRepliesAndFailures)
{
    const QString alta = QStringLiteral("/panel/alta_coordinacion_vexor.php");
    // "TRUE" with blanks and line breaks around it is success.
    panel().reply(alta, QStringLiteral(" TRUE\r\n"));
    fill(QStringLiteral("ana"));
    f_usuarios->chkCorreo->setChecked(true);
    f_usuarios->cmbDominio->setCurrentIndex(1);
    f_usuarios->btnGuardarClick();
    // Two messages at least, as the notice of the mailbox comes before the one for the saved user.
    ASSERT_GE(msgs.messages.size(), 2u);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("Correo Generado con éxito"));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("USUARIOS"));
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Information);

    // Another reply is silent and the row is written all the same.
    panel().reply(alta, QStringLiteral("FALSE"));
    msgs.clear();
    f_usuarios->btnLimpiarClick();
    fill(QStringLiteral("beto"));
    f_usuarios->chkCorreo->setChecked(true);
    f_usuarios->cmbDominio->setCurrentIndex(1);
    f_usuarios->btnGuardarClick();
    // The exact list shows that a reply other than TRUE leaves out the notice of the mailbox and
    // changes nothing else.
    EXPECT_EQ(msgs.texts(), (QStringList{"Información Guardada"}));
    EXPECT_EQ(oneValue(QStringLiteral("SELECT COUNT(*) FROM coordinacion WHERE username = 'beto'")),
              QStringLiteral("1"));

    // A stalled panel and a refused connection end in the default error box; the row stays.
    struct Case {
        const char* name;
        bool stall;
    };
    // One panel answers too late and the other has nobody listening. The late reply is TRUE, so it
    // is the wait and not the answer that makes it fail.
    for (const Case c : {Case{"stalled", true}, Case{"refused", false}}) {
        SCOPED_TRACE(c.name);
        if (c.stall)
            panel().reply(alta, QStringLiteral("TRUE"), 200, 10);
        else
            TestServer::instance().writeSettings(
                {QStringLiteral("[panel]"), QStringLiteral("url=http://127.0.0.1:%1").arg(freePort())});
        msgs.clear();
        f_usuarios->btnLimpiarClick();
        // The case's name doubles as the user name, so each case has a row of its own to look for.
        const QString user = QString::fromLatin1(c.name);
        fill(user);
        f_usuarios->chkCorreo->setChecked(true);
        f_usuarios->cmbDominio->setCurrentIndex(1);
        // Goes through a real click instead of a direct call, so that an error leaving the handler
        // ends in the application's error box and not in the test.
        clickAsUser(f_usuarios->btnGuardar);
        // Only the error box: the notice that the user was saved must not appear, although the row
        // checked below is there.
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aulario"));
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(oneValue(QStringLiteral("SELECT COUNT(*) FROM coordinacion WHERE username = '%1'").arg(user)),
                  QStringLiteral("1"));
    }
}

// Walks through the boxes that switch each other in one run, so each step starts from the state
// the one before left.
TEST_F(Users, BoxRules)
{
    fill();
    f_usuarios->chkControl->setChecked(true);
    // The notices box ticks the mail box as well, and the mailbox takes the user name.
    EXPECT_TRUE(f_usuarios->chkCorreo->isChecked());
    EXPECT_TRUE(f_usuarios->txtHomo->isEnabled());
    EXPECT_EQ(f_usuarios->txtUsEmail->text(), QStringLiteral("lperez"));
    // The mailbox keeps following the user name while the mail box is ticked.
    f_usuarios->txtUser->setText(QStringLiteral("lperez2"));
    EXPECT_EQ(f_usuarios->txtUsEmail->text(), QStringLiteral("lperez2"));
    f_usuarios->txtHomo->setText(QStringLiteral("TST"));
    f_usuarios->chkControl->setChecked(false);
    // The link goes one way: unticking notices clears its code but leaves the mail on.
    EXPECT_TRUE(f_usuarios->chkCorreo->isChecked());
    EXPECT_TRUE(f_usuarios->txtHomo->text().isEmpty());
    f_usuarios->chkCorreo->setChecked(false);
    EXPECT_TRUE(f_usuarios->txtUsEmail->text().isEmpty());
    EXPECT_FALSE(f_usuarios->cmbDominio->isEnabled());
    f_usuarios->chkCoordinacion->setChecked(true);
    // Coordination and a school exclude each other, so the school goes back to the placeholder and
    // is locked.
    EXPECT_EQ(f_usuarios->cmbEscuela->currentIndex(), 0);
    EXPECT_FALSE(f_usuarios->cmbEscuela->isEnabled());

    // DERUNA without mail is stored on "Guardar" and sends nothing.
    f_usuarios->chkDeruna->setChecked(true);
    f_usuarios->btnGuardarClick();
    // Reads as deruna 1, correo 0 and coordinacion 1, followed by an hescuela that adds nothing
    // because it is empty.
    EXPECT_EQ(oneValue(QStringLiteral("SELECT CONCAT(deruna, correo, coordinacion, hescuela) FROM coordinacion")),
              QStringLiteral("101"));
    EXPECT_TRUE(panel().requests().empty());
}

TEST_F(Users, DeleteAsksTwiceForAMailboxAndLogs)
{
    addUser({.username = "lperez", .password = "clave-vieja", .nombre = {}});
    TestServer::instance().sql(
        QStringLiteral("UPDATE coordinacion SET correo = 1, email = 'lperez', domain = 'dos.edu.mx'"),
        QStringLiteral("kvr"));
    // The mailbox was added by SQL after the form had loaded, so the grid is read again first.
    f_usuarios->cargar_grid();
    load(QStringLiteral("lperez"));
    // The two answers go to the two questions in order. A yes followed by a no must leave the row
    // where it is.
    msgs.answers = {true, false};
    f_usuarios->btnEliminarClick();
    EXPECT_EQ(oneValue(QStringLiteral("SELECT COUNT(*) FROM coordinacion")), QStringLiteral("1"));
    msgs.answers = {true, true};
    f_usuarios->btnEliminarClick();
    EXPECT_EQ(oneValue(QStringLiteral("SELECT COUNT(*) FROM coordinacion")), QStringLiteral("0"));
    EXPECT_TRUE(msgs.texts().contains(QStringLiteral("Usuario eliminado correctamente !")));
    const auto reqs = panel().requests();
    // One request over both tries, so the one that was stopped sent nothing.
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].path, QStringLiteral("/panel/bajas_coordinacion_vexor.php"));
    EXPECT_EQ(reqs[0].field(QStringLiteral("domain")), QStringLiteral("dos.edu.mx"));
    db::Query q(dm->CONEXION_COLEGIO);
    q.sql(QStringLiteral("SELECT CONCAT(modulo, '|', documento, '|', tipo_mov) FROM log")).open();
    // The removal is logged in the school database under the user's name, with BAJAS where a new
    // user has ALTAS.
    EXPECT_EQ(q.field(0).str(), QStringLiteral("Usuarios|lperez|BAJAS"));
}

} // namespace
