-- Monthly attendance: one row per student, grade, group, month and cycle; the
-- 25 marks number the cells of five Monday-to-Friday weeks (1 ticked, 0 not
-- ticked or no school day). A list is the rows of one grade, group, month and
-- cycle; the unique key keeps a second list from being saved over the first.

CREATE TABLE asistencia_mes (
  idasistencia_mes INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_alumno INT NOT NULL,
  uno TINYINT NOT NULL DEFAULT 0,
  dos TINYINT NOT NULL DEFAULT 0,
  tres TINYINT NOT NULL DEFAULT 0,
  cuatro TINYINT NOT NULL DEFAULT 0,
  cinco TINYINT NOT NULL DEFAULT 0,
  seis TINYINT NOT NULL DEFAULT 0,
  siete TINYINT NOT NULL DEFAULT 0,
  ocho TINYINT NOT NULL DEFAULT 0,
  nueve TINYINT NOT NULL DEFAULT 0,
  diez TINYINT NOT NULL DEFAULT 0,
  once TINYINT NOT NULL DEFAULT 0,
  doce TINYINT NOT NULL DEFAULT 0,
  trece TINYINT NOT NULL DEFAULT 0,
  catorce TINYINT NOT NULL DEFAULT 0,
  quince TINYINT NOT NULL DEFAULT 0,
  diesciseis TINYINT NOT NULL DEFAULT 0,
  diescisiete TINYINT NOT NULL DEFAULT 0,
  diesciocho TINYINT NOT NULL DEFAULT 0,
  diescinueve TINYINT NOT NULL DEFAULT 0,
  veinte TINYINT NOT NULL DEFAULT 0,
  veintiuno TINYINT NOT NULL DEFAULT 0,
  veintidos TINYINT NOT NULL DEFAULT 0,
  veintitres TINYINT NOT NULL DEFAULT 0,
  veinticuatro TINYINT NOT NULL DEFAULT 0,
  veinticinco TINYINT NOT NULL DEFAULT 0,
  id_nivel INT NULL,
  id_grado INT NOT NULL,
  id_grupo INT NOT NULL,
  mes VARCHAR(12) NOT NULL,
  ciclo VARCHAR(9) NOT NULL,
  UNIQUE KEY ux_lista_alumno (id_grado, id_grupo, mes, ciclo, id_alumno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_spanish_ci;
