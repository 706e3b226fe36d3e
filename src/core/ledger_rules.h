#pragma once
// The rules of the student ledger (movimientos_edocuenta) that every reader and
// writer shares, written once.
#include "platform/money.h"
#include <QDate>
#include <QString>
#include <vector>

// An open charge: something charged, still owed, and not cancelled. A row whose
// diferencia is negative (a re-priced charge paid above its new price) is a
// credit, not a charge to pay: it is never listed, checked or paid as one.
constexpr const char* kCargoAbierto = "ec_cargo <> 0 AND diferencia > 0 AND status <> 'C'";
// kCargoAbierto over the ledger under an alias, for statements that join it.
QString cargoAbiertoDe(const QString& alias);

// The one due order of a student's charges, wherever money is spread over them
// or they are listed for payment.
constexpr const char* kOrdenVencimiento = "fecha_aux_recargos, ec_idconcepto, idmov";

// The account statement's order: by fecha_aux_recargos, then insertion order,
// so the running balance between rows of one date follows what happened.
constexpr const char* kOrdenEstadoCuenta = "fecha_aux_recargos, idmov";

// A ledger row as the statement view reads it.
struct LedgerRow {
    qint64 idmov = 0;
    QString ec_idconcepto;
    QDate fecha_aux_recargos;   // invalid for NULL; surcharges carry 0001-01-01
    Money ec_cargo;
    Money ec_abono;
    Money diferencia;
    QString status;
};

// The running balance over rows already in due order (the rows a list shows:
// the caller leaves out cancelled ones): element i is the balance after row i,
// starting from 0.00 and adding ec_cargo - ec_abono of each row.
std::vector<Money> runningBalance(const std::vector<LedgerRow>& rowsInDueOrder);

// The balance of those rows: the sum of ec_cargo - ec_abono (0.00 when none).
Money totalBalance(const std::vector<LedgerRow>& rows);
