-- Bank lines taken over by reconciliation (cargo and saldo NULL: no amount),
-- and the concept corrections of imported lines (one row per line).

CREATE TABLE movbancos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cuenta VARCHAR(20) NOT NULL DEFAULT '',
  fecha DATE NOT NULL,
  hora VARCHAR(5) NOT NULL DEFAULT '',
  sucursal VARCHAR(4) NOT NULL DEFAULT '',
  codigo VARCHAR(10) NOT NULL DEFAULT '',
  descripcion VARCHAR(200) NOT NULL DEFAULT '',
  cargo DECIMAL(14,2) NULL,
  abono DECIMAL(14,2) NOT NULL DEFAULT 0,
  saldo DECIMAL(14,2) NULL,
  referencia VARCHAR(30) NOT NULL DEFAULT '',
  concepto VARCHAR(100) NOT NULL DEFAULT '',
  conciliado VARCHAR(1) NOT NULL DEFAULT '1',
  aplicado VARCHAR(1) NOT NULL DEFAULT '1',
  matricula INT NULL,
  fecha_conciliacion DATETIME NOT NULL,
  KEY ix_concepto (concepto),
  KEY ix_fecha_conciliacion (fecha_conciliacion),
  KEY ix_matricula (matricula)
) ENGINE=InnoDB;

CREATE TABLE movbancos_ajuste (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_ban_brz INT NOT NULL,
  cuenta VARCHAR(20) NOT NULL,
  concepto_ant VARCHAR(100) NOT NULL DEFAULT '',
  concepto_nuevo VARCHAR(100) NOT NULL DEFAULT '',
  observacion TEXT NOT NULL,
  registro_usuario VARCHAR(40) NOT NULL DEFAULT '',
  fecha_r DATETIME NOT NULL,
  modifico_usuario VARCHAR(40) NULL,
  fecha_m DATETIME NULL,
  UNIQUE KEY uk_linea (id_ban_brz, cuenta)
) ENGINE=InnoDB;
