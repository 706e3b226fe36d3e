-- Grades: one row per student, cycle and subject, every value kept as text
-- ("0.00" not captured, "--" not applicable, "A"/"NA" complementary on the
-- semester scale). A student's rows of one cycle are replaced as a whole.

CREATE TABLE captura_calificaciones (
  matricula VARCHAR(20) NOT NULL,
  ciclo VARCHAR(9) NOT NULL,
  id_grado VARCHAR(11) NOT NULL DEFAULT '',
  id_grupo VARCHAR(11) NOT NULL DEFAULT '',
  id_nivel VARCHAR(11) NOT NULL DEFAULT '',
  id_materia VARCHAR(11) NOT NULL,
  grado VARCHAR(60) NOT NULL DEFAULT '',
  grupo VARCHAR(30) NOT NULL DEFAULT '',
  nivel VARCHAR(60) NOT NULL DEFAULT '',
  materia VARCHAR(100) NOT NULL DEFAULT '',
  diagnostico VARCHAR(10) NOT NULL DEFAULT '',
  `1bim` VARCHAR(10) NOT NULL DEFAULT '',
  `2bim` VARCHAR(10) NOT NULL DEFAULT '',
  `3bim` VARCHAR(10) NOT NULL DEFAULT '',
  `4bim` VARCHAR(10) NOT NULL DEFAULT '',
  `5bim` VARCHAR(10) NOT NULL DEFAULT '',
  promedio_materias VARCHAR(12) NOT NULL DEFAULT '',
  tipo_materia VARCHAR(2) NOT NULL DEFAULT '',
  orden VARCHAR(5) NOT NULL DEFAULT '',
  regularizacion VARCHAR(10) NOT NULL DEFAULT '',
  especial VARCHAR(10) NOT NULL DEFAULT '',
  intersemestral VARCHAR(10) NOT NULL DEFAULT '',
  PRIMARY KEY (matricula, ciclo, id_materia),
  KEY ix_grupo_ciclo (id_grupo, ciclo)
) ENGINE=InnoDB;

-- Grade scale: each grade with its type ("Aprobatoria"/"Reprobatoria"), the
-- percentage range as typed, and asesoria 1 when it calls for tutoring.
CREATE TABLE calificaciones (
  idcalificaciones INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  calificacion VARCHAR(20) NOT NULL DEFAULT '',
  tipo VARCHAR(20) NOT NULL DEFAULT '',
  porBajo VARCHAR(20) NOT NULL DEFAULT '',
  porAlto VARCHAR(20) NOT NULL DEFAULT '',
  asesoria TINYINT NOT NULL DEFAULT 0
) ENGINE=InnoDB;
