-- The teaching chain after the subject: the subjects each teacher may teach
-- (no cycle), each group's teacher per subject in a cycle, and the weekly
-- timetable slots of those assignments.

CREATE TABLE relacion_maestros_asignaturas (
  id_maestro INT NOT NULL,
  id_asignatura INT NOT NULL,
  PRIMARY KEY (id_maestro, id_asignatura),
  KEY ix_asignatura (id_asignatura)
) ENGINE=InnoDB;

CREATE TABLE relacion_maestros_grupo (
  id_maestro INT NOT NULL,
  id_grupo INT NOT NULL,
  id_materia INT NOT NULL,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  PRIMARY KEY (id_grupo, ciclo_escolar, id_maestro, id_materia),
  KEY ix_maestro_ciclo (id_maestro, ciclo_escolar)
) ENGINE=InnoDB;

-- One row per class slot. Hours and minutes are two-digit texts ("07", "50");
-- nombre_tab is "lunes" .. "sabado". A group, and a teacher, has at most one
-- slot starting at a given minute of a weekday in a cycle.
CREATE TABLE relacion_grupo_horarios (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_grupo INT NOT NULL,
  id_maestro INT NOT NULL,
  id_materia INT NOT NULL,
  hora_entrada VARCHAR(2) NOT NULL DEFAULT '',
  minutos_entrada VARCHAR(2) NOT NULL DEFAULT '',
  hora_salida VARCHAR(2) NOT NULL DEFAULT '',
  minutos_salida VARCHAR(2) NOT NULL DEFAULT '',
  nombre_tab VARCHAR(10) NOT NULL DEFAULT '',
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  UNIQUE KEY uk_grupo_entrada (id_grupo, ciclo_escolar, nombre_tab, hora_entrada, minutos_entrada),
  UNIQUE KEY uk_maestro_entrada (id_maestro, ciclo_escolar, nombre_tab, hora_entrada, minutos_entrada),
  KEY ix_asignacion (id_grupo, id_maestro, id_materia)
) ENGINE=InnoDB;

-- The group timetable report's work rows: each user's last built timetable.
CREATE TABLE grupo_horarios_tmp (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  entrada VARCHAR(5) NOT NULL DEFAULT '',
  salida VARCHAR(5) NOT NULL DEFAULT '',
  lunes VARCHAR(20) NOT NULL DEFAULT '',
  martes VARCHAR(20) NOT NULL DEFAULT '',
  miercoles VARCHAR(20) NOT NULL DEFAULT '',
  jueves VARCHAR(20) NOT NULL DEFAULT '',
  viernes VARCHAR(20) NOT NULL DEFAULT '',
  sabado VARCHAR(20) NOT NULL DEFAULT '',
  id_usuario VARCHAR(11) NOT NULL DEFAULT '',
  KEY ix_usuario (id_usuario)
) ENGINE=InnoDB;
