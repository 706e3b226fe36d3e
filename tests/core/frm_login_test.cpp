/*
 * Drives the login form and the main window behind it against a test database server, calling the
 * button handlers directly instead of running the dialog. A test adds accounts, types a name and
 * password, validates them and in some cases enters a unit, then checks the session, the
 * connections, the labels and the recorded messages. Validating fills the unit list and the user
 * half of the session; entering fills the unit half and points the connections at the unit's
 * databases. The forms, the session and the data module are globals, so state left in them must be
 * reset or read before it is compared.
 */
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/login_brake.h"
#include "core/password_hash.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class Login : public ::testing::Test {
protected:
    // Puts the shared globals back to a known start: forms first, then the data, then the session,
    // and the login's own FormShow last. It does not touch the failure counts or brakeBaseMs, so a
    // test that raises the base sets it back to 0 itself, and counts are read before they are
    // compared.
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        // A fresh session makes the checks for empty fields mean something; values left by an
        // earlier test would otherwise show through.
        sesion = core::Session{};
        sesion.servidor = QStringLiteral("localhost");
        f_menu_principal->show();
        // The boxes are emptied here because FormShow keeps their text: some tests call FormShow
        // and validate again without typing.
        f_login->txtUser->clear();
        f_login->txtPass->clear();
        f_login->FormShow();
    }
    // Replaces the content of both boxes. setText sends no key events and does not emit
    // textEdited, so this stands for the final content and not for the typing.
    void type(const QString& user, const QString& pass)
    {
        f_login->txtUser->setText(user);
        f_login->txtPass->setText(pass);
    }
    // Returns the whole unit box in its order, placeholder included, so one comparison checks the
    // texts, the order and that nothing extra is listed.
    QStringList units() const
    {
        QStringList l;
        for (int i = 0; i < f_login->cmbEscuela->count(); ++i) l << f_login->cmbEscuela->itemText(i);
        return l;
    }
    // Reads the password column straight from the group database, to compare what was really
    // written with what the session holds.
    QString storedPassword(const QString& username)
    {
        db::Query q(dm->CONEXION_KVR);
        q.sql(QStringLiteral("SELECT password FROM coordinacion WHERE username = :u")).param(":u", username).open();
        return q.field("password").str();
    }
    MessageRecorder msgs;
};

TEST_F(Login, RefusalsAreNoticesWithoutTitle)
{
    addUser({.username = "ana", .password = "secreta", .nombre = {}});
    // The password is right, so status = 0 is what makes this account fail.
    addUser({.username = "baja", .password = "secreta", .status = 0, .nombre = {}});
    struct Case {
        const char* name;
        const char* user;
        const char* pass;
        const char* message;
    };
    // Unknown, wrong and deactivated share one text, so the notice does not tell which of them it
    // was. Three blanks get past the check for an empty box and are refused as a wrong password.
    const Case cases[] = {
        {"no user", "", "x", "Favor de escribir su Usuario"},
        {"no password", "ana", "", "Favor de escribir su Password"},
        {"wrong password", "ana", "otra", "Usuario o contraseña incorrectas."},
        {"unknown user", "nadie", "secreta", "Usuario o contraseña incorrectas."},
        {"deactivated user with the right password", "baja", "secreta", "Usuario o contraseña incorrectas."},
        {"blanks only is an empty password", "ana", "   ", "Usuario o contraseña incorrectas."},
    };
    for (const auto& c : cases) {
        msgs.clear();
        type(QString::fromUtf8(c.user), QString::fromUtf8(c.pass));
        f_login->btnValidarClick();
        // An assertion that ends the test, because the lines below index messages[0] and would
        // read past an empty list.
        ASSERT_EQ(msgs.messages.size(), 1u) << c.name;
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_TRUE(msgs.messages[0].title.isEmpty()) << c.name;
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::None) << c.name;
        EXPECT_FALSE(f_login->acceso) << c.name;
        // Holds because no validation has succeeded since the fixture's FormShow. After a success,
        // a wrong password leaves this button enabled, as
        // EntrarAfterAFailedValidationEndsTheProgram shows.
        EXPECT_FALSE(f_login->btnEntrar->isEnabled()) << c.name;
    }
}

// Failed attempts in a row at a name make the next one at it wait longer, a
// few seconds at most, and its success starts again; an unknown user costs one
// hash run, as a known user with a wrong password does. The texts stay as they are.
TEST_F(Login, FailedAttemptsBrakeTheNextAndAnUnknownUserCostsAHashCheck)
{
    struct Delay {
        int failures, baseMs, expected;
    };
    // The wait doubles from the base: with 500 it is 500, 1000, 2000 and 4000 ms for 1 to 4
    // failures. Nine failures would double to 128000 but stay at 4000, and a million must not
    // overflow on the way to that limit. No failures or a base of 0 mean no wait.
    const Delay delays[] = {{0, 500, 0},    {1, 500, 500},  {2, 500, 1000},       {3, 500, 2000},
                            {4, 500, 4000}, {9, 500, 4000}, {1000000, 500, 4000}, {3, 0, 0}};
    for (const Delay& d : delays)
        EXPECT_EQ(core::loginDelayMs(d.failures, d.baseMs), d.expected) << d.failures << " failures";
    // Ties the default argument to the named constant, so a caller that passes no base gets the
    // same wait.
    EXPECT_EQ(core::loginDelayMs(3), core::loginDelayMs(3, core::kLoginBaseDelayMs));

    addUser({.username = "ana", .password = "secreta", .nombre = {}});
    addUser({.username = "baja", .password = "secreta", .status = 0, .nombre = {}});
    // A success first sets the count of "ana" to 0, whatever an earlier test left there; her one
    // failure in the loop below then makes it 1.
    type("ana", "secreta");
    f_login->btnValidarClick();
    ASSERT_TRUE(f_login->acceso);
    EXPECT_EQ(f_login->failures(QStringLiteral("ana")), 0);
    const char* const attempts[][2] = {{"nadie", "secreta"}, {"ana", "otra"}, {"baja", "secreta"}};
    for (const auto& a : attempts) {
        SCOPED_TRACE(a[0]);
        msgs.clear();
        type(QLatin1String(a[0]), QLatin1String(a[1]));
        // Read before the attempt and compared as a difference, since a name such as "nadie" has
        // no login that would clear its count.
        const int failed = f_login->failures(QLatin1String(a[0]));
        // The counter of hash runs is cumulative, so the cost of one attempt is the difference
        // around the click.
        const unsigned long long before = core::passwordHashRuns();
        f_login->btnValidarClick();
        // Exactly one run in the three cases. Skipping the hash for an unknown or deactivated name
        // would make that refusal quicker than a wrong password.
        EXPECT_EQ(core::passwordHashRuns() - before, 1u);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Usuario o contraseña incorrectas.")});
        EXPECT_EQ(f_login->failures(QLatin1String(a[0])), failed + 1);
    }

    // The next attempt at that name waits: a short base keeps the test short.
    f_login->brakeBaseMs = 40;
    type(QStringLiteral("ana"), QStringLiteral("secreta"));
    const int failed = f_login->failures(QStringLiteral("ana"));
    // With a count of 0 the expected wait would be 0 and the timing check below would pass without
    // testing anything.
    ASSERT_GE(failed, 1);
    QElapsedTimer t;
    t.start();
    f_login->btnValidarClick();
    // One failure at a base of 40 gives 40 ms. Only a lower bound is checked, because the elapsed
    // time also holds the query and the hash run.
    EXPECT_GE(t.elapsed(), core::loginDelayMs(failed, 40));
    // Switched off at once, as the form outlives this test and later ones would wait too.
    f_login->brakeBaseMs = 0;
    EXPECT_TRUE(f_login->acceso);
    EXPECT_EQ(f_login->failures(QStringLiteral("ana")), 0);
}

// Whoever has an account cannot lift the brake on a colleague's name by
// logging in himself between guesses: failures count per user name (the
// names the look-up takes for one count as one, known or not), and only that
// name's right password ends its count.
TEST_F(Login, EachGuessAtAColleagueWaitsItsBrakeWhateverOthersDoInBetween)
{
    addUser({.username = "propio", .password = "mia", .nombre = {}});
    addUser({.username = "colega", .password = "suya", .nombre = {}});
    const int base = 40;
    f_login->brakeBaseMs = base;
    // The guard sets the base back to 0 on each way out, also when an ASSERT below returns early.
    const auto brakeOff = qScopeGuard([] { f_login->brakeBaseMs = 0; });
    // Makes one login attempt and returns the milliseconds the handler took. The recorder is
    // cleared first, so its texts belong to this attempt alone, and the typing is left out of the
    // measured time.
    const auto attempt = [&](const char* user, const char* pass) {
        msgs.clear();
        type(QString::fromUtf8(user), QString::fromUtf8(pass));
        QElapsedTimer t;
        t.start();
        f_login->btnValidarClick();
        return t.elapsed();
    };
    // Spellings the group database takes for "colega" (case, accents, blanks around).
    const char* const guesses[] = {"colega", "COLEGA", " Colega ", "cólega", "colega"};
    // The loop counts from 0, so the name has to start there for its expected waits to match.
    ASSERT_EQ(f_login->failures(QStringLiteral("colega")), 0);
    int failed = 0;
    for (const char* guess : guesses) {
        SCOPED_TRACE(guess);
        // The five guesses must wait at least 0, 40, 80, 160 and 320 ms. The wait comes from the
        // count before the attempt; failed goes up only in the check further down.
        EXPECT_GE(attempt(guess, "adivina"), core::loginDelayMs(failed, base));
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Usuario o contraseña incorrectas.")});
        // Asked under one spelling while the guesses vary, so this also proves that the spellings
        // share a count.
        EXPECT_EQ(f_login->failures(QStringLiteral("colega")), ++failed);
        // His own login, right after: it passes, and leaves the colleague's count alone.
        attempt("propio", "mia");
        EXPECT_TRUE(f_login->acceso);
        EXPECT_EQ(f_login->failures(QStringLiteral("propio")), 0);
        EXPECT_EQ(f_login->failures(QStringLiteral("colega")), failed);
    }

    // A name no account has counts too, under each of its spellings.
    const int unknownBefore = f_login->failures(QStringLiteral("fantasma"));
    // Two attempts under two spellings, then a look-up under a third: the count must be up by 2.
    // From an empty count the next attempt waits at least 80 ms.
    attempt("fantasma", "x");
    attempt("FANTASMA", "x");
    EXPECT_EQ(f_login->failures(QStringLiteral("Fantasma")), unknownBefore + 2);
    EXPECT_GE(attempt("fantasma", "x"), core::loginDelayMs(unknownBefore + 2, base));

    // The colleague's own right password waits its brake, then ends his count.
    EXPECT_GE(attempt("colega", "suya"), core::loginDelayMs(failed, base));
    EXPECT_TRUE(f_login->acceso);
    EXPECT_EQ(f_login->failures(QStringLiteral("colega")), 0);
    // Five failures had built up a wait of at least 320 ms. The success cleared them, so this
    // attempt has no wait and must end sooner than that.
    EXPECT_LT(attempt("colega", "otra"), core::loginDelayMs(failed, base)) << "the count started again";
    EXPECT_EQ(f_login->failures(QStringLiteral("colega")), 1);
}

TEST_F(Login, ValidatedUserFillsTheSessionAndEntersTheUnit)
{
    const int id =
        addUser({.username = "ana", .password = "secreta", .tipo = 3, .hescuela = "TST", .nombre = "ANA LOPEZ"});
    // Blanks around both values must not matter: the session below holds "ana" without them, and
    // the password still matches.
    type(QStringLiteral("  ana "), QStringLiteral(" secreta "));
    f_login->btnValidarClick();
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(f_login->acceso);
    EXPECT_EQ(sesion.id_usuario, QString::number(id));
    EXPECT_EQ(sesion.username, QStringLiteral("ana"));
    EXPECT_EQ(sesion.nombre_usuario, QStringLiteral("ANA LOPEZ"));
    EXPECT_EQ(sesion.id_tipo_usuario, QStringLiteral("3"));
    // The session carries the stored hash and not the typed text, so it is checked with
    // verifyPassword; comparing strings would fail.
    EXPECT_TRUE(core::verifyPassword(sesion.password_usuario, QStringLiteral("secreta")));
    EXPECT_NE(sesion.password_usuario, QStringLiteral("secreta"));
    EXPECT_EQ(f_menu_principal->lblUsuario->text(), QStringLiteral("ANA LOPEZ"));
    // COLEGIO DOS exists too but is not offered, because this user's hescuela is TST.
    EXPECT_EQ(units(), (QStringList{"SELECCIONA UNIDAD", "COLEGIO PRUEBA"}));
    // The first unit after the placeholder is preselected, which is why the click on Entrar below
    // works without choosing one.
    EXPECT_EQ(f_login->cmbEscuela->currentIndex(), 1);
    EXPECT_TRUE(f_login->btnEntrar->isEnabled());
    EXPECT_TRUE(f_login->cmbEscuela->isEnabled());

    // The second half of the login: from here the fields of the unit, its company and its
    // configuration are filled.
    f_login->btnEntrarClick();
    EXPECT_TRUE(f_login->entrar_sistema);
    EXPECT_TRUE(f_menu_principal->lLogin);
    EXPECT_EQ(sesion.id_colegio, QStringLiteral("1"));
    EXPECT_EQ(sesion.nombre_colegio, QStringLiteral("COLEGIO PRUEBA"));
    EXPECT_EQ(sesion.homoclave, QStringLiteral("TST"));
    EXPECT_EQ(sesion.empresa, QStringLiteral("EMPRESA PRUEBA SC"));
    EXPECT_EQ(sesion.bd_empresa, QStringLiteral("brz_tst"));
    EXPECT_EQ(sesion.almacen_microsip, QStringLiteral("ALM-TST"));
    EXPECT_EQ(sesion.ciclo_escolar, QStringLiteral("2026-2027"));
    EXPECT_EQ(sesion.dominio_correo, QStringLiteral("prueba.edu.mx"));
    EXPECT_EQ(sesion.modo_cobro, QStringLiteral("DGB"));
    EXPECT_EQ(sesion.referencia_ahorro, QStringLiteral("AH001"));
    EXPECT_EQ(sesion.referencia_votos, QStringLiteral("VO001"));
    EXPECT_EQ(sesion.referencia_cafeteria, QStringLiteral("CA001"));
    // Entering a unit also moves two connections: the school one to a database named after the
    // homoclave, the company one to the name held in bd_empresa.
    EXPECT_EQ(dm->CONEXION_COLEGIO.params().database, QStringLiteral("aulario_TST"));
    EXPECT_EQ(dm->Conexion_Brezal_Emp.params().database, QStringLiteral("brz_tst"));
    EXPECT_EQ(f_menu_principal->lblColegio->text(), QStringLiteral("COLEGIO PRUEBA"));
    EXPECT_EQ(f_menu_principal->LBLEMP->text(), QStringLiteral("EMPRESA PRUEBA SC"));
    EXPECT_EQ(f_menu_principal->lblCiclo->text(), QStringLiteral("2026-2027"));
}

TEST_F(Login, UnitListDependsOnTheKindOfUser)
{
    // Makes one unit inactive and adds an active row with colegio = 0. That row must appear in
    // neither list below, so being active is not enough to be listed.
    TestServer::instance().sql(
        QStringLiteral("UPDATE colegios SET estado_colegio = 0 WHERE homoclabe = 'DOS';"
                       "INSERT INTO colegios (nombre_colegio, homoclabe, FKempresa, estado_colegio, colegio) VALUES "
                       "('OFICINA CENTRAL', 'OFC', 1, 1, 0);"),
        QStringLiteral("kvr"));
    addUser({.username = "coord", .password = "pw", .tipo = 2, .coordinacion = 1, .hescuela = "", .nombre = {}});
    addUser({.username = "dir", .password = "pw", .tipo = 5, .coordinacion = 1, .hescuela = "", .nombre = {}});
    addUser({.username = "sola", .password = "pw", .tipo = 3, .coordinacion = 0, .hescuela = "DOS", .nombre = {}});
    addUser({.username = "perdida", .password = "pw", .tipo = 3, .coordinacion = 0, .hescuela = "ZZZ", .nombre = {}});

    type("coord", "pw");
    f_login->btnValidarClick();
    // This kind of user gets active units only, so DOS is left out.
    EXPECT_EQ(units(), (QStringList{"SELECCIONA UNIDAD", "COLEGIO PRUEBA"}));

    type("dir", "pw");
    f_login->btnValidarClick();
    // With tipo 5 the inactive unit is listed as well, marked with "* - ". The mark belongs to the
    // list: the session below gets the plain name.
    EXPECT_EQ(units(), (QStringList{"SELECCIONA UNIDAD", "* - COLEGIO DOS", "COLEGIO PRUEBA"}));
    // An inactive unit can be entered by this kind of user.
    f_login->btnEntrarClick();
    EXPECT_TRUE(f_login->entrar_sistema);
    EXPECT_EQ(sesion.homoclave, QStringLiteral("DOS"));
    EXPECT_EQ(sesion.nombre_colegio, QStringLiteral("COLEGIO DOS"));

    // One user's unit is inactive and the other's code matches no unit. Both are sent back to
    // empty boxes without a message.
    for (const char* user : {"sola", "perdida"}) {
        // Locks the window again, since the login before left units in the list and Entrar
        // enabled.
        f_login->FormShow();
        msgs.clear();
        type(user, "pw");
        f_login->btnValidarClick();
        EXPECT_TRUE(msgs.messages.empty()) << user;
        EXPECT_TRUE(f_login->txtUser->text().isEmpty()) << user;
        EXPECT_TRUE(f_login->txtPass->text().isEmpty()) << user;
        EXPECT_FALSE(f_login->btnEntrar->isEnabled()) << user;
    }
}

// A "Validar" that finds no unit for its user leaves nothing of the one
// before it in the window: no unit to choose, "Entrar" disabled, no session
// of that user, and still no message.
TEST_F(Login, AUserWithoutAUnitDoesNotEnterThePreviousUsersList)
{
    TestServer::instance().sql(QStringLiteral("UPDATE colegios SET estado_colegio = 0 WHERE homoclabe = 'DOS'"),
                               QStringLiteral("kvr"));
    const int coord = addUser(
        {.username = "coord", .password = "pw", .tipo = 2, .coordinacion = 1, .hescuela = "", .nombre = "COORDINA"});
    addUser({.username = "inactiva", .password = "pw2", .tipo = 3, .hescuela = "DOS", .nombre = "SIN UNIDAD ACTIVA"});
    addUser({.username = "perdida", .password = "pw2", .tipo = 3, .hescuela = "ZZZ", .nombre = "SIN UNIDAD"});
    for (const char* user : {"inactiva", "perdida"}) {
        SCOPED_TRACE(user);
        // An empty session lets the last check of the loop show that no unit was entered, whatever
        // the previous round did.
        sesion = core::Session{};
        f_login->FormShow();
        type("coord", "pw");
        f_login->btnValidarClick();
        // The test needs a previous user's list to leave behind; without it the checks below would
        // pass for the wrong reason.
        ASSERT_TRUE(f_login->btnEntrar->isEnabled());
        ASSERT_EQ(units(), (QStringList{"SELECCIONA UNIDAD", "COLEGIO PRUEBA"}));

        msgs.clear();
        type(user, "pw2");
        f_login->btnValidarClick();
        EXPECT_TRUE(msgs.messages.empty());
        // The password is right and access is still refused, because a user without a unit does
        // not count as let in.
        EXPECT_FALSE(f_login->acceso);
        EXPECT_FALSE(f_login->btnEntrar->isEnabled());
        EXPECT_FALSE(f_login->cmbEscuela->isEnabled());
        // "SELECCIONE LA UNIDAD" is the text of the locked window, while a filled list starts with
        // "SELECCIONA UNIDAD". The wording tells the two states apart.
        EXPECT_EQ(units(), QStringList{"SELECCIONE LA UNIDAD"});
        EXPECT_TRUE(f_login->txtUser->text().isEmpty());
        EXPECT_TRUE(f_login->txtPass->text().isEmpty());
        // isVisibleTo asks whether the image would show if the form did, so it works although this
        // test does not show the form.
        EXPECT_TRUE(f_login->imgCerrado->isVisibleTo(f_login));
        EXPECT_FALSE(f_login->imgAbierto->isVisibleTo(f_login));
        // The session is still the one of the user before; nothing of this one.
        EXPECT_EQ(sesion.id_usuario, QString::number(coord));
        EXPECT_EQ(sesion.username, QStringLiteral("coord"));
        EXPECT_EQ(f_menu_principal->lblUsuario->text(), QStringLiteral("COORDINA"));

        // "Entrar" reached anyway (Enter on the button) enters nothing.
        f_login->btnEntrarClick();
        EXPECT_EQ(msgs.texts(), QStringList{"Favor de seleccionar la escuela"});
        EXPECT_FALSE(f_login->entrar_sistema);
        // The earlier user was validated but entered no unit, so the code must still be empty
        // here.
        EXPECT_TRUE(sesion.homoclave.isEmpty());
    }
}

TEST_F(Login, EntrarWithoutAUnitAsks)
{
    TestServer::instance().sql(QStringLiteral("UPDATE colegios SET estado_colegio = 0"), QStringLiteral("kvr"));
    addUser({.username = "coord", .password = "pw", .tipo = 2, .coordinacion = 1, .hescuela = "", .nombre = {}});
    type("coord", "pw");
    f_login->btnValidarClick();
    // Here the list keeps its own placeholder instead of the locked text, so for this kind of user
    // it is Entrar that has to refuse the missing choice.
    EXPECT_EQ(units(), QStringList{"SELECCIONA UNIDAD"});
    f_login->btnEntrarClick();
    EXPECT_TRUE(msgs.last(QStringLiteral("Favor de seleccionar la escuela")));
    EXPECT_FALSE(f_login->entrar_sistema);
}

TEST_F(Login, AUnitWithoutConfigurationLeavesNothingOfThePreviousOne)
{
    addUser({.username = "coord", .password = "pw", .tipo = 2, .coordinacion = 1, .hescuela = "", .nombre = {}});
    type("coord", "pw");
    f_login->btnValidarClick();
    f_login->cmbEscuela->setCurrentIndex(2); // COLEGIO PRUEBA
    f_login->btnEntrarClick();
    // The first unit must really have left its values behind, or finding them empty later would
    // prove nothing.
    ASSERT_EQ(sesion.ciclo_escolar, QStringLiteral("2026-2027"));

    f_login->FormShow();
    // The boxes still hold "coord" and "pw", so validating again needs no typing.
    f_login->btnValidarClick();
    f_login->cmbEscuela->setCurrentIndex(1); // COLEGIO DOS, no configuration row
    f_login->btnEntrarClick();
    EXPECT_EQ(sesion.homoclave, QStringLiteral("DOS"));
    EXPECT_EQ(f_menu_principal->lblCiclo->text(), QStringLiteral("SIN CICLO ESCOLAR"));
    // A missing configuration row has to clear these fields; keeping them would mix the previous
    // unit's settings with the new unit's code.
    EXPECT_TRUE(sesion.ciclo_escolar.isEmpty());
    EXPECT_TRUE(sesion.dominio_correo.isEmpty());
    EXPECT_TRUE(sesion.modo_cobro.isEmpty());
    EXPECT_TRUE(sesion.referencia_ahorro.isEmpty());
    EXPECT_TRUE(sesion.referencia_votos.isEmpty());
    EXPECT_TRUE(sesion.referencia_cafeteria.isEmpty());
}

TEST_F(Login, AFailedUnitChangeKeepsThePreviousSession)
{
    addUser({.username = "coord", .password = "pw", .tipo = 2, .coordinacion = 1, .hescuela = "", .nombre = {}});
    type("coord", "pw");
    f_login->btnValidarClick();
    f_login->cmbEscuela->setCurrentIndex(2);
    f_login->btnEntrarClick();
    ASSERT_EQ(sesion.homoclave, QStringLiteral("TST"));

    // A unit whose school database does not exist.
    TestServer::instance().sql(
        QStringLiteral("INSERT INTO colegios (nombre_colegio, homoclabe, FKempresa, estado_colegio, colegio) "
                       "VALUES ('BETA', 'BET', 1, 1, 1)"),
        QStringLiteral("kvr"));
    f_login->FormShow();
    f_login->btnValidarClick();
    // The list is in name order, so BETA comes first, right after the placeholder.
    f_login->cmbEscuela->setCurrentIndex(1); // BETA
    // Called directly, the handler lets the database error reach the test. The checks below fix
    // the rule that a failed change leaves both the session and the school connection on the old
    // unit.
    EXPECT_THROW(f_login->btnEntrarClick(), db::Error);
    EXPECT_EQ(sesion.homoclave, QStringLiteral("TST"));
    EXPECT_EQ(sesion.ciclo_escolar, QStringLiteral("2026-2027"));
    EXPECT_EQ(dm->CONEXION_COLEGIO.params().database, QStringLiteral("aulario_TST"));
    // The first entry had set this flag, so it must have been cleared since.
    EXPECT_FALSE(f_login->entrar_sistema);
}

// Starts from a row with an unhashed password and checks that a successful login rewrites it, and
// that the session takes the new hash and not the old value.
TEST_F(Login, AClearPasswordIsReplacedByItsHashAtFirstUse)
{
    addUser({.username = "vieja", .password = "clave1", .nombre = {}, .legacyClear = true});
    type("vieja", "clave1");
    f_login->btnValidarClick();
    EXPECT_TRUE(f_login->acceso);
    const QString stored = storedPassword(QStringLiteral("vieja"));
    EXPECT_TRUE(core::isPasswordHash(stored));
    EXPECT_TRUE(core::verifyPassword(stored, QStringLiteral("clave1")));
    EXPECT_EQ(sesion.password_usuario, stored);

    // The hash keeps working, and a wrong password stays wrong.
    f_login->FormShow();
    // Same boxes, but this time the stored value is a hash, so the other way of checking is used.
    f_login->btnValidarClick();
    EXPECT_TRUE(f_login->acceso);
    type("vieja", "clave2");
    f_login->btnValidarClick();
    EXPECT_FALSE(f_login->acceso);
}

TEST_F(Login, EntrarAfterAFailedValidationEndsTheProgram)
{
    addUser({.username = "ana", .password = "secreta", .nombre = {}});
    type("ana", "secreta");
    f_login->btnValidarClick();
    type("ana", "mal");
    f_login->btnValidarClick();
    // The button keeps its state from the first success, so the handler has to decide by the last
    // validation: it enters nothing and the main window closes.
    EXPECT_TRUE(f_login->btnEntrar->isEnabled());
    f_login->btnEntrarClick();
    EXPECT_FALSE(f_login->entrar_sistema);
    EXPECT_FALSE(f_menu_principal->isVisible());
}

TEST_F(Login, CancelarLocksTheFormAgain)
{
    addUser({.username = "ana", .password = "secreta", .nombre = {}});
    type("ana", "secreta");
    f_login->btnValidarClick();
    f_login->btnCancelarClick();
    // Cancelling must bring back the same state as before a login: locked text, disabled controls,
    // empty boxes and the closed image.
    EXPECT_EQ(units(), QStringList{"SELECCIONE LA UNIDAD"});
    EXPECT_FALSE(f_login->cmbEscuela->isEnabled());
    EXPECT_FALSE(f_login->btnEntrar->isEnabled());
    EXPECT_TRUE(f_login->txtUser->text().isEmpty());
    EXPECT_TRUE(f_login->txtPass->text().isEmpty());
    EXPECT_TRUE(f_login->imgCerrado->isVisibleTo(f_login));
    EXPECT_FALSE(f_login->imgAbierto->isVisibleTo(f_login));
}

// Esc outside the two boxes leaves the login as it is; in a box it cancels.
TEST_F(Login, EscOnlyCancelsFromTheBoxes)
{
    addUser({.username = "ana", .password = "secreta", .nombre = {}});
    type("ana", "secreta");
    f_login->setResult(0); // an earlier test's accept stays in the form
    // The form has to be visible here, because the checks below look for Esc closing it.
    f_login->show();
    f_login->btnValidarClick();
    ASSERT_TRUE(f_login->btnEntrar->isEnabled());
    // QDialog rejects on Esc, and a key that a child ignores goes on to its parent, so the child
    // widgets and the form itself are tried. Rejected is 0 as well, so the result alone would not
    // show a reject; visibility and the button do.
    for (QWidget* w : std::initializer_list<QWidget*>{f_login->btnEntrar, f_login->cmbEscuela, f_login}) {
        // A new event for each widget, as delivery changes its accepted flag.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        EXPECT_TRUE(f_login->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(f_login->result(), 0);
        EXPECT_TRUE(f_login->btnEntrar->isEnabled()) << w->objectName().toStdString();
    }
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f_login->txtPass, &esc);
    EXPECT_FALSE(f_login->btnEntrar->isEnabled()) << "Esc in the password box acts as Cancelar";
    EXPECT_TRUE(f_login->txtUser->text().isEmpty());
    // Cancelling clears the text but must leave the masking on; 42 is the code of the asterisk.
    EXPECT_EQ(f_login->txtPass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f_login->txtPass->styleSheet().contains(QStringLiteral("lineedit-password-character: 42")));
    f_login->hide();
}

// Centred on the screen both at start, over a main window not yet maximised,
// and at a unit change, over the maximised one.
TEST_F(Login, OpensCentredOnTheScreen)
{
    struct Case {
        const char* name;
        bool maximized;
    };
    for (const Case& c : {Case{"start", false}, Case{"unit change", true}}) {
        if (c.maximized)
            f_menu_principal->showMaximized();
        else
            f_menu_principal->setGeometry(0, 0, 200, 150);
        // Geometry changes arrive through the event loop, so it runs once for the main window and
        // again after the login is shown.
        QApplication::processEvents();
        f_login->show();
        QApplication::processEvents();
        const QPoint centre = f_login->screen()->availableGeometry().center();
        // Two pixels of tolerance, since QRect::center() works in whole pixels and either size can
        // be even or odd.
        EXPECT_LE((f_login->geometry().center() - centre).manhattanLength(), 2) << c.name;
        EXPECT_EQ(f_login->cmbEscuela->currentText(), QStringLiteral("SELECCIONE LA UNIDAD")) << c.name;
        f_login->hide();
    }
    // The main window is shared, so it goes back to its normal state for the tests that follow.
    f_menu_principal->showNormal();
}

} // namespace
