-- School structure: levels, the grades of each level and the groups of each grade.
-- Flags are stored as the texts "1"/"0".

CREATE TABLE niveles (
  idniveles INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(60) NOT NULL DEFAULT '',
  status VARCHAR(1) NOT NULL DEFAULT '1',
  semestral VARCHAR(1) NOT NULL DEFAULT '0',
  cuatrimestral VARCHAR(1) NOT NULL DEFAULT '0',
  calf VARCHAR(10) NOT NULL DEFAULT '',
  registro_sep VARCHAR(60) NOT NULL DEFAULT '',
  UNIQUE KEY uk_descripcion (descripcion)
) ENGINE=InnoDB;

CREATE TABLE grados (
  idgrados INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(60) NOT NULL DEFAULT '',
  clave_nivel INT NULL,
  status VARCHAR(1) NOT NULL DEFAULT '1',
  correo VARCHAR(1) NOT NULL DEFAULT '0',
  UNIQUE KEY uk_descripcion_nivel (descripcion, clave_nivel),
  KEY ix_nivel (clave_nivel)
) ENGINE=InnoDB;

CREATE TABLE grupos (
  idgrupos INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  grupo VARCHAR(30) NOT NULL DEFAULT '',
  clave_grado INT NULL,
  UNIQUE KEY uk_grupo_grado (grupo, clave_grado),
  KEY ix_grado (clave_grado)
) ENGINE=InnoDB;
