-- Group catalogues of the users, schools and companies screens: departments and
-- positions (kept by the staff screens), mail domains, VAT rates.

CREATE TABLE departamentos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(100) NOT NULL DEFAULT '',
  Unegocio VARCHAR(20) NOT NULL DEFAULT '',
  KEY ix_descripcion (descripcion)
) ENGINE=InnoDB;

CREATE TABLE puestos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(100) NOT NULL DEFAULT '',
  KEY ix_descripcion (descripcion)
) ENGINE=InnoDB;

CREATE TABLE dominios (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dominio VARCHAR(80) NOT NULL,
  UNIQUE KEY uk_dominio (dominio)
) ENGINE=InnoDB;

CREATE TABLE ban_impuestos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  porcentaje INT NOT NULL
) ENGINE=InnoDB;
