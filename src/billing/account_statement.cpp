/*
 * Sums a student's charges and payments outside cancelled rows in one aggregate query, then takes
 * the balance by subtraction; kStatementFilter brings the :m that enrolment fills.
 */
#include "billing/account_statement.h"

namespace billing {

StatementTotals statementTotals(db::Connection& c, qint64 enrolment)
{
    db::Query q(c);
    q.sql(QStringLiteral("SELECT SUM(ec_cargo) AS cargo, SUM(ec_abono) AS abono FROM movimientos_edocuenta WHERE ")
          + kStatementFilter);
    q.param(QStringLiteral(":m"), enrolment).open();
    StatementTotals t;
    t.cargo = q.field("cargo").money();
    t.abono = q.field("abono").money();
    t.saldo = t.cargo - t.abono;
    q.close();
    return t;
}

} // namespace billing
