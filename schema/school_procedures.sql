-- Stored procedures of every school database. None returns a result set.
-- The upgrade of a school database made before runs this file again
-- (upgrade/school_receipt_procedures.sql), after the upgrades of its tables:
-- it makes every procedure as a new database has it.

SET NAMES utf8mb4 COLLATE utf8mb4_spanish_ci;

DROP PROCEDURE IF EXISTS AplicaSaldo;
DROP PROCEDURE IF EXISTS calculaEdocta;
DROP PROCEDURE IF EXISTS EscribeRecibo;

DELIMITER //

-- Spreads a payment over the student's open charges (every cycle) in the one
-- due order: fecha_aux_recargos, ec_idconcepto, idmov. Each charge takes what
-- it still owes, or what is left of the amount: its aplicado rises and its
-- diferencia falls by that part. The amount is rounded to cents; whatever is
-- left once the open charges are paid is not applied anywhere. It takes one
-- charge at a time, the first still open in due order, locked (FOR UPDATE) as
-- it is read, so two payments of one student at once are applied one after
-- the other; a cursor would copy every open charge before paying the first,
-- which made it the costliest statement of a payment. The index of open charges
-- (ix_alumno_abierto, school_tablero.sql) finds it without reading the student's
-- paid rows. It works inside the caller's
-- transaction and commits nothing of it; called outside any transaction it
-- runs as one transaction of its own. p_ciclo is kept for the callers and not
-- used: a student's account spans cycles.
CREATE PROCEDURE AplicaSaldo(IN p_matricula VARCHAR(20), IN p_importe VARCHAR(40), IN p_ciclo VARCHAR(9))
MODIFIES SQL DATA
BEGIN
  DECLARE v_matricula BIGINT DEFAULT NULL;
  DECLARE v_resto DECIMAL(14,2);
  DECLARE v_parte DECIMAL(14,2);
  DECLARE v_idmov INT;
  DECLARE v_diferencia DECIMAL(12,2);
  DECLARE v_propia INT DEFAULT 0;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_idmov = NULL;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF v_propia = 1 THEN ROLLBACK; END IF;
    RESIGNAL;
  END;

  -- A matricula that is not a number names no student.
  IF TRIM(p_matricula) REGEXP '^[0-9]{1,18}$' THEN SET v_matricula = TRIM(p_matricula); END IF;
  SET v_resto = ROUND(CAST(TRIM(p_importe) AS DECIMAL(30,6)), 2);
  IF v_matricula IS NOT NULL AND v_resto IS NOT NULL AND v_resto > 0 THEN
    IF @@in_transaction = 0 THEN
      START TRANSACTION;
      SET v_propia = 1;
    END IF;
    -- The student's turn: his first row in due order of every row, locked, so
    -- that two payments of his at once queue here and never wait in the range
    -- of open charges, whose entries a payment moves as it pays them.
    SELECT idmov INTO v_idmov FROM movimientos_edocuenta FORCE INDEX (ix_alumno_orden)
    WHERE ec_matricula = v_matricula ORDER BY fecha_aux_recargos, ec_idconcepto, idmov LIMIT 1 FOR UPDATE;
    aplica: WHILE v_resto > 0 DO
      SET v_idmov = NULL;
      -- A credit (negative diferencia) takes nothing.
      SELECT idmov, diferencia INTO v_idmov, v_diferencia
      FROM movimientos_edocuenta FORCE INDEX (ix_alumno_abierto)
      WHERE ec_matricula = v_matricula AND abierto = 1 AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C'
      ORDER BY fecha_aux_recargos, ec_idconcepto, idmov
      LIMIT 1 FOR UPDATE;
      IF v_idmov IS NULL THEN LEAVE aplica; END IF;
      SET v_parte = LEAST(v_diferencia, v_resto);
      UPDATE movimientos_edocuenta
      SET aplicado = aplicado + v_parte, diferencia = diferencia - v_parte
      WHERE idmov = v_idmov;
      SET v_resto = v_resto - v_parte;
    END WHILE;
    IF v_propia = 1 THEN COMMIT; END IF;
  END IF;
END //

-- After the student's charges of one cycle were re-priced: the amount still
-- owed of each charge of that cycle is its charge less what was applied.
-- Cancelled rows keep their values.
CREATE PROCEDURE calculaEdocta(IN p_matricula VARCHAR(20), IN p_ciclo VARCHAR(9))
MODIFIES SQL DATA
BEGIN
  DECLARE v_matricula BIGINT DEFAULT NULL;
  IF TRIM(p_matricula) REGEXP '^[0-9]{1,18}$' THEN SET v_matricula = TRIM(p_matricula); END IF;
  UPDATE movimientos_edocuenta
  SET diferencia = ec_cargo - aplicado
  WHERE ec_matricula = v_matricula
    AND ec_ciclo_escolar = p_ciclo
    AND ec_cargo <> 0
    AND status <> 'C';
END //

-- The writes of a receipt that carry its number, as the one statement sent
-- between taking the number (the "Recibo" row of docfolios, whose lock every
-- cashier waits for) and the COMMIT: the receipt lines and the ledger's
-- payment rows, in line order; the number on the charges a sale created
-- (p_venta = 1); and the number on the save's token, stored before with
-- document 0, so the token tells the number once committed. Whatever the
-- receipt checks, locks and writes besides comes before the number.
-- p_lineas is a JSON array of the lines, each {"id": concept id, "c": concept
-- of the receipt line, "ci": cycle, "mov": the charge paid or sold, "a":
-- amount as text} and, when they differ or are known, "pc": the payment
-- row's concept (else "c"), "cant", "precio", "iva" (the book and uniform
-- receipt's article lines; else NULL). A value beyond its column is refused as
-- the tables refuse it. It works inside the caller's transaction and commits
-- nothing.
CREATE PROCEDURE EscribeRecibo(IN p_recibo INT, IN p_token VARCHAR(64) CHARACTER SET ascii, IN p_matricula BIGINT,
                               IN p_grado BIGINT, IN p_referencia TEXT, IN p_venta TINYINT, IN p_lineas LONGTEXT)
MODIFIES SQL DATA
BEGIN
  INSERT INTO recibos (recibo, r_matricula, r_idconcepto, r_concepto, r_ciclo_escolar, r_fecha, r_idmov,
                       r_cantidad, r_precio, r_iva, r_abono)
  SELECT p_recibo, p_matricula, l.id, l.c, l.ci, CURDATE(), l.mov, l.cant, l.precio, l.iva, l.a
  FROM JSON_TABLE(p_lineas, '$[*]' COLUMNS (n FOR ORDINALITY, id TEXT PATH '$.id', c TEXT PATH '$.c',
                                            ci TEXT PATH '$.ci', mov BIGINT PATH '$.mov',
                                            cant DECIMAL(40,2) PATH '$.cant', precio DECIMAL(40,2) PATH '$.precio',
                                            iva DECIMAL(40,2) PATH '$.iva', a DECIMAL(40,2) PATH '$.a')) l
  ORDER BY l.n;
  INSERT INTO movimientos_edocuenta (ec_matricula, ec_idconcepto, ec_concepto, ec_ciclo_escolar, ec_grado, ec_fecha,
                                     ec_abono, aplicado, diferencia, num_recibo, fecha_aux_recargos, status)
  SELECT p_matricula, p_referencia, COALESCE(l.pc, l.c), l.ci, p_grado, CURDATE(), l.a, 0, 0, p_recibo, CURDATE(), '0'
  FROM JSON_TABLE(p_lineas, '$[*]' COLUMNS (n FOR ORDINALITY, c TEXT PATH '$.c', pc TEXT PATH '$.pc',
                                            ci TEXT PATH '$.ci', a DECIMAL(40,2) PATH '$.a')) l
  ORDER BY l.n;
  IF p_venta = 1 THEN
    UPDATE movimientos_edocuenta SET recibo_venta = p_recibo
    WHERE idmov IN (SELECT l.mov FROM JSON_TABLE(p_lineas, '$[*]' COLUMNS (mov BIGINT PATH '$.mov')) l);
  END IF;
  UPDATE save_tokens SET document = p_recibo WHERE token = p_token;
END //

DELIMITER ;
