-- Demo data of the student reports (MCE): the dropped students of the
-- previous cycle, families with only the mother's phone or no phone, system
-- mailboxes of the current cycle's students, and invoice requests of one
-- student in every state, one still without its invoice.

INSERT INTO aulario_MCE.alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo,
  ciclo_escolar, tipo_insc, status, id_papa, fecha_inscripcion, referencia) VALUES
  (901, 'LOPEZ', 'ARCE', 'MARIO', 1, 2, 2, '2025-2026', 'Inscripción', 'Baja', NULL, '2025-08-04', 'MCE9013'),
  (902, 'VEGA', 'RUIZ', 'LAURA', 2, 5, 6, '2025-2026', 'Inscripción', 'Baja', NULL, '2025-08-05', 'MCE9021'),
  (903, 'MORA', 'LEON', 'JULIO', 2, 6, 9, '2025-2026', 'Reinscripción', 'Baja', NULL, '2025-08-06', 'MCE9037'),
  (904, 'CANO', 'SOTO', 'IRENE', 3, 9, 14, '2025-2026', 'Inscripción', 'Baja', NULL, '2025-08-07', 'MCE9045'),
  (905, 'RIOS', 'PAZ', 'OMAR', 3, 10, 16, '2025-2026', 'Inscripción', 'Baja', NULL, '2025-08-08', 'MCE9053');

UPDATE aulario_MCE.datos_padres SET pa_tel = '' WHERE id % 5 = 0;
UPDATE aulario_MCE.datos_padres SET pa_tel = '', ma_tel = '' WHERE id % 11 = 0;

-- Mailbox accounts as the group's web panel gives them out.
UPDATE aulario_MCE.alumnos
  SET correo_sistema = LOWER(CONCAT(SUBSTRING_INDEX(nombres, ' ', 1), '.', apellidop, matricula, '@alumnos.montalbo.mx')),
      password = CONCAT('Mt', SUBSTRING(SHA2(CONCAT('demo-', matricula), 256), 1, 8))
  WHERE ciclo_escolar = '2026-2027' AND matricula < 900;

INSERT INTO facturacion.solicitudes (id, matricula, estado, recibo, fecha, year, mes) VALUES
  (6, 'MCE1', '3', 1006, '2026-12-02 10:00:00', 2026, 12),
  (7, 'MCE1', '0', 1007, '2026-08-20 10:00:00', 2026, 8);
