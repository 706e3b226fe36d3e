/*
 * Runs the main window's start-up and unit change with a scripted login dialog against the test
 * database, and checks what the window makes of the session afterwards. FormShow and
 * cambiodeunidad1Click open f_login, and the script registered for that name plays the user, so it
 * has to be set before either is called. The checks cover the rights per menu item, the date
 * picker, the labels and the closing of the window when nobody enters.
 */
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/login.h"
#include "support/recorder.h"
#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        TestServer::instance().resetData();
        addTestGroup();
        sesion = core::Session{};
        sesion.servidor = QStringLiteral("localhost");
        f_menu_principal->show();
    }
    MessageRecorder msgs;
    // Answers dialogs by object name and records the ones shown, so no test waits for a real user.
    ModalScript modal;
};

TEST_F(MainWindow, StartUpShowsTheLoginAndAnAdministratorReachesTheMenu)
{
    const int id =
        addUser({.username = "admin", .password = "pw", .tipo = 1, .coordinacion = 1, .hescuela = "", .nombre = {}});
    // The rights are rows tied to the id that addUser returned, so the account has to exist first.
    addPrivileges(id, {"Sistema", "Cambio de unidad", "Salir"});
    // The 2 picks the entry in the unit box: the placeholder is 0, COLEGIO DOS 1 and COLEGIO
    // PRUEBA 2, which gives ALM-TST below.
    modal.on("f_login", logsIn("admin", "pw", 2));
    f_menu_principal->FormShow();
    EXPECT_EQ(modal.shown.last(), QStringLiteral("f_login"));
    EXPECT_TRUE(msgs.messages.empty()) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(f_menu_principal->windowTitle(), QStringLiteral("Aulario Versión 1.2014.08.08"));
    EXPECT_EQ(sesion.fecha_sistema, QDate::currentDate());
    EXPECT_EQ(f_menu_principal->lfecha_server->text(),
              QStringLiteral("FECHA: ") + platform::shortDate(QDate::currentDate()));
    EXPECT_EQ(f_menu_principal->LHost->text(), QStringLiteral("Conexión Local"));
    EXPECT_EQ(f_menu_principal->LAlmacen->text(), QStringLiteral("ALM-TST"));
    EXPECT_TRUE(f_menu_principal->fh->isVisibleTo(f_menu_principal));
    EXPECT_EQ(f_menu_principal->fh->date(), sesion.fecha_sistema);
    EXPECT_TRUE(f_menu_principal->item("cambiodeunidad1")->isEnabled());
    EXPECT_TRUE(f_menu_principal->Timer1->isActive());
    EXPECT_TRUE(f_menu_principal->Timer2->isActive());

    // The administrator moves the working date.
    const QDate other(2026, 9, 1);
    // Changing the picker has to move the session's date as well as the label, so both are
    // checked.
    f_menu_principal->fh->setDate(other);
    EXPECT_EQ(sesion.fecha_sistema, other);
    EXPECT_EQ(f_menu_principal->lfecha_server->text(), QStringLiteral("FECHA: ") + platform::shortDate(other));
}

TEST_F(MainWindow, AUnitChangeToAnotherUserAppliesOnlyThatUsersRights)
{
    const int admin =
        addUser({.username = "admin", .password = "pw", .tipo = 1, .coordinacion = 1, .hescuela = "", .nombre = {}});
    addPrivileges(admin, {"Sistema", "Cambio de unidad", "Salir"});
    // This user gets no privileges, so an item that stays enabled after the change can only come
    // from the administrator.
    addUser({.username = "ana", .password = "pw", .tipo = 3, .hescuela = "DOS", .nombre = {}});
    modal.on("f_login", logsIn("admin", "pw", 2));
    f_menu_principal->FormShow();
    ASSERT_TRUE(f_menu_principal->item("Salir1")->isEnabled());

    // Replaces the script for the second login. Her list holds one unit, so entry 1 is COLEGIO
    // DOS.
    modal.on("f_login", logsIn("ana", "pw", 1));
    f_menu_principal->cambiodeunidad1Click();
    EXPECT_EQ(sesion.username, QStringLiteral("ana"));
    EXPECT_EQ(sesion.homoclave, QStringLiteral("DOS"));
    EXPECT_FALSE(f_menu_principal->item("Salir1")->isEnabled());
    EXPECT_FALSE(f_menu_principal->item("cambiodeunidad1")->isEnabled());
    EXPECT_FALSE(f_menu_principal->fh->isVisibleTo(f_menu_principal));
    // DOS has no configuration row, so these labels must fall back to their texts for nothing
    // defined instead of keeping the previous unit's.
    EXPECT_EQ(f_menu_principal->LAlmacen->text(), QStringLiteral("NO DEFINIDO"));
    EXPECT_EQ(f_menu_principal->lblCiclo->text(), QStringLiteral("SIN CICLO ESCOLAR"));
}

// A user whose type has no tipo_usuario row is no administrator: after a unit
// change from an administrator the date picker is gone.
TEST_F(MainWindow, AUserTypeWithoutItsRowGetsNoDatePickerAfterAnAdministrator)
{
    const int admin =
        addUser({.username = "admin", .password = "pw", .tipo = 1, .coordinacion = 1, .hescuela = "", .nombre = {}});
    addPrivileges(admin, {"Sistema", "Cambio de unidad", "Salir"});
    addUser({.username = "luis", .password = "pw", .tipo = 4, .hescuela = "DOS", .nombre = {}});
    modal.on("f_login", logsIn("admin", "pw", 2));
    f_menu_principal->FormShow();
    // The picker must be there first, or its absence after the change would prove nothing.
    ASSERT_TRUE(f_menu_principal->fh->isVisibleTo(f_menu_principal));

    modal.on("f_login", logsIn("luis", "pw", 1));
    f_menu_principal->cambiodeunidad1Click();
    ASSERT_EQ(sesion.username, QStringLiteral("luis"));
    EXPECT_FALSE(f_menu_principal->fh->isVisibleTo(f_menu_principal));
}

// Leaves the login in two ways, by its exit button and by rejecting the dialog as the close box
// does. Either one must close the main window.
TEST_F(MainWindow, LeavingTheLoginWithoutEnteringEndsTheProgram)
{
    modal.on("f_login", [](QDialog& d) {
        static_cast<Tf_login&>(d).btnSalirClick();
        return d.result();
    });
    f_menu_principal->FormShow();
    EXPECT_FALSE(f_menu_principal->lLogin);
    EXPECT_FALSE(f_menu_principal->isVisible());

    // The first half closed the window, so it is shown again before the second way is tried.
    f_menu_principal->show();
    modal.on("f_login", [](QDialog& d) {
        d.reject();
        return d.result();
    }); // the close box
    f_menu_principal->FormShow();
    EXPECT_FALSE(f_menu_principal->isVisible());
}

TEST_F(MainWindow, TheConnectionLabelNamesHowTheServerIsReached)
{
    const int id =
        addUser({.username = "admin", .password = "pw", .tipo = 1, .coordinacion = 1, .hescuela = "", .nombre = {}});
    addPrivileges(id, {"Sistema"});
    modal.on("f_login", logsIn("admin", "pw", 2));
    f_menu_principal->FormShow();
    struct Case {
        QString server;
        QString lan;
        QString label;
    };
    // The label depends on the server name in the session and the LAN address in the settings:
    // equal addresses give Intranet, a different one Internet, and "localhost" is local.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", "Conexión por Intranet"},
        {"127.0.0.9", "", "Conexión por Internet"},
        {"localhost", "", "Conexión Local"},
    };
    for (const auto& c : cases) {
        TestServer::instance().writeSettings({}, c.lan);
        sesion.servidor = c.server;
        // The connection itself stays on an address that answers, while the session takes the name
        // under test.
        dm->CONEXION_COLEGIO.setHost(QStringLiteral("127.0.0.1"));
        f_menu_principal->recargamenu();
        EXPECT_EQ(f_menu_principal->LHost->text(), c.label) << c.server.toStdString();
    }
    // The settings belong to the shared test server, so they are written back for the tests that
    // follow.
    TestServer::instance().writeSettings();
    sesion.servidor = QStringLiteral("localhost");
}

} // namespace
