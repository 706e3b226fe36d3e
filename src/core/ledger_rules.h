#pragma once
// The rules of the student ledger (movimientos_edocuenta) that every reader and
// writer shares, written once.
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <vector>

namespace core {

// An open charge: something charged, still owed, and not cancelled. A row whose
// diferencia is negative (a re-priced charge paid above its new price) is a
// credit, not a charge to pay: it is never listed, checked or paid as one.
// The condition over the ledger's columns, qualified with `alias` ("e" gives
// "e.ec_cargo <> 0 ...") for statements that join it; unqualified without one.
QString openCharge(const QString& alias = QString());

// A student's open charges by the index that holds them apart from his paid
// rows, in due order (ix_alumno_abierto: ec_matricula, abierto, then the due
// order; `abierto` is openCharge() as the server computes it): "FORCE INDEX "
// kOpenChargesIndex after the table, and openChargeByIndex() in place of
// openCharge(), so a read of them, and its locks, touch no paid row.
inline constexpr const char* kOpenChargesIndex = "(ix_alumno_abierto)";
QString openChargeByIndex(const QString& alias = QString());

// The one due order of a student's charges, wherever money is spread over them
// or they are listed for payment.
// The ORDER BY list, qualified with `alias` as openCharge() is.
QString dueOrder(const QString& alias = QString());

} // namespace core

// The account statement's order: by fecha_aux_recargos, then insertion order,
// so the running balance between rows of one date follows what happened.
constexpr const char* kStatementOrder = "fecha_aux_recargos, idmov";

namespace core {

// A ledger row as the statement view reads it.
struct LedgerRow {
    qint64 idmov = 0;
    QString ec_idconcepto;
    QDate fecha_aux_recargos; // invalid for NULL; surcharges carry 0001-01-01
    platform::Money ec_cargo;
    platform::Money ec_abono;
    platform::Money diferencia;
    QString status;
};

// The running balance over rows already in due order (the rows a list shows:
// the caller leaves out cancelled ones): element i is the balance after row i,
// starting from 0.00 and adding ec_cargo - ec_abono of each row.
std::vector<platform::Money> runningBalance(const std::vector<LedgerRow>& rowsInDueOrder);

// The balance of those rows: the sum of ec_cargo - ec_abono (0.00 when none).
platform::Money totalBalance(const std::vector<LedgerRow>& rows);

} // namespace core
