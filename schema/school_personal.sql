-- Staff catalogues of the school and its time clocks. The screens test
-- uniqueness only when a row is added (a change may repeat a value), so the
-- looked-up columns carry plain indexes.

CREATE TABLE incidencias (
  id_incidencias INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  clave VARCHAR(5) NOT NULL DEFAULT '',
  incidencia VARCHAR(100) NOT NULL DEFAULT '',
  KEY ix_clave (clave)
) ENGINE=InnoDB;

CREATE TABLE fechas_inhabiles (
  id_fecha INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dia_festivo DATE NOT NULL,
  descripcion VARCHAR(100) NOT NULL DEFAULT '',
  KEY ix_dia (dia_festivo)
) ENGINE=InnoDB;

-- Administrative work schedules; nombre is what empleados.clave_hr keeps.
CREATE TABLE cat_hr_admin (
  idHrAdmin INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  clave VARCHAR(5) NOT NULL DEFAULT '',
  nombre VARCHAR(60) NOT NULL DEFAULT '',
  hr_entrada TIME NOT NULL,
  hr_salida TIME NOT NULL,
  KEY ix_nombre (nombre)
) ENGINE=InnoDB;

-- Time clocks: only kept and printed. tipoReloj 0 students, 1 staff.
CREATE TABLE reloj_checador (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(60) NOT NULL DEFAULT '',
  ip VARCHAR(15) NOT NULL DEFAULT '0.0.0.0',
  puerto VARCHAR(10) NOT NULL DEFAULT '',
  tipoReloj TINYINT NOT NULL DEFAULT 0
) ENGINE=InnoDB;

-- Classes covered for an absent teacher on a date: one row per class.
-- tipo_suplencia 0 whole day, 1 chosen classes; status 'C' once cancelled;
-- fecha the date as text "yyyy/mm/dd", which sorts as the dates do.
CREATE TABLE suplencias (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_maestro INT NOT NULL,
  suplente VARCHAR(100) NOT NULL DEFAULT '',
  tipo_suplencia TINYINT NOT NULL DEFAULT 0,
  fecha VARCHAR(10) NOT NULL,
  hora_suplir VARCHAR(20) NOT NULL DEFAULT '',
  id_grupo INT NULL,
  id_materia INT NULL,
  status VARCHAR(1) NOT NULL DEFAULT '0',
  KEY ix_maestro_fecha (id_maestro, fecha)
) ENGINE=InnoDB;
