-- Demo data of the school structure of both demo schools: levels, grades and
-- groups, the receipt counter and a few staff members. Levels 4 and 5 carry the
-- fixed meanings of the student and fee rules: 4 is taught in semesters (six
-- grades, alternating by half year), 5 in four-month terms (six grades, three
-- a year).

INSERT INTO aulario_MCE.niveles (idniveles, descripcion, status, semestral, cuatrimestral, calf, registro_sep) VALUES
  (1, 'PREESCOLAR', '1', '0', '0', '6', 'PRE-26-0001'),
  (2, 'PRIMARIA', '1', '0', '0', '6', 'PRI-26-0002'),
  (3, 'SECUNDARIA', '1', '0', '0', '6', 'SEC-26-0003'),
  (4, 'PREPARATORIA', '1', '1', '0', '60', 'BAC-26-0004'),
  (5, 'BACHILLERATO EJECUTIVO', '1', '0', '1', '6', 'BAC-26-0005');
INSERT INTO aulario_MCE.grados (idgrados, descripcion, clave_nivel, status, correo) VALUES
  (1, 'PRIMERO', 1, '1', '0'),
  (2, 'SEGUNDO', 1, '1', '0'),
  (3, 'TERCERO', 1, '1', '0'),
  (4, 'PRIMERO', 2, '1', '0'),
  (5, 'SEGUNDO', 2, '1', '0'),
  (6, 'TERCERO', 2, '1', '0'),
  (7, 'CUARTO', 2, '1', '0'),
  (8, 'QUINTO', 2, '1', '0'),
  (9, 'SEXTO', 2, '1', '0'),
  (10, 'PRIMERO', 3, '1', '1'),
  (11, 'SEGUNDO', 3, '1', '1'),
  (12, 'TERCERO', 3, '1', '1'),
  (13, 'PRIMERO', 4, '1', '1'),
  (14, 'SEGUNDO', 4, '1', '1'),
  (15, 'TERCERO', 4, '1', '1'),
  (16, 'CUARTO', 4, '1', '1'),
  (17, 'QUINTO', 4, '1', '1'),
  (18, 'SEXTO', 4, '1', '1'),
  (19, 'PRIMERO', 5, '1', '1'),
  (20, 'SEGUNDO', 5, '1', '1'),
  (21, 'TERCERO', 5, '1', '1'),
  (22, 'CUARTO', 5, '1', '1'),
  (23, 'QUINTO', 5, '1', '1'),
  (24, 'SEXTO', 5, '1', '1');
INSERT INTO aulario_MCE.grupos (idgrupos, grupo, clave_grado) VALUES
  (1, 'A', 1),
  (2, 'A', 2),
  (3, 'A', 3),
  (4, 'A', 4),
  (5, 'B', 4),
  (6, 'A', 5),
  (7, 'B', 5),
  (8, 'A', 6),
  (9, 'B', 6),
  (10, 'A', 7),
  (11, 'B', 7),
  (12, 'A', 8),
  (13, 'B', 8),
  (14, 'A', 9),
  (15, 'B', 9),
  (16, 'A', 10),
  (17, 'B', 10),
  (18, 'A', 11),
  (19, 'B', 11),
  (20, 'A', 12),
  (21, 'B', 12),
  (22, 'A', 13),
  (23, 'A', 14),
  (24, 'A', 15),
  (25, 'A', 16),
  (26, 'A', 17),
  (27, 'A', 18),
  (28, 'A', 19),
  (29, 'A', 20),
  (30, 'A', 21),
  (31, 'A', 22),
  (32, 'A', 23),
  (33, 'A', 24);

INSERT INTO aulario_MNO.niveles (idniveles, descripcion, status, semestral, cuatrimestral, calf, registro_sep) VALUES
  (1, 'PREESCOLAR', '1', '0', '0', '6', 'PRE-26-0001'),
  (2, 'PRIMARIA', '1', '0', '0', '6', 'PRI-26-0002'),
  (3, 'SECUNDARIA', '1', '0', '0', '6', 'SEC-26-0003'),
  (4, 'PREPARATORIA', '1', '1', '0', '60', 'BAC-26-0004'),
  (5, 'BACHILLERATO EJECUTIVO', '1', '0', '1', '6', 'BAC-26-0005');
INSERT INTO aulario_MNO.grados (idgrados, descripcion, clave_nivel, status, correo) VALUES
  (1, 'PRIMERO', 1, '1', '0'),
  (2, 'SEGUNDO', 1, '1', '0'),
  (3, 'TERCERO', 1, '1', '0'),
  (4, 'PRIMERO', 2, '1', '0'),
  (5, 'SEGUNDO', 2, '1', '0'),
  (6, 'TERCERO', 2, '1', '0'),
  (7, 'CUARTO', 2, '1', '0'),
  (8, 'QUINTO', 2, '1', '0'),
  (9, 'SEXTO', 2, '1', '0'),
  (10, 'PRIMERO', 3, '1', '1'),
  (11, 'SEGUNDO', 3, '1', '1'),
  (12, 'TERCERO', 3, '1', '1'),
  (13, 'PRIMERO', 4, '1', '1'),
  (14, 'SEGUNDO', 4, '1', '1'),
  (15, 'TERCERO', 4, '1', '1'),
  (16, 'CUARTO', 4, '1', '1'),
  (17, 'QUINTO', 4, '1', '1'),
  (18, 'SEXTO', 4, '1', '1'),
  (19, 'PRIMERO', 5, '1', '1'),
  (20, 'SEGUNDO', 5, '1', '1'),
  (21, 'TERCERO', 5, '1', '1'),
  (22, 'CUARTO', 5, '1', '1'),
  (23, 'QUINTO', 5, '1', '1'),
  (24, 'SEXTO', 5, '1', '1');
INSERT INTO aulario_MNO.grupos (idgrupos, grupo, clave_grado) VALUES
  (1, 'A', 1),
  (2, 'A', 2),
  (3, 'A', 3),
  (4, 'A', 4),
  (5, 'B', 4),
  (6, 'A', 5),
  (7, 'B', 5),
  (8, 'A', 6),
  (9, 'B', 6),
  (10, 'A', 7),
  (11, 'B', 7),
  (12, 'A', 8),
  (13, 'B', 8),
  (14, 'A', 9),
  (15, 'B', 9),
  (16, 'A', 10),
  (17, 'B', 10),
  (18, 'A', 11),
  (19, 'B', 11),
  (20, 'A', 12),
  (21, 'B', 12),
  (22, 'A', 13),
  (23, 'A', 14),
  (24, 'A', 15),
  (25, 'A', 16),
  (26, 'A', 17),
  (27, 'A', 18),
  (28, 'A', 19),
  (29, 'A', 20),
  (30, 'A', 21),
  (31, 'A', 22),
  (32, 'A', 23),
  (33, 'A', 24);

INSERT INTO aulario_MCE.docfolios (id, documento, folio) VALUES (1, 'Recibo', 1001);
INSERT INTO aulario_MNO.docfolios (id, documento, folio) VALUES (1, 'Recibo', 501);

INSERT INTO aulario_MCE.empleados (clave, tipo_empleado, honorarios, nombre, ap_paterno, ap_materno, rfc, curp, imss, id_checador, status, ingreso, baja, direccion, cp, estado, ciudad, tel_casa, celular, email, fecha_nac, sexo, horas_contratadas, costo_hora, clave_hr) VALUES
  ('MCE001', 1, 0, 'LAURA', 'VEGA', 'RÍOS', 'VERL800101AB1', 'VERL800101MSRGSR01', '12345678901', '101', 1, '2015-08-01', NULL, 'CALLE UNO 10', '83000', 'SONORA', 'HERMOSILLO', '6622100001', '6621000001', 'laura.vega@montalbo.edu.mx', '1980-01-01', 'FEMENINO', 0, '0.00', 'MATUTINO'),
  ('MCE002', 2, 0, 'CARLOS', 'MENDOZA', 'SOTO', 'MESC820202CD2', 'MESC820202HSRNTR02', '12345678902', '102', 1, '2016-08-01', NULL, 'CALLE DOS 20', '83000', 'SONORA', 'HERMOSILLO', '6622100002', '6621000002', 'carlos.mendoza@montalbo.edu.mx', '1982-02-02', 'MASCULINO', 0, '0.00', ''),
  ('', 2, 1, 'ANDREA', 'LÓPEZ', 'MARTÍNEZ', 'LOMA850303EF3', 'LOMA850303MSRPRN03', '', '103', 1, '2019-08-01', NULL, 'CALLE TRES 30', '83000', 'SONORA', 'HERMOSILLO', '6622100003', '6621000003', 'andrea.lopez@montalbo.edu.mx', '1985-03-03', 'FEMENINO', 20, '180.00', ''),
  ('', 3, 1, 'JORGE', 'RAMÍREZ', '', 'RAJO880404GH4', 'RAJO880404HSRMRR04', '', '104', 1, '2020-08-01', NULL, 'CALLE CUATRO 40', '83000', 'SONORA', 'HERMOSILLO', '6622100004', '6621000004', 'jorge.ramirez@montalbo.edu.mx', '1988-04-04', 'MASCULINO', 10, '150.00', ''),
  ('MCE005', 2, 0, 'PATRICIA', 'HERRERA', 'DÍAZ', 'HEDP790505IJ5', 'HEDP790505MSRRZT05', '12345678905', '105', 0, '2012-08-01', '2024-06-30', 'CALLE CINCO 50', '83000', 'SONORA', 'HERMOSILLO', '6622100005', '6621000005', '', '1979-05-05', 'FEMENINO', 0, '0.00', '');

INSERT INTO aulario_MNO.empleados (clave, tipo_empleado, honorarios, nombre, ap_paterno, ap_materno, rfc, curp, imss, id_checador, status, ingreso, baja, direccion, cp, estado, ciudad, tel_casa, celular, email, fecha_nac, sexo, horas_contratadas, costo_hora, clave_hr) VALUES
  ('MNO001', 1, 0, 'ROSA', 'CASTRO', 'LUNA', 'CALR810606KL6', 'CALR810606MSRSNS06', '22345678901', '201', 1, '2017-08-01', NULL, 'BLVD. KINO 100', '83150', 'SONORA', 'HERMOSILLO', '6622200001', '6622000001', 'rosa.castro@montalbo.edu.mx', '1981-06-06', 'FEMENINO', 0, '0.00', 'MATUTINO'),
  ('MNO002', 2, 0, 'MIGUEL', 'TORRES', 'VALDEZ', 'TOVM830707MN7', 'TOVM830707HSRRLG07', '22345678902', '202', 1, '2018-08-01', NULL, 'BLVD. KINO 200', '83150', 'SONORA', 'HERMOSILLO', '6622200002', '6622000002', 'miguel.torres@montalbo.edu.mx', '1983-07-07', 'MASCULINO', 0, '0.00', ''),
  ('', 2, 1, 'SOFÍA', 'ORTIZ', 'PEÑA', 'OIPS870808OP8', 'OIPS870808MSRRXF08', '', '203', 1, '2021-08-01', NULL, 'BLVD. KINO 300', '83150', 'SONORA', 'HERMOSILLO', '6622200003', '6622000003', 'sofia.ortiz@montalbo.edu.mx', '1987-08-08', 'FEMENINO', 15, '170.00', ''),
  ('', 3, 1, 'LUIS', 'GUERRERO', 'NAVARRO', 'GUNL900909QR9', 'GUNL900909HSRRVS09', '', '204', 1, '2022-08-01', NULL, 'BLVD. KINO 400', '83150', 'SONORA', 'HERMOSILLO', '6622200004', '6622000004', 'luis.guerrero@montalbo.edu.mx', '1990-09-09', 'MASCULINO', 8, '150.00', '');

-- Both demo schools are in Hermosillo, Sonora.
UPDATE aulario_MCE.configuracion_sistema SET id_estado = '26', id_municipio = '12';
UPDATE aulario_MNO.configuracion_sistema SET id_estado = '26', id_municipio = '12';
