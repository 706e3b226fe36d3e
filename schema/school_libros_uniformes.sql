-- Book and uniform deposits taken over by the bank reconciliation ("NC"),
-- waiting for the books-and-uniforms receipt that covers them ("C").

CREATE TABLE conciliacion_libros_uniformes (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  referencia_alumno VARCHAR(60) NOT NULL DEFAULT '',
  referencia_deposito VARCHAR(30) NOT NULL DEFAULT '',
  fecha DATETIME NULL,
  total_deposito DECIMAL(12,2) NOT NULL DEFAULT 0,
  estatus VARCHAR(2) NOT NULL DEFAULT 'NC',
  KEY ix_referencia_estatus (referencia_alumno, estatus)
) ENGINE=InnoDB;
