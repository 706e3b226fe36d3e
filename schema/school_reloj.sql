-- Tables the outside time-clock program fills; this program only reads them.
-- Dates compare as dates: DATE/DATETIME/TIME columns, indexed the way the
-- readers look rows up.

-- One clock record of a student; salida is NULL while the student has not
-- clocked out.
CREATE TABLE asistencia_movtos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  idchecador VARCHAR(20) NOT NULL DEFAULT '',
  entrada DATETIME NOT NULL,
  salida DATETIME NULL,
  KEY ix_checador_entrada (idchecador, entrada)
) ENGINE=InnoDB;

-- One clock record of an employee. entrada_dia/salida_dia are the day's
-- scheduled entry and exit; horas_bloque the hours worked as a time of day;
-- trabajador '1' on administrative staff's records.
CREATE TABLE asistencia_movtos_maestros (
  movtos INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_empleado INT NOT NULL,
  entrada DATETIME NOT NULL,
  salida DATETIME NULL,
  entrada_dia TIME NULL,
  salida_dia TIME NULL,
  horas_bloque TIME NULL,
  incidencia VARCHAR(20) NOT NULL DEFAULT '',
  trabajador VARCHAR(1) NOT NULL DEFAULT '0',
  KEY ix_empleado_entrada (id_empleado, entrada),
  KEY ix_entrada (entrada)
) ENGINE=InnoDB;

-- One class of a teacher: the scheduled times, the times taken from the
-- clock, and the staff clock record (movtos) the class belongs to.
-- incidencia 'TRAB' marks a class given.
CREATE TABLE log_asistencia (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_maestro INT NOT NULL,
  fecha DATE NOT NULL,
  dia_semana VARCHAR(10) NOT NULL DEFAULT '',
  id_grupo INT NULL,
  id_materia INT NULL,
  hr_entrada TIME NULL,
  hr_salida TIME NULL,
  hr_entrada_ch TIME NULL,
  hr_salida_ch TIME NULL,
  duracion TIME NULL,
  incidencia VARCHAR(20) NOT NULL DEFAULT '',
  id_movtos_ma INT NULL,
  KEY ix_maestro_fecha (id_maestro, fecha),
  KEY ix_movtos_ma (id_movtos_ma)
) ENGINE=InnoDB;
