/*
 * Builds the SQL fragments that pick and order a student's open charges, and sums charges less
 * payments over rows already read. The fragments carry no WHERE or ORDER BY keyword, so callers
 * place them in their own statements.
 */
#include "core/ledger_rules.h"

namespace {

QString ledgerColumnPrefix(const QString& alias) { return alias.isEmpty() ? QString() : alias + QLatin1Char('.'); }

} // namespace

namespace core {

QString openCharge(const QString& alias)
{
    return QStringLiteral("%1ec_cargo <> 0 AND %1diferencia > 0 AND %1status <> 'C'").arg(ledgerColumnPrefix(alias));
}

QString openChargeByIndex(const QString& alias)
{
    // The trailing AND joins both parts: "e" gives "e.abierto = 1 AND e.ec_cargo <> 0 AND ...".
    return QStringLiteral("%1abierto = 1 AND ").arg(ledgerColumnPrefix(alias)) + openCharge(alias);
}

QString dueOrder(const QString& alias)
{
    return QStringLiteral("%1fecha_aux_recargos, %1ec_idconcepto, %1idmov").arg(ledgerColumnPrefix(alias));
}

std::vector<platform::Money> runningBalance(const std::vector<LedgerRow>& rowsInDueOrder)
{
    std::vector<platform::Money> out;
    out.reserve(rowsInDueOrder.size());
    platform::Money balance;
    for (const LedgerRow& r : rowsInDueOrder) {
        // A 100.00 charge followed by a 40.00 payment gives 100.00, then 60.00.
        balance += r.ec_cargo - r.ec_abono;
        out.push_back(balance);
    }
    return out;
}

platform::Money totalBalance(const std::vector<LedgerRow>& rows)
{
    platform::Money total;
    for (const LedgerRow& r : rows) total += r.ec_cargo - r.ec_abono;
    return total;
}

} // namespace core
