/*
 * Decides which ledger rows are open charges, as an SQL condition and on a loaded row, sorts rows
 * by due date, and sums charges minus payments.
 */
#include "billing/ledger_rules.h"

QString cargoAbiertoDe(const QString& alias)
{
    return QStringLiteral("%1.ec_cargo <> 0 AND %1.diferencia > 0 AND %1.status <> 'C'").arg(alias);
}

bool isOpenCharge(const LedgerRow& r)
{
    return !r.ec_cargo.isZero() && r.diferencia > Money() && r.status != QLatin1String("C");
}

bool dueOrderLess(const LedgerRow& a, const LedgerRow& b)
{
    // QDate orders an invalid date before every valid one, as NULL sorts first.
    if (a.fecha_aux_recargos != b.fecha_aux_recargos) return a.fecha_aux_recargos < b.fecha_aux_recargos;
    // Concepts compare as text, so "10" comes before "9"; idmov settles rows still equal.
    const int c = QString::compare(a.ec_idconcepto, b.ec_idconcepto, Qt::CaseInsensitive);
    if (c != 0) return c < 0;
    return a.idmov < b.idmov;
}

std::vector<Money> runningBalance(const std::vector<LedgerRow>& rowsInDueOrder)
{
    std::vector<Money> out;
    out.reserve(rowsInDueOrder.size());
    Money balance;
    for (const LedgerRow& r : rowsInDueOrder) {
        // Rows charging 100, paying 40 and charging 25 give 100, 60, 85, in the order received.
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
