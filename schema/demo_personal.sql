-- Demo staff catalogues of the first demo school: incident codes, non-working
-- days, two administrative schedules, two time clocks and a few substitutions
-- (one cancelled). The clock tables are filled by scripts/clock_records.

INSERT INTO aulario_MCE.incidencias (clave, incidencia) VALUES
  ('ASIS', 'ASISTENCIA'), ('RET', 'RETARDO'), ('FAL', 'FALTA'), ('PER', 'PERMISO'), ('INC', 'INCAPACIDAD');
INSERT INTO aulario_MCE.fechas_inhabiles (dia_festivo, descripcion) VALUES
  ('2026-09-16', 'DIA DE LA INDEPENDENCIA'), ('2026-11-16', 'REVOLUCION MEXICANA'), ('2026-12-25', 'NAVIDAD'),
  ('2027-02-01', 'DIA DE LA CONSTITUCION'), ('2027-03-15', 'NATALICIO DE BENITO JUAREZ');
INSERT INTO aulario_MCE.cat_hr_admin (clave, nombre, hr_entrada, hr_salida) VALUES
  ('MAT', 'MATUTINO', '07:00:00', '15:00:00'), ('VES', 'VESPERTINO', '12:00:00', '20:00:00');
INSERT INTO aulario_MNO.cat_hr_admin (clave, nombre, hr_entrada, hr_salida) VALUES
  ('MAT', 'MATUTINO', '07:00:00', '15:00:00');
INSERT INTO aulario_MCE.reloj_checador (nombre, ip, puerto, tipoReloj) VALUES
  ('ENTRADA ALUMNOS', '192.168.1.201', '4370', 0), ('SALA DE MAESTROS', '192.168.1.202', '4370', 1);

INSERT INTO aulario_MCE.suplencias (id_maestro, suplente, tipo_suplencia, fecha, hora_suplir, id_grupo, id_materia, status)
  SELECT h.id_maestro, 'MARTHA ROBLES', 0, '2026/09/07',
         CONCAT(h.hora_entrada, ':', h.minutos_entrada, ' - ', h.hora_salida, ':', h.minutos_salida), h.id_grupo, h.id_materia, '0'
  FROM aulario_MCE.relacion_grupo_horarios h WHERE h.id_maestro = 2 AND h.nombre_tab = 'lunes' AND h.ciclo_escolar = '2026-2027';
INSERT INTO aulario_MCE.suplencias (id_maestro, suplente, tipo_suplencia, fecha, hora_suplir, id_grupo, id_materia, status)
  SELECT h.id_maestro, 'JUAN PEREZ', 1, '2026/09/09',
         CONCAT(h.hora_entrada, ':', h.minutos_entrada, ' - ', h.hora_salida, ':', h.minutos_salida), h.id_grupo, h.id_materia, 'C'
  FROM aulario_MCE.relacion_grupo_horarios h WHERE h.id_maestro = 7 AND h.nombre_tab = 'miercoles' AND h.ciclo_escolar = '2026-2027'
  LIMIT 1;
