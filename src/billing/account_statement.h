#pragma once
// A student's stored ledger as the account screen shows it: every cycle,
// cancelled rows left out. Database errors are thrown (db::Error).
#include "platform/db/query.h"
#include "platform/money.h"
#include <QString>

namespace billing {

// The totals of that ledger, in one statement: charged, paid, balance.
struct StatementTotals {
    platform::Money cargo, abono, saldo;
};

// The rows of a student's (:m) ledger that the screen shows.
inline const QString kStatementFilter = QStringLiteral("ec_matricula = :m AND status <> 'C'");

StatementTotals statementTotals(db::Connection& c, qint64 enrolment);

} // namespace billing
