// Start-up in a binary of its own: createForms runs here once, as in the
// program, and no other test's forms are replaced under it.
#include "app/startup.h"
#include "core/conexiones.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "core/splash_screen.h"
#include "platform/ui/locale.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The order matters: user, privileges and settings are written and the login script is registered
// before createForms and show, since the program reads them from there on.
TEST(StartUp, CreatesEveryFormAndTheFirstShowOpensTheLogin)
{
    TestServer::instance().resetData();
    addTestGroup();
    const int id =
        addUser({.username = "admin", .password = "pw", .tipo = 1, .coordinacion = 1, .hescuela = "", .nombre = {}});
    addPrivileges(id, {"Sistema", "Cambio de unidad", "Salir"});
    TestServer::instance().writeSettings();

    MessageRecorder msgs;
    ModalScript modal;
    modal.on("f_login", [](QDialog& d) {
        auto& l = static_cast<Tf_login&>(d);
        l.txtUser->setText("admin");
        l.txtPass->setText("pw");
        // The script follows the login's own order: the user is validated first, then a school is
        // picked, and only then does btnEntrarClick enter.
        l.btnValidarClick();
        // Combo indexes start at 0, so this is the third entry; the school and company labels
        // checked below depend on it.
        l.cmbEscuela->setCurrentIndex(2);
        l.btnEntrarClick();
        return l.result();
    });

    app::createForms(0);
    // Fatal checks, because the pointers are used further down.
    ASSERT_NE(f_menu_principal, nullptr);
    ASSERT_NE(dm, nullptr);
    ASSERT_NE(f_login, nullptr);
    EXPECT_EQ(SplashScreen, nullptr); // freed before the message loop
    EXPECT_EQ(sesion.servidor, QStringLiteral("localhost"));
    EXPECT_EQ(f_menu_principal->windowTitle(), QStringLiteral("AULARIO"));

    f_menu_principal->show();
    // The login may open from a queued event rather than inside show(), so events are pumped until
    // a dialog has been shown. The limit of 20 rounds turns a login that never opens into a failed
    // check instead of an endless wait.
    for (int i = 0; i < 20 && modal.shown.isEmpty(); ++i) QCoreApplication::processEvents();
    // Comparing the whole list also proves that the login opened once and no other dialog came
    // with it.
    EXPECT_EQ(modal.shown, QStringList{"f_login"});
    EXPECT_TRUE(msgs.messages.empty());
    EXPECT_TRUE(f_menu_principal->isVisible());
    EXPECT_EQ(f_menu_principal->lblUsuario->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(f_menu_principal->lblColegio->text(), QStringLiteral("COLEGIO PRUEBA"));
    EXPECT_EQ(f_menu_principal->LBLEMP->text(), QStringLiteral("EMPRESA PRUEBA SC"));
    EXPECT_EQ(f_menu_principal->lblCiclo->text(), QStringLiteral("2026-2027"));
    // Only the prefix is compared, as the rest of the text is not fixed by the test.
    EXPECT_TRUE(f_menu_principal->lfecha_server->text().startsWith(QStringLiteral("FECHA: ")));
}

// The locale setting wins over the machine's own, with Qt's own texts in its language.
TEST(StartUp, AppliesTheLocaleSettingWithQtsTranslations)
{
    struct Case {
        const char* name;
        QStringList settings;
        QString date, accept, cancel;
    };
    // Day 15 cannot be a month, so the two orders cannot be confused. The first case writes no
    // locale and must give the Spanish default.
    const Case cases[] = {
        {"default", {}, "15/12/2026", "Aceptar", "Cancelar"},
        {"setting", {"locale=en_US"}, "12/15/2026", "OK", "Cancel"},
    };
    for (const Case& c : cases) {
        TestServer::instance().writeSettings(c.settings);
        app::applyLocaleSetting();
        EXPECT_EQ(platform::shortDate(QDate(2026, 12, 15)), c.date) << c.name;
        // Built after the locale is applied, because the standard buttons take their texts when
        // they are created.
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Qt may put an & in a button's text to mark its shortcut letter, so it is removed before
        // comparing.
        EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text().remove('&'), c.accept) << c.name;
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), c.cancel) << c.name;
    }
    // The locale belongs to the whole process; without this the next test would start in en_US.
    ui::applyLocale(QString::fromLatin1(ui::kDefaultLocale));
}

// Every date shows its whole year, in the order and with the separators of
// the locale setting.
TEST(StartUp, DatesShowTheWholeYearInTheLocalesOrder)
{
    struct Case {
        const char* locale;
        const char* date;
    };
    const Case cases[] = {
        {"es_MX", "16/12/2026"}, {"en_US", "12/16/2026"}, {"de_DE", "16.12.2026"}, {"ja_JP", "2026/12/16"}};
    for (const Case& c : cases) {
        ui::applyLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(platform::shortDate(QDate(2026, 12, 16)), QString::fromLatin1(c.date)) << c.locale;
        // A two-digit year would print 50 and give a count of 0.
        EXPECT_EQ(platform::shortDate(QDate(1950, 1, 2)).count(QStringLiteral("1950")), 1) << c.locale;
        QDateEdit cashDesk(QDate(2026, 12, 16)); // a date box as the forms make it
        // Created inside the loop so that each box starts under the locale just applied.
        cashDesk.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cashDesk.text(), QString::fromLatin1(c.date)) << c.locale << ": the date box";
        cashDesk.hide();
    }
    // Leaves the process in the default locale instead of ja_JP, the last case.
    ui::applyLocale(QString::fromLatin1(ui::kDefaultLocale));
}

} // namespace
