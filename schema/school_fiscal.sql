-- Fiscal customers: the fiscal name, RFC and fiscal address of a family that
-- asks for invoices; alumnos.cliente_fiscal holds a customer's id. The state
-- is not stored: it is the state of the municipality (the ID of a row of
-- cat_municipios in the group database). Every value is written as text.

CREATE TABLE cat_datos_fiscales (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(200) NOT NULL DEFAULT '',
  rfc VARCHAR(13) NOT NULL DEFAULT '',
  calle VARCHAR(150) NOT NULL DEFAULT '',
  num_int VARCHAR(20) NOT NULL DEFAULT '',
  num_ext VARCHAR(20) NOT NULL DEFAULT '',
  colonia VARCHAR(100) NOT NULL DEFAULT '',
  cp VARCHAR(10) NOT NULL DEFAULT '',
  municipio VARCHAR(10) NOT NULL DEFAULT '',
  pais VARCHAR(30) NOT NULL DEFAULT 'MEXICO',
  -- A second customer with the same RFC is refused.
  UNIQUE KEY uk_rfc (rfc),
  KEY ix_nombre (nombre)
) ENGINE=InnoDB;
