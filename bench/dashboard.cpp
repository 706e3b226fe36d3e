// Dashboard computation over a large ledger: the statements the main window's
// refresh runs, timed over repeated runs. Run through bench/dashboard.sh, which
// starts a private server with 250,000 ledger rows (3,000 students, five cycles).
#include "core/dashboard.h"
#include "platform/db/query.h"
#include "platform/settings.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Settings& s = platform::appSettings();
    db::Connection c(QStringLiteral("bench"), db::OnLostConnection::Rerun);
    db::ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = s.puertoBd;
    p.database = QStringLiteral("aulario_MCE");
    p.user = s.databaseAccount.user;
    p.password = s.databaseAccount.password;
    c.setParams(p);
    db::Query q(c);
    const QDate hoy(2026, 12, 15);
    std::vector<double> ms;
    uint64_t statements = 0;
    ChargesSummary r;
    QString antigua;
    qint64 activos = 0;
    for (int i = 0; i < 31; ++i) {
        const uint64_t s0 = db::Connection::statementsSent();
        const auto t0 = std::chrono::steady_clock::now();
        r = core::chargesSummary(q, hoy);
        antigua = r.cargos ? core::oldestBalanceEnrolment(q, hoy) : QString();
        activos = core::activeStudents(q, QStringLiteral("2026-2027"));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        statements = db::Connection::statementsSent() - s0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("dashboard over the ledger: median %.2f ms, min %.2f ms, max %.2f ms (%zu runs), %llu statements per refresh\n",
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size(), (unsigned long long)statements);
    std::printf("figures: saldo %s, alumnos %lld, vencido %s, cargos abiertos %lld, mas antiguo %s, activos %lld\n",
                qPrintable(r.saldo.format()), r.alumnos, qPrintable(r.overdue.format()), r.cargos, qPrintable(antigua), activos);
    return 0;
}
