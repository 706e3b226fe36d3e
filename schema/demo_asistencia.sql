-- Demo data of the monthly attendance, tutoring and advising of school MCE:
-- September 2026 saved for groups 4 and 5 (a few absences), two tutoring
-- assignments (one with its September report) and three advising files.

-- September 2026: the 1st is a Tuesday and the 30th a Wednesday, so cells 2-23
-- are school days; every fifth student missed Fridays.
INSERT INTO aulario_MCE.asistencia_mes (id_alumno, uno, dos, tres, cuatro, cinco, seis, siete, ocho, nueve, diez,
  once, doce, trece, catorce, quince, diesciseis, diescisiete, diesciocho, diescinueve, veinte, veintiuno, veintidos,
  veintitres, veinticuatro, veinticinco, id_nivel, id_grado, id_grupo, mes, ciclo)
SELECT matricula, 0, 1, 1, 1, IF(matricula % 5 = 0, 0, 1), 1, 1, 1, 1, IF(matricula % 5 = 0, 0, 1),
  1, 1, 1, 1, IF(matricula % 5 = 0, 0, 1), 1, 1, IF(matricula % 7 = 0, 0, 1), 1, IF(matricula % 5 = 0, 0, 1), 1, 1,
  1, 0, 0, id_nivel, id_grado, id_grupo, 'Septiembre', '2026-2027'
FROM aulario_MCE.alumnos WHERE id_grupo IN (4, 5) AND id_grado IS NOT NULL;

INSERT INTO aulario_MCE.maestros_tutorias (idtutorias, ciclo_escolar, tutor, asesor, asignatura) VALUES
  (1, '2026-2027', 'JORGE RAMÍREZ', 'CARLOS MENDOZA SOTO', 'MATEMATICAS'),
  (2, '2026-2027', 'JORGE RAMÍREZ', 'ANDREA LÓPEZ MARTÍNEZ', 'ESPAÑOL');

INSERT INTO aulario_MCE.informe_tutorias (idtutorias, mes, num_alumnos, altas, comentarios, act_realizadas,
  comentarios2, dificultades, comentarios3, asistencia_asesorias, comentarios4, asistencia_psicologia, comentarios6,
  propuestas_tutor, comentarios5, act_alternas, comentarios8, observaciones, comentarios7)
SELECT 1, 'Septiembre', '2',
  GROUP_CONCAT(CONCAT(matricula, ',', IF(n = 1, ' ', '  '), nombres, ' ', apellidop, ' ', apellidom) ORDER BY n SEPARATOR '\n'),
  'Ingresan al programa por bajo promedio.', 'Repaso de fracciones en dos sesiones.', 'Buena participación.',
  'Faltan a la sesión del viernes.', 'Se avisó a los padres.', 'Asistieron a 3 de 4 sesiones.', 'Constantes.',
  'Una visita al departamento.', 'Se dio seguimiento.', 'Ejercicios en casa con guía.', 'Los padres firman la guía.',
  'Concurso de cálculo mental.', 'Por grupos de tres.', 'Avance visible en el grupo.', 'Seguir en octubre.'
FROM (SELECT matricula, nombres, apellidop, apellidom, ROW_NUMBER() OVER (ORDER BY matricula) AS n
      FROM aulario_MCE.alumnos WHERE id_grupo = 4 ORDER BY matricula LIMIT 2) s;

INSERT INTO aulario_MCE.asesorias (matricula, alumno, maestro, problema, canalizacion, fecha, seguimiento, asunto,
  observacion, grupo)
SELECT matricula, CONCAT(apellidop, ' ', apellidom, ' ', nombres), 'CARLOS MENDOZA SOTO', 'Bajo rendimiento',
  'Tutoría de matemáticas', '2026-09-10', 'Cita con los padres el 17 de septiembre.', 'MATEMATICAS',
  'Mejora tras dos semanas.', id_grupo
FROM aulario_MCE.alumnos WHERE id_grupo = 4 ORDER BY matricula LIMIT 2;
INSERT INTO aulario_MCE.asesorias (matricula, alumno, maestro, problema, canalizacion, fecha, seguimiento, asunto,
  observacion, grupo)
SELECT matricula, CONCAT(apellidop, ' ', apellidom, ' ', nombres), 'JORGE RAMÍREZ', 'Conducta en el recreo',
  'Departamento de psicología', '2026-10-02', 'Dos sesiones con la psicóloga.', 'CONVIVENCIA',
  'Los padres están enterados.', id_grupo
FROM aulario_MCE.alumnos WHERE id_grupo = 5 ORDER BY matricula LIMIT 1;
