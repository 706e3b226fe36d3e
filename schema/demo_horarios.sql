-- Demo data of the teaching chain in the first demo school: six subjects with
-- their weekly hours for every grade (ids: grade * 10 + 1..6), more teachers
-- with their subject lists, the current cycle's teachers of PRIMERO A and
-- PRIMERO B PRIMARIA, and both groups' complete timetables, which share the
-- English, physical education and arts teachers.

INSERT INTO aulario_MCE.materias (idmaterias, clave, materia, clave_grado, status, tipo, horas)
  SELECT idgrados * 10 + 1, CONCAT('ESP', idgrados), 'ESPAÑOL', idgrados, '1', '1', '5' FROM aulario_MCE.grados;
INSERT INTO aulario_MCE.materias (idmaterias, clave, materia, clave_grado, status, tipo, horas)
  SELECT idgrados * 10 + 2, CONCAT('MAT', idgrados), 'MATEMATICAS', idgrados, '1', '1', '5' FROM aulario_MCE.grados;
INSERT INTO aulario_MCE.materias (idmaterias, clave, materia, clave_grado, status, tipo, horas)
  SELECT idgrados * 10 + 3, CONCAT('CIE', idgrados), 'CIENCIAS NATURALES', idgrados, '1', '1', '3' FROM aulario_MCE.grados;
INSERT INTO aulario_MCE.materias (idmaterias, clave, materia, clave_grado, status, tipo, horas)
  SELECT idgrados * 10 + 4, CONCAT('ING', idgrados), 'INGLES', idgrados, '1', '1', '3' FROM aulario_MCE.grados;
INSERT INTO aulario_MCE.materias (idmaterias, clave, materia, clave_grado, status, tipo, horas)
  SELECT idgrados * 10 + 5, CONCAT('EF', idgrados), 'EDUCACION FISICA', idgrados, '1', '0', '2' FROM aulario_MCE.grados;
INSERT INTO aulario_MCE.materias (idmaterias, clave, materia, clave_grado, status, tipo, horas)
  SELECT idgrados * 10 + 6, CONCAT('ART', idgrados), 'ARTES', idgrados, '1', '0', '2' FROM aulario_MCE.grados;

INSERT INTO aulario_MCE.empleados (id, clave, tipo_empleado, honorarios, nombre, ap_paterno, ap_materno, status, ingreso) VALUES
  (6, 'MCE006', 2, 0, 'DIEGO', 'SALAZAR', 'MORENO', 1, '2018-08-01'),
  (7, 'MCE007', 2, 1, 'EMMA', 'WILSON', 'GARCÍA', 1, '2019-08-01'),
  (8, 'MCE008', 2, 0, 'RAÚL', 'CORTÉS', 'IBARRA', 1, '2014-08-01'),
  (9, 'MCE009', 3, 1, 'MÓNICA', 'FUENTES', 'ROJAS', 1, '2021-08-01'),
  (10, 'MCE010', 2, 0, 'TERESA', 'ACOSTA', 'BELTRÁN', 1, '2017-08-01');

-- Lists: Spanish and mathematics of primary (CARLOS MENDOZA, ANDREA LÓPEZ),
-- sciences (6, 10), English of primary and secondary (7), physical education (8)
-- and arts (9) of primary.
INSERT INTO aulario_MCE.relacion_maestros_asignaturas (id_maestro, id_asignatura)
  SELECT t.id, g.idgrados * 10 + k.k FROM aulario_MCE.grados g
  JOIN (SELECT 2 AS id UNION SELECT 3) t
  JOIN (SELECT 1 AS k UNION SELECT 2) k WHERE g.clave_nivel = 2;
INSERT INTO aulario_MCE.relacion_maestros_asignaturas (id_maestro, id_asignatura)
  SELECT t.id, g.idgrados * 10 + 3 FROM aulario_MCE.grados g JOIN (SELECT 6 AS id UNION SELECT 10) t WHERE g.clave_nivel = 2;
INSERT INTO aulario_MCE.relacion_maestros_asignaturas (id_maestro, id_asignatura)
  SELECT 7, idgrados * 10 + 4 FROM aulario_MCE.grados WHERE clave_nivel IN (2, 3);
INSERT INTO aulario_MCE.relacion_maestros_asignaturas (id_maestro, id_asignatura)
  SELECT 8, idgrados * 10 + 5 FROM aulario_MCE.grados WHERE clave_nivel = 2;
INSERT INTO aulario_MCE.relacion_maestros_asignaturas (id_maestro, id_asignatura)
  SELECT 9, idgrados * 10 + 6 FROM aulario_MCE.grados WHERE clave_nivel = 2;

-- PRIMERO A (group 4) and PRIMERO B (group 5) of PRIMARIA (grade 4).
INSERT INTO aulario_MCE.relacion_maestros_grupo (id_maestro, id_grupo, id_materia, ciclo_escolar) VALUES
  (2, 4, 41, '2026-2027'), (2, 4, 42, '2026-2027'), (6, 4, 43, '2026-2027'), (7, 4, 44, '2026-2027'),
  (8, 4, 45, '2026-2027'), (9, 4, 46, '2026-2027'),
  (3, 5, 41, '2026-2027'), (3, 5, 42, '2026-2027'), (10, 5, 43, '2026-2027'), (7, 5, 44, '2026-2027'),
  (8, 5, 45, '2026-2027'), (9, 5, 46, '2026-2027');

-- Four periods a day, Monday to Friday.
INSERT INTO aulario_MCE.relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada,
  hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES
  (4, 2, 41, '07', '00', '07', '50', 'lunes', '2026-2027'), (4, 2, 42, '07', '50', '08', '40', 'lunes', '2026-2027'),
  (4, 6, 43, '08', '40', '09', '30', 'lunes', '2026-2027'), (4, 7, 44, '09', '30', '10', '20', 'lunes', '2026-2027'),
  (4, 2, 41, '07', '00', '07', '50', 'martes', '2026-2027'), (4, 2, 42, '07', '50', '08', '40', 'martes', '2026-2027'),
  (4, 6, 43, '08', '40', '09', '30', 'martes', '2026-2027'), (4, 8, 45, '09', '30', '10', '20', 'martes', '2026-2027'),
  (4, 2, 41, '07', '00', '07', '50', 'miercoles', '2026-2027'), (4, 2, 42, '07', '50', '08', '40', 'miercoles', '2026-2027'),
  (4, 7, 44, '08', '40', '09', '30', 'miercoles', '2026-2027'), (4, 9, 46, '09', '30', '10', '20', 'miercoles', '2026-2027'),
  (4, 2, 41, '07', '00', '07', '50', 'jueves', '2026-2027'), (4, 2, 42, '07', '50', '08', '40', 'jueves', '2026-2027'),
  (4, 6, 43, '08', '40', '09', '30', 'jueves', '2026-2027'), (4, 8, 45, '09', '30', '10', '20', 'jueves', '2026-2027'),
  (4, 2, 41, '07', '00', '07', '50', 'viernes', '2026-2027'), (4, 2, 42, '07', '50', '08', '40', 'viernes', '2026-2027'),
  (4, 7, 44, '08', '40', '09', '30', 'viernes', '2026-2027'), (4, 9, 46, '09', '30', '10', '20', 'viernes', '2026-2027'),
  (5, 7, 44, '07', '00', '07', '50', 'lunes', '2026-2027'), (5, 3, 41, '07', '50', '08', '40', 'lunes', '2026-2027'),
  (5, 3, 42, '08', '40', '09', '30', 'lunes', '2026-2027'), (5, 10, 43, '09', '30', '10', '20', 'lunes', '2026-2027'),
  (5, 8, 45, '07', '00', '07', '50', 'martes', '2026-2027'), (5, 3, 41, '07', '50', '08', '40', 'martes', '2026-2027'),
  (5, 3, 42, '08', '40', '09', '30', 'martes', '2026-2027'), (5, 10, 43, '09', '30', '10', '20', 'martes', '2026-2027'),
  (5, 9, 46, '07', '00', '07', '50', 'miercoles', '2026-2027'), (5, 7, 44, '07', '50', '08', '40', 'miercoles', '2026-2027'),
  (5, 3, 41, '08', '40', '09', '30', 'miercoles', '2026-2027'), (5, 3, 42, '09', '30', '10', '20', 'miercoles', '2026-2027'),
  (5, 8, 45, '07', '00', '07', '50', 'jueves', '2026-2027'), (5, 3, 41, '07', '50', '08', '40', 'jueves', '2026-2027'),
  (5, 3, 42, '08', '40', '09', '30', 'jueves', '2026-2027'), (5, 10, 43, '09', '30', '10', '20', 'jueves', '2026-2027'),
  (5, 7, 44, '07', '00', '07', '50', 'viernes', '2026-2027'), (5, 9, 46, '07', '50', '08', '40', 'viernes', '2026-2027'),
  (5, 3, 41, '08', '40', '09', '30', 'viernes', '2026-2027'), (5, 3, 42, '09', '30', '10', '20', 'viernes', '2026-2027');
