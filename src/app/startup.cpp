#include "app/startup.h"
#include "academics/pickers.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/splash_screen.h"
#include "platform/db/connection.h"
#include "platform/errors.h"
#include "platform/report/preview_warm_up.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/locale.h"
#include "platform/ui/messages.h"
#include "students/pickers.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace app {
namespace {

// The splash's pauses, timed against one clock: each ends when the pauses so
// far add up to their due time, so what one overshoots (the event processing
// in flight when it is due) the next gives back, and eight pauses of 100 ms
// take 800 ms. The window events keep being processed meanwhile, at least
// every 2 ms.
class Pauses {
public:
    explicit Pauses(int ms) : ms_(ms) { }
    void pause()
    {
        if (ms_ <= 0) return;
        dueNs_ += qint64(ms_) * 1000000;
        QElapsedTimer t;
        t.start();
        const qint64 remains = dueNs_ - doneNs_;
        for (;;) {
            QCoreApplication::processEvents();
            const qint64 remainder = remains - t.nsecsElapsed();
            if (remainder <= 0) break;
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<qint64>(remainder, 2000000)));
        }
        doneNs_ += t.nsecsElapsed();
    }

private:
    const int ms_;
    qint64 dueNs_ = 0;  // the pauses' due time so far
    qint64 doneNs_ = 0; // what they took
public:
    double doneMs() const { return double(doneNs_) / 1e6; }
};

double gPausesMs = 0;

// The login is on screen a moment after the main window shows; while it waits
// for its user, the print preview is prepared (report/preview_warm_up.h).
constexpr int kPreviewWarmUpAfterMs = 1500;

} // namespace

void createForms(int pauseMs)
{
    f_menu_principal = new Tf_menu_principal;
    SplashScreen = new TSplashScreen;
    SplashScreen->hide();

    const auto& creators = formCreators();
    // The data module comes 101st: after the main window, the splash and 98 screens.
    const size_t before = std::min<size_t>(98, creators.size());
    size_t next = 0;
    for (; next < before; ++next) creators[next]();

    Pauses pauses(pauseMs);
    SplashScreen->show();
    SplashScreen->StepIt();
    pauses.pause();

    dm = new Tdm;

    // The rest in seven groups, the bar stepping after each.
    const size_t start = next;
    const size_t rest = creators.size() - start;
    for (int group = 1; group <= 7; ++group) {
        const size_t upto = start + (rest * size_t(group)) / 7;
        for (; next < upto; ++next) creators[next]();
        SplashScreen->StepIt();
        const int step = group + 1;
        if (step == 2)
            SplashScreen->linfo->setText(QStringLiteral("Cargando Componentes..."));
        else if (step == 3)
            SplashScreen->linfo->setText(QStringLiteral("Creando Interfaz..."));
        else if (step == 6)
            SplashScreen->linfo->setText(QStringLiteral("CORRECTO..."));
        pauses.pause();
    }
    for (; next < creators.size(); ++next) creators[next]();
    // The search forms that lower layers open by name.
    students::registerPickers();
    academics::registerPickers();

    delete SplashScreen;
    SplashScreen = nullptr;
    gPausesMs = pauses.doneMs();
}

double pausesMs() { return gPausesMs; }

void applyLocaleSetting()
{
    ui::applyLocale(
        platform::appSettings().value(QStringLiteral("locale"), QString::fromLatin1(ui::kDefaultLocale)).toString());
}

int run(int argc, char** argv)
{
    ui::Application a(argc, argv);
    a.setApplicationName(QStringLiteral("nubra"));
    a.setOrganizationName(QStringLiteral("nubra"));
    // A settings file others can read is refused before anything uses it.
    try {
        platform::appSettings();
    } catch (const errors::Refusal& e) {
        ui::error(e.text(), QStringLiteral("Ajustes"));
        return 1;
    }
    applyLocaleSetting();
    createForms();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    f_menu_principal->argumentList = args;
    f_menu_principal->showMaximized();
    QTimer::singleShot(kPreviewWarmUpAfterMs, [] { report::warmUpPreview(); });
    const int code = a.exec();
    db::Connection::closeAll();
    return code;
}

} // namespace app
