-- Subjects: one row per subject taught in one grade.
-- status "1" active / "0" not active; tipo "1" official / "0" complementary;
-- horas as typed (hours a week).

CREATE TABLE materias (
  idmaterias INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  clave VARCHAR(20) NOT NULL DEFAULT '',
  materia VARCHAR(100) NOT NULL DEFAULT '',
  clave_grado INT NULL,
  status VARCHAR(1) NOT NULL DEFAULT '1',
  tipo VARCHAR(1) NOT NULL DEFAULT '1',
  horas VARCHAR(10) NOT NULL DEFAULT '',
  -- One name only once within one grade.
  UNIQUE KEY uk_materia_grado (materia, clave_grado),
  KEY ix_grado (clave_grado)
) ENGINE=InnoDB;
