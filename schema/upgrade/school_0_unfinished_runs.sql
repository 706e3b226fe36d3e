-- Run first (the upgrade files run in name order): a school database holding
-- a surcharge run that a version without the runs' start values
-- (recargos_cargos) left unfinished stops the upgrade before anything is
-- changed. That version kept no record of what each charge owed when its run
-- began, so no later version can finish the run as it would have; the
-- version that began it can. Changes nothing.

DELIMITER //
BEGIN NOT ATOMIC
  DECLARE v_runs INT DEFAULT 0;
  IF EXISTS (SELECT 1 FROM information_schema.COLUMNS
             WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos' AND COLUMN_NAME = 'terminado') THEN
    IF EXISTS (SELECT 1 FROM information_schema.TABLES
               WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'recargos_cargos') THEN
      SELECT COUNT(*) INTO v_runs FROM recargos r
      WHERE r.terminado = 0 AND NOT EXISTS (SELECT 1 FROM recargos_cargos s WHERE s.id_recargo = r.id);
    ELSE
      SELECT COUNT(*) INTO v_runs FROM recargos WHERE terminado = 0;
    END IF;
  END IF;
  IF v_runs > 0 THEN
    SET @nubra_message = CONCAT('Database ', DATABASE(), ' holds an unfinished surcharge run: finish it with the ',
      'version that began it ("Genera Recargos" once more), then upgrade again; nothing was changed.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = @nubra_message;
  END IF;
END//
DELIMITER ;
