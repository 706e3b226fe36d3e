-- Company database (named by my_empresas.BD): imported bank lines and the
-- catalogues of the company system.

CREATE TABLE conceptos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nc INT NOT NULL,
  descripcion VARCHAR(40) NOT NULL DEFAULT '',
  abreviatura VARCHAR(5) NOT NULL DEFAULT '',
  tipo VARCHAR(2) NOT NULL DEFAULT '',
  folio VARCHAR(10) NOT NULL DEFAULT '',
  tasi VARCHAR(20) NOT NULL DEFAULT '',
  asiento VARCHAR(20) NOT NULL DEFAULT '',
  homo VARCHAR(20) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

CREATE TABLE com_movimientos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(40) NOT NULL DEFAULT '',
  abreviatura VARCHAR(5) NOT NULL DEFAULT '',
  tipo VARCHAR(2) NOT NULL DEFAULT '',
  folio VARCHAR(10) NOT NULL DEFAULT '',
  tasi VARCHAR(20) NOT NULL DEFAULT '',
  asiento VARCHAR(20) NOT NULL DEFAULT '',
  homo VARCHAR(20) NOT NULL DEFAULT ''
) ENGINE=InnoDB;
