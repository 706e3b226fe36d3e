-- Demo fiscal data of the fee-paid staff of the first demo school (the tutor
-- has none, so the screen shows its notice) and a few service-record events.

INSERT INTO aulario_MCE.empleados_fiscal (id_empleado, nombre_fiscal, rfc, calle, num_int, num_ext, colonia, cp, estado, municipio, pais)
  SELECT id, 'ANDREA LÓPEZ MARTÍNEZ', 'LOMA850303EF3', 'CALLE TRES', '', '30', 'CENTRO', '83000', 'SONORA', 'HERMOSILLO', 'MÉXICO'
  FROM aulario_MCE.empleados WHERE rfc = 'LOMA850303EF3';

INSERT INTO aulario_MCE.hoja_servicio (id_empleado, fecha_registro, ciclo_escolar, actividad, detalles)
  SELECT id, '2025-05-15', '2024-2025', 'RECONOCIMIENTO', 'RECONOCIMIENTO POR DIEZ AÑOS DE SERVICIO'
  FROM aulario_MCE.empleados WHERE rfc = 'MESC820202CD2';
INSERT INTO aulario_MCE.hoja_servicio (id_empleado, fecha_registro, ciclo_escolar, actividad, detalles)
  SELECT id, '2026-02-10', '2025-2026', 'PERMISO', 'PERMISO DE TRES DÍAS POR ASUNTOS PERSONALES'
  FROM aulario_MCE.empleados WHERE rfc = 'MESC820202CD2';
INSERT INTO aulario_MCE.hoja_servicio (id_empleado, fecha_registro, ciclo_escolar, actividad, detalles)
  SELECT id, '2026-09-01', '2026-2027', 'CAMBIO DE PUESTO', 'PASA A COORDINACIÓN ACADÉMICA'
  FROM aulario_MCE.empleados WHERE rfc = 'VERL800101AB1';
UPDATE aulario_MCE.empleados SET profesion = 'LICENCIADA EN EDUCACIÓN', egresado = 'UNIVERSIDAD DE SONORA',
  estudios = CONCAT('LICENCIATURA EN EDUCACIÓN PRIMARIA', CHAR(10), 'DIPLOMADO EN MATEMÁTICAS'), cedula_profesional = '4587123'
  WHERE rfc = 'LOMA850303EF3';
