-- The dashboard's open charges: `abierto` is the open-charge rule (a charge,
-- still owed, not cancelled: the same as the program's own), and its index
-- keeps the open charges first, in date order, with every column the figures
-- read, so the figures read the open charges due and nothing else, and the
-- oldest open charge is the first entry.

ALTER TABLE movimientos_edocuenta
  ADD COLUMN abierto TINYINT AS (ec_cargo <> 0 AND diferencia > 0 AND status <> 'C') VIRTUAL,
  ADD KEY ix_abierto_fecha (abierto, ec_fecha, idmov, diferencia, ec_matricula, ec_cargo, status);
