-- Demo collections of school MCE: receipts of today (one of two lines, one
-- cancelled and kept as a pending credit of its student), students who take
-- the cafeteria, and the receipt counter after them. The overdue monthly fees
-- of demo_cuotas.sql (surcharged from the 10th) give the month's surcharge run
-- something to charge.

-- Receipt 1001 of student 1: the enrolment fee in full and part of the insurance.
INSERT INTO aulario_MCE.recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_idmov, r_abono)
  SELECT 1001, ec_matricula, ec_idconcepto, CONCAT('PAGO ', ec_concepto), ec_ciclo_escolar, CURDATE(), idmov, ec_cargo
  FROM aulario_MCE.movimientos_edocuenta WHERE ec_matricula = 1 AND ec_idconcepto = '1' AND ec_cargo <> 0;
INSERT INTO aulario_MCE.recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_idmov, r_abono)
  SELECT 1001, ec_matricula, ec_idconcepto, CONCAT('ABONO ', ec_concepto), ec_ciclo_escolar, CURDATE(), idmov, 200
  FROM aulario_MCE.movimientos_edocuenta WHERE ec_matricula = 1 AND ec_idconcepto = '2' AND ec_cargo <> 0;
-- Receipt 1002 of student 3 (cancelled below) and 1003 of student 4: the enrolment fee.
INSERT INTO aulario_MCE.recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_idmov, r_abono, status)
  SELECT IF(ec_matricula = 3, 1002, 1003), ec_matricula, ec_idconcepto, CONCAT('PAGO ', ec_concepto), ec_ciclo_escolar, CURDATE(),
    idmov, ec_cargo, IF(ec_matricula = 3, 'C', '')
  FROM aulario_MCE.movimientos_edocuenta WHERE ec_matricula IN (3, 4) AND ec_idconcepto = '1' AND ec_cargo <> 0 ORDER BY ec_matricula;

-- The receipts' payment rows in the ledger.
INSERT INTO aulario_MCE.movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha,
    fecha_aux_recargos, ec_abono, num_recibo, status)
  SELECT r.r_matricula, 'EFECTIVO', r.r_concepto, r.r_ciclo_escolar, a.id_grado, CURDATE(), CURDATE(), r.r_abono, r.recibo,
    IF(r.status = 'C', 'C', '0')
  FROM aulario_MCE.recibos r JOIN aulario_MCE.alumnos a ON a.matricula = r.r_matricula WHERE r.recibo BETWEEN 1001 AND 1003
  ORDER BY r.id_recibo;
-- What the receipts in force applied to their charges (the cancelled one gave its amount back).
UPDATE aulario_MCE.movimientos_edocuenta m
  JOIN (SELECT r_idmov, SUM(r_abono) AS abono FROM aulario_MCE.recibos
        WHERE recibo BETWEEN 1001 AND 1003 AND status <> 'C' GROUP BY r_idmov) r ON m.idmov = r.r_idmov
  SET m.aplicado = m.aplicado + r.abono, m.diferencia = m.diferencia - r.abono;
-- The cancelled receipt's money, pending for student 3.
INSERT INTO aulario_MCE.cancela_recibo (matricula, recibo, saldo_cancelado, observaciones, status, fecha_cancelacion, ciclo_escolar)
  SELECT 3, 1002, SUM(r_abono), 'Pago duplicado en caja', 'P', NOW(), '2026-2027' FROM aulario_MCE.recibos WHERE recibo = 1002;
UPDATE aulario_MCE.docfolios SET folio = 1004 WHERE documento = 'Recibo';

-- Students who take the cafeteria from mid-September.
UPDATE aulario_MCE.alumnos SET comedor = 1, fecha_comedor = '2026-09-15', comedor_generado = '0' WHERE matricula IN (11, 15);
