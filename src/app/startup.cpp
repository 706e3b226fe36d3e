#include "app/startup.h"
#include "academics/pickers.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/splash_screen.h"
#include "platform/db/connection.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/locale.h"
#include "students/pickers.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace app {
namespace {

void pausa(int ms)
{
    if (ms <= 0) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms - int(t.elapsed()));
        QThread::msleep(5);
    }
}

} // namespace

void create_forms(int pauseMs)
{
    f_menu_principal = new Tf_menu_principal;
    SplashScreen = new TSplashScreen;
    SplashScreen->hide();

    const auto& creators = form_creators();
    // The data module comes 101st: after the main window, the splash and 98 screens.
    const size_t before = std::min<size_t>(98, creators.size());
    size_t next = 0;
    for (; next < before; ++next) creators[next]();

    SplashScreen->show();
    SplashScreen->StepIt();
    pausa(pauseMs);

    dm = new Tdm;

    // The rest in seven groups, the bar stepping after each.
    const size_t start = next;
    const size_t rest = creators.size() - start;
    for (int group = 1; group <= 7; ++group) {
        const size_t upto = start + (rest * size_t(group)) / 7;
        for (; next < upto; ++next) creators[next]();
        SplashScreen->StepIt();
        const int step = group + 1;
        if (step == 2) SplashScreen->linfo->setText(QStringLiteral("Cargando Componentes..."));
        else if (step == 3) SplashScreen->linfo->setText(QStringLiteral("Creando Interfaz..."));
        else if (step == 6) SplashScreen->linfo->setText(QStringLiteral("CORRECTO..."));
        pausa(pauseMs);
    }
    for (; next < creators.size(); ++next) creators[next]();
    // The search forms that lower layers open by name.
    students::registerPickers();
    academics::registerPickers();

    delete SplashScreen;
    SplashScreen = nullptr;
}

void apply_locale_setting()
{
    ui::applyLocale(appSettings().value(QStringLiteral("locale"), QString::fromLatin1(ui::kDefaultLocale)).toString());
}

int run(int argc, char** argv)
{
    ui::Application a(argc, argv);
    a.setApplicationName(QStringLiteral("nubra"));
    a.setOrganizationName(QStringLiteral("nubra"));
    apply_locale_setting();
    create_forms();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    f_menu_principal->argumentos = args;
    f_menu_principal->showMaximized();
    const int code = a.exec();
    db::Connection::closeAll();
    return code;
}

} // namespace app
