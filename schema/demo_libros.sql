-- Pending book and uniform deposits of a few students of MCE, as the bank
-- reconciliation leaves them.
INSERT INTO aulario_MCE.conciliacion_libros_uniformes (referencia_alumno, referencia_deposito, fecha, total_deposito, estatus)
SELECT referencia_libros, CONCAT('DEPL', matricula), '2026-11-03 00:00:00', 1500.00, 'NC'
  FROM aulario_MCE.alumnos WHERE matricula IN (1, 2, 3)
UNION ALL
SELECT referencia_uniformes, CONCAT('DEPU', matricula), '2026-11-04 00:00:00', 800.00, 'NC'
  FROM aulario_MCE.alumnos WHERE matricula IN (1, 4);
