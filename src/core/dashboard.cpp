#include "core/dashboard.h"
#include "core/ledger_rules.h"
#include <functional>

namespace core {

namespace {

// The open charges due by the day, from the index that keeps them first and in
// date order with every column the figures read; a school database made before
// that index reads them by the rule alone. `abierto` is the server's own
// reckoning of openCharge() (a test holds the two alike), so the index's rows
// need no second test of it, which would cost a fifth of the statement.
QString openDue(bool byIndex)
{
    return byIndex ? QStringLiteral("movimientos_edocuenta FORCE INDEX (ix_abierto_fecha) WHERE abierto = 1 AND "
                                    "ec_fecha <= :hoy")
                   : QStringLiteral("movimientos_edocuenta WHERE ec_fecha <= :hoy AND ") + openCharge();
}

const QString kSummaryColumns = QStringLiteral(
    "COALESCE(SUM(diferencia), 0) AS saldo, COUNT(DISTINCT ec_matricula) AS alumnos, "
    "COALESCE(SUM(CASE WHEN ec_fecha < :hoy THEN diferencia ELSE 0 END), 0) AS vencido, COUNT(*) AS cargos");

// The first open charge due in date order: with the index, its first entry.
QString oldestSelect(bool byIndex)
{
    return QStringLiteral("SELECT ec_matricula FROM ") + openDue(byIndex)
           + QStringLiteral(" ORDER BY ec_fecha, idmov LIMIT 1");
}

QString activeSelect(bool byIndex)
{
    return QStringLiteral("SELECT COUNT(*) AS n FROM alumnos ")
           + (byIndex ? QStringLiteral("FORCE INDEX (ix_ciclo_status) ") : QString())
           + QStringLiteral("WHERE ciclo_escolar = :ciclo AND status = 'Activo' AND tipo_insc <> 'Preinscripción'");
}

bool madeBeforeTheIndex(const db::Error& e)
{
    return e.code() == 1176 || e.code() == 1054; // no such index, no such column
}

// Runs the statement `text(true)` names its index in, planned afresh: a
// statement kept on the session and run again takes, from the last statement
// the server planned on that table, which indexes it may read without the
// rows, so after the screens read whole rows or write a payment it would read
// the whole ledger (or every student) instead of its index.
void openByIndex(db::Query& q, const std::function<QString(bool)>& text, const std::function<void(db::Query&)>& bind)
{
    for (bool byIndex : {true, false}) {
        q.sql(text(byIndex)).planEachRun();
        bind(q);
        try {
            q.open();
            return;
        } catch (const db::Error& e) {
            if (!byIndex || !madeBeforeTheIndex(e)) throw;
        }
    }
}

ChargesSummary summaryOf(const db::Query& q)
{
    ChargesSummary r;
    r.saldo = q.field("saldo").money();
    r.alumnos = q.field("alumnos").integer();
    r.overdue = q.field("vencido").money();
    r.cargos = q.field("cargos").integer();
    return r;
}

} // namespace

ChargesSummary chargesSummary(db::Query& q, const QDate& today)
{
    openByIndex(
        q, [](bool i) { return QStringLiteral("SELECT ") + kSummaryColumns + QStringLiteral(" FROM ") + openDue(i); },
        [&](db::Query& s) { s.param(":hoy", today); });
    const ChargesSummary r = summaryOf(q);
    q.close();
    return r;
}

QString oldestBalanceEnrolment(db::Query& q, const QDate& today)
{
    openByIndex(q, oldestSelect, [&](db::Query& s) { s.param(":hoy", today); });
    const QString m = q.eof() ? QString() : q.field("ec_matricula").str();
    q.close();
    return m;
}

qint64 activeStudents(db::Query& q, const QString& cycle)
{
    openByIndex(q, activeSelect, [&](db::Query& s) { s.param(":ciclo", cycle); });
    const qint64 n = q.field("n").integer();
    q.close();
    return n;
}

DashboardFigures dashboardFigures(db::Query& q, const QDate& today, const QString& cycle)
{
    // One statement, one round trip: the oldest charge and the students ride
    // on the summary as subqueries, each over its own index.
    openByIndex(
        q,
        [](bool i) {
            return QStringLiteral("SELECT ") + kSummaryColumns + QStringLiteral(", (") + oldestSelect(i)
                   + QStringLiteral(") AS antigua, (") + activeSelect(i) + QStringLiteral(") AS activos FROM ")
                   + openDue(i);
        },
        [&](db::Query& s) { s.param(":hoy", today).param(":ciclo", cycle); });
    DashboardFigures r;
    r.cargos = summaryOf(q);
    r.antigua = q.field("antigua").str();
    r.activos = q.field("activos").integer();
    q.close();
    return r;
}

} // namespace core
