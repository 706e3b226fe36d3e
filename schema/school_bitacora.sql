-- The student event log: one row per recorded event. Dates are "yyyy/mm/dd"
-- text, so text ranges order as dates; id_materia names a subject or is NULL.
CREATE TABLE bitacora_eventos (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  matricula VARCHAR(20) NOT NULL,
  fecha_registro VARCHAR(10) NOT NULL DEFAULT '',
  tipo_evento VARCHAR(60) NOT NULL DEFAULT '',
  fecha_sucedio VARCHAR(10) NOT NULL DEFAULT '',
  evento TEXT NULL,
  persona_reporta VARCHAR(250) NOT NULL DEFAULT '',
  area VARCHAR(100) NOT NULL DEFAULT '',
  id_materia VARCHAR(11) NULL,
  KEY ix_matricula_fecha (matricula, fecha_sucedio)
) ENGINE=InnoDB;
