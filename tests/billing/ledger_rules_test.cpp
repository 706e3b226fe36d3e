/*
 * Checks the ledger rules for three things: which rows count as charges still to be paid, the
 * order in which rows fall due, and how the balance builds up row by row. The tests share no
 * state; each builds its rows in memory through one helper and passes them to the rule functions.
 * Expected amounts are compared as plain text, so cents must match exactly.
 */
#include "billing/ledger_rules.h"
#include "support/printers.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {

LedgerRow row(qint64 idmov, const char* fecha, const char* concepto, const char* cargo, const char* abono = "0",
              const char* diferencia = nullptr, const char* status = "0")
{
    LedgerRow r;
    r.idmov = idmov;
    // A null fecha becomes an invalid QDate, which stands for a database NULL.
    r.fecha_aux_recargos = fecha ? QDate::fromString(QString::fromLatin1(fecha), Qt::ISODate) : QDate();
    r.ec_idconcepto = QString::fromLatin1(concepto);
    r.ec_cargo = Money::parseOr0(QString::fromLatin1(cargo));
    r.ec_abono = Money::parseOr0(QString::fromLatin1(abono));
    // Without an explicit diferencia the whole cargo is still owed.
    r.diferencia = Money::parseOr0(QString::fromLatin1(diferencia ? diferencia : cargo));
    r.status = QString::fromLatin1(status);
    return r;
}

TEST(LedgerRules, OpenChargeRule)
{
    struct Case { const char* name; LedgerRow r; bool open; };
    // What is left decides, not the original charge: 250 remaining of 1000 is open, while 0 and
    // -200 are not. Status "C" closes a row even with 1000 outstanding.
    const Case cases[] = {
        {"generated charge still owed", row(1, "2026-09-05", "5", "1000"), true},
        {"cafeteria charge without status", row(2, "2026-09-01", "4", "450", "0", "450", ""), true},
        {"part paid", row(3, "2026-09-05", "5", "1000", "0", "250"), true},
        {"paid in full", row(4, "2026-09-05", "5", "1000", "0", "0"), false},
        {"cancelled", row(5, "2026-09-05", "5", "1000", "0", "1000", "C"), false},
        {"payment row", row(6, "2026-09-05", "EFECTIVO", "0", "500", "0"), false},
        {"a credit left by a re-pricing is no charge to pay", row(7, "2026-09-05", "5", "800", "0", "-200"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenCharge(c.r), c.open) << c.name;
}

TEST(LedgerRules, DueOrderPutsSurchargesFirstAndComparesConceptsAsText)
{
    std::vector<LedgerRow> rows = {
        row(1, "2026-09-05", "9", "100"),
        row(2, "2026-08-05", "7", "100"),
        row(3, "0001-01-01", "0", "50"),     // surcharge written late still comes first
        row(4, "2026-09-05", "10", "100"),   // "10" sorts before "9" as text, as the database sorts it
        row(5, "0001-01-01", "0", "50"),
        row(6, "2026-09-05", "9", "100"),    // tie on date and concept: insertion order
        row(7, nullptr, "3", "100"),         // NULL sorts first
    };
    // std::sort is not stable, so dueOrderLess itself must break ties by idmov to keep 3 before 5
    // and 1 before 6.
    std::sort(rows.begin(), rows.end(), dueOrderLess);
    QStringList order;
    for (const LedgerRow& r : rows) order << QString::number(r.idmov);
    EXPECT_EQ(order, (QStringList{"7", "3", "5", "2", "4", "1", "6"}));
}

TEST(LedgerRules, RunningBalanceAddsChargesLessPayments)
{
    const std::vector<LedgerRow> rows = {
        row(1, "0001-01-01", "0", "50.10"),
        row(2, "2026-08-05", "5", "1000"),
        row(3, "2026-08-10", "EFECTIVO", "0", "600.25", "0"),
        row(4, "2026-09-05", "6", "1000"),
    };
    const std::vector<Money> balance = runningBalance(rows);
    // Stops the test here on a wrong size, before the indexing below could run past the end.
    ASSERT_EQ(balance.size(), 4u);
    EXPECT_EQ(balance[0].plain(), "50.10");
    EXPECT_EQ(balance[1].plain(), "1050.10");
    // 1050.10 - 600.25 = 449.85: the payment lowers the balance through ec_abono, although its
    // diferencia is 0.
    EXPECT_EQ(balance[2].plain(), "449.85");
    EXPECT_EQ(balance[3].plain(), "1449.85");
    EXPECT_EQ(totalBalance(rows), balance.back());
    EXPECT_TRUE(runningBalance({}).empty());
    EXPECT_TRUE(totalBalance({}).isZero());
}

} // namespace
