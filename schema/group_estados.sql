-- States and municipalities, shared by every school of the group. ESTADO is the
-- state's code; a municipality names its state by that code.

CREATE TABLE cat_estados (
  ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ESTADO VARCHAR(10) NOT NULL,
  NOMBRE VARCHAR(80) NOT NULL,
  UNIQUE KEY uk_estado (ESTADO),
  KEY ix_nombre (NOMBRE)
) ENGINE=InnoDB;

CREATE TABLE cat_municipios (
  ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ESTADO VARCHAR(10) NOT NULL,
  NOMBRE VARCHAR(80) NOT NULL,
  KEY ix_estado_nombre (ESTADO, NOMBRE)
) ENGINE=InnoDB;
