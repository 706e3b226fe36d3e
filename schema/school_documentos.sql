-- Documents each level requires of its students, and the documents each
-- student has delivered.

CREATE TABLE documentos (
  -- Assigned by the catalogue (the largest id + 1) and written by its insert.
  id INT NOT NULL PRIMARY KEY,
  documento VARCHAR(150) NOT NULL DEFAULT '',
  id_nivel INT NULL,
  -- A description only once within one level.
  UNIQUE KEY uk_documento_nivel (documento, id_nivel),
  KEY ix_nivel (id_nivel)
) ENGINE=InnoDB;

CREATE TABLE documentos_alumnos (
  matricula_al INT NOT NULL,
  id_documento INT NOT NULL,
  -- A key of its own, out of sight of SELECT * and of inserts without a column list.
  id INT NOT NULL AUTO_INCREMENT INVISIBLE PRIMARY KEY,
  KEY ix_alumno (matricula_al),
  KEY ix_documento (id_documento)
) ENGINE=InnoDB;
