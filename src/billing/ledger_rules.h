#pragma once
// The rules of the student ledger (movimientos_edocuenta) that every reader and
// writer shares, written once.

// An open charge: something charged, still owed, and not cancelled.
constexpr const char* kCargoAbierto = "ec_cargo <> 0 AND diferencia <> 0 AND status <> 'C'";

// The one due order of a student's charges, wherever money is spread over them
// or they are listed for payment.
constexpr const char* kOrdenVencimiento = "fecha_aux_recargos, ec_idconcepto, idmov";
