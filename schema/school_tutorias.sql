-- Tutoring: an assignment pairs, for one cycle, a tutor with an adviser and a
-- subject (names kept as text); each assignment has at most one report a month.
-- A teacher's name is copied whole from the staff record: nombre, ap_paterno
-- and ap_materno with a blank between them, 222 characters at most; an
-- advising file's student whole from the student record: apellidop,
-- apellidom and nombres with a blank between them, 222 at most too.

CREATE TABLE maestros_tutorias (
  idtutorias INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ciclo_escolar VARCHAR(9) NOT NULL DEFAULT '',
  tutor VARCHAR(222) NULL,
  asesor VARCHAR(222) NULL,
  asignatura VARCHAR(100) NULL,
  UNIQUE KEY ux_asignacion (ciclo_escolar, asesor, asignatura)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_spanish_ci;

CREATE TABLE informe_tutorias (
  idtutorias INT NOT NULL,
  mes VARCHAR(12) NOT NULL,
  num_alumnos VARCHAR(10) NOT NULL DEFAULT '',
  altas TEXT NULL,
  comentarios TEXT NULL,
  act_realizadas TEXT NULL,
  comentarios2 TEXT NULL,
  dificultades TEXT NULL,
  comentarios3 TEXT NULL,
  asistencia_asesorias TEXT NULL,
  comentarios4 TEXT NULL,
  asistencia_psicologia TEXT NULL,
  comentarios6 TEXT NULL,
  propuestas_tutor TEXT NULL,
  comentarios5 TEXT NULL,
  act_alternas TEXT NULL,
  comentarios8 TEXT NULL,
  observaciones TEXT NULL,
  comentarios7 TEXT NULL,
  PRIMARY KEY (idtutorias, mes)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_spanish_ci;

-- Advising files of students; matricula and grupo are empty for a name typed
-- without the student search.
CREATE TABLE asesorias (
  idasesorias INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  matricula VARCHAR(20) NOT NULL DEFAULT '',
  alumno VARCHAR(222) NOT NULL DEFAULT '',
  maestro VARCHAR(222) NOT NULL DEFAULT '',
  problema VARCHAR(200) NOT NULL DEFAULT '',
  canalizacion VARCHAR(200) NOT NULL DEFAULT '',
  fecha DATE NULL,
  seguimiento TEXT NULL,
  asunto TEXT NULL,
  observacion TEXT NULL,
  grupo VARCHAR(11) NOT NULL DEFAULT '',
  KEY ix_alumno (alumno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_spanish_ci;
