-- Campus services: savings, vote candidates and votes, the cafeteria's daily
-- income and the notice board; and the per-user scratch rows of the savings report.

CREATE TABLE ahorro_captura (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_alumno INT NOT NULL,
  fecha DATE NOT NULL,
  cantidad DECIMAL(12,2) NOT NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  CHECK (cantidad > 0),
  KEY ix_ciclo_alumno (ciclo_escolar, id_alumno, cantidad),
  KEY ix_alumno (id_alumno)
) ENGINE=InnoDB;

CREATE TABLE ahorro_tmp (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  concepto VARCHAR(200) NOT NULL DEFAULT '',
  cantidad DECIMAL(14,2) NOT NULL DEFAULT 0,
  id_usuario VARCHAR(20) NOT NULL DEFAULT '',
  orden INT NOT NULL DEFAULT 0,
  KEY ix_usuario_orden (id_usuario, orden)
) ENGINE=InnoDB;

CREATE TABLE candidatos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(200) NOT NULL DEFAULT '',
  grado INT NULL,
  grupo INT NULL,
  nivel INT NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  matricula INT NOT NULL,
  UNIQUE KEY uk_ciclo_nombre (ciclo_escolar, nombre),
  KEY ix_matricula (matricula)
) ENGINE=InnoDB;

CREATE TABLE votos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(200) NOT NULL DEFAULT '',
  matricula INT NOT NULL,
  grupo INT NULL,
  grado INT NULL,
  nivel INT NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  cantidad DECIMAL(12,2) NOT NULL,
  fecha DATETIME NOT NULL,
  CHECK (cantidad > 0),
  KEY ix_ciclo_nombre (ciclo_escolar, nombre),
  KEY ix_matricula (matricula)
) ENGINE=InnoDB;

CREATE TABLE cafe_captura (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  fecha DATE NOT NULL,
  cantidad DECIMAL(12,2) NOT NULL,
  observacion TEXT NULL,
  UNIQUE KEY uk_fecha (fecha)
) ENGINE=InnoDB;

CREATE TABLE pizarra (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  fecha DATE NOT NULL,
  cafeteria TEXT NOT NULL,
  taller TEXT NOT NULL,
  prov TEXT NOT NULL,
  UNIQUE KEY uk_fecha (fecha)
) ENGINE=InnoDB;
