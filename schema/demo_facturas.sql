-- Legacy references of a few MCE students (the sample legacy file names them)
-- and web invoices of a few MCE students.
UPDATE aulario_MCE.alumnos SET referencia_antigua = CONCAT('AUL', LPAD(matricula, 5, '0')) WHERE matricula BETWEEN 1 AND 5;

INSERT INTO facturacion.registro (usuario, homo) VALUES ('MCE1', 'MCE'), ('MCE2', 'MCE'), ('MCE3', 'MCE');
INSERT INTO facturacion.solicitudes (id, matricula, estado, recibo, fecha, year, mes) VALUES
  (1, 'MCE1', '1', 1001, '2026-09-02 10:00:00', 2026, 9),
  (2, 'MCE1', '1', 1002, '2026-10-02 10:00:00', 2026, 10),
  (3, 'MCE1', '1', 1003, '2026-11-02 10:00:00', 2026, 11),
  (4, 'MCE2', '1', 1004, '2026-09-05 10:00:00', 2026, 9),
  (5, 'MCE3', '1', 1005, '2026-10-07 10:00:00', 2026, 10);
INSERT INTO facturacion.facturas (homoclave, id_solicitud, recibo, folio, fecha) VALUES
  ('MCE1', 1, 1001, 'A-1001', '2026-09-03 09:30:00'),
  ('MCE1', 2, 1002, 'A-1014', '2026-10-03 09:30:00'),
  ('MCE1', 3, 1003, 'A-1032', '2026-11-03 09:30:00'),
  ('MCE2', 4, 1004, 'A-1003', '2026-09-06 12:00:00'),
  ('MCE3', 5, 1005, 'A-1020', '2026-10-08 16:45:00');
