-- Imported bank statement lines of the company's schools, pending until
-- reconciliation takes them over (conciliado 0 = pending, 1 = done or not to
-- reconcile). clave_importacion is the line's fields as parsed plus its ordinal
-- among the identical lines of its file: a re-import or an overlapping file
-- stores nothing twice, while two identical deposits of one file are both kept.
-- It is never changed, not by a concept correction either.

CREATE TABLE ban_movbancos_imp (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cuenta VARCHAR(20) NOT NULL,
  fecha DATE NOT NULL,
  hora VARCHAR(5) NOT NULL DEFAULT '00:00',
  sucursal VARCHAR(4) NOT NULL DEFAULT '',
  codigo VARCHAR(10) NOT NULL DEFAULT '',
  descripcion VARCHAR(200) NOT NULL DEFAULT '',
  cargo DECIMAL(14,2) NOT NULL DEFAULT 0,
  abono DECIMAL(14,2) NOT NULL DEFAULT 0,
  saldo DECIMAL(14,2) NOT NULL DEFAULT 0,
  referencia VARCHAR(30) NOT NULL DEFAULT '',
  concepto VARCHAR(100) NOT NULL DEFAULT '',
  conciliado TINYINT NOT NULL DEFAULT 0,
  clave_importacion VARCHAR(80) NOT NULL,
  UNIQUE KEY uk_clave_importacion (cuenta, clave_importacion),
  KEY ix_pendientes (cuenta, conciliado, fecha, hora, concepto, id)
) ENGINE=InnoDB;
