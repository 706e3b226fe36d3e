-- Demo data of the campus services of COLEGIO MONTALBO CENTRO (MCE): savings,
-- vote candidates and votes, three weeks of cafeteria income, today's notice
-- board, the bank deposits under the three service references (savings short
-- of what was captured), student deposits, pending statement lines, book and
-- uniform deposits in both states and raffle ticket holders. Dates follow the
-- day the demo databases are created.

INSERT INTO aulario_MCE.ahorro_captura (id_alumno, fecha, cantidad, ciclo_escolar)
  SELECT matricula, CURDATE() - INTERVAL (matricula MOD 20) DAY, 50 + (matricula MOD 7) * 10, '2026-2027'
  FROM aulario_MCE.alumnos WHERE ciclo_escolar = '2026-2027' AND id_grupo IS NOT NULL ORDER BY matricula LIMIT 80;
INSERT INTO aulario_MCE.ahorro_captura (id_alumno, fecha, cantidad, ciclo_escolar)
  SELECT matricula, CURDATE() - INTERVAL (matricula MOD 9) DAY, 25, '2026-2027'
  FROM aulario_MCE.alumnos WHERE ciclo_escolar = '2026-2027' AND id_grupo IS NOT NULL ORDER BY matricula LIMIT 40;

INSERT INTO aulario_MCE.candidatos (nombre, grado, grupo, nivel, ciclo_escolar, matricula)
  SELECT CONCAT(a.apellidop, ' ', a.apellidom, ' ', a.nombres), a.id_grado, a.id_grupo, a.id_nivel, '2026-2027', a.matricula
  FROM aulario_MCE.alumnos a WHERE a.ciclo_escolar = '2026-2027' AND a.status <> 'Baja' AND a.id_grupo IS NOT NULL
  ORDER BY a.matricula DESC LIMIT 4;
INSERT INTO aulario_MCE.votos (nombre, matricula, grupo, grado, nivel, ciclo_escolar, cantidad, fecha)
  SELECT nombre, matricula, grupo, grado, nivel, ciclo_escolar, 100 + id * 25, NOW() - INTERVAL id DAY FROM aulario_MCE.candidatos;
INSERT INTO aulario_MCE.votos (nombre, matricula, grupo, grado, nivel, ciclo_escolar, cantidad, fecha)
  SELECT nombre, matricula, grupo, grado, nivel, ciclo_escolar, 40, NOW() - INTERVAL 10 DAY FROM aulario_MCE.candidatos WHERE id MOD 2 = 0;

INSERT INTO aulario_MCE.cafe_captura (fecha, cantidad, observacion)
  SELECT CURDATE() - INTERVAL n DAY, 1800 + n * 35.5, IF(n MOD 5 = 0, 'Menú especial', NULL)
  FROM (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6
        UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10 UNION ALL SELECT 11 UNION ALL SELECT 12
        UNION ALL SELECT 13 UNION ALL SELECT 14 UNION ALL SELECT 15 UNION ALL SELECT 16 UNION ALL SELECT 17 UNION ALL SELECT 18
        UNION ALL SELECT 19 UNION ALL SELECT 20 UNION ALL SELECT 21) d
  WHERE WEEKDAY(CURDATE() - INTERVAL n DAY) < 5;

INSERT INTO aulario_MCE.pizarra (fecha, cafeteria, taller, prov) VALUES
  (CURDATE(), 'Hoy: sopa de verduras, pollo con arroz y agua de jamaica.',
   'Taller de robótica a las 14:00 en el laboratorio 2.', 'Llegaron los uniformes deportivos de secundaria.');

-- The bank's side: savings deposits short of the captured total, votes and
-- cafeteria exactly as captured (the BANCOMER concepts come padded).
INSERT INTO aulario_MCE.movbancos (cuenta, fecha, hora, codigo, descripcion, abono, referencia, concepto, fecha_conciliacion)
  SELECT '0123456789', CURDATE() - INTERVAL 2 DAY, '10:15', 'DEP', 'DEPOSITO AHORRO', SUM(cantidad) - 250, 'AH1', 'MCEAHORRO  ', NOW()
  FROM aulario_MCE.ahorro_captura;
INSERT INTO aulario_MCE.movbancos (cuenta, fecha, hora, codigo, descripcion, abono, referencia, concepto, fecha_conciliacion)
  SELECT '0123456789', CURDATE() - INTERVAL 1 DAY, '11:00', 'DEP', 'DEPOSITO VOTOS', SUM(cantidad), 'VO1', 'MCEVOTOS', NOW()
  FROM aulario_MCE.votos;
INSERT INTO aulario_MCE.movbancos (cuenta, fecha, hora, codigo, descripcion, abono, referencia, concepto, fecha_conciliacion)
  SELECT '0123456789', CURDATE() - INTERVAL 1 DAY, '12:30', 'DEP', 'DEPOSITO CAFETERIA', SUM(cantidad), 'CA1', 'MCECAFE', NOW()
  FROM aulario_MCE.cafe_captura;
-- Student fee deposits reconciled today.
INSERT INTO aulario_MCE.movbancos (cuenta, fecha, hora, codigo, descripcion, abono, referencia, concepto, matricula, fecha_conciliacion)
  SELECT '0123456789', CURDATE() - INTERVAL 1 DAY, '09:00', 'DEP', 'DEPOSITO EN EFECTIVO', 2500, CONCAT('RF', matricula), referencia,
         matricula, NOW()
  FROM aulario_MCE.alumnos WHERE ciclo_escolar = '2026-2027' AND referencia <> '' ORDER BY matricula LIMIT 6;

INSERT INTO brz_montalbo.ban_movbancos_imp (cuenta, fecha, hora, codigo, descripcion, cargo, abono, referencia, concepto, conciliado,
  clave_importacion) VALUES
  ('0123456789', CURDATE() - INTERVAL 1 DAY, '08:10', 'T17', 'DEPOSITO DE TERCERO', 0, 3150.00, '7781', 'REFERENCIA DESCONOCIDA', 0, 'demo-campus-1'),
  ('0123456789', CURDATE(), '09:40', 'T17', 'DEPOSITO DE TERCERO', 0, 875.50, '7782', 'PAGO COLEGIATURA', 0, 'demo-campus-2'),
  ('0123456789', CURDATE(), '09:45', 'S01', 'COMISION', 25.00, 0, '7783', '', 0, 'demo-campus-3');

INSERT INTO aulario_MCE.conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, total_deposito, estatus)
  SELECT referencia_libros, CONCAT('DL', matricula), NOW() - INTERVAL 3 DAY, 1450, IF(matricula MOD 2 = 0, 'C', 'NC')
  FROM aulario_MCE.alumnos WHERE referencia_libros <> '' ORDER BY matricula LIMIT 6;
INSERT INTO aulario_MCE.conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, total_deposito, estatus) VALUES
  ('MCE9999L9', 'DL9999', NOW() - INTERVAL 1 DAY, 600, 'NC');

UPDATE aulario_MCE.alumnos SET sorteo = '1' WHERE matricula MOD 4 = 0;
