#include "core/ledger_rules.h"

QString cargoAbiertoDe(const QString& alias)
{
    return QStringLiteral("%1.ec_cargo <> 0 AND %1.diferencia > 0 AND %1.status <> 'C'").arg(alias);
}

std::vector<Money> runningBalance(const std::vector<LedgerRow>& rowsInDueOrder)
{
    std::vector<Money> out;
    out.reserve(rowsInDueOrder.size());
    Money balance;
    for (const LedgerRow& r : rowsInDueOrder) {
        balance += r.ec_cargo - r.ec_abono;
        out.push_back(balance);
    }
    return out;
}

Money totalBalance(const std::vector<LedgerRow>& rows)
{
    Money total;
    for (const LedgerRow& r : rows) total += r.ec_cargo - r.ec_abono;
    return total;
}
