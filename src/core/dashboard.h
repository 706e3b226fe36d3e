#pragma once
// The dashboard figures of the main window, over every student and cycle of
// the school's ledger. Each figure reads only the rows it is made of (the open
// charges due, the cycle's active students) through the index it names,
// planned afresh at every run. Database errors throw db::Error.
#include "platform/db/query.h"
#include <QDate>

namespace core {

struct ChargesSummary {
    platform::Money saldo;   // what the open charges due by the working date still owe
    qint64 alumnos = 0;      // students with such charges
    platform::Money overdue; // of that, what fell due before the working date
    qint64 cargos = 0;       // how many open charges
};

// Every figure of one refresh.
struct DashboardFigures {
    ChargesSummary cargos;
    QString antigua;    // matricula of the oldest open charge due; empty when none
    qint64 activos = 0; // enrolled active students of the cycle
};

// One aggregate statement over the open charges due on or before `today`.
ChargesSummary chargesSummary(db::Query& q, const QDate& today);
// The matricula of the open charge with the earliest due date; empty when none.
QString oldestBalanceEnrolment(db::Query& q, const QDate& today);
// Enrolled (not pre-enrolled) active students of a cycle.
qint64 activeStudents(db::Query& q, const QString& cycle);
// The three above in one statement: what the main window's refresh runs.
DashboardFigures dashboardFigures(db::Query& q, const QDate& today, const QString& cycle);

} // namespace core
