-- Survey database ("encuestaorvanta") of the parents programme.
-- One row per registration of a parent; the survey site logs parents in
-- with clave and pswd, so clave is unique.
CREATE TABLE user_encuesta (
  iduser_encuesta INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(200) NOT NULL DEFAULT '',
  clave VARCHAR(40) NOT NULL,
  pswd VARCHAR(10) NOT NULL DEFAULT '',
  homo VARCHAR(10) NOT NULL DEFAULT '',
  grupo VARCHAR(40) NOT NULL DEFAULT '',
  nivel VARCHAR(100) NOT NULL DEFAULT '',
  grado VARCHAR(100) NOT NULL DEFAULT '',
  maestro VARCHAR(250) NOT NULL DEFAULT '',
  celular VARCHAR(40) NOT NULL DEFAULT '',
  telefono VARCHAR(40) NOT NULL DEFAULT '',
  telwork VARCHAR(40) NOT NULL DEFAULT '',
  mail VARCHAR(200) NOT NULL DEFAULT '',
  asistio VARCHAR(1) NOT NULL DEFAULT '0',
  matricula VARCHAR(20) NOT NULL DEFAULT '',
  fec_insc DATETIME NULL,
  fecha DATETIME NULL,
  UNIQUE KEY uk_clave (clave),
  KEY ix_pendientes (homo, asistio, nombre)
) ENGINE=InnoDB;
