-- Stored procedures of every school database. Both take text arguments and
-- return no result set.

SET NAMES utf8mb4 COLLATE utf8mb4_spanish_ci;

DROP PROCEDURE IF EXISTS AplicaSaldo;
DROP PROCEDURE IF EXISTS calculaEdocta;

DELIMITER //

-- Spreads a payment over the student's open charges (every cycle) in the one
-- due order: fecha_aux_recargos, ec_idconcepto, idmov. Each charge takes what
-- it still owes, or what is left of the amount: its aplicado rises and its
-- diferencia falls by that part. The amount is rounded to cents; whatever is
-- left once the open charges are paid is not applied anywhere. It takes one
-- charge at a time, the first still open in due order, locked (FOR UPDATE) as
-- it is read, so two payments of one student at once are applied one after
-- the other; a cursor would copy every open charge before paying the first,
-- which made it the costliest statement of a payment. It works inside the caller's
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
    aplica: WHILE v_resto > 0 DO
      SET v_idmov = NULL;
      -- A credit (negative diferencia) takes nothing.
      SELECT idmov, diferencia INTO v_idmov, v_diferencia
      FROM movimientos_edocuenta
      WHERE ec_matricula = v_matricula AND ec_cargo <> 0 AND diferencia > 0 AND status <> 'C'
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

DELIMITER ;
