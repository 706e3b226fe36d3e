-- Advances of the legacy balance file already applied, one row each, so that
-- applying the same file again reduces and credits nothing twice. `ordinal`
-- tells identical rows of one file apart.

CREATE TABLE importacion_anticipos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  matricula INT NOT NULL,
  concepto VARCHAR(150) NOT NULL,
  ciclo_escolar VARCHAR(9) NOT NULL,
  fecha DATE NOT NULL,
  monto DECIMAL(12,2) NOT NULL,
  ordinal INT NOT NULL,
  aplicado DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  UNIQUE KEY ux_anticipo (matricula, concepto, ciclo_escolar, fecha, monto, ordinal)
) ENGINE=InnoDB;

-- The legacy import's duplicate test reads the imported charges per student.
ALTER TABLE movimientos_edocuenta
  ADD KEY ix_importados (ec_idconcepto, ec_matricula);
