-- School database ("aulario_" + the school's code): one per school, same layout.

CREATE TABLE configuracion_sistema (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  homoclave VARCHAR(20) NOT NULL DEFAULT '',
  nombre VARCHAR(100) NOT NULL DEFAULT '',
  direccion TEXT NULL,
  id_estado VARCHAR(10) NOT NULL DEFAULT '',
  id_municipio VARCHAR(10) NOT NULL DEFAULT '',
  rfc VARCHAR(16) NOT NULL DEFAULT '',
  telefono VARCHAR(30) NOT NULL DEFAULT '',
  cp VARCHAR(10) NOT NULL DEFAULT '',
  ciclo VARCHAR(9) NOT NULL DEFAULT '',
  dominio_correo VARCHAR(80) NOT NULL DEFAULT '',
  banco VARCHAR(20) NOT NULL DEFAULT '',
  modo_cobro VARCHAR(10) NOT NULL DEFAULT '',
  ahorro VARCHAR(30) NOT NULL DEFAULT '',
  votos VARCHAR(30) NOT NULL DEFAULT '',
  cafeteria VARCHAR(30) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

-- An audit entry holds whole the longest key any caller passes as
-- `documento`: a fiscal name or a vote candidate's name (200 characters); a
-- student document (150), a grade with its level (121) and a group's caption
-- (152) fit too. The modules and movement kinds are the program's own words.
CREATE TABLE log (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  usuario VARCHAR(40) NOT NULL DEFAULT '',
  fecha DATETIME NOT NULL,
  modulo VARCHAR(100) NOT NULL DEFAULT '',
  documento VARCHAR(200) NOT NULL DEFAULT '',
  tipo_mov VARCHAR(40) NOT NULL DEFAULT '',
  KEY ix_fecha (fecha)
) ENGINE=InnoDB;
