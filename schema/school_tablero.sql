-- The dashboard's oldest open charge: `abierto` is the open-charge rule (a
-- charge, still owed, not cancelled: the same as the program's own), and the
-- index keeps the open charges in date order, so the look-up reads one entry
-- instead of sorting every open charge of the school.

ALTER TABLE movimientos_edocuenta
  ADD COLUMN abierto TINYINT AS (ec_cargo <> 0 AND diferencia > 0 AND status <> 'C') VIRTUAL,
  ADD KEY ix_abierto_fecha (abierto, ec_fecha, idmov);
