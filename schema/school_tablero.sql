-- The dashboard's open charges: `abierto` is the open-charge rule (a charge,
-- still owed, not cancelled: the same as the program's own), and its index
-- keeps the open charges first, in date order, with every column the figures
-- read, so the figures read the open charges due and nothing else, and the
-- oldest open charge is the first entry.

ALTER TABLE movimientos_edocuenta
  ADD COLUMN abierto TINYINT AS (ec_cargo <> 0 AND diferencia > 0 AND status <> 'C') VIRTUAL,
  ADD KEY ix_abierto_fecha (abierto, ec_fecha, idmov, diferencia, ec_matricula, ec_cargo, status);

-- A student's open charges in the one due order (fecha_aux_recargos,
-- ec_idconcepto, idmov), apart from his paid and cancelled rows and his
-- payments: the reads that pay them (a receipt, AplicaSaldo, a fee deposit, a
-- balance applied) read and lock those alone, whatever the length of the
-- student's history; a charge that opens or is written meanwhile (a surcharge)
-- enters this range and meets their locks.
ALTER TABLE movimientos_edocuenta
  ADD KEY ix_alumno_abierto (ec_matricula, abierto, fecha_aux_recargos, ec_idconcepto, idmov);
