-- Run first (the upgrade files run in name order): a surcharge row written
-- before the rows named the charge they surcharge gets that charge from
-- school_unique_surcharges_per_run.sql, found as the run wrote it: the
-- student's charge of the run's cycle whose concept, after "RECARGO ", is the
-- surcharge's (among the charges the run kept, when it keeps any of the
-- student's). Where that finds no single charge for a row (two charges match
-- it, or two surcharges of one run match one charge), the upgrade stops
-- before anything is changed, and says which row. A row that matches no
-- charge stays as it is: no run can surcharge that charge again. Changes
-- nothing. The matching is written again in that file; keep the two alike.

SET @nubra_runs = EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
                          AND TABLE_NAME = 'movimientos_edocuenta' AND COLUMN_NAME = 'recargo_corrida')
  AND EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
              AND TABLE_NAME = 'recargos' AND COLUMN_NAME = 'ciclo_escolar');
SET @nubra_named = EXISTS (SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()
                           AND TABLE_NAME = 'movimientos_edocuenta' AND COLUMN_NAME = 'recargo_de');
SET @nubra_kept = EXISTS (SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()
                          AND TABLE_NAME = 'recargos_cargos');

-- Each surcharge row of a run not naming its charge yet, with how many
-- charges match it and the first of them.
SET @nubra_matches = CONCAT(
  'SELECT s.idmov AS surcharge, s.recargo_corrida AS run, s.ec_matricula AS student, s.ec_concepto AS concepto, ',
  'COUNT(e.idmov) AS charges, MIN(e.idmov) AS charge ',
  'FROM movimientos_edocuenta s JOIN recargos r ON r.id = s.recargo_corrida ',
  'JOIN movimientos_edocuenta e ON e.ec_matricula = s.ec_matricula AND e.ec_ciclo_escolar = r.ciclo_escolar ',
  'AND e.ec_idconcepto <> ''0'' AND e.ec_cargo <> 0 ',
  'AND s.ec_concepto COLLATE utf8mb4_bin = LEFT(CONCAT(''RECARGO '', e.ec_concepto), 150) COLLATE utf8mb4_bin ',
  IF(@nubra_kept,
     'AND (NOT EXISTS (SELECT 1 FROM recargos_cargos k WHERE k.id_recargo = r.id AND k.ec_matricula = s.ec_matricula) '
     'OR EXISTS (SELECT 1 FROM recargos_cargos k WHERE k.id_recargo = r.id AND k.idmov = e.idmov)) ', ''),
  'WHERE s.ec_idconcepto = ''0'' AND s.ec_cargo <> 0 ', IF(@nubra_named, 'AND s.recargo_de IS NULL ', ''),
  'GROUP BY s.idmov, s.recargo_corrida, s.ec_matricula, s.ec_concepto');

SET @nubra_row = NULL, @nubra_run = NULL, @nubra_student = NULL, @nubra_concept = NULL, @nubra_charges = NULL;
SET @nubra_sql = IF(@nubra_runs, CONCAT(
  'WITH n AS (', @nubra_matches, ') ',
  'SELECT n.surcharge, n.run, n.student, n.concepto, n.charges ',
  'INTO @nubra_row, @nubra_run, @nubra_student, @nubra_concept, @nubra_charges FROM n ',
  'WHERE n.charges > 1 OR EXISTS (SELECT 1 FROM n o WHERE o.run = n.run AND o.charge = n.charge ',
  'AND o.surcharge <> n.surcharge) ',
  IF(@nubra_named, 'OR EXISTS (SELECT 1 FROM movimientos_edocuenta x WHERE x.recargo_de = n.charge '
                   'AND x.recargo_corrida = n.run) ', ''),
  'ORDER BY n.surcharge LIMIT 1'), 'DO 0');
PREPARE nubra_check FROM @nubra_sql;
EXECUTE nubra_check;
DEALLOCATE PREPARE nubra_check;

DELIMITER //
BEGIN NOT ATOMIC
  IF @nubra_row IS NOT NULL THEN
    SET @nubra_message = CONCAT('Database ', DATABASE(), ': surcharge row ', @nubra_row, ' of run ', @nubra_run,
      ' (student ', @nubra_student, ', "', @nubra_concept, '") names no single charge (',
      IF(@nubra_charges > 1, CONCAT(@nubra_charges, ' charges of the student match it'),
         'another surcharge of that run matches its charge'),
      '): correct the rows so that each charge has at most one surcharge per run, then upgrade again; '
      'nothing was changed.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = @nubra_message;
  END IF;
END//
DELIMITER ;
