-- Balances of cancelled receipts (and imported credits): one row each.
-- status: "P" pending (to apply later), "C" cancelled without applying,
-- "A" applied.

CREATE TABLE cancela_recibo (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  matricula INT NOT NULL,
  recibo INT NULL,
  saldo_cancelado DECIMAL(12,2) NOT NULL DEFAULT 0,
  observaciones VARCHAR(500) NOT NULL DEFAULT '',
  status CHAR(1) NOT NULL DEFAULT 'P',
  fecha_cancelacion DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  fecha_aplicado DATETIME NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  KEY ix_alumno_status (matricula, status),
  KEY ix_fecha_cancelacion (fecha_cancelacion)
) ENGINE=InnoDB;
