-- Receipt lines: one row per line of a receipt; every line of one receipt
-- shares its number (the "Recibo" counter of docfolios).

CREATE TABLE recibos (
  id_recibo INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  recibo INT NOT NULL,
  r_matricula INT NOT NULL,
  r_idconcepto VARCHAR(40) NOT NULL DEFAULT '',
  r_concepto VARCHAR(160) NOT NULL DEFAULT '',
  r_ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  r_fecha DATE NULL,
  r_idmov INT NULL,
  r_cantidad DECIMAL(12,2) NULL,
  r_precio DECIMAL(12,2) NULL,
  r_iva DECIMAL(6,2) NULL,
  r_abono DECIMAL(12,2) NOT NULL DEFAULT 0,
  status VARCHAR(2) NOT NULL DEFAULT '',
  KEY ix_recibo (recibo, id_recibo),
  KEY ix_alumno (r_matricula, recibo),
  KEY ix_idmov (r_idmov)
) ENGINE=InnoDB;

-- The receipt look-up groups the ledger's payment rows by receipt number,
-- newest first, and one student's by student: both read only these columns.
ALTER TABLE movimientos_edocuenta
  ADD KEY ix_recibo_lista (num_recibo, ec_fecha, ec_matricula, ec_idconcepto, ec_ciclo_escolar, ec_abono, status),
  ADD KEY ix_alumno_recibo (ec_matricula, num_recibo, ec_abono);

-- A charge that a sale creates and its receipt pays at once (an article, a
-- "No Cuota" concept) names that receipt, so that cancelling the receipt
-- cancels the sale instead of leaving the article owed.
ALTER TABLE movimientos_edocuenta
  ADD COLUMN recibo_venta INT NULL,
  ADD KEY ix_recibo_venta (recibo_venta);
