-- The student ledger: one row per charge or payment of a student in a cycle.
-- status defaults to the empty text, never NULL, so rows written without it
-- are still listed and paid.

CREATE TABLE movimientos_edocuenta (
  idmov INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ec_matricula INT NOT NULL,
  ec_idconcepto VARCHAR(40) NOT NULL DEFAULT '',
  ec_concepto VARCHAR(150) NOT NULL DEFAULT '',
  ec_ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  ec_grado INT NOT NULL DEFAULT 0,
  ec_fecha DATE NULL,
  fecha_aux_recargos DATE NULL,
  ec_cargo DECIMAL(12,2) NOT NULL DEFAULT 0,
  ec_abono DECIMAL(12,2) NOT NULL DEFAULT 0,
  saldo DECIMAL(12,2) NOT NULL DEFAULT 0,
  aplicado DECIMAL(12,2) NOT NULL DEFAULT 0,
  diferencia DECIMAL(12,2) NOT NULL DEFAULT 0,
  num_recibo INT NULL,
  cuota INT NOT NULL DEFAULT 1,
  status VARCHAR(2) NOT NULL DEFAULT '',
  -- The SEP scholarship discount this charge carries (the amount actually
  -- taken off it), so a new percentage re-prices only by the difference and
  -- removing the scholarship gives back exactly this.
  ec_descuento_sep DECIMAL(12,2) NOT NULL DEFAULT 0,
  KEY ix_alumno_orden (ec_matricula, fecha_aux_recargos, ec_idconcepto, idmov),
  KEY ix_alumno_ciclo (ec_matricula, ec_ciclo_escolar),
  -- The account statement's order (idmov rides in every secondary key), so its
  -- pages are read by key without sorting the student's whole ledger.
  KEY ix_alumno_estado (ec_matricula, fecha_aux_recargos),
  KEY ix_recibo (num_recibo),
  KEY ix_fecha (ec_fecha),
  -- The dashboard reads only the open charges: this index holds all it needs.
  KEY ix_abiertos (diferencia, ec_fecha, ec_cargo, status, ec_matricula)
) ENGINE=InnoDB;
