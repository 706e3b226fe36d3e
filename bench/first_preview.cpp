// The print preview of the cashier's receipt as a user meets it: the program
// started (its application, every form created, the main window shown), the
// preview prepared while the login waits (report::warmUpPreview, as the
// program's start-up runs it), then "Imprimir" a few times. For each preview:
// the time from the call to its page painted on screen (the receipt laid out,
// the printer and the preview dialog made, the page drawn), with the
// processor time and the page faults it took; the first beside the median of
// the later ones (goal: within 2x), and the time from the process's start to
// the first page painted. The same run then starts itself once more without
// the preparation ("frio"), as the program was before it, and prints those
// figures beside. No database: the
// receipt's lines are given, as the cashier's query returns them.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_first_preview [later previews, 5]
//      (or under xvfb-run for the X11 platform); `... N frio` runs without the preparation only.
#include "app/startup.h"
#include "billing/rpt_recibo.h"
#include "core/frm_menu_principal.h"
#include "platform/report/engine.h"
#include "platform/report/preview_warm_up.h"
#include "platform/report/render.h"
#include "platform/report/row_source.h"
#include "platform/ui/application.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "preview_paint.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// How long ago this process started, in ms (the kernel's start time of the process).
double sinceProcessStart()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the line
    timespec up{};
    clock_gettime(CLOCK_BOOTTIME, &up);
    return (double(up.tv_sec) + double(up.tv_nsec) / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// The process's processor time so far (user and system), in ms, and its page faults.
struct Usage {
    double cpuMs = 0;
    long faults = 0;
};

Usage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto tv = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return {tv(u.ru_utime) + tv(u.ru_stime), u.ru_minflt + u.ru_majflt};
}

std::shared_ptr<report::Table> receiptLines()
{
    auto t = std::make_shared<report::Table>(QStringList{QStringLiteral("r_concepto"), QStringLiteral("r_abono")});
    t->add({QStringLiteral("COLEGIATURA SEPTIEMBRE 2026"), QStringLiteral("2500.00")});
    t->add({QStringLiteral("COLEGIATURA OCTUBRE 2026"), QStringLiteral("2500.00")});
    t->add({QStringLiteral("RECARGO SEPTIEMBRE 2026"), QStringLiteral("125.00")});
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    const int later = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool cold = argc > 2 && QByteArray(argv[2]) == "frio";
    // Settings of this run only: no server is reached.
    QTemporaryDir settingsDir;
    const QString settings = settingsDir.filePath(QStringLiteral("nubra.ini"));
    {
        QFile s(settings);
        s.open(QIODevice::WriteOnly);
        s.write("servidor_lan=\nservidor_internet=127.0.0.1\npuerto_bd=1\n");
    }
    qputenv("NUBRA_SETTINGS", settings.toLocal8Bit());
    ui::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("nubra"));
    app.setOrganizationName(QStringLiteral("nubra"));
    ui::applyLocale(QString::fromLatin1(ui::kDefaultLocale));
    // The start-up's forms, the main window shown as after "Entrar" (its login
    // answered "no": no database here).
    ui::setModalHandler([](QDialog&) { return int(QDialog::Rejected); });
    app::createForms(0);
    f_menu_principal->show();
    QCoreApplication::processEvents();
    ui::setModalHandler({});
    if (!cold) std::printf("with the preparation:\n");
    const double shown = sinceProcessStart();
    double prepared = 0;
    if (!cold) {
        const auto w0 = Clock::now();
        report::warmUpPreview();
        prepared = ms(Clock::now() - w0);
    }
    const double started = sinceProcessStart();
    std::printf("  process start to the main window shown: %.0f ms; the preview prepared in %.0f ms (while the login "
                "waits)\n",
                shown, prepared);
    std::fflush(stdout);

    PreviewPaintWatch watch(true);
    app.installEventFilter(&watch);
    billing::ReceiptHeader h;
    h.empresa = QStringLiteral("COLEGIO MONTALBO, A.C.");
    h.fecha = QDate(2026, 9, 14);
    h.ciclo = QStringLiteral("2026-2027");
    h.matricula = QStringLiteral("1234");
    h.nombre = QStringLiteral("PEÑA LÓPEZ MARÍA JOSÉ");
    h.pendingBalance = platform::Money::fromCents(250000);
    std::vector<double> times, cpu;
    for (int i = 0; i <= later; ++i) {
        h.recibo = 1001 + i;
        watch.seen = false;
        const Usage u0 = usage();
        const auto t0 = Clock::now();
        const report::Document doc = report::layOut(billing::receiptLayout(receiptLines(), h));
        const auto t1 = Clock::now();
        report::preview(doc, report::Zoom::percentOf(70));
        if (!watch.seen) {
            std::printf("preview %d: no page was painted\n", i);
            return 1;
        }
        times.push_back(ms(watch.painted - t0));
        const Usage u1 = usage();
        cpu.push_back(u1.cpuMs - u0.cpuMs);
        std::printf(
            "  preview %d: laid out in %.1f ms, page painted %.1f ms after \"Imprimir\" (processor %.1f ms, %ld page "
            "faults)",
            i, ms(t1 - t0), times.back(), cpu.back(), u1.faults - u0.faults);
        if (i == 0) std::printf("; %.0f ms after the process started", started + times.back());
        std::printf("\n");
        std::fflush(stdout);
        QCoreApplication::processEvents();
    }
    const double first = times.front(), rest = median(std::vector<double>(times.begin() + 1, times.end()));
    const double firstCpu = cpu.front(), restCpu = median(std::vector<double>(cpu.begin() + 1, cpu.end()));
    std::printf(
        "  first preview %.1f ms, later ones median %.1f ms: %.2fx (goal: within 2x); processor %.1f ms against "
        "%.1f ms: %.2fx; load average %s\n",
        first, rest, first / rest, firstCpu, restCpu, firstCpu / restCpu, loadAverage().constData());
    std::fflush(stdout);
    if (!cold) {
        // The same previews in a process of their own without the preparation.
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromLocal8Bit(argv[0]), {QString::number(later), QStringLiteral("frio")});
        p.waitForFinished(-1);
        std::printf("without the preparation (a process of its own, as before):\n%s",
                    p.readAllStandardOutput().constData());
    }
    return 0;
}
