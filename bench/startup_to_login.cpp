// Time from process start to the login shown, with every form of the program
// created, and the statements of one successful login; also when main was
// reached and how long the creation of the forms (the splash's pauses
// included) took, and the pauses alone. Run through bench/startup.sh, which starts a private server
// with the demo data and passes the launch time in NUBRA_BENCH_T0 (ns since
// the epoch).
#include "app/startup.h"
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "platform/db/connection.h"
#include "platform/ui/application.h"
#include "platform/ui/modal.h"
#include <QTimer>
#include <chrono>
#include <cstdio>

static long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int main(int argc, char** argv)
{
    const long long t0 = qEnvironmentVariableIsSet("NUBRA_BENCH_T0") ? qgetenv("NUBRA_BENCH_T0").toLongLong() : nowNs();
    std::printf("main_reached_ms %.1f\n", double(nowNs() - t0) / 1e6);
    ui::Application a(argc, argv);
    uint64_t validate = 0, enter = 0;
    ui::setModalHandler([&](QDialog& d) {
        if (&d != f_login) return int(QDialog::Rejected);
        d.show();
        const long long shown = nowNs();
        std::printf("login_shown_ms %.1f\n", double(shown - t0) / 1e6);
        f_login->txtUser->setText(QStringLiteral("admin"));
        f_login->txtPass->setText(QStringLiteral("admin2026"));
        uint64_t s0 = db::Connection::statementsSent();
        f_login->btnValidarClick();
        validate = db::Connection::statementsSent() - s0;
        s0 = db::Connection::statementsSent();
        f_login->btnEntrarClick();
        enter = db::Connection::statementsSent() - s0;
        d.hide();
        return d.result();
    });
    const long long f0 = nowNs();
    app::createForms(100);
    std::printf("create_forms_ms %.1f\npauses_ms %.1f\n", double(nowNs() - f0) / 1e6, app::pausesMs());
    const uint64_t before = db::Connection::statementsSent();
    f_menu_principal->FormShow();
    const uint64_t all = db::Connection::statementsSent() - before;
    std::printf("statements_validar %llu\nstatements_entrar %llu\nstatements_menu_load %llu\nstatements_total %llu\n",
                (unsigned long long)validate, (unsigned long long)enter, (unsigned long long)(all - validate - enter),
                (unsigned long long)all);
    return 0;
}
