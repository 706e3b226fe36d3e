-- Demo grades of school MCE, cycle 2026-2027: the subjects of group 6
-- (SEGUNDO A PRIMARIA, bimester scale) and group 24 (TERCERO A PREPARATORIA,
-- semester scale, passing grade 60) with their teachers; saved grades of
-- students 1, 28 and 29 (group 6) and 2 and 47 (group 24; 47 failed QUÍMICA III
-- and passed its "REGULARI."); students 35 and 62 have none yet. A grade scale
-- of six rows. Subjects are matched by name, so other demo files may list them too.

INSERT IGNORE INTO aulario_MCE.materias (clave, materia, clave_grado, status, tipo, horas) VALUES
  ('ESP2', 'ESPAÑOL 2', 5, '1', '1', '5'),
  ('MAT2', 'MATEMÁTICAS 2', 5, '1', '1', '5'),
  ('CNA2', 'CIENCIAS NATURALES 2', 5, '1', '1', '3'),
  ('ING2', 'INGLÉS 2', 5, '1', '0', '2'),
  ('QUI3', 'QUÍMICA III', 15, '1', '1', '4'),
  ('FIS3', 'FÍSICA III', 15, '1', '1', '4'),
  ('LIT3', 'LITERATURA III', 15, '1', '1', '3'),
  ('EDF3', 'EDUCACIÓN FÍSICA III', 15, '1', '0', '2');

INSERT IGNORE INTO aulario_MCE.relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar)
  SELECT IF(m.tipo = '1', 2, 3), IF(m.clave_grado = 5, 6, 24), m.idmaterias, '2026-2027'
  FROM aulario_MCE.materias m
  WHERE (m.clave_grado = 5 AND m.materia IN ('ESPAÑOL 2', 'MATEMÁTICAS 2', 'CIENCIAS NATURALES 2', 'INGLÉS 2'))
     OR (m.clave_grado = 15 AND m.materia IN ('QUÍMICA III', 'FÍSICA III', 'LITERATURA III', 'EDUCACIÓN FÍSICA III'));

-- Saved grades: one row per student and subject, every value as the capture
-- screen writes it.
CREATE TEMPORARY TABLE aulario_MCE.demo_calif (
  matricula VARCHAR(20), id_grupo VARCHAR(11), orden VARCHAR(5), materia VARCHAR(100), tipo VARCHAR(2),
  diag VARCHAR(10), b1 VARCHAR(10), b2 VARCHAR(10), b3 VARCHAR(10), b4 VARCHAR(10), b5 VARCHAR(10),
  reg VARCHAR(10), esp VARCHAR(10), inter VARCHAR(10), prom VARCHAR(12));
INSERT INTO aulario_MCE.demo_calif VALUES
  ('1', '6', '1', 'ESPAÑOL 2', '1', '8.00', '9.00', '8.50', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '8.75 '),
  ('1', '6', '2', 'MATEMÁTICAS 2', '1', '7.00', '8.00', '7.50', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '7.75 '),
  ('1', '6', '3', 'CIENCIAS NATURALES 2', '1', '9.00', '9.50', '10.00', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '9.75 '),
  ('1', '6', '4', 'INGLÉS 2', '0', '9.00', '8.00', '--', '--', '--', '--', '--', '--', '--', ''),
  ('28', '6', '1', 'ESPAÑOL 2', '1', '7.00', '7.00', '8.00', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '7.50 '),
  ('28', '6', '2', 'MATEMÁTICAS 2', '1', '6.00', '6.00', '7.00', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '6.50 '),
  ('28', '6', '3', 'CIENCIAS NATURALES 2', '1', '8.00', '8.00', '8.00', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '8.00 '),
  ('28', '6', '4', 'INGLÉS 2', '0', '10.00', '9.00', '--', '--', '--', '--', '--', '--', '--', ''),
  ('29', '6', '1', 'ESPAÑOL 2', '1', '9.00', '10.00', '9.50', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '9.75 '),
  ('29', '6', '2', 'MATEMÁTICAS 2', '1', '9.00', '9.50', '9.00', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '9.25 '),
  ('29', '6', '3', 'CIENCIAS NATURALES 2', '1', '8.50', '9.00', '9.00', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '9.00 '),
  ('29', '6', '4', 'INGLÉS 2', '0', '9.00', '9.00', '--', '--', '--', '--', '--', '--', '--', ''),
  ('2', '24', '1', 'QUÍMICA III', '1', '70.00', '80.00', '85.00', '90.00', '0.00', '0.00', '0.00', '0.00', '0.00', '85.00 '),
  ('2', '24', '2', 'FÍSICA III', '1', '75.00', '70.00', '75.00', '80.00', '0.00', '0.00', '0.00', '0.00', '0.00', '75.00 '),
  ('2', '24', '3', 'LITERATURA III', '1', '80.00', '90.00', '85.00', '95.00', '0.00', '0.00', '0.00', '0.00', '0.00', '90.00 '),
  ('2', '24', '4', 'EDUCACIÓN FÍSICA III', '0', 'A', 'A', 'A', 'A', '--', '--', '--', '--', '--', ''),
  ('47', '24', '1', 'QUÍMICA III', '1', '60.00', '50.00', '55.00', '50.00', '0.00', '0.00', '70.00', '0.00', '0.00', '70.00'),
  ('47', '24', '2', 'FÍSICA III', '1', '70.00', '75.00', '80.00', '70.00', '0.00', '0.00', '0.00', '0.00', '0.00', '75.00 '),
  ('47', '24', '3', 'LITERATURA III', '1', '65.00', '70.00', '65.00', '75.00', '0.00', '0.00', '0.00', '0.00', '0.00', '70.00 '),
  ('47', '24', '4', 'EDUCACIÓN FÍSICA III', '0', 'A', 'A', 'NA', 'A', '--', '--', '--', '--', '--', '');
INSERT INTO aulario_MCE.captura_calificaciones (matricula, ciclo, id_grado, id_grupo, id_nivel, id_materia, grado, grupo,
  nivel, materia, diagnostico, `1bim`, `2bim`, `3bim`, `4bim`, `5bim`, promedio_materias, tipo_materia, orden,
  regularizacion, especial, intersemestral)
  SELECT d.matricula, '2026-2027', IF(d.id_grupo = '6', '5', '15'), d.id_grupo, IF(d.id_grupo = '6', '2', '4'),
         m.idmaterias, IF(d.id_grupo = '6', 'SEGUNDO', 'TERCERO'), 'A', IF(d.id_grupo = '6', 'PRIMARIA', 'PREPARATORIA'),
         d.materia, d.diag, d.b1, d.b2, d.b3, d.b4, d.b5, d.prom, d.tipo, d.orden, d.reg, d.esp, d.inter
  FROM aulario_MCE.demo_calif d
  JOIN aulario_MCE.materias m ON m.materia = d.materia AND m.clave_grado = IF(d.id_grupo = '6', 5, 15);
DROP TEMPORARY TABLE aulario_MCE.demo_calif;

INSERT INTO aulario_MCE.calificaciones (calificacion, tipo, porBajo, porAlto, asesoria) VALUES
  ('10', 'Aprobatoria', '95', '100', 0),
  ('9', 'Aprobatoria', '85', '94.99', 0),
  ('8', 'Aprobatoria', '75', '84.99', 0),
  ('7', 'Aprobatoria', '65', '74.99', 1),
  ('6', 'Aprobatoria', '60', '64.99', 1),
  ('5', 'Reprobatoria', '0', '59.99', 1);
